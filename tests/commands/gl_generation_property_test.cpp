// The ledger generation over a generated company (random invoices, credit
// notes, advances, received invoices, settlements and payments, in RON and
// EUR, with and without cash VAT, all made through the commands): every stored journal
// balances to the ban, a rerun leaves the same ledger and replaces every
// journal, and after documents leave the books no journal names one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/decimal.h"

using namespace tavorin;
using fixture::q_int;
using fixture::TestApp;
using support::Decimal;

namespace {

// A generated company whose documents are all made through the commands, in
// the order of their dates (a series is numbered in date order): invoices
// marked validated by the user (a few left drafts or rejected), credit notes
// by storno_invoice, advances and their settlements, received invoices
// through the SPV inbox, payments of both sides.
struct Generated : books::Books {
  std::mt19937 rng;
  std::vector<std::string> customers;

  explicit Generated(unsigned seed, bool cash_vat) : rng(seed) {
    ok("update_company", {{"id", co}, {"input", {{"cashVat", cash_vat}}}});
    customers = {customer(), partner().name("Client Doi").no_cui().individual().make()};
    partner().supplier().name("Furnizor SRL").cui("RO16341004").cash_vat().make();
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  std::string money(int max_bani) {
    const int v = std::uniform_int_distribution<int>(1, max_bani)(rng);
    return std::to_string(v / 100) + "." + (v % 100 < 10 ? "0" : "") + std::to_string(v % 100);
  }
  std::string date_of(int m, int d) { return "2026-0" + std::to_string(m) + (d < 10 ? "-0" : "-") + std::to_string(d); }

  struct Issued {
    std::string id, currency;
    bool validated, advance, storned = false;
  };
  std::vector<Issued> issued;
  std::vector<std::pair<std::string, std::string>> received_ids;  // id, currency
  std::vector<std::string> payment_ids, received_payment_ids;

  books::Line random_line(bool buyer_pays_vat) {
    static const char* kRates[] = {"21", "11"};
    static const char* kKinds[] = {"goods", "services", "product"};
    books::Line l{.name = "A", .unit_price = money(100000), .revenue_kind = kKinds[pick(3)]};
    const int c = pick(8);
    if (c < 5) {
      l.category = "S", l.vat_rate = kRates[pick(2)];
    } else if (c == 5) {
      l.category = "Z", l.vat_rate = "0";
    } else if (c == 6) {
      l.category = "E", l.vat_rate = "0";
    } else {
      l.category = buyer_pays_vat ? "AE" : "S", l.vat_rate = buyer_pays_vat ? "0" : "21";
    }
    return l;
  }

  void issue(const std::string& day) {
    const bool eur = pick(3) == 0;
    const int k = pick(2);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < issued.size(); ++i)
      if (issued[i].validated && !issued[i].storned && !issued[i].advance) open.push_back(i);
    if (!open.empty() && pick(6) == 0) {  // a credit note of an earlier invoice, dated this day
      Issued& orig = issued[open[pick(static_cast<int>(open.size()))]];
      orig.storned = true;
      const Issued note{"", orig.currency, true, false, true};  // never credited again
      const std::string orig_id = orig.id;
      on(day);  // the credit note takes the day the clock shows; the session starts again after the jump
      t.sign_in("admin");
      issued.push_back(note);
      issued.back().id = storno(orig_id, "Retur", false);
      return;
    }
    const bool advance = pick(10) == 0;
    auto inv = invoice().to(customers[k]).date(day).due(day);
    const int n = 1 + pick(4);
    for (int l = 0; l < n; ++l) inv.line(random_line(k == 0));
    if (advance) inv.kind("advance");
    if (eur) inv.currency("EUR", pick(2) ? "4.9747" : "4.9745");
    const int fate = pick(6);
    std::string id;
    if (fate == 4) {
      id = inv.draft();
    } else {
      id = inv.draft();
      ok("set_invoice_status", {{"id", id}, {"companyId", co}, {"status", "QUEUED"}, {"message", nullptr}});
      ok("set_invoice_status", {{"id", id}, {"companyId", co}, {"status", fate == 5 ? "REJECTED" : "VALIDATED"},
                                {"message", nullptr}});
    }
    const bool validated = fate < 4;
    issued.push_back({id, eur ? "EUR" : "RON", validated, advance});
    // A final invoice settled against an earlier advance (refused when it cannot be: left so).
    if (validated && !advance && pick(3) == 0)
      for (const auto& a : issued)
        if (a.advance && a.validated && a.currency == issued.back().currency && a.id != id) {
          t.call("create_advance_settlement", {{"input", {{"companyId", co}, {"finalInvoiceId", id},
                                                          {"advanceInvoiceId", a.id}, {"advanceBase", "100.00"},
                                                          {"advanceVat", "21.00"}, {"advanceVatRate", "21.00"}}}});
          break;
        }
  }

  void receive(const std::string& day) {
    const bool eur = pick(3) == 0;
    auto ri = received().from(pick(2) ? "RO16341004" : "RO18547290", "Furnizor SRL").date(day);
    const int n = 1 + pick(3);
    for (int l = 0; l < n; ++l) ri.line(random_line(true));
    if (eur) ri.currency("EUR", pick(2) ? "4.9747" : "4.9745");
    const std::string id = ri.make();
    if (pick(10) == 0) ok("set_received_advance_flag", {{"receivedInvoiceId", id}, {"companyId", co}, {"isAdvance", true}});
    if (pick(8) == 0) ok("update_received_status", {{"id", id}, {"companyId", co}, {"status", "REJECTED"}});
    received_ids.push_back({id, eur ? "EUR" : "RON"});
  }

  void build(int documents) {
    // The documents' days, in order: a series is dated in the order of its numbers.
    std::vector<std::pair<int, int>> days;
    for (int d = 0; d < documents; ++d) days.push_back({1 + pick(3), 1 + pick(28)});
    std::sort(days.begin(), days.end());
    for (const auto& [m, dd] : days) {
      const std::string day = date_of(m, dd);
      const int kind = pick(10);
      if (kind < 5) {
        issue(day);
      } else if (kind < 8) {
        receive(day);
      } else if (kind == 8) {
        std::vector<const Issued*> payable;
        for (const auto& i : issued)
          if (i.validated) payable.push_back(&i);
        if (payable.empty()) continue;
        const Issued& inv = *payable[pick(static_cast<int>(payable.size()))];
        Json args = {{"invoiceId", inv.id}, {"companyId", co}, {"amount", money(50000)}, {"paidAt", day},
                     {"currency", inv.currency}, {"method", pick(3) ? "transfer" : "cash"}};
        if (inv.currency == "EUR" && pick(2)) args["exchangeRate"] = 5.01;
        auto r = t.call("add_payment", {{"args", args}});
        if (r.ok) payment_ids.push_back(r.value["id"]);
      } else if (!received_ids.empty()) {
        const auto& ri = received_ids[pick(static_cast<int>(received_ids.size()))];
        auto r = t.call("add_received_payment", {{"args", {{"receivedInvoiceId", ri.first}, {"companyId", co},
                                                           {"amount", money(50000)}, {"paidAt", day},
                                                           {"currency", ri.second}}}});
        if (r.ok) received_payment_ids.push_back(r.value["id"]);
      }
    }
  }

  // Documents leave the books, as the user takes them out: invoices reopened,
  // received ones rejected, payments deleted.
  void take_out() {
    for (std::size_t i = 0; i < payment_ids.size(); i += 4)
      ok("delete_payment", {{"paymentId", payment_ids[i]}, {"companyId", co}});
    for (std::size_t i = 0; i < received_payment_ids.size(); i += 4)
      ok("delete_received_payment", {{"id", received_payment_ids[i]}, {"companyId", co}});
    for (std::size_t i = 0; i < issued.size(); i += 7)  // refused for one with payments or a credit note: left so
      t.call("devalidate_invoice", {{"invoiceId", issued[i].id}, {"companyId", co}});
    for (std::size_t i = 0; i < received_ids.size(); i += 6)
      t.call("update_received_status", {{"id", received_ids[i].first}, {"companyId", co}, {"status", "REJECTED"}});
  }

  Json run() {
    auto r = t.call("generate_gl_entries", {{"companyId", co}, {"periodFrom", "2026-01-01"}, {"periodTo", "2026-03-31"}});
    EXPECT_TRUE(r.ok) << compact(r.value);
    return r.ok ? r.value : Json::object();
  }

  // Journals whose stored lines do not balance exactly, by source id.
  std::vector<std::string> unbalanced() {
    auto c = t.pool().acquire();
    auto st = c->prepare("SELECT j.source_id, e.debit, e.credit FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id");
    std::map<std::string, Decimal> net;
    while (st.step()) net[st.get_text(0)] += *Decimal::parse(st.get_text(1)) - *Decimal::parse(st.get_text(2));
    std::vector<std::string> out;
    for (const auto& [id, n] : net)
      if (!n.is_zero()) out.push_back(id);
    return out;
  }

  std::string ledger() {
    auto c = t.pool().acquire();
    auto st = c->prepare(
        "SELECT j.source_type || j.source_id || j.journal_id || j.transaction_date || COALESCE(j.description,'') || "
        "e.record_id || e.account_code || e.debit || e.credit || e.tax_code || COALESCE(e.tax_base,'') || "
        "COALESCE(e.partner_cui,'~') FROM gl_journal j JOIN gl_entry e ON e.journal_pk = j.id "
        "ORDER BY j.source_type, j.source_id, e.record_id");
    std::string out;
    while (st.step()) out += st.get_text(0) + "\n";
    return out;
  }

  // Journals that name a document the books no longer post.
  std::int64_t orphans() {
    return q_int(t,
                 "SELECT COUNT(*) FROM gl_journal j WHERE "
                 "(j.source_type = 'INVOICE' AND NOT EXISTS (SELECT 1 FROM invoices i WHERE i.id = j.source_id AND "
                 "  i.status IN ('VALIDATED','STORNED') AND (i.currency = 'RON' OR i.exchange_rate > 0))) OR "
                 "(j.source_type = 'RECEIVED_INVOICE' AND NOT EXISTS (SELECT 1 FROM received_invoices r WHERE "
                 "  r.id = j.source_id AND r.status != 'REJECTED' AND r.net_amount IS NOT NULL AND "
                 "  (r.currency = 'RON' OR r.exchange_rate > 0) AND EXISTS (SELECT 1 FROM received_invoice_vat_lines v "
                 "  WHERE v.received_invoice_id = r.id))) OR "
                 "(j.source_type = 'PAYMENT' AND NOT EXISTS (SELECT 1 FROM payments p JOIN invoices i ON i.id = "
                 "  p.invoice_id WHERE p.id = j.source_id AND i.status NOT IN ('DRAFT','REJECTED') AND "
                 "  (i.currency = 'RON' OR i.exchange_rate > 0))) OR "
                 "(j.source_type = 'RECEIVED_PAYMENT' AND NOT EXISTS (SELECT 1 FROM received_invoice_payments p JOIN "
                 "  received_invoices r ON r.id = p.received_invoice_id WHERE p.id = j.source_id AND r.status != "
                 "  'REJECTED' AND (r.currency = 'RON' OR r.exchange_rate > 0))) OR "
                 "(j.source_type = 'ADVANCE_STORNO' AND NOT EXISTS (SELECT 1 FROM advance_invoice_settlements s "
                 "  JOIN invoices i ON i.id = s.final_invoice_id WHERE s.id = j.source_id AND i.status IN "
                 "  ('VALIDATED','STORNED')))");
  }
};

// With TAVORIN_GL_PROPERTY_DUMP=<file>, each company's run summaries and
// ledgers are appended to the file, so that two builds can be compared journal
// for journal and line for line.
void dump(const std::string& what, const std::string& text) {
  const char* path = std::getenv("TAVORIN_GL_PROPERTY_DUMP");
  if (!path) return;
  std::ofstream out(path, std::ios::app | std::ios::binary);
  out << "== " << what << "\n" << text << "\n";
}

void check_company(unsigned seed, bool cash_vat) {
  SCOPED_TRACE("seed " + std::to_string(seed) + (cash_vat ? " cash VAT" : ""));
  Generated g(seed, cash_vat);
  // A hundred and fifty documents keep the suite fast; TAVORIN_GL_PROPERTY_DOCUMENTS=2000 runs the same checks on thousands.
  const char* env = std::getenv("TAVORIN_GL_PROPERTY_DOCUMENTS");
  g.build(env ? std::max(50, std::atoi(env)) : 150);
  const Json first = g.run();
  ASSERT_GT(first.value("journalsInserted", 0), 50);
  EXPECT_EQ(g.unbalanced(), std::vector<std::string>{});
  const std::string ledger = g.ledger();
  dump("seed " + std::to_string(seed) + " first run", compact(first));
  dump("seed " + std::to_string(seed) + " ledger", ledger);

  const Json second = g.run();
  EXPECT_EQ(g.ledger(), ledger);
  EXPECT_EQ(second["journalsInserted"], first["journalsInserted"]);
  EXPECT_EQ(second["entriesInserted"], first["entriesInserted"]);
  EXPECT_EQ(second["journalsReplaced"], first["journalsInserted"]);
  EXPECT_EQ(second["journalsRemoved"], 0);
  EXPECT_EQ(g.orphans(), 0);

  // Documents leave the books: reopened, rejected, their payments deleted.
  g.take_out();
  const Json third = g.run();
  dump("seed " + std::to_string(seed) + " after the changes", compact(third));
  dump("seed " + std::to_string(seed) + " ledger after the changes", g.ledger());
  EXPECT_GT(third.value("journalsRemoved", 0), 0);
  EXPECT_EQ(g.orphans(), 0);
  EXPECT_EQ(g.unbalanced(), std::vector<std::string>{});
}

}  // namespace

TEST(GlGenerationProperty, GeneratedCompanyWithoutCashVat) {
  for (unsigned seed : {1u, 2u}) check_company(seed, false);
}

TEST(GlGenerationProperty, GeneratedCompanyWithCashVat) {
  for (unsigned seed : {3u, 4u}) check_company(seed, true);
}
