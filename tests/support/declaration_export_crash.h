#pragma once
// The program killed at each pause point of an official declaration export (the file
// written beside its destination, the filing recorded, the file renamed into place, each
// before the commit): the next start finds one outcome, either nothing of the export (the
// previous file, no filing, no lock) or the whole new file with its filing and its locks,
// and nothing left beside the destination; exporting again files it and locks its months.
// One kill per point keeps ./test short; TAVORIN_CRASH_ROUNDS asks for more.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/crash_reads.h"
#include "support/serve_process.h"

namespace tavorin::fixture {

struct DeclarationExportCrash {
  std::string command;      // the export command
  std::string kind;         // the form; its locks' source is "declaration:<kind>"
  std::string tail;         // how a whole file of the form ends
  std::string locks_after;  // how many months the export locks
  // The books the export reads, written once the company exists.
  std::function<void(db::Connection&, const std::string& company)> seed;
  std::function<std::string(const std::string& company, const std::string& dest)> body;
  // More checks once the export has gone through after the kills.
  std::function<void(const std::filesystem::path& db)> after = {};
  // Pause points of the form's own write, before the road's (a file streamed
  // from the books stops in the middle of its sections).
  std::vector<std::string> own_points = {};
};

// A domestic sale of March 2026 at 21 %: one client, one validated invoice of one line.
inline void one_domestic_sale(db::Connection& c, const std::string& company) {
  c.exec("INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES ('k1', '" + company +
         "', 'CUSTOMER', 'Client', 'RO18547290')");
  c.exec("INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
         "currency, subtotal_amount, vat_amount, total_amount, status) VALUES ('i1', '" + company +
         "', 'k1', 'F', 1, 'F-1', '2026-03-05', '2026-03-05', 'RON', '1000.00', '210.00', '1210.00', 'VALIDATED')");
  c.exec("INSERT INTO invoice_line_items (id, invoice_id, position, name, quantity, unit, unit_price, vat_rate, "
         "vat_category, subtotal_amount, vat_amount, total_amount) VALUES ('l1', 'i1', 0, 'A', '1', 'H87', '1000', "
         "'21', 'S', '1000.00', '210.00', '1210.00')");
}

inline void crash_declaration_export(const DeclarationExportCrash& form) {
  TempDir dir;
  const auto data = dir.path() / "data";
  migrated_data_folder(data);
  const auto db = data / "data.db";
  const auto out = dir.path() / "out";
  std::filesystem::create_directories(out);
  const auto dest = out / (form.kind + ".xml");
  const std::string locks = "SELECT COUNT(*) FROM period_locks WHERE source = 'declaration:" + form.kind + "'";
  auto whole = [&](const std::string& text) { return text.starts_with("<?xml") && text.ends_with(form.tail); };
  std::ofstream(dest, std::ios::trunc) << "previous file";
  // What a start finds after a kill.
  auto settled = [&](const std::string& killed_at) {
    SCOPED_TRACE(form.kind + ": the start after a kill at " + killed_at);
    EXPECT_EQ(one_text(db, "PRAGMA integrity_check"), "ok");
    const std::string filings = one_text(db, "SELECT COUNT(*) FROM declaration_filings");
    const std::string now = slurp(dest);
    if (filings == "0") {
      EXPECT_EQ(one_text(db, locks), "0");
      EXPECT_EQ(now, "previous file");
    } else {
      EXPECT_EQ(filings, "1");
      EXPECT_EQ(one_text(db, locks), form.locks_after);
      EXPECT_TRUE(whole(now)) << now;
    }
    for (const auto& e : std::filesystem::directory_iterator(out))
      EXPECT_EQ(e.path(), dest) << "left beside the declaration";
  };
  std::string company, killed_at;
  std::vector<std::string> points = form.own_points;
  for (const char* p : {"declaration.export.after_temp", "declaration.export.after_filing",
                        "declaration.export.after_rename"})
    points.emplace_back(p);
  for (const std::string& point : points) {
    for (int round = 0; round < crash_rounds(); ++round) {
      SCOPED_TRACE(form.kind + " " + point);
      Serve s(data, {"--test-hooks"});
      ASSERT_GT(s.port, 0) << s.first_line;
      if (!killed_at.empty()) settled(killed_at);
      ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
      if (company.empty()) {
        auto co = s.post("/ipc/create_company",
                         R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
        ASSERT_EQ(co.first, 200) << co.second;
        company = Json::parse(co.second)["id"];
        auto c = db::Connection::open(db.string());
        form.seed(c, company);
      }
      ASSERT_EQ(s.post("/test/pause", std::string(R"({"name":")") + point + R"("})").first, 200);
      std::thread killed([&] { s.post("/ipc/" + form.command, form.body(company, dest.string()), std::chrono::seconds(30)); });
      auto reached = s.post("/test/pause/wait", std::string(R"({"name":")") + point + R"(","timeoutMs":20000})");
      EXPECT_EQ(reached.second, std::string(R"({"name":")") + point + R"(","reached":true})");
      kill(s.pid, SIGKILL);
      EXPECT_EQ(s.wait_exit(), -SIGKILL);
      killed.join();
      killed_at = point;
    }
  }
  Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0) << s.first_line;
  settled(killed_at);
  const std::string before = one_text(db, "SELECT COUNT(*) FROM declaration_filings");
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  auto again = s.post("/ipc/" + form.command, form.body(company, dest.string()));
  ASSERT_EQ(again.first, 200) << again.second;
  // The forms with a validator answer its verdict with the file; the others the file's path.
  const Json answer = Json::parse(again.second);
  if (answer.is_object()) {
    EXPECT_EQ(answer["written"], true);
  }
  EXPECT_EQ(one_text(db, "SELECT COUNT(*) FROM declaration_filings"), std::to_string(std::stoi(before) + 1));
  EXPECT_EQ(one_text(db, locks), form.locks_after);
  EXPECT_TRUE(whole(slurp(dest))) << slurp(dest);
  if (form.after) form.after(db);
}

}  // namespace tavorin::fixture
