// The program killed while it exports the annual financial statements: after
// the filing is written but before its commit, and after the file is renamed
// into place but before that commit. After each kill the destination holds the
// previous statement whole or the new one whole, a filing is never recorded
// without its file, and the next start leaves the previous, filed statement
// and nothing beside it.
//
// Each pause point is killed TAVORIN_BILANT_CRASH_KILLS times (default 2);
// longer runs by hand with a larger number.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "db/sqlite.h"
#include "support/app_fixture.h"
#include "support/serve_process.h"

using tavorin::fixture::Serve;
using Json = nlohmann::ordered_json;

namespace {

int kills() {
  const char* v = std::getenv("TAVORIN_BILANT_CRASH_KILLS");
  const int n = v ? std::atoi(v) : 2;
  return n < 1 ? 1 : n;
}

std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string one(const std::filesystem::path& data, const std::string& sql) {
  auto c = tavorin::db::Connection::open((data / "data.db").string());
  auto st = c.prepare(sql);
  if (!st.step()) return "none";
  return st.column_type(0) == SQLITE_INTEGER ? std::to_string(st.get_int(0)) : st.get_text(0);
}

// A sale of `lei` on the last day of 2025: each one changes the statement.
void post_sale(const std::filesystem::path& data, int n, const std::string& lei) {
  auto c = tavorin::db::Connection::open((data / "data.db").string());
  const std::string j = "j-" + std::to_string(n);
  c.exec("INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
         "description, source_type, source_id) VALUES ('" + j + "', 'c-1', 'DIVERSE', 'GENERAL', '" + j +
         "', '2025-12-31', 'Vânzare', 'MANUAL', '" + j + "')");
  c.exec("INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit, tax_type, tax_code) VALUES "
         "('" + j + "-1', '" + j + "', 1, '5121', '" + lei + "', '0.00', '000', '000000'), ('" + j + "-2', '" + j +
         "', 2, '704', '0.00', '" + lei + "', '000', '000000')");
}

void seed_company(const std::filesystem::path& data) {
  auto c = tavorin::db::Connection::open((data / "data.db").string());
  c.exec("INSERT INTO companies (id, cui, legal_name, address, city, county, country, vat_payer, is_active, "
         "legal_rep_first_name, legal_rep_last_name) VALUES ('c-1', 'RO12345674', 'Alfa Software SRL', "
         "'Str. Memorandumului 28', 'Cluj-Napoca', 'CJ', 'RO', 1, 1, 'Ion', 'Pop')");
}

std::string export_body(const std::filesystem::path& dest) {
  return Json{{"companyId", "c-1"}, {"year", 2025}, {"caen", "6201"}, {"destPath", dest.string()}}.dump();
}

void start(Serve& s) {
  ASSERT_GT(s.port, 0) << s.first_line;
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
}

}  // namespace

TEST(BilantCrash, AKilledExportLeavesTheOldFileOrTheWholeNewOneAndNoFilingWithoutIt) {
  tavorin::fixture::TempDir dir;
  const auto data = dir.path() / "data";
  tavorin::fixture::migrated_data_folder(data);
  const auto out = dir.path() / "out";
  std::filesystem::create_directories(out);
  const auto dest = out / "bilant-2025.xml";

  // A first export that goes through: the file a kill must not spoil.
  std::string old_text;
  {
    Serve s(data, {"--test-hooks"});
    start(s);
    seed_company(data);
    post_sale(data, 0, "1000.00");
    auto r = s.post("/ipc/export_bilant_xml", export_body(dest), std::chrono::seconds(30));
    ASSERT_EQ(r.first, 200) << r.second;
    old_text = read_file(dest);
    ASSERT_NE(old_text.find("F20_0012=\"1000\""), std::string::npos);
  }
  ASSERT_EQ(one(data, "SELECT COUNT(*) FROM declaration_filings"), "1");

  int n = 0;
  for (const char* point : {"declaration.export.after_filing", "declaration.export.after_rename"}) {
    for (int k = 0; k < kills(); ++k) {
      ++n;
      post_sale(data, n, "1.00");  // the statement of this run differs from the file on disk
      {
        Serve s(data, {"--test-hooks"});
        start(s);
        ASSERT_EQ(s.post("/test/pause", Json{{"name", point}}.dump()).first, 200);
        std::thread sender([&] { s.post("/ipc/export_bilant_xml", export_body(dest), std::chrono::seconds(30)); });
        auto reached = s.post("/test/pause/wait", Json{{"name", point}, {"timeoutMs", 20000}}.dump());
        EXPECT_EQ(reached.second, Json({{"name", point}, {"reached", true}}).dump());
        kill(s.pid, SIGKILL);
        EXPECT_EQ(s.wait_exit(), -SIGKILL);
        sender.join();
      }
      const std::string now = read_file(dest);
      const bool old_file = now == old_text;
      const bool new_file = !old_file && now.starts_with("<?xml") && now.ends_with("</Bilant1005>\n") &&
                            now.find("F20_0012=\"" + std::to_string(1000 + n) + "\"") != std::string::npos;
      EXPECT_TRUE(old_file || new_file) << point << " kill " << k << ":\n" << now;
      // The kill came before the commit: no filing of this run.
      EXPECT_EQ(one(data, "SELECT COUNT(*) FROM declaration_filings"), "1") << point;
      if (point == std::string("declaration.export.after_filing")) {
        EXPECT_TRUE(old_file) << "renamed before its filing";
      }
      // The next start puts the filed file back: a file in place never lacks its filing.
      {
        Serve s(data, {"--test-hooks"});
        ASSERT_GT(s.port, 0) << s.first_line;
      }
      EXPECT_EQ(read_file(dest), old_text) << point << " kill " << k;
      for (const auto& e : std::filesystem::directory_iterator(out)) EXPECT_EQ(e.path(), dest) << "left beside it";
    }
  }

  // The next start exports again, whole, with its filing.
  Serve s(data, {"--test-hooks"});
  start(s);
  auto r = s.post("/ipc/export_bilant_xml", export_body(dest), std::chrono::seconds(30));
  ASSERT_EQ(r.first, 200) << r.second;
  EXPECT_EQ(one(data, "SELECT COUNT(*) FROM declaration_filings"), "2");
  EXPECT_NE(read_file(dest).find("F20_0012=\"" + std::to_string(1000 + n) + "\""), std::string::npos);
}
