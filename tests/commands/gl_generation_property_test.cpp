// The ledger generation over a generated company (random invoices, credit
// notes, advances, received invoices, settlements and payments, in RON and
// EUR, some without a rate, with and without cash VAT): every stored journal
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
#include "support/decimal.h"

using namespace tavorin;
using fixture::q_int;
using fixture::TestApp;
using support::Decimal;

namespace {

struct Generated {
  TestApp t;
  std::string co;
  std::mt19937 rng;
  int issued = 0, received = 0;

  explicit Generated(unsigned seed, bool cash_vat) : rng(seed) {
    t.sign_in("admin");
    co = t.add_company("RO12345674", "Firma Mea SRL");
    auto c = t.pool().acquire();
    db::Transaction tx(*c);
    c->exec("UPDATE companies SET cash_vat = " + std::string(cash_vat ? "1" : "0") +
            ", cash_vat_start = '2025-01-15' WHERE id = '" + co + "'");
    c->exec("INSERT INTO contacts (id, company_id, contact_type, legal_name, cui, cash_vat) VALUES "
            "('k-1', '" + co + "', 'CUSTOMER', 'Client SRL', 'RO111', 0), "
            "('k-2', '" + co + "', 'CUSTOMER', 'Client Doi', NULL, 0), "
            "('k-3', '" + co + "', 'SUPPLIER', 'Furnizor SRL', 'RO333', 1)");
    tx.commit();
  }

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  std::string money(int max_bani) {
    const int v = std::uniform_int_distribution<int>(1, max_bani)(rng);
    return std::to_string(v / 100) + "." + (v % 100 < 10 ? "0" : "") + std::to_string(v % 100);
  }
  std::string date() {
    const int m = 1 + pick(3), d = 1 + pick(28);
    return "2025-0" + std::to_string(m) + (d < 10 ? "-0" : "-") + std::to_string(d);
  }

  void build(int documents) {
    static const char* kCats[] = {"S", "S", "S", "E", "Z", "K", "AE", "s"};
    static const char* kRates[] = {"19.00", "9.00", "5", "21.00"};
    static const char* kKinds[] = {"goods", "service", "product", "reduction"};
    static const char* kStatus[] = {"VALIDATED", "VALIDATED", "VALIDATED", "STORNED", "DRAFT", "REJECTED"};
    auto c = t.pool().acquire();
    db::Transaction tx(*c);
    std::vector<std::pair<std::string, std::string>> issued_ids, received_ids;  // id, currency
    for (int d = 0; d < documents; ++d) {
      const int kind = pick(10);
      const bool eur = pick(3) == 0;
      const bool rate = pick(8) != 0;
      const std::string rate_sql = eur && rate ? (pick(2) ? "4.9747" : "4.9745") : "NULL";
      if (kind < 5) {
        const std::string id = "inv-" + std::to_string(++issued);
        const bool credit = !issued_ids.empty() && pick(6) == 0;
        const bool advance = !credit && pick(10) == 0;
        const std::string storno = credit ? "'" + issued_ids[pick(static_cast<int>(issued_ids.size()))].first + "'"
                                          : "NULL";
        const std::string dt = date();
        c->exec("INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, "
                "due_date, currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status, "
                "storno_of_invoice_id, invoice_kind) VALUES ('" + id + "', '" + co + "', 'k-" +
                std::to_string(1 + pick(2)) + "', 'F', " + std::to_string(issued) + ", 'F-" +
                std::to_string(issued) + "', '" + dt + "', '" + dt + "', '" + (eur ? "EUR" : "RON") + "', " +
                rate_sql + ", '0', '0', '0', '" + kStatus[pick(6)] + "', " + storno + ", '" +
                (advance ? "advance" : "standard") + "')");
        Decimal total;
        const int n = 1 + pick(4);
        for (int l = 0; l < n; ++l) {
          const std::string cat = kCats[pick(8)];
          const std::string r = (cat == "S" || cat == "s") ? kRates[pick(4)] : "0.00";
          Decimal base = *Decimal::parse(money(100000));
          Decimal vat = (base * *Decimal::parse(r)).div100().round_dp(2);
          if (credit) base = -base, vat = -vat;
          total += base + vat;
          c->exec("INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, "
                  "vat_rate, vat_category, subtotal_amount, vat_amount, total_amount, revenue_kind) VALUES ('" + id +
                  "-" + std::to_string(l) + "', '" + id + "', " + std::to_string(l) + ", 'A', '1', 'H87', '0', '" +
                  r + "', '" + cat + "', '" + base.to_string() + "', '" + vat.to_string() + "', '0', '" +
                  kKinds[pick(4)] + "')");
        }
        c->exec("UPDATE invoices SET total_amount = '" + total.to_string() + "' WHERE id = '" + id + "'");
        // A credit note cancels its invoice.
        if (credit) c->exec("UPDATE invoices SET status = 'STORNED' WHERE id = " + storno);
        issued_ids.push_back({id, eur ? "EUR" : "RON"});
        if (advance && issued_ids.size() > 1 && pick(2) == 0)
          c->exec("INSERT INTO advance_invoice_settlements (id, company_id, final_invoice_id, advance_invoice_id, "
                  "advance_base, advance_vat, advance_vat_rate) VALUES ('set-" + id + "', '" + co + "', '" +
                  issued_ids[pick(static_cast<int>(issued_ids.size()) - 1)].first + "', '" + id +
                  "', '100.00', '19.00', '19')");
      } else if (kind < 8) {
        const std::string id = "ri-" + std::to_string(++received);
        const bool net = pick(10) != 0;
        const bool adv = pick(10) == 0;
        c->exec("INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, "
                "number, total_amount, currency, exchange_rate, issue_date, xml_path, net_amount, is_advance, "
                "status) VALUES ('" + id + "', '" + co + "', 'dl-" + id + "', '" + (pick(2) ? "RO333" : "RO444") +
                "', 'F', 'R', '" + std::to_string(received) + "', '0', '" + (eur ? "EUR" : "RON") + "', " +
                rate_sql + ", '" + date() + "', 'x', " + (net ? "'1'" : "NULL") + ", " + (adv ? "1" : "0") +
                ", '" + (pick(8) ? "NEW" : "REJECTED") + "')");
        Decimal total;
        const int n = pick(4);
        for (int l = 0; l < n; ++l) {
          const std::string cat = kCats[pick(8)];
          const std::string r = kRates[pick(4)];
          const Decimal base = *Decimal::parse(money(100000));
          const Decimal vat = (base * *Decimal::parse(r)).div100().round_dp(2);
          total += base + ((cat == "K" || cat == "AE") ? Decimal{} : vat);
          c->exec("INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_category, vat_rate, "
                  "base_amount, vat_amount) VALUES ('" + id + "-" + std::to_string(l) + "', '" + id + "', '" + cat +
                  "', '" + r + "', '" + base.to_string() + "', '" + vat.to_string() + "')");
        }
        c->exec("UPDATE received_invoices SET total_amount = '" + total.to_string() + "' WHERE id = '" + id + "'");
        received_ids.push_back({id, eur ? "EUR" : "RON"});
        if (adv && received_ids.size() > 1 && pick(2) == 0)
          c->exec("INSERT INTO advance_received_settlements (id, company_id, final_received_id, "
                  "advance_received_id, advance_base, advance_vat, advance_vat_rate) VALUES ('rs-" + id + "', '" +
                  co + "', '" + received_ids[pick(static_cast<int>(received_ids.size()) - 1)].first + "', '" + id +
                  "', '50.00', '9.50', '19')");
      } else if (kind == 8 && !issued_ids.empty()) {
        const auto& inv = issued_ids[pick(static_cast<int>(issued_ids.size()))];
        c->exec("INSERT INTO payments (id, invoice_id, company_id, amount, currency, paid_at, method, exchange_rate) "
                "VALUES ('p-" + std::to_string(d) + "', '" + inv.first + "', '" + co + "', '" + money(50000) +
                "', '" + inv.second + "', '" + date() + "', '" + (pick(3) ? "transfer" : "numerar") + "', " +
                (inv.second == "EUR" && pick(2) ? "5.01" : "NULL") + ")");
      } else if (!received_ids.empty()) {
        const auto& ri = received_ids[pick(static_cast<int>(received_ids.size()))];
        c->exec("INSERT INTO received_invoice_payments (id, received_invoice_id, company_id, amount, currency, "
                "paid_at, method) VALUES ('rp-" + std::to_string(d) + "', '" + ri.first + "', '" + co + "', '" +
                money(50000) + "', '" + ri.second + "', '" + date() + "', 'transfer')");
      }
    }
    tx.commit();
  }

  Json run() {
    auto r = t.call("generate_gl_entries", {{"companyId", co}, {"periodFrom", "2025-01-01"}, {"periodTo", "2025-03-31"}});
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
  // A few hundred documents keep the suite fast; TAVORIN_GL_PROPERTY_DOCUMENTS=5000 runs the same checks on thousands.
  const char* env = std::getenv("TAVORIN_GL_PROPERTY_DOCUMENTS");
  g.build(env ? std::max(50, std::atoi(env)) : 300);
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

  // Documents leave the books: devalidated, rejected, deleted, moved, rates lost.
  fixture::exec(g.t, "UPDATE invoices SET status = 'DRAFT' WHERE rowid % 7 = 0");
  fixture::exec(g.t, "UPDATE invoices SET exchange_rate = NULL WHERE currency = 'EUR' AND rowid % 5 = 0");
  fixture::exec(g.t, "UPDATE received_invoices SET status = 'REJECTED' WHERE rowid % 6 = 0");
  fixture::exec(g.t, "DELETE FROM received_invoice_vat_lines WHERE rowid % 9 = 0");
  fixture::exec(g.t, "DELETE FROM payments WHERE rowid % 4 = 0");
  fixture::exec(g.t, "DELETE FROM received_invoice_payments WHERE rowid % 4 = 0");
  fixture::exec(g.t, "UPDATE payments SET paid_at = '2025-05-01' WHERE rowid % 5 = 0");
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
