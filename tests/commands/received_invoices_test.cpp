// The inbox of received invoices through the guard and the dispatcher: the row
// in its JSON form, the paged list with its status filter, the advance
// candidates, the three review marks, the VAT re-reading from the stored XML
// files and the CSV bytes of a selection.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "support/log.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/decimal.h"
#include "ubl/namespaces.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;
using fixture::kDatabase;
using fixture::validation;
using fixture::kNotFound;
using support::Decimal;

namespace {

// The text expected when a command gets no usable company. The cases wrap it in validation() and
// compare the whole refusal, so a change of wording in the program has to be made here as well.
constexpr const char* kSelectCompany = "Selectați o companie activă.";

// One received row; only what a case sets differs from the defaults.
struct Row {
  // No default: each case names its row. The id also makes the download id, so "r1" is stored with
  // "dl-r1".
  std::string id;
  std::string company = "c1";
  std::string issuer_cui = "RO123";
  std::string issuer_name = "Furnizor SRL";
  // Left unset, these are bound as NULL and not as empty text.
  std::optional<std::string> series, number;
  std::string total = "119.00";
  // An unset net is what makes the VAT re-reading pick a row. A case that wants its row left alone
  // gives net a value, as the "done" rows do.
  std::optional<std::string> net, vat;
  std::string currency = "RON";
  std::string issue_date = "2025-03-01";
  // Points at no file, which does no harm while nothing opens it. A row meant for the VAT
  // re-reading needs a path of its own, or it ends as an unreadable file with a warning.
  std::string xml_path = "/nonexistent.xml";
  std::string status = "NEW";
  std::int64_t is_advance = 0;
};

// Two companies and rows written straight into the tables, without the SPV intake. That lets a
// case hold states the inbox would not bring in by itself, such as a file path that leads nowhere,
// an unknown status or stale VAT lines. Cases about invoices that arrive and are then reviewed use
// Review instead.
struct Inbox {
  TestApp t;
  explicit Inbox(const std::string& role = "admin") {
    t.sign_in(role);
    company("c1", "RO111");
    company("c2", "RO222");
  }
  // Both values are joined into the SQL text between single quotes, so they must not contain a
  // quote themselves.
  void company(const std::string& id, const std::string& cui) {
    exec(t, "INSERT INTO companies (id, cui, legal_name, address, city, county) VALUES ('" + id + "', '" + cui +
                "', 'Firma " + id + "', 'Str. 1', 'Cluj', 'Cluj')");
  }
  // Writes the row through bound parameters, so names and paths may hold any character. Parameter
  // 1 is used twice, for the id and inside the download id. Status and is_advance are written
  // every time, which means the table's own defaults for them cannot be tested through this
  // method.
  void add(const Row& r) {
    auto c = t.pool().acquire();
    c->prepare(
         "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, series, number, "
         "total_amount, net_amount, vat_amount, currency, issue_date, xml_path, status, is_advance, downloaded_at, "
         "created_at) VALUES (?1, ?2, 'dl-' || ?1, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, 100, 200)")
        .bind(1, r.id)
        .bind(2, r.company)
        .bind(3, r.issuer_cui)
        .bind(4, r.issuer_name)
        .bind(5, r.series)
        .bind(6, r.number)
        .bind(7, r.total)
        .bind(8, r.net)
        .bind(9, r.vat)
        .bind(10, r.currency)
        .bind(11, r.issue_date)
        .bind(12, r.xml_path)
        .bind(13, r.status)
        .bind(14, r.is_advance)
        .run();
  }
  // The line's id is put together from invoice, category and base: "two", "S" and "1" give
  // "two-S1". Two lines of one invoice must therefore differ in category or base. Rate 19 and VAT
  // 0 are fixed, because the cases only look at whether such a line survives a re-reading.
  void vat_line(const std::string& invoice, const std::string& category, const std::string& base) {
    exec(t, "INSERT INTO received_invoice_vat_lines (id, received_invoice_id, vat_rate, vat_category, base_amount, "
            "vat_amount) VALUES ('" + invoice + "-" + category + base + "', '" + invoice + "', '19', '" + category +
                "', '" + base + "', '0')");
  }
  cmd::Reply call(const std::string& name, const Json& args) { return t.call(name, args); }
  // The answer or the refusal, as the page receives it.
  std::string err(const cmd::Reply& r) { return compact(r.value); }
  std::vector<std::string> ids(const Json& list) {
    std::vector<std::string> out;
    for (auto& x : list) out.push_back(x["id"]);
    return out;
  }
  // The stream is a temporary, so it is flushed and closed at the end of its own statement and the
  // file is complete when the path is returned. Binary mode keeps the bytes as given. An existing
  // file of that name is replaced.
  std::string write_file(const std::string& name, const std::string& bytes) {
    auto p = t.dir() / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
};

// Collects the warnings logged while it lives.
struct Warnings {
  // Guards seen. The observer runs on whichever thread logs, so the cases take this lock too
  // before they look at the list.
  std::mutex mu;
  // Message and fields of each warning in the order they were logged, copied so that they outlast
  // the logging call.
  std::vector<std::pair<std::string, log::Fields>> seen;
  int id;
  Warnings() {
    // The observer keeps a pointer to this object, so the object has to stay where it was built;
    // its mutex already rules out copying. Levels other than Warn are dropped before the lock is
    // taken.
    id = log::add_observer([this](log::Level l, std::string_view, std::string_view m, const log::Fields& f) {
      if (l != log::Level::Warn) return;
      std::lock_guard<std::mutex> g(mu);
      seen.emplace_back(std::string(m), f);
    });
  }
  // Without this the log would go on calling an observer whose list and mutex are gone.
  ~Warnings() { log::remove_observer(id); }
};

}  // namespace

// Compares the answer as one text, so a renamed key, a changed order or a null turned into an
// empty string all fail here.
TEST(ReceivedRecord, MinimalRowAnswersNullsAndDefaultsInKeyOrder) {
  Inbox in;
  // Inserted by hand and not through add(), which would write status and is_advance itself. Here
  // "NEW", "goods" and false in the answer come from columns the statement leaves out. With
  // neither series nor number, documentNumber is null too, and bookedOn equals the issue date.
  exec(in.t, "INSERT INTO received_invoices (id, company_id, anaf_download_id, issuer_cui, issuer_name, "
             "total_amount, currency, issue_date, xml_path, downloaded_at, created_at) VALUES ('r1', 'c1', 'd1', "
             "'RO9', 'Furnizor', '1234.50', 'RON', '2025-01-05', '/x.xml', 100, 200)");
  EXPECT_EQ(in.t.call_text("get_received_invoice", {{"id", "r1"}, {"companyId", "c1"}}),
            R"({"id":"r1","companyId":"c1","anafDownloadId":"d1","anafIndex":null,"issuerCui":"RO9",)"
            R"("issuerName":"Furnizor","series":null,"number":null,"documentNumber":null,"totalAmount":"1234.50",)"
            R"("netAmount":null,)"
            R"("vatAmount":null,"currency":"RON","exchangeRate":null,"issueDate":"2025-01-05","dueDate":null,"xmlPath":"/x.xml",)"
            R"("pdfPath":null,"status":"NEW","intraEuKind":"goods","isAdvance":false,"downloadedAt":100,)"
            R"("createdAt":200,"bookedOn":"2025-01-05"})");
}

TEST(ReceivedRecord, StoredValuesAreAnsweredAsTheyAre) {
  Inbox in;
  // The amounts have uneven decimals on purpose of the comparison below: "100" and "19.0" must
  // come back exactly so, not as "100.00" and "19.00".
  in.add({.id = "r1", .series = "FA", .number = "12", .net = "100", .vat = "19.0", .currency = "EUR"});
  // An is_advance of 2 shows that any such non-zero value reads as true, and the status "whatever"
  // shows that reading a row does not check it against the names the list filter accepts.
  exec(in.t, "UPDATE received_invoices SET is_advance = 2, exchange_rate = 4.9752, anaf_index = '77', "
             "pdf_path = '/p.pdf', intra_eu_kind = 'services', status = 'whatever' WHERE id = 'r1'");
  auto r = in.call("get_received_invoice", {{"id", "r1"}, {"companyId", "c1"}});
  ASSERT_TRUE(r.ok) << in.err(r);
  EXPECT_EQ(r.value["isAdvance"], true);
  // The rate is a JSON number, unlike the amounts, which are text. Comparing its compact form
  // checks the digits that would be sent.
  EXPECT_EQ(compact(r.value["exchangeRate"]), "4.9752");
  EXPECT_EQ(r.value["netAmount"], "100");
  EXPECT_EQ(r.value["vatAmount"], "19.0");
  EXPECT_EQ(r.value["anafIndex"], "77");
  EXPECT_EQ(r.value["pdfPath"], "/p.pdf");
  EXPECT_EQ(r.value["intraEuKind"], "services");
  EXPECT_EQ(r.value["status"], "whatever");
}

TEST(ReceivedRecord, UnreadableRowFailsWholeAndOtherCompanyIsNotFound) {
  Inbox in;
  in.add({.id = "r1"});
  in.add({.id = "r2", .company = "c2"});
  // Another company's invoice, an unknown id and an empty company all get the same answer, so the
  // reply does not tell whether the id exists elsewhere.
  EXPECT_EQ(in.err(in.call("get_received_invoice", {{"id", "r2"}, {"companyId", "c1"}})), kNotFound);
  EXPECT_EQ(in.err(in.call("get_received_invoice", {{"id", "nope"}, {"companyId", "c1"}})), kNotFound);
  EXPECT_EQ(in.err(in.call("get_received_invoice", {{"id", "r1"}, {"companyId", ""}})), kNotFound);
  // SQLite keeps text that is not a number even in an integer column, so the update succeeds and
  // the failure appears only when the row is read.
  exec(in.t, "UPDATE received_invoices SET downloaded_at = 'yesterday' WHERE id = 'r1'");
  EXPECT_EQ(in.err(in.call("get_received_invoice", {{"id", "r1"}, {"companyId", "c1"}})), kDatabase);
  // The list does not answer a partial page either.
  EXPECT_EQ(in.err(in.call("list_received_invoices", {{"filter", {{"companyId", "c1"}}}})), kDatabase);
}

// Invoices that came the program's own way: through the fake ANAF's SPV inbox
// and its synchronisation, into a company with another beside it; reviewed
// by the commands the inbox page calls.
struct Review {
  // Must stay the first member: t, co and other are initialised from it, and members are
  // initialised in the order they are declared.
  books::Books b;
  TestApp& t = b.t;
  std::string co = b.co;
  std::string other = b.company({.cui = "9999999994", .name = "Alta SRL"});
  // Filled by the cases themselves. It lets the expected lists use short names although the ids
  // are known only at run time.
  std::map<std::string, std::string> labels;  // id → the test's name for it
  // With no number given, the builder's own numbering is used. The invoice is in the inbox, with
  // status NEW, when its id is returned.
  std::string received(const std::string& number = "") {
    auto r = b.received().line("Marfă", "100.00");
    if (!number.empty()) r.number(number);
    return r.make();
  }
  std::string err(const cmd::Reply& r) { return compact(r.value); }
  // Reads the table and not a command's answer, so a refused change can be shown to have left the
  // row untouched.
  std::string status(const std::string& id) {
    return q_text(t, "SELECT status FROM received_invoices WHERE id = '" + id + "'");
  }
  // An empty company stands for the main one. NEW returns without a call, since an invoice already
  // arrives with that status; this method therefore cannot move a reviewed invoice back to NEW.
  void set_status(const std::string& id, const std::string& status, const std::string& company = "") {
    if (status == "NEW") return;
    b.ok("update_received_status", {{"id", id}, {"companyId", company.empty() ? co : company}, {"status", status}});
  }
  void flag_advance(const std::string& id, const std::string& company = "") {
    b.ok("set_received_advance_flag",
         {{"receivedInvoiceId", id}, {"companyId", company.empty() ? co : company}, {"isAdvance", true}});
  }
  // A settlement of `base` at 21 % of `advance` against `final_id`.
  void settle(const std::string& final_id, const std::string& advance, const std::string& base) {
    // The VAT is worked out in decimals and rounded to two places: 795.27 × 21 / 100 = 167.0067,
    // sent as 167.01. The rate is 21 even where the advance has lines at another rate. The base
    // must be a readable number, because the parsed result is used without a check.
    const Decimal vat = (*Decimal::parse(base) * Decimal::from_int(21) / Decimal::from_int(100)).round_dp(2);
    b.ok("create_advance_received_settlement",
         {{"input", {{"companyId", co}, {"finalReceivedId", final_id}, {"advanceReceivedId", advance},
                     {"advanceBase", base}, {"advanceVat", vat.to_fixed(2)}, {"advanceVatRate", "21"}}}});
  }
  // Keeps the order of the list, which the cases compare too. An invoice without a label appears
  // under its id, so an unexpected one shows up in the failure message instead of being dropped.
  std::vector<std::string> named(const Json& list) {
    std::vector<std::string> out;
    for (auto& x : list) {
      const std::string id = x["id"];
      out.push_back(labels.count(id) ? labels[id] : id);
    }
    return out;
  }
};

TEST(ReceivedList, DefaultPageIsTheNewest500) {
  // The main company gets 502 + 1 + 1 = 504 invoices and the other company one, 505 in all. send()
  // only places them in the SPV inbox; they become rows at the two synchronisations, which is why
  // the count is checked before the list is read.
  Review in;
  // One synchronisation reads them all, past the SPV list's page of 500.
  for (int i = 0; i < 502; ++i) in.b.received().date("2024-01-01").line("Marfă", "1.00").send();
  const std::string newest = in.b.received().date("2025-12-31").send();
  in.b.received().date("2020-01-01").send();
  in.b.received().of(in.other).date("2026-01-01").send();
  in.b.sync_received();
  in.b.sync_received(in.other);
  ASSERT_EQ(q_int(in.t, "SELECT COUNT(*) FROM received_invoices"), 505);
  auto r = in.t.call("list_received_invoices", {{"filter", {{"companyId", in.co}}}});
  ASSERT_TRUE(r.ok) << in.err(r);
  // The page stops at 500 while total says 504. The newest invoice comes first, 499 of the 502
  // from 2024-01-01 fill the rest, and the one from 2020 falls off the end.
  EXPECT_EQ(r.value["items"].size(), 500u);
  EXPECT_EQ(r.value["items"][0]["id"], in.b.received_id(newest));
  // Those of one day come in the order the intake wrote them.
  auto c = in.t.pool().acquire();
  // The rowid gives the order of insertion, so this is the expected order among invoices with the
  // same date. The 499 rows match positions 1 to 499 of the page, position 0 being the newest
  // invoice.
  auto st = c->prepare("SELECT id FROM received_invoices WHERE company_id = ?1 AND issue_date = "
                       "'2024-01-01' ORDER BY rowid LIMIT 499");
  st.bind(1, in.co);
  for (std::size_t i = 1; i < 500 && st.step(); ++i) ASSERT_EQ(r.value["items"][i]["id"], st.get_text(0)) << i;
  EXPECT_EQ(r.value["total"], 504);
  EXPECT_EQ(r.value["offset"], 0);
  EXPECT_EQ(r.value["limit"], 500);
  // The names are collected in the order the answer holds them, so the comparison covers their
  // order as well as their presence.
  std::vector<std::string> keys;
  for (auto& [k, v] : r.value.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"items", "total", "offset", "limit"}));
}

TEST(ReceivedList, StatusFilterAndPagingTable) {
  Review in;
  struct Seed {
    const char* label;
    const char* date;
    const char* status;
  } seeds[] = {{"n", "2025-01-05", "NEW"},      {"a", "2025-01-04", "APPROVED"}, {"j1", "2025-01-03", "REJECTED"},
               {"j2", "2025-01-02", "REJECTED"}, {"x", "2025-01-01", "ARCHIVED"}};
  // The dates fall from one seed to the next, so the unfiltered list, newest first, reads n, a,
  // j1, j2, x, and each expected list below is a part of that sequence.
  for (const auto& s : seeds) {
    const std::string id = in.b.received().date(s.date).make();
    in.set_status(id, s.status);
    in.labels[id] = s.label;
  }
  // If the company bound were lost, this invoice would turn the count of REJECTED from 2 into 3.
  in.set_status(in.b.received().of(in.other).make(), "REJECTED", in.other);
  struct Case {
    // The filter without its company, which the loop adds. An empty status list and a null one
    // both mean no status filter, and a status named twice does not list its invoices twice.
    Json filter;
    std::vector<std::string> ids;
    // The total counts what the filter matches before paging: REJECTED with APPROVED gives a, j1
    // and j2, so total is 3 while offset 1 and limit 1 show j1 alone. Limit 0 asks for the count
    // only, limit -1 takes everything after the offset, and offset -3 reads from the start. Offset
    // and limit are answered as they were sent.
    std::int64_t total, offset, limit;
  } cases[] = {
      {{{"statuses", Json::array()}}, {"n", "a", "j1", "j2", "x"}, 5, 0, 500},
      {{{"statuses", nullptr}, {"page", nullptr}}, {"n", "a", "j1", "j2", "x"}, 5, 0, 500},
      {{{"statuses", {"REJECTED"}}}, {"j1", "j2"}, 2, 0, 500},
      {{{"statuses", {"ARCHIVED", "NEW", "ARCHIVED"}}}, {"n", "x"}, 2, 0, 500},
      {{{"page", {{"offset", 0}, {"limit", 0}}}}, {}, 5, 0, 0},
      {{{"page", {{"offset", 1}, {"limit", 2}}}}, {"a", "j1"}, 5, 1, 2},
      {{{"page", {{"offset", 2}, {"limit", -1}}}}, {"j1", "j2", "x"}, 5, 2, -1},
      {{{"page", {{"offset", -3}, {"limit", 1}}}}, {"n"}, 5, -3, 1},
      {{{"page", {{"offset", 10}, {"limit", 5}}}}, {}, 5, 10, 5},
      {{{"statuses", {"REJECTED", "APPROVED"}}, {"page", {{"offset", 1}, {"limit", 1}}}}, {"j1"}, 3, 1, 1},
      // Issued between two days, both included; an empty day is no bound.
      {{{"dateFrom", "2025-01-02"}, {"dateTo", "2025-01-04"}}, {"a", "j1", "j2"}, 3, 0, 500},
      {{{"dateFrom", "2025-01-04"}, {"dateTo", ""}}, {"n", "a"}, 2, 0, 500},
      {{{"dateFrom", nullptr}, {"dateTo", "2025-01-01"}}, {"x"}, 1, 0, 500},
      // A day's count alone, the other company's rejected invoice left out.
      {{{"dateFrom", "2025-01-03"}, {"dateTo", "2025-01-03"}, {"statuses", {"REJECTED"}}, {"page", {{"offset", 0}, {"limit", 0}}}},
       {},
       1,
       0,
       0},
  };
  for (auto& c : cases) {
    Json f = c.filter;
    f["companyId"] = in.co;
    auto r = in.t.call("list_received_invoices", {{"filter", f}});
    ASSERT_TRUE(r.ok) << in.err(r);
    EXPECT_EQ(in.named(r.value["items"]), c.ids) << compact(f);
    EXPECT_EQ(r.value["total"], c.total) << compact(f);
    EXPECT_EQ(r.value["offset"], c.offset) << compact(f);
    EXPECT_EQ(r.value["limit"], c.limit) << compact(f);
  }
}

TEST(ReceivedList, RefusalsBeforeAnyRead) {
  Review in;
  // Arguments of the wrong shape are refused with this prefix, as a plain JSON string. Arguments
  // of the right shape that break a rule get a validation object instead, so the two kinds of
  // expected text are built differently.
  const std::string head = "invalid args `filter` for command `list_received_invoices`: ";
  // A missing, an empty and a null company get one and the same message. Among the days,
  // "2025-1-5" fails for its form, while "2025-02-30" has the right form and fails because there
  // is no such day.
  struct Case {
    Json args;
    std::string want;
  } cases[] = {
      {{{"filter", Json::object()}}, validation(kSelectCompany)},
      {{{"filter", {{"companyId", ""}}}}, validation(kSelectCompany)},
      {{{"filter", {{"companyId", nullptr}}}}, validation(kSelectCompany)},
      {Json::object(), "\"" + head + "command list_received_invoices missing required key filter\""},
      {{{"filter", {{"companyId", in.co}, {"statuses", {"approved"}}}}},
       "\"" + head +
           "unknown variant `approved`, expected one of `NEW`, `REVIEWED`, `APPROVED`, `REJECTED`, `ARCHIVED`\""},
      {{{"filter", {{"companyId", in.co}, {"page", {{"limit", 5}}}}}}, "\"" + head + "missing field `offset`\""},
      {{{"filter", {{"companyId", in.co}, {"page", {{"offset", 0}}}}}}, "\"" + head + "missing field `limit`\""},
      {{{"filter", {{"companyId", in.co}, {"page", {{"offset", 0}, {"limit", 2.5}}}}}},
       "\"" + head + "invalid type: floating point `2.5`, expected i64\""},
      // The days are compared as written: only the full form is taken.
      {{{"filter", {{"companyId", in.co}, {"dateFrom", "2025-1-5"}}}},
       validation("Data de început invalidă: '2025-1-5' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).")},
      {{{"filter", {{"companyId", in.co}, {"dateTo", "2025-02-30"}}}},
       validation("Data de sfârșit invalidă: '2025-02-30' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).")},
  };
  for (auto& c : cases) EXPECT_EQ(in.err(in.t.call("list_received_invoices", c.args)), c.want) << compact(c.args);
  // The upper-case name is accepted.
  EXPECT_TRUE(
      in.t.call("list_received_invoices", {{"filter", {{"companyId", in.co}, {"statuses", {"APPROVED"}}}}}).ok);
}

TEST(ReceivedReview, StatusMovesAnyToAnyWithinTheCompany) {
  Review in;
  const std::string r1 = in.received();
  // Returns the answer as text; a command that succeeds with nothing to say answers "null".
  auto set = [&](const std::string& company, const std::string& status) {
    return in.err(in.t.call("update_received_status", {{"id", r1}, {"companyId", company}, {"status", status}}));
  };
  // ARCHIVED is no final state: the invoice goes back to NEW, and setting APPROVED a second time
  // is accepted as well.
  EXPECT_EQ(set(in.co, "ARCHIVED"), "null");
  EXPECT_EQ(set(in.co, "NEW"), "null");
  EXPECT_EQ(in.status(r1), "NEW");
  EXPECT_EQ(set(in.co, "APPROVED"), "null");
  EXPECT_EQ(set(in.co, "APPROVED"), "null");
  // The row is looked up within the company given, so the other company gets "not found" and the
  // status stays APPROVED. The misspelt status below is refused without touching the row either.
  EXPECT_EQ(set(in.other, "REJECTED"), kNotFound);
  EXPECT_EQ(in.status(r1), "APPROVED");
  EXPECT_NE(set(in.co, "Rejected").find("unknown variant `Rejected`"), std::string::npos);
  EXPECT_EQ(in.status(r1), "APPROVED");
}

// The flag moves the invoice's books (an advance is on 4091, not on its
// expense): a booked invoice is rebooked at once, and not at all in a locked month.
TEST(ReceivedReview, TheAdvanceFlagRebooksTheInvoiceOrIsRefusedInALockedMonth) {
  books::Books b;
  const std::string id = b.received().number("AV-1").line("Avans marfă", "1000.00", "21").date("2026-03-10").make();
  // The journal has to exist before the flag is changed; otherwise there would be nothing to
  // rebook and the first reading of the debits would be empty.
  b.generate_ledger("2026-03-01", "2026-03-31");
  // The debit side of this invoice's journal alone; the entry for the supplier's debt has a zero
  // debit and is left out.
  auto debits = [&] {
    return q_text(b.t, "SELECT group_concat(e.account_code || ' ' || e.debit, ', ') FROM gl_entry e JOIN gl_journal j "
                       "ON j.id = e.journal_pk WHERE j.source_type = 'RECEIVED_INVOICE' AND j.source_id = '" + id +
                       "' AND e.debit <> '0.00' ORDER BY e.account_code");
  };
  EXPECT_EQ(debits(), "4426 210.00, 607 1000.00");
  auto flag = [&](bool v) {
    return b.t.call_text("set_received_advance_flag", {{"receivedInvoiceId", id}, {"companyId", b.co}, {"isAdvance", v}});
  };
  // Only the account of the base changes, from 607 to 4091. The VAT stays at 1000.00 × 21 % =
  // 210.00 on 4426.
  EXPECT_EQ(flag(true), "null");
  EXPECT_EQ(debits(), "4091 1000.00, 4426 210.00");

  b.ok("lock_period", {{"companyId", b.co}, {"period", "2026-03"}, {"note", nullptr}});
  // The call in the failure message runs only if the check fails, so a passing test asks for the
  // change once.
  EXPECT_NE(flag(false).find("factura nu poate fi marcată sau demarcată ca avans"), std::string::npos) << flag(false);
  // The refusal has to leave both sides as they were: the flag is still 1 and the base is still on
  // 4091. A flag cleared without its rebooking would put the invoice and the ledger at odds.
  EXPECT_EQ(q_text(b.t, "SELECT CAST(is_advance AS TEXT) FROM received_invoices WHERE id = '" + id + "'"), "1");
  EXPECT_EQ(debits(), "4091 1000.00, 4426 210.00");
}

TEST(ReceivedReview, AdvanceFlagRefusedWhileSettledAsAdvance) {
  Review in;
  // One invoice to be settled as an advance, one to be the final invoice, and one that takes part
  // in no settlement.
  const std::string adv = in.received(), fin = in.received(), fresh = in.received();
  auto flag = [&](const std::string& id, bool v, const std::string& company = "") {
    return in.err(in.t.call("set_received_advance_flag", {{"receivedInvoiceId", id},
                                                          {"companyId", company.empty() ? in.co : company},
                                                          {"isAdvance", v}}));
  };
  for (const auto& id : {adv, fin})
    ASSERT_EQ(in.err(in.t.call("update_received_status", {{"id", id}, {"companyId", in.co}, {"status", "APPROVED"}})),
              "null");
  ASSERT_EQ(flag(adv, true), "null");
  // From here on adv is named as the advance and fin as the final invoice. Only the first role
  // blocks removing the flag, which is why fin is marked as well and then unmarked.
  in.b.ok("create_advance_received_settlement",
          {{"input", {{"companyId", in.co}, {"finalReceivedId", fin}, {"advanceReceivedId", adv}, {"advanceBase", "100.00"},
                      {"advanceVat", "21.00"}, {"advanceVatRate", "21.00"}}}});
  // The final invoice marked an advance afterwards.
  ASSERT_EQ(flag(fin, true), "null");
  EXPECT_EQ(flag(adv, false), validation("Factura este referită ca avans într-o regularizare — nu poate fi demarcată."));
  EXPECT_EQ(q_int(in.t, "SELECT is_advance FROM received_invoices WHERE id = '" + adv + "'"), 1);
  // Marking again what is already marked is allowed; only taking the mark off is refused while the
  // settlement stands.
  EXPECT_EQ(flag(adv, true), "null");
  EXPECT_EQ(flag(fin, false), "null");  // named only as the final invoice
  EXPECT_EQ(q_int(in.t, "SELECT is_advance FROM received_invoices WHERE id = '" + fin + "'"), 0);
  EXPECT_EQ(flag(fresh, true), "null");
  EXPECT_EQ(q_int(in.t, "SELECT is_advance FROM received_invoices WHERE id = '" + fresh + "'"), 1);
  EXPECT_EQ(flag(fresh, false, in.other), kNotFound);
  EXPECT_EQ(flag("nope", true), kNotFound);
}

TEST(ReceivedReview, IntraEuKindIsExactlyGoodsOrServices) {
  Review in;
  const std::string r1 = in.received();
  auto kind = [&](const std::string& k, const std::string& company = "") {
    return in.err(in.t.call("set_received_intra_eu_kind", {{"receivedInvoiceId", r1},
                                                           {"companyId", company.empty() ? in.co : company},
                                                           {"kind", k}}));
  };
  const std::string stored = "SELECT intra_eu_kind FROM received_invoices WHERE id = '" + r1 + "'";
  // Stored first so that the refused values below have something to leave unchanged: neither
  // another letter case nor a leading space is accepted, and the column still says "services"
  // afterwards.
  EXPECT_EQ(kind("services"), "null");
  EXPECT_EQ(q_text(in.t, stored), "services");
  EXPECT_EQ(kind("Goods"), validation("intra_eu_kind trebuie să fie 'goods' sau 'services', primit: 'Goods'"));
  EXPECT_EQ(kind(" goods"), validation("intra_eu_kind trebuie să fie 'goods' sau 'services', primit: ' goods'"));
  EXPECT_EQ(q_text(in.t, stored), "services");
  EXPECT_EQ(kind("goods", in.other), kNotFound);
  EXPECT_EQ(kind("goods"), "null");
}

TEST(ReceivedReview, ViewerMayReadButNotMark) {
  Review in;
  const std::string r1 = in.received();
  // The invoice is brought in before the role changes. From here each call runs as the viewer:
  // reading one invoice and exporting it work, while changing the status and re-reading the VAT
  // are forbidden.
  in.t.sign_in("viewer");
  EXPECT_TRUE(in.t.call("get_received_invoice", {{"id", r1}, {"companyId", in.co}}).ok);
  EXPECT_TRUE(in.t.call("export_received_csv", {{"companyId", in.co}, {"ids", {r1}}}).ok);
  EXPECT_EQ(in.err(in.t.call("update_received_status", {{"id", r1}, {"companyId", in.co}, {"status", "APPROVED"}})),
            "\"FORBIDDEN\"");
  EXPECT_EQ(in.err(in.t.call("reparse_received_vat", {{"companyId", in.co}})), "\"FORBIDDEN\"");
  EXPECT_EQ(in.status(r1), "NEW");
}

TEST(ReceivedAdvanceCandidates, WhoIsOffered) {
  Review in;
  const std::string supplier = "RO16341004";
  // An approved invoice of the supplier, marked an advance unless `advance` is false.
  auto received = [&](const std::string& label, books::ReceivedBuilder r, const std::string& status = "APPROVED",
                      bool advance = true, const std::string& company = "") {
    // The status is set before the flag and the label is given last. The builder is taken by
    // value, so each call makes its own invoice.
    const std::string id = r.make();
    in.set_status(id, status, company);
    if (advance) in.flag_advance(id, company);
    in.labels[id] = label;
    return id;
  };
  auto plain = [&](const std::string& label, const std::string& date = "2025-03-01") {
    return received(label, in.b.received().date(date).line("Marfă", "1000.00"), "APPROVED", false);
  };
  // Two final invoices, so that one advance can be settled in two parts.
  const std::string fin = plain("final"), f2 = plain("f2");
  const std::string settled = received("settled", in.b.received().date("2025-01-10").line("Avans", "1000.00"));
  // 600.00 + 400.00 uses up the base of 1000.00, so "settled" is not offered. "part", below, has
  // only 600.00 of its 1000.00 used and stays in the list with 400.00 open.
  in.settle(fin, settled, "600.00");
  in.settle(f2, settled, "400.00");
  const std::string part = received("part", in.b.received().date("2025-01-09").line("Avans", "1000.00"));
  in.settle(fin, part, "600.00");
  // No net amount: the base is the sum of the VAT lines.
  const std::string lines = received(
      "lines", in.b.received().date("2025-01-08").no_net().line("Avans", "800.00").line("Avans", "200.00", "9"));
  // The lines give 800.00 + 200.00 = 1000.00, so 0.01 remains open and the advance is still
  // offered. If only the first line counted as the base, it would already look settled.
  in.settle(fin, lines, "999.99");
  // Neither a net amount nor a breakdown: the base is the total less the VAT.
  received("totalless", in.b.received().date("2025-01-07").no_net().no_breakdown().line("Avans", "1000.00"));
  // Two parts that make the base exactly; summed as binary floating point they
  // come to a hair below it, which would keep offering a settled advance.
  const std::string exact = received("exact", in.b.received().date("2025-01-06").line("Avans", "1767.16"));
  // 795.27 + 971.89 = 1767.16, which is the whole base, so "exact" must be missing from the lists
  // below.
  in.settle(fin, exact, "795.27");
  in.settle(f2, exact, "971.89");
  // Each invoice from here to "elsewhere" fails one condition: VAT category AE, category K, status
  // short of APPROVED, no advance mark, the supplier's code written without RO, and another
  // company.
  received("reverse", in.b.received().line("Avans", "100.00", "0", "AE"));
  received("intra", in.b.received().line("Avans", "100.00", "0", "K"));
  received("pending", in.b.received().line("Avans", "100.00"), "REVIEWED");
  plain("plain");
  received("foreign", in.b.received().from("16341004", "Furnizor SRL").line("Avans", "100.00"));
  received("elsewhere", in.b.received().of(in.other).line("Avans", "100.00"), "APPROVED", true, in.other);
  // The final invoice marked an advance after its settlements: offered only
  // when another is the one being settled.
  in.flag_advance(fin);

  // The expected lists are in order of date, newest first: "part" of 9 January, "lines" of the
  // 8th, "totalless" of the 7th.
  auto offered = [&](const std::string& cui, const std::string& exclude) {
    auto r = in.t.call("list_received_advance_candidates",
                       {{"companyId", in.co}, {"issuerCui", cui}, {"excludeId", exclude}});
    EXPECT_TRUE(r.ok) << in.err(r);
    return in.named(r.value);
  };
  EXPECT_EQ(offered(supplier, fin), (std::vector<std::string>{"part", "lines", "totalless"}));
  // The supplier's code is compared as written: "16341004" finds only the invoice that carries it
  // without the prefix, and a lower-case prefix or a space at either end finds nothing.
  EXPECT_EQ(offered("16341004", fin), (std::vector<std::string>{"foreign"}));
  for (const char* cui : {"ro16341004", " RO16341004", "RO16341004 "})
    EXPECT_EQ(offered(cui, fin), std::vector<std::string>{}) << cui;
  // The final invoice itself is never offered, whatever it is.
  EXPECT_EQ(offered(supplier, part), (std::vector<std::string>{"final", "lines", "totalless"}));
  EXPECT_EQ(in.err(in.t.call("list_received_advance_candidates",
                             {{"companyId", ""}, {"issuerCui", supplier}, {"excludeId", fin}})),
            validation(kSelectCompany));
}

TEST(ReceivedAdvanceCandidates, OpenUntilTheWholeBaseIsSettled) {
  Review in;
  auto approved = [&](books::ReceivedBuilder r) {
    const std::string id = r.make();
    in.set_status(id, "APPROVED");
    return id;
  };
  const std::string fin = approved(in.b.received().line("Marfă", "2000.00"));
  const std::string f2 = approved(in.b.received().line("Marfă", "10.00"));
  // The base is 800.00 + 200.00 = 1000.00, taken from the lines because the invoice states no net
  // amount.
  const std::string a = approved(in.b.received().no_net().line("Avans", "800.00").line("Avans", "200.00", "9"));
  in.flag_advance(a);
  auto offered = [&] {
    auto r = in.t.call("list_received_advance_candidates",
                       {{"companyId", in.co}, {"issuerCui", "RO16341004"}, {"excludeId", fin}});
    // True only for exactly one candidate. A refused call gives false as well.
    return r.ok && r.value.size() == 1;
  };
  // Leaves 1000.00 − 999.99 = 0.01 open, which is enough to keep offering the advance. The next
  // settlement takes that 0.01, and its VAT of 0.0021 rounds to 0.00.
  in.settle(fin, a, "999.99");
  EXPECT_TRUE(offered());
  in.settle(f2, a, "0.01");
  EXPECT_FALSE(offered());
}

TEST(ReceivedReparse, RereadsMissingBreakdownsAndReplacesTheLines) {
  Inbox in;
  // Two VAT subtotals, at 19 and 9, with the net amount stated as TaxExclusiveAmount. One of the
  // rates is written "19.00" and is expected in the table as "19".
  const std::string two_rates = in.write_file("two.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Invoice xmlns=\"" + std::string(ubl::kInvoiceNs) +
                                                        "\" xmlns:cac=\"" + std::string(ubl::kAggregateNs) +
                                                        "\" xmlns:cbc=\"" + std::string(ubl::kBasicNs) + "\">" + R"(
  <cbc:ID>FA-1</cbc:ID>
  <cbc:IssueDate>2025-03-01</cbc:IssueDate>
  <cbc:DocumentCurrencyCode>RON</cbc:DocumentCurrencyCode>
  <cac:TaxTotal>
    <cbc:TaxAmount currencyID="RON">28.00</cbc:TaxAmount>
    <cac:TaxSubtotal>
      <cbc:TaxableAmount currencyID="RON">100.00</cbc:TaxableAmount>
      <cbc:TaxAmount currencyID="RON">19.00</cbc:TaxAmount>
      <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19.00</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory>
    </cac:TaxSubtotal>
    <cac:TaxSubtotal>
      <cbc:TaxableAmount currencyID="RON">100.00</cbc:TaxableAmount>
      <cbc:TaxAmount currencyID="RON">9.00</cbc:TaxAmount>
      <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>9</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory>
    </cac:TaxSubtotal>
  </cac:TaxTotal>
  <cac:LegalMonetaryTotal>
    <cbc:TaxExclusiveAmount currencyID="RON">200.00</cbc:TaxExclusiveAmount>
    <cbc:PayableAmount currencyID="RON">228.00</cbc:PayableAmount>
  </cac:LegalMonetaryTotal>
</Invoice>)");
  // States a VAT amount and one subtotal but no TaxExclusiveAmount, and its prefixes stand for "a"
  // and "b" instead of the UBL names. It is still read, and the missing net is left NULL, not
  // worked out from the subtotal.
  const std::string no_net = in.write_file("nonet.xml", R"(<Invoice xmlns:cac="a" xmlns:cbc="b">
  <cac:TaxTotal><cbc:TaxAmount>19.00</cbc:TaxAmount>
    <cac:TaxSubtotal><cbc:TaxableAmount>100.00</cbc:TaxableAmount><cbc:TaxAmount>19.00</cbc:TaxAmount>
      <cac:TaxCategory><cbc:ID>S</cbc:ID><cbc:Percent>19</cbc:Percent></cac:TaxCategory></cac:TaxSubtotal>
  </cac:TaxTotal>
  <cac:LegalMonetaryTotal><cbc:PayableAmount>119.00</cbc:PayableAmount></cac:LegalMonetaryTotal>
</Invoice>)");
  // A file that can be read but is no XML. It goes a different way from a missing file: it counts
  // as processed and logs no warning.
  const std::string garbage = in.write_file("garbage.xml", "not xml at all");
  in.add({.id = "two", .xml_path = two_rates});
  // Three stale lines against the file's two, so a run that added lines or overwrote them one by
  // one would leave a wrong number behind.
  for (const char* cat : {"S", "Z", "E"}) in.vat_line("two", cat, "1");
  in.add({.id = "nonet", .xml_path = no_net});
  in.add({.id = "garbage", .xml_path = garbage});
  in.vat_line("garbage", "S", "5");
  in.add({.id = "missing", .xml_path = (in.t.dir() / "gone.xml").string()});
  // Has a net amount already, so it must keep its 1.00 although its file says 200.00.
  in.add({.id = "done", .net = "1.00", .vat = "0.19", .xml_path = two_rates});
  in.add({.id = "other", .company = "c2", .xml_path = two_rates});

  Warnings w;
  auto r = in.call("reparse_received_vat", {{"companyId", "c1"}});
  ASSERT_TRUE(r.ok) << in.err(r);
  // Counts "two", "nonet" and "garbage". "missing" could not be opened, "done" was not selected,
  // and "other" belongs to the second company.
  EXPECT_EQ(r.value, 3);
  EXPECT_EQ(q_text(in.t, "SELECT net_amount || '/' || vat_amount FROM received_invoices WHERE id = 'two'"),
            "200.00/28.00");
  // The inner query fixes the order in which the rows are joined, 19 before 9, so the text can be
  // compared as a whole.
  EXPECT_EQ(q_text(in.t, "SELECT group_concat(vat_rate || ':' || vat_category || ':' || base_amount || ':' || "
                         "vat_amount, ' ') FROM (SELECT * FROM received_invoice_vat_lines WHERE "
                         "received_invoice_id = 'two' ORDER BY CAST(vat_rate AS INTEGER) DESC)"),
            "19:S:100.00:19.00 9:S:100.00:9.00");
  EXPECT_EQ(q_text(in.t, "SELECT net_amount FROM received_invoices WHERE id = 'nonet'"), "NULL");
  EXPECT_EQ(q_text(in.t, "SELECT vat_amount FROM received_invoices WHERE id = 'nonet'"), "19.00");
  EXPECT_EQ(q_int(in.t, "SELECT COUNT(*) FROM received_invoice_vat_lines WHERE received_invoice_id = 'nonet'"), 1);
  EXPECT_EQ(q_text(in.t, "SELECT COALESCE(net_amount, vat_amount, 'none') FROM received_invoices WHERE id = 'garbage'"),
            "none");
  // The line put in beforehand is gone: replacing the lines with those of a file that yields none
  // leaves none.
  EXPECT_EQ(q_int(in.t, "SELECT COUNT(*) FROM received_invoice_vat_lines WHERE received_invoice_id = 'garbage'"), 0);
  EXPECT_EQ(q_text(in.t, "SELECT net_amount FROM received_invoices WHERE id = 'done'"), "1.00");
  EXPECT_EQ(q_text(in.t, "SELECT net_amount FROM received_invoices WHERE id = 'other'"), "NULL");
  {
    std::lock_guard<std::mutex> g(w.mu);
    ASSERT_EQ(w.seen.size(), 1u);
    EXPECT_EQ(w.seen[0].first, "reparse_received_vat: nu s-a putut citi fișierul XML — se omite");
    auto& f = w.seen[0].second;
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0], (std::pair<std::string, std::string>{"id", "missing"}));
    EXPECT_EQ(f[1], (std::pair<std::string, std::string>{"path", (in.t.dir() / "gone.xml").string()}));
    EXPECT_EQ(f[2].first, "error");
  }

  // What still has no net is read again: the invoice without a tax-exclusive
  // amount, the garbage file and the missing file (not counted).
  EXPECT_EQ(in.call("reparse_received_vat", {{"companyId", "c1"}}).value, 2);
  // This invoice has now been read twice, and its line was replaced each time, not added to.
  EXPECT_EQ(q_int(in.t, "SELECT COUNT(*) FROM received_invoice_vat_lines WHERE received_invoice_id = 'nonet'"), 1);
  // Every company when none is named.
  EXPECT_EQ(in.call("reparse_received_vat", {{"companyId", nullptr}}).value, 3);
  EXPECT_EQ(q_text(in.t, "SELECT net_amount FROM received_invoices WHERE id = 'other'"), "200.00");
  EXPECT_EQ(in.call("reparse_received_vat", Json::object()).value, 2);
}

// Resident memory of this process in bytes, from /proc/self/statm.
std::int64_t resident_bytes() {
  // The first two numbers in this file are the total size and the resident part, both counted in
  // pages, hence the multiplication by the page size. If the file cannot be read, the result is 0.
  std::ifstream in("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  in >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

// An XML file far over the reader's limit is refused from its size, before any
// of it is read: the process does not grow by the file, one warning names it,
// the row keeps the size, and later runs leave the file alone.
TEST(ReceivedReparse, OversizedFileIsRefusedUnreadAndOnlyOnce) {
  Inbox in;
  const auto huge = (in.t.dir() / "huge.xml").string();
  constexpr std::int64_t kHuge = 210LL * 1000 * 1000;
  {
    // Sparse: no disk is used and nothing needs writing.
    const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // Sets the length without writing any data, so the file reports 210,000,000 bytes.
    ASSERT_EQ(::ftruncate(fd, kHuge), 0);
    ::close(fd);
  }
  in.add({.id = "huge", .xml_path = huge});
  // A normal invoice in the same run: it shows that the refused file does not stop the others from
  // being read.
  in.add({.id = "small", .xml_path = in.write_file("small.xml", "<Invoice><LegalMonetaryTotal><TaxExclusiveAmount>"
                                                                "10.00</TaxExclusiveAmount></LegalMonetaryTotal>"
                                                                "</Invoice>")});

  // Sampled while the command runs: a buffer freed on return would not show
  // in a reading taken afterwards.
  std::atomic<bool> done{false};
  std::atomic<std::int64_t> peak{0};
  // Taken before the sampling thread starts and the command runs, so the growth measured includes
  // both.
  const std::int64_t before = resident_bytes();
  // Reads the memory about every 200 microseconds until done is set. Only this thread writes peak,
  // so comparing and then storing it needs no lock.
  std::thread sampler([&] {
    while (!done) {
      const std::int64_t now = resident_bytes();
      if (now > peak) peak = now;
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  Warnings w;
  auto r = in.call("reparse_received_vat", {{"companyId", "c1"}});
  // The thread is stopped and joined before any ASSERT that could leave the test: destroying a
  // thread that is still joinable ends the whole process.
  done = true;
  sampler.join();
  ASSERT_TRUE(r.ok) << in.err(r);
  EXPECT_EQ(r.value, 1);  // the small invoice; the refused one is not counted
  // Reading the file would add its 210 MB; the margin leaves room for what a
  // sanitized build's allocator keeps around the command itself.
  EXPECT_LT(peak - before, 32LL * 1024 * 1024) << "resident memory grew while the oversized file was refused";
  // The size kept on the row is what marks it as refused. The small invoice has no such mark.
  EXPECT_EQ(q_int(in.t, "SELECT xml_oversize_bytes FROM received_invoices WHERE id = 'huge'"), kHuge);
  EXPECT_EQ(q_text(in.t, "SELECT xml_oversize_bytes FROM received_invoices WHERE id = 'small'"), "NULL");
  EXPECT_EQ(q_text(in.t, "SELECT net_amount FROM received_invoices WHERE id = 'huge'"), "NULL");
  {
    std::lock_guard<std::mutex> g(w.mu);
    ASSERT_EQ(w.seen.size(), 1u);
    EXPECT_EQ(w.seen[0].first, "reparse_received_vat: nu s-a putut citi fișierul XML — se omite");
    auto& f = w.seen[0].second;
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0], (std::pair<std::string, std::string>{"id", "huge"}));
    EXPECT_EQ(f[1], (std::pair<std::string, std::string>{"path", huge}));
    EXPECT_NE(f[2].second.find(std::to_string(kHuge)), std::string::npos) << f[2].second;
  }

  // The path now holds a readable invoice: a run that opened it would write
  // its net amount. The marked row is not selected, so nothing happens.
  std::filesystem::remove(huge);
  // Written to the same path the row holds, so the mark on the row is the only thing that keeps
  // the new content from being read.
  in.write_file("huge.xml", "<Invoice><LegalMonetaryTotal><TaxExclusiveAmount>5.00</TaxExclusiveAmount>"
                            "</LegalMonetaryTotal></Invoice>");
  // Nothing is left to select: "huge" is marked and "small" got its net amount in the first run.
  EXPECT_EQ(in.err(in.call("reparse_received_vat", {{"companyId", "c1"}})), "0");
  EXPECT_EQ(q_text(in.t, "SELECT net_amount FROM received_invoices WHERE id = 'huge'"), "NULL");
  std::lock_guard<std::mutex> g(w.mu);
  EXPECT_EQ(w.seen.size(), 1u);
}

TEST(ReceivedReparse, NothingToDoAnswersZero) {
  Inbox in;
  // Only the net amount is set and the VAT is still NULL, so the net alone decides that the row is
  // done. The row's path leads to no file, yet no file is missed because none is opened.
  in.add({.id = "done", .net = "1.00"});
  auto r = in.call("reparse_received_vat", {{"companyId", "c1"}});
  EXPECT_EQ(in.err(r), "0");
}

// A second run that starts while the first is half-way through replacing an
// invoice's lines must not leave the lines of both. The second run is started
// from inside the first one's insert loop (when its refused line is logged)
// and given time to finish before the first goes on.
TEST(ReceivedReparse, RunStartedMidwayNeverDuplicatesLines) {
  Inbox in;
  std::string xml = "<Invoice><TaxTotal><TaxAmount>40.00</TaxAmount>";
  // The order matters: 19 is already inserted when 7 is refused, while 9 and 5 are still to come,
  // so the second run starts in the middle of the first one's lines.
  for (int rate : {19, 7, 9, 5})
    xml += "<TaxSubtotal><TaxableAmount>100.00</TaxableAmount><TaxAmount>1.00</TaxAmount><TaxCategory><ID>S</ID>"
           "<Percent>" + std::to_string(rate) + "</Percent></TaxCategory></TaxSubtotal>";
  xml += "</TaxTotal></Invoice>";  // no net amount: the second run selects the invoice too
  in.add({.id = "r1", .xml_path = in.write_file("four.xml", xml)});
  // Makes one insert fail in a predictable place. The refusal is logged, and that log message is
  // the signal the observer below waits for.
  exec(in.t, "CREATE TRIGGER refuse_seven BEFORE INSERT ON received_invoice_vat_lines WHEN NEW.vat_rate = '7' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  std::atomic<bool> started{false};
  std::future<cmd::Reply> second;
  // Catches everything by reference, so it has to be removed before those variables go out of
  // scope. That happens after both runs have ended.
  const int obs = log::add_observer([&](log::Level, std::string_view, std::string_view m, const log::Fields&) {
    // The message is compared first, so other messages do not use up the flag. The exchange lets
    // one refusal through: the second run meets the same trigger and would otherwise start a
    // third.
    if (m != "reparse_received_vat: inserare linie TVA eșuată — se continuă" || started.exchange(true)) return;
    second = std::async(std::launch::async, [&] { return in.call("reparse_received_vat", {{"companyId", "c1"}}); });
    // The wait needs a limit: the second run may itself be waiting for the first, which cannot go
    // on until this observer returns.
    second.wait_for(std::chrono::milliseconds(500));
  });
  auto first = in.call("reparse_received_vat", {{"companyId", "c1"}});
  // Fails if the expected message was never logged, in which case no second run was started and
  // there is no result to wait for.
  ASSERT_TRUE(second.valid());
  auto later = second.get();
  log::remove_observer(obs);
  // A refused line is logged and skipped; the invoice still counts.
  EXPECT_EQ(in.err(first), "1");
  EXPECT_EQ(in.err(later), "1");
  // One set of lines without the refused 7. Lines left by both runs would read 5,5,9,9,19,19.
  EXPECT_EQ(q_text(in.t, "SELECT group_concat(vat_rate, ',') FROM (SELECT vat_rate FROM received_invoice_vat_lines "
                         "ORDER BY CAST(vat_rate AS INTEGER))"),
            "5,9,19");
}

TEST(ReceivedCsv, BytesOfASelection) {
  Review in;
  const std::string march = in.b.received().from("RO16341004", "Alfa, Beta SRL").number("FA-12").date("2025-03-10")
                                .line("Marfă", "100.00", "19").make();
  in.set_status(march, "APPROVED");
  // A credit note, so the file shows negative figures: 126.05 at 19 % is 23.9495, rounded to
  // 23.95, and the total is −150.00. The name starts with "=" and the code with "-", which a
  // spreadsheet could take for a formula; both come out with an apostrophe in front, while the
  // negative amounts do not.
  const std::string jan = in.b.received().from("-RO1", "=HYPERLINK(\"x\")").number("12").date("2025-01-05")
                              .credit_note().currency("EUR", "4.9").line("Retur", "126.05", "19").make();
  // With no lines and no net amount, the Net and TVA columns stay empty, and the total written as
  // "10" is exported as 10.00. A number that is only "-" comes out as an empty cell.
  const std::string feb = in.b.received().from("RO16341004", "@Gamma").number("-").date("2025-02-01").no_lines()
                              .no_net().payable("10").make();
  in.set_status(feb, "REJECTED");
  in.b.received().date("2025-02-02").make();  // not selected
  // The ids are out of date order and January is named twice. The rows come out from the oldest
  // date to the newest, and January once.
  auto r = in.t.call("export_received_csv", {{"companyId", in.co}, {"ids", {march, jan, feb, jan}}});
  ASSERT_TRUE(r.ok) << in.err(r);
  // The bytes start with the UTF-8 mark and each line ends in CR LF. A field that holds a comma or
  // a quote is put in quotes, with the quotes inside it doubled.
  EXPECT_EQ(r.value.get<std::string>(),
            "\xEF\xBB\xBF"
            "Furnizor,CUI,Serie-Număr,Dată,Net,TVA,Total,Monedă,Status\r\n"
            "\"'=HYPERLINK(\"\"x\"\")\",'-RO1,12,2025-01-05,-126.05,-23.95,-150.00,EUR,NEW\r\n"
            "'@Gamma,RO16341004,,2025-02-01,,,10.00,RON,REJECTED\r\n"
            "\"Alfa, Beta SRL\",RO16341004,FA-12,2025-03-10,100.00,19.00,119.00,RON,APPROVED\r\n");
}

TEST(ReceivedCsv, EmptyAndForeignSelections) {
  Review in;
  const std::string other = in.b.received().of(in.other).make();
  EXPECT_EQ(in.err(in.t.call("export_received_csv", {{"companyId", in.co}, {"ids", Json::array()}})),
            validation("Selectați cel puțin o factură pentru export."));
  // Another company's invoice is not found in these books, alone or among ours.
  const std::string ours = in.b.received().make();
  // One foreign id refuses the whole selection, so the caller does not get a file that quietly
  // lacks an invoice it asked for.
  for (const Json& ids : {Json::array({other}), Json::array({ours, other})})
    EXPECT_EQ(in.t.call_text("export_received_csv", {{"companyId", in.co}, {"ids", ids}}), kNotFound) << compact(ids);
}
