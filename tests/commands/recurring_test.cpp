// The daily run of recurring templates, through the program's task list as
// /test/task/run runs it: templates saved by create_recurring_invoice in,
// invoices, lines, history, the counter, the template's next date, notices
// and events out.
#include <gtest/gtest.h>

#include <map>

#include "background/recurring.h"
#include "error/app_error.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;

namespace {

// Noon UTC of the day: the same date in Bucharest.
Clock::time_point day(int y, unsigned m, unsigned d) {
  return std::chrono::sys_days{std::chrono::year(y) / m / d} + std::chrono::hours(12);
}

struct Template {
  std::string id = "t1";
  std::string name = "Abonament";
  std::string frequency = "monthly";
  std::string next = "2026-01-15";
  int day_of_month = 15;
  bool auto_submit = false;
  bool active = true;
  std::string series = "FV";
  std::string lines = R"([{"name":"Mentenanță","quantity":1,"unitPrice":100,"vatRate":21}])";
  std::string notes_sql = "NULL";
  std::string contract_sql = "NULL";
};

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// A template of shapes no command saves any more (an unknown frequency, lines
// the run would drop), or linked to a contract, as older versions stored it.
void add_stored_template(TestApp& t, const std::string& company, const std::string& client, const Template& tp) {
  exec(t, "INSERT INTO recurring_invoices (id, company_id, template_name, client_id, frequency, next_issue_date, "
          "day_of_month, auto_submit_anaf, active, series, lines_json, notes, contract_id) VALUES (" +
              quoted(tp.id) + ", " + quoted(company) + ", " + quoted(tp.name) + ", " + quoted(client) + ", " +
              quoted(tp.frequency) + ", " + quoted(tp.next) + ", " + std::to_string(tp.day_of_month) + ", " +
              (tp.auto_submit ? "1" : "0") + ", " + (tp.active ? "1" : "0") + ", " + quoted(tp.series) + ", " +
              quoted(tp.lines) + ", " + tp.notes_sql + ", " + tp.contract_sql + ")");
}

// A company whose next invoice is number 7, one customer, the clock at
// 2026-04-20; templates saved as the user saves them.
struct Books {
  books::Books b;
  TestApp& t = b.t;
  std::string co = b.co;
  std::string client = b.customer();
  std::map<std::string, std::string> ids;  // the test's name of a template → its id
  explicit Books(std::int64_t next_number = 7) {
    b.ok("update_company", {{"id", co}, {"input", {{"nextInvoiceNumber", next_number}}}});
    t.clock().set(day(2026, 4, 20));
  }
  // The template's id; `tp.id` names it for the test.
  std::string add(const Template& tp) {
    const std::string id = b.ok("create_recurring_invoice",
                                {{"args",
                                  {{"companyId", co},
                                   {"clientId", client},
                                   {"templateName", tp.name},
                                   {"frequency", tp.frequency},
                                   {"nextIssueDate", tp.next},
                                   {"dayOfMonth", tp.day_of_month},
                                   {"autoSubmitAnaf", tp.auto_submit},
                                   {"series", tp.series},
                                   {"linesJson", tp.lines},
                                   {"notes", nullptr}}}})["id"];
    if (!tp.active) b.ok("toggle_recurring_active", {{"id", id}, {"companyId", co}, {"active", false}});
    return ids[tp.id] = id;
  }
  std::string add_stored(const Template& tp) {
    add_stored_template(t, co, client, tp);
    return ids[tp.id] = tp.id;
  }
  std::int64_t run() { return t.app().hooks().find_task("generate_recurring")->pass(t.app()); }
  std::int64_t counter() { return q_int(t, "SELECT last_invoice_number FROM companies WHERE id = '" + co + "'"); }
  std::string next_of(const std::string& name) {
    return q_text(t, "SELECT next_issue_date FROM recurring_invoices WHERE id = '" + ids.at(name) + "'");
  }
};

class Recurring : public ::testing::Test {
 protected:
  void TearDown() override { background::set_auto_submit(saved_); }
  background::AutoSubmit saved_ = background::auto_submit();
};

std::vector<platform::Event> drain(std::shared_ptr<platform::EventBus::Subscription>& sub) {
  std::vector<platform::Event> out;
  while (auto e = sub->next(std::chrono::milliseconds(50))) out.push_back(*e);
  return out;
}

}  // namespace

TEST_F(Recurring, ADueTemplateBecomesTheNextNumberedDraft) {
  Books k;
  k.add({});
  auto sub = k.t.app().events().subscribe();
  EXPECT_EQ(k.run(), 1);
  EXPECT_EQ(k.counter(), 7);
  EXPECT_EQ(q_text(k.t, "SELECT full_number || '|' || series || '|' || number || '|' || issue_date || '|' || due_date "
                        "|| '|' || status || '|' || currency || '|' || coalesce(exchange_rate, 'none') || '|' || "
                        "payment_means_code || '|' || quote(notes) || '|' || subtotal_amount || '|' || vat_amount || '|' "
                        "|| total_amount || '|' || (contact_id = '" + k.client + "') || '|' || (created_at = updated_at) "
                        "FROM invoices"),
            "FV-0007|FV|7|2026-04-20|2026-05-20|DRAFT|RON|none|30|''|100|21|121|1|1");
  EXPECT_EQ(k.next_of("t1"), "2026-05-15");
  EXPECT_EQ(q_text(k.t, "SELECT event_type || '|' || message FROM invoice_events"),
            "CREATED|Factură creată automat din șablon recurent");
  const auto events = drain(sub);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].name, "recurring_invoice_generated");
  const auto id = q_text(k.t, "SELECT id FROM invoices");
  EXPECT_EQ(compact(events[0].payload), R"({"invoiceId":")" + id + R"(","templateId":")" + k.ids.at("t1") +
                                            R"(","templateName":"Abonament","fullNumber":"FV-0007"})");

  // Generated once: the template is not due again today.
  EXPECT_EQ(k.run(), 0);
  EXPECT_EQ(k.counter(), 7);
}

TEST_F(Recurring, NumbersAndNextDates) {
  struct Case {
    std::string series;
    std::int64_t next_number;
    std::string frequency, next;
    int day;
    std::string want_number, want_next;
  };
  const Case cases[] = {
      {"FV", 10000, "monthly", "2026-01-15", 15, "FV-10000", "2026-05-15"},
      {"", 7, "monthly", "2026-03-20", 20, "-0007", "2026-05-20"},        // the first step is today itself
      {"FV", 7, "quarterly", "2026-04-20", 10, "FV-0007", "2026-07-10"},
      {"FV", 7, "annual", "2025-04-20", 1, "FV-0007", "2027-04-01"},
      {"FV", 7, "monthly", "2000-01-01", 1, "FV-0007", "2026-05-01"},     // 120 steps short of today: from today
  };
  for (const auto& c : cases) {
    Books k(c.next_number);
    k.add({.frequency = c.frequency, .next = c.next, .day_of_month = c.day, .series = c.series});
    const std::string label = c.frequency + " " + c.next;
    EXPECT_EQ(k.run(), 1) << label;
    EXPECT_EQ(q_text(k.t, "SELECT full_number FROM invoices"), c.want_number) << label;
    EXPECT_EQ(k.next_of("t1"), c.want_next) << label;
  }
}

TEST_F(Recurring, AmountsOfTheLines) {
  // Before 2025-08-01 a 19 % line may still be issued; the reverse-charge
  // line carries no VAT. The lines the run leaves out (a rate of 20, one
  // that is no number) are refused when a template is saved today: this
  // template is one an earlier version stored.
  Books k;
  k.t.clock().set(day(2025, 7, 1));
  k.add_stored({.next = "2025-07-01",
                .lines = R"([
      {"name":"Consultanță","quantity":"3","unitPrice":"33.335","vatRate":19,"vatCategory":"S"},
      {"name":"Montaj","quantity":2,"unitPrice":50,"vatRate":20},
      {"description":"Taxare inversă","unitPrice":10,"vatRate":"19.00","vatCategory":"AE"},
      {"unitPrice":"abc","vatRate":"abc"},
      {"vatRate":19.0},
      {"quantity":"x","unitPrice":5,"vatRate":0,"unit":"ORE"}
    ])"});
  EXPECT_EQ(k.run(), 1);
  EXPECT_EQ(q_text(k.t, "SELECT group_concat(r, ' ; ') FROM (SELECT position || '|' || name || '|' || quote(description) "
                        "|| '|' || quantity || '|' || unit || '|' || unit_price || '|' || vat_rate || '|' || vat_category "
                        "|| '|' || subtotal_amount || '|' || vat_amount || '|' || total_amount || '|' || quote(cpv_code) AS r "
                        "FROM invoice_line_items ORDER BY position)"),
            "1|Consultanță|NULL|3|BUC|33.34|19|S|100.01|19.00|119.01|NULL ; "
            "2|Taxare inversă|'Taxare inversă'|1|BUC|10|0|AE|10|0|10|NULL ; "
            "3|Servicii|NULL|1|ORE|5|0|S|5|0|5|NULL");
  EXPECT_EQ(q_text(k.t, "SELECT subtotal_amount || '|' || vat_amount || '|' || total_amount FROM invoices"),
            "115.01|19.00|134.01");
}

TEST_F(Recurring, TheVatOfAGroupIsRoundedOnceAndSpreadOverItsLines) {
  // Each line alone would round 0.105 up to 0.11; together the group's VAT
  // is 0.21, as the invoice's tax total states it.
  Books k;
  k.add({.lines = R"([{"name":"A","unitPrice":0.5,"vatRate":21},{"name":"B","unitPrice":0.5,"vatRate":21}])"});
  EXPECT_EQ(k.run(), 1);
  EXPECT_EQ(q_text(k.t, "SELECT group_concat(vat_amount, ',') FROM (SELECT vat_amount FROM invoice_line_items ORDER BY "
                        "position)"),
            "0.11,0.10");
  EXPECT_EQ(q_text(k.t, "SELECT subtotal_amount || '|' || vat_amount || '|' || total_amount FROM invoices"),
            "1.0|0.21|1.21");
}

TEST_F(Recurring, ATemplateThatCannotGiveAnInvoiceIsToldOnceAndLeftAsItWas) {
  const std::string blocked19 =
      "cota TVA 19% nu mai este validă pentru facturi emise la 2026-04-20 (Legea 141/2025) — folosiți 21% sau 11%.";
  // `saved`: a template the commands still save; the others are ones an
  // earlier version stored (an unknown frequency, no list of lines, lines the
  // run drops).
  struct Case {
    std::string frequency, lines, reason;
    bool saved;
  };
  const Case cases[] = {
      {"monthly", "[]", "nu are linii valide.", false},
      {"monthly", "{}", "nu are linii valide.", false},
      {"monthly", "", "nu are linii valide.", false},
      {"monthly", R"([1] x)", "nu are linii valide.", false},
      {"monthly", R"([{"vatRate":20},{"vatRate":"abc"},{"vatRate":19.0},{"vatRate":-5},{"vatRate":null}])",
       "nu are linii valide.", false},
      {"monthly", R"([{"name":"Taxare inversă","vatRate":19,"vatCategory":"AE"}])", blocked19, true},
      {"monthly", R"([{"vatRate":21},{"vatRate":21},{"vatRate":"19.00"}])",
       "cota TVA 19.00% nu mai este validă pentru facturi emise la 2026-04-20 (Legea 141/2025) — folosiți 21% sau 11%.",
       true},
      {"monthly", R"([{"vatRate":"20.5"}])", "Cotă TVA invalidă: 20.5%. Valori permise: 0, 5, 9, 11, 19, 21.", false},
      {"monthly", R"([{"quantity":-1,"unitPrice":5,"vatRate":21,"name":"Retur"}])",
       "Cantitate negativă pe linia 'Retur' — pentru corecții folosiți stornarea.", true},
      // Unknown frequencies would leave the template due for ever: a new
      // numbered draft at every run.
      {"weekly", R"([{"vatRate":21}])", "frecvența «weekly» nu este validă.", false},
      {"Monthly", R"([{"vatRate":21}])", "frecvența «Monthly» nu este validă.", false},
  };
  Books k;
  int n = 0;
  for (const auto& c : cases) {
    const std::string label = "skip" + std::to_string(++n);
    const Template tp{.id = label, .name = "Șablon " + std::to_string(n), .frequency = c.frequency, .lines = c.lines};
    const std::string id = c.saved ? k.add(tp) : k.add_stored(tp);
    EXPECT_EQ(k.run(), 0) << label;
    EXPECT_EQ(k.run(), 0) << label;  // the second run adds no second notice
    EXPECT_EQ(k.counter(), 6) << label;
    EXPECT_EQ(k.next_of(label), "2026-01-15") << label;
    EXPECT_EQ(q_text(k.t, "SELECT count(*) || '|' || title || '|' || body FROM notifications WHERE data = '" + id +
                              "' AND notification_type = 'recurring_skipped'"),
              "1|Factură recurentă negenerată|Șablonul recurent „Șablon " + std::to_string(n) +
                  "” nu a putut genera factura: " + c.reason + " Editați șablonul pentru a relua generarea automată.")
        << label;
    // Out of the next runs' way: every case is the only template due.
    k.b.ok("toggle_recurring_active", {{"id", id}, {"companyId", k.co}, {"active", false}});
  }
  EXPECT_EQ(q_int(k.t, "SELECT COUNT(*) FROM invoices"), 0);
}

TEST_F(Recurring, ANumberAlreadyTakenLeavesTheCounterAndTellsTheUser) {
  // An invoice of the template's series took number 7; the user then set the
  // company's next number (of its own series) back to 7.
  Books k;
  const std::string old = k.b.invoice().series("FV").to(k.client).draft();
  ASSERT_EQ(k.b.number_of(old), "FV-0007");
  k.b.ok("update_company", {{"id", k.co}, {"input", {{"nextInvoiceNumber", 7}}}});
  ASSERT_EQ(k.counter(), 6);
  k.add({});
  EXPECT_EQ(k.run(), 0);
  EXPECT_EQ(k.counter(), 6);
  EXPECT_EQ(k.next_of("t1"), "2026-01-15");
  EXPECT_EQ(q_text(k.t, "SELECT body FROM notifications WHERE data = '" + k.ids.at("t1") + "'"),
            "Șablonul recurent „Abonament” nu a putut genera factura: numărul FV-0007 este deja folosit de o altă "
            "factură. Editați șablonul pentru a relua generarea automată.");
  EXPECT_EQ(q_int(k.t, "SELECT COUNT(*) FROM invoices"), 1);
}

TEST_F(Recurring, OnlyDueTemplatesInTheOrderOfTheirDates) {
  Books k;
  auto contract = [&](const std::string& title, const Json& end, const std::string& status = "active") {
    const std::string id = k.b.ok("create_contract", {{"args",
                                                       {{"companyId", k.co},
                                                        {"title", title},
                                                        {"contactId", k.client},
                                                        {"startDate", "2026-01-01"},
                                                        {"endDate", end}}}})["id"];
    if (status != "active") k.b.ok("set_contract_status", {{"id", id}, {"companyId", k.co}, {"status", status}});
    return "'" + id + "'";
  };
  const std::string open = contract("Deschis", nullptr), live = contract("Activ", "2026-04-20"),
                    ended = contract("Încheiat", "2026-04-19"), stopped = contract("Reziliat", nullptr, "terminated");
  k.add({.id = "late", .name = "Târziu", .next = "2026-04-20"});
  k.add({.id = "early", .name = "Devreme", .next = "2026-02-15"});
  k.add({.id = "tomorrow", .next = "2026-04-21"});
  k.add({.id = "inactive", .active = false});
  // No command links a template to a contract: these are stored with the link.
  k.add_stored({.id = "open", .name = "Contract deschis", .next = "2026-03-15", .contract_sql = open});
  k.add_stored({.id = "live", .name = "Contract activ", .next = "2026-03-16", .contract_sql = live});
  k.add_stored({.id = "ended", .contract_sql = ended});
  k.add_stored({.id = "stopped", .contract_sql = stopped});
  auto sub = k.t.app().events().subscribe();
  EXPECT_EQ(k.run(), 4);
  std::vector<std::string> order;
  for (const auto& e : drain(sub)) order.push_back(e.payload["templateName"].get<std::string>() + " " +
                                                   e.payload["fullNumber"].get<std::string>());
  EXPECT_EQ(order, (std::vector<std::string>{"Devreme FV-0007", "Contract deschis FV-0008", "Contract activ FV-0009",
                                             "Târziu FV-0010"}));
}

TEST_F(Recurring, AFailedAutomaticSubmissionSaysWhereTheInvoiceIs) {
  // The sender stands in for the e-Factura pipeline: no tokens for the
  // company at first, then a refusal that proved nothing was filed (back to
  // DRAFT), then an upload whose outcome is unknown (left QUEUED).
  Books k;
  std::string mode = "no-tokens";
  std::vector<std::string> sent;
  background::set_auto_submit(
      {.has_tokens = [&](const std::string&) { return mode != "no-tokens"; },
       .submit = [&](App&, db::Pool&, std::mutex&, const std::string& company, const std::string& invoice,
                     bool test_env) -> std::string {
         sent.push_back((company == k.co ? "co " : "other ") + std::string(test_env ? "test" : "prod"));
         if (mode == "ok") return "3828";
         if (mode == "unconfirmed") {
           k.b.ok("set_invoice_status", {{"id", invoice}, {"companyId", company}, {"status", "QUEUED"}, {"message", nullptr}});
           throw AppError::other(
               "Trimiterea nu a putut fi confirmată de ANAF — starea se verifică automat; nu retrimiteți factura.");
         }
         throw AppError::other("Eroare server ANAF (503 Service Unavailable).");
       }});
  auto sub = k.t.app().events().subscribe();
  auto one_run = [&](const std::string& m, const std::string& id) {
    mode = m;
    k.add({.id = id, .auto_submit = true});
    EXPECT_EQ(k.run(), 1) << id;
  };
  one_run("no-tokens", "a");
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(q_int(k.t, "SELECT COUNT(*) FROM notifications"), 0);

  k.b.ok("set_setting", {{"key", "use_anaf_test_env"}, {"value", "1"}});
  one_run("ok", "b");
  EXPECT_EQ(sent, (std::vector<std::string>{"co test"}));
  EXPECT_EQ(q_int(k.t, "SELECT COUNT(*) FROM notifications"), 0);

  one_run("refused", "c");
  EXPECT_EQ(q_text(k.t, "SELECT title || '|' || body || '|' || data FROM notifications"),
            "Trimitere automată eșuată: FV-0009|Factura FV-0009 nu a putut fi trimisă automat la ANAF: Eroare server "
            "ANAF (503 Service Unavailable). A rămas ciornă — trimiteți-o manual.|{\"invoiceId\":\"" +
                q_text(k.t, "SELECT id FROM invoices WHERE number = 9") + "\",\"fullNumber\":\"FV-0009\"}");

  one_run("unconfirmed", "d");
  EXPECT_EQ(q_text(k.t, "SELECT body FROM notifications WHERE title LIKE '%FV-0010'"),
            "Factura FV-0010 nu a putut fi trimisă automat la ANAF: Trimiterea nu a putut fi confirmată de ANAF — "
            "starea se verifică automat; nu retrimiteți factura. Trimiterea nu a fost confirmată — verificați în SPV; "
            "nu retrimiteți.");

  // The pass's own status events. The fake leaves the unconfirmed invoice QUEUED without the
  // upload mark a real submission writes, so the start-up recovery, running on its own
  // thread, may still take it back to DRAFT ("recovery") on a loaded machine: not this pass's.
  std::vector<std::string> changes;
  for (const auto& e : drain(sub))
    if (e.name == "invoice_status_changed" && e.payload["reason"] != "recovery" &&
        e.payload.value("reason", "") != "manual")
      changes.push_back(e.payload["newStatus"].get<std::string>() + " " + e.payload["reason"].get<std::string>());
  EXPECT_EQ(changes, (std::vector<std::string>{"DRAFT auto_submit_failed", "QUEUED auto_submit_failed"}));
}

TEST_F(Recurring, WithoutTheStateThePassFails) {
  TestApp bare(false);
  const auto* task = bare.app().hooks().find_task("generate_recurring");
  ASSERT_NE(task, nullptr);
  try {
    task->pass(bare.app());
    FAIL() << "no error";
  } catch (const AppError& e) {
    EXPECT_EQ(e.debug(), R"(Other("AppState not available"))");
  }
}

// A listed template is the stored one and its client as the partner is named
// now, with the fiscal code ("" without one): the templates' screen names and
// searches its rows by these without reading every partner.
TEST_F(Recurring, EachListedTemplateCarriesItsClientsNameAndCode) {
  Books s;
  const std::string coded = s.client;
  const std::string uncoded = s.b.partner().name("Ion Popescu PFA").individual().no_cui().make();
  s.add({.id = "a", .name = "Abonament"});
  s.add({.id = "b", .name = "Mentenanță"});
  s.client = uncoded;
  s.add({.id = "c", .name = "Găzduire"});
  s.b.ok("update_contact", {{"id", coded}, {"companyId", s.co}, {"input", {{"legalName", "Țesătoria Ștefan SA"}}}});

  const Json list = s.b.ok("list_recurring_invoices", {{"companyId", s.co}});
  ASSERT_EQ(list.size(), 3u);
  std::map<std::string, std::string> named;  // template → client's name | code
  for (const auto& row : list) {
    EXPECT_EQ(row["clientId"], row["templateName"] == "Găzduire" ? uncoded : coded);
    named[row["templateName"]] = row["clientName"].get<std::string>() + "|" + row["clientCui"].get<std::string>();
  }
  EXPECT_EQ(named, (std::map<std::string, std::string>{{"Abonament", "Țesătoria Ștefan SA|RO18547290"},
                                                        {"Mentenanță", "Țesătoria Ștefan SA|RO18547290"},
                                                        {"Găzduire", "Ion Popescu PFA|"}}));
  EXPECT_EQ(s.b.ok("list_recurring_invoices", {{"companyId", s.b.company({.cui = "RO1234565", .name = "Altă Firmă SRL"})}}), Json::array());
}
