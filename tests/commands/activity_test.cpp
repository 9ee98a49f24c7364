// The activity log of a company and its CSV export, from audit rows to bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::TestApp;

namespace {

// Writes an audit row straight into the table, so a test can choose texts and times that no
// command would produce. `at` is in Unix seconds; a null `company` makes a row that belongs to no
// company, as a background run does.
void audit(TestApp& t, const std::string& id, const std::string& action, const std::string& entity,
           std::optional<std::string> company, std::optional<std::string> metadata, std::int64_t at) {
  auto c = t.pool().acquire();
  c->prepare(
       "INSERT INTO audit_log (id, action, entity_type, entity_id, company_id, metadata, created_at) "
       "VALUES (?1, ?2, 'x', ?3, ?4, ?5, ?6)")
      .bind(1, id)
      .bind(2, action)
      .bind(3, entity)
      .bind(4, company)
      .bind(5, metadata)
      .bind(6, at)
      .run();
}

}  // namespace

// Joins each entry as "task | result". An empty result still leaves the trailing " | ", which the
// expected texts must include.
std::vector<std::string> entries(const Json& log) {
  std::vector<std::string> out;
  for (const auto& e : log) out.push_back(e["task"].get<std::string>() + " | " + e["result"].get<std::string>());
  return out;
}

TEST(ActivityLog, CompanyRowsAndBackgroundRunsOnlyNewestFirst) {
  const std::string kPollRun = "Sarcină automată: verificarea stării facturilor trimise la ANAF | Reușit";
  books::Books b;
  const std::string other = b.company({.cui = "9999999994", .name = "Alta SRL"});
  const std::string other_client = b.ok("create_contact", {{"input",
                                                            {{"companyId", other},
                                                             {"contactType", "CUSTOMER"},
                                                             {"legalName", "Client Alta SRL"},
                                                             {"cui", "RO18547290"},
                                                             {"country", "RO"},
                                                             {"address", "Bd. Independenței 12"},
                                                             {"city", "Iași"},
                                                             {"county", "Iași"}}}})["id"];
  // Entries are ordered by a time in whole seconds, so each action gets its own second; without
  // the step two of them could tie and the expected order would be uncertain.
  auto step = [&] { b.t.advance(std::chrono::seconds(1)); };
  step();
  b.invoice().line("Servicii", "1000.00").date("2026-12-10").draft();
  step();
  // Falls between the first invoice and the background run in time, so if it leaked into the log
  // it would break the exact three-line comparison below.
  b.invoice().of(other, other_client).line("Servicii", "10.00").date("2026-12-10").draft();  // another company
  step();
  b.t.app().hooks().find_task("poll_submitted_invoices")->pass(b.t.app());  // a background run, of no company
  step();
  b.ok("update_company", {{"id", b.co}, {"input", {{"phone", "0264999999"}}}});
  // The log is read as a viewer, which shows that this role is enough; the changes above were made
  // before the switch.
  b.t.sign_in("viewer");
  const Json log = b.ok("get_activity_log", {{"companyId", b.co}});
  const auto lines = entries(log);
  // Must stop the test when it fails, because the range below takes `begin() + 3`. The fourth and
  // later lines are older entries, whose texts are not compared here.
  ASSERT_GE(lines.size(), 4u) << log;
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{"Datele companiei modificate — Firma Mea SRL | ", kPollRun,
                                      "Factură creată — FACT-0001 din 10.12.2026, Client SRL | "}))
      << log;
  for (const auto& line : lines) EXPECT_EQ(line.find("Client Alta SRL"), std::string::npos) << line;
  // Newest first, to the second.
  for (std::size_t i = 1; i < log.size(); ++i) EXPECT_GE(log[i - 1]["createdAt"], log[i]["createdAt"]) << log;
  // A company the program does not know sees the background runs only.
  EXPECT_EQ(entries(b.ok("get_activity_log", {{"companyId", "no-such-company"}})),
            std::vector<std::string>{kPollRun});
}

TEST(ActivityLog, CsvBytes) {
  TestApp t;
  t.sign_in("viewer");
  // With no rows the export is still the UTF-8 byte order mark and the header line, ended by CRLF.
  EXPECT_EQ(t.call("export_activity_log_csv", {{"companyId", "c1"}}).value, "\xEF\xBB\xBFID,Task,Rezultat,Timp\r\n");

  // The rows go in oldest first and must come out reversed. This one has no company yet appears in
  // the export of c1. Its text starts with "=", which a spreadsheet would run as a formula, so an
  // apostrophe is expected in front; the comma inside is covered by the quotes.
  audit(t, "r1", "background_task_run", "=cmd,a", std::nullopt, R"({"result":"ok"})", 0);
  // A line break stays as it is inside the quoted field and each inner quote is doubled. The
  // result "-2 lei" also gets the apostrophe, since a leading minus can start a formula. The
  // expected time is the UTC reading of the seconds.
  audit(t, "r2", "invoice_updated", "line\nbreak \"q\"", "c1", "-2 lei", 1738332309);  // 2025-01-31 14:05:09
  // 253402300800 is the first second of year 10000, which no longer fits a four-digit year, so the
  // export gives the bare number. The missing metadata becomes an empty quoted field.
  audit(t, "r3", "invoice_deleted", "@x", "c1", std::nullopt, 253402300800);           // past year 9999
  auto r = t.call("export_activity_log_csv", {{"companyId", "c1"}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value.get<std::string>(),
            "\xEF\xBB\xBF"
            "ID,Task,Rezultat,Timp\r\n"
            "r3,\"'@x\",\"\",253402300800\r\n"
            "r2,\"line\nbreak \"\"q\"\"\",\"'-2 lei\",2025-01-31 14:05:09\r\n"
            "r1,\"'=cmd,a\",\"{\"\"result\"\":\"\"ok\"\"}\",1970-01-01 00:00:00\r\n");
}

TEST(ActivityLog, CapsOf50And500) {
  books::Books b;
  // 600 changes of the company's details, a second apart, after its creation.
  for (int i = 0; i < 600; ++i) {
    // One second per change keeps the times distinct, so the newest entry is a single row and the
    // cut at each cap is exact.
    b.t.advance(std::chrono::seconds(1));
    // The phone runs from 0264100000 to 0264100599, so every call really changes the company.
    b.ok("update_company", {{"id", b.co}, {"input", {{"phone", "0264" + std::to_string(100000 + i)}}}});
  }
  // Taken from the table itself, so the first entry is compared with the newest stored row and not
  // with a time computed by the test.
  const std::int64_t last = fixture::q_int(b.t, "SELECT MAX(created_at) FROM audit_log");
  b.t.sign_in("viewer");
  auto log = b.t.call("get_activity_log", {{"companyId", b.co}});
  ASSERT_EQ(log.value.size(), 50u);
  EXPECT_EQ(log.value[0]["createdAt"], last);
  const std::string csv = b.t.call("export_activity_log_csv", {{"companyId", b.co}}).value;
  std::size_t lines = 0;
  // Counts line ends, moving past both characters of each match. The header and 500 rows make 501;
  // the count holds because these rows have no CRLF inside a field.
  for (std::size_t p = 0; (p = csv.find("\r\n", p)) != std::string::npos; p += 2) ++lines;
  EXPECT_EQ(lines, 501u);
  // The first data row must carry the id of the first entry on the card: both views start from the
  // same newest row.
  EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBFID,Task,Rezultat,Timp\r\n" + log.value[0]["id"].get<std::string>() + ","));
  // The 500 newest: the company's creation and its first changes are left out.
  EXPECT_EQ(csv.find("Companie creată"), std::string::npos);
}

// What the card shows names every document by its number and day, the company
// by its name and a background run by its task: no id of the program.
TEST(ActivityLog, EntriesNameTheirDocumentsWithoutIds) {
  books::Books b;
  b.on("2026-03-10");
  b.t.advance(std::chrono::seconds(5));
  const std::string draft = b.invoice().line("Servicii", "1000.00").date("2026-03-10").draft();
  b.t.advance(std::chrono::seconds(5));
  // Copies a draft, so the log has to name the new invoice and its source by number, although the
  // command itself is given only ids.
  const std::string copy = b.ok("duplicate_invoice", {{"invoiceId", draft}, {"companyId", b.co}});
  const Json log = b.ok("get_activity_log", {{"companyId", b.co}});
  std::vector<std::string> lines;
  for (const auto& e : log) lines.push_back(e["task"].get<std::string>() + " | " + e["result"].get<std::string>());
  // Compares whole lines, so an extra id or a changed ending fails the match, not only a missing
  // word.
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("Factură duplicată — FACT-0002 din 10.03.2026, Client SRL | copie după factura FACT-0001")) << log;
  EXPECT_TRUE(has("Factură creată — FACT-0001 din 10.03.2026, Client SRL | ")) << log;
  EXPECT_TRUE(has("Companie creată — Firma Mea SRL | CUI RO12345674")) << log;
  // Searches every entry, not just the three expected above, for the ids of both invoices and of
  // the company.
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(draft), std::string::npos) << line;
    EXPECT_EQ(line.find(copy), std::string::npos) << line;
    EXPECT_EQ(line.find(b.co), std::string::npos) << line;
  }
}
