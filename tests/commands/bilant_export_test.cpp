// The annual financial statements along the command road: the export's file
// and filing, its refusals (nothing written, nothing recorded), a previous
// year that cannot be read, the county check, and the golden documents of
// one company per form with their header in its fixed order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "db/sqlite.h"
#include "financial_statements/bilant_xml.h"
#include "support/app_fixture.h"
#include "support/test_paths.h"

using namespace tavorin;
using fixture::TestApp;
namespace fsys = std::filesystem;

namespace {

std::string read_file(const fsys::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void must(const cmd::Reply& r) {
  ASSERT_TRUE(r.ok) << r.value.dump();
}

void journal(TestApp& t, const std::string& co, const std::string& date, const Json& lines) {
  must(t.call("create_manual_journal", {{"companyId", co}, {"date", date}, {"description", "Notă"}, {"lines", lines}}));
}

Json line(const char* account, const char* debit, const char* credit) {
  return {{"accountCode", account}, {"debit", debit}, {"credit", credit}};
}

// A company signed by Ion Pop, with its chart.
std::string company(TestApp& t, const std::string& cui = "RO12345674", const std::string& name = "Alfa & Fiii \"Nord\" SRL") {
  const std::string co = t.add_company(cui, name);
  must(t.call("update_company", {{"id", co},
                                 {"input",
                                  {{"legalRepFirstName", "Ion"},
                                   {"legalRepLastName", "Pop"},
                                   {"legalRepFunction", "Administrator"},
                                   {"registryNumber", "J12/345/2020"}}}}));
  must(t.call("seed_standard_accounts", {{"companyId", co}}));
  return co;
}

// Two years of books in whole lei and bani, for every form.
void two_years(TestApp& t, const std::string& co) {
  journal(t, co, "2024-02-01", {line("5121", "50000", ""), line("1012", "", "50000")});
  journal(t, co, "2024-05-10", {line("4111", "11900", ""), line("704", "", "10000"), line("4427", "", "1900")});
  journal(t, co, "2024-06-15", {line("628", "3000", ""), line("4426", "570", ""), line("401", "", "3570")});
  journal(t, co, "2025-03-01", {line("2131", "12000", ""), line("404", "", "12000")});
  journal(t, co, "2025-04-20", {line("4111", "23800.50", ""), line("704", "", "20000.42"), line("4427", "", "3800.08")});
  journal(t, co, "2025-07-01", {line("641", "6000", ""), line("421", "", "6000")});
  journal(t, co, "2025-12-31", {line("6811", "1200", ""), line("2813", "", "1200")});
  journal(t, co, "2025-12-31", {line("691", "800", ""), line("4411", "", "800")});
}

Json request(const std::string& co, const char* form = nullptr) {
  Json j = {{"companyId", co}, {"year", 2025}, {"caen", "6201"}, {"avgEmployees", 3}};
  if (form) j["formOverride"] = form;
  return j;
}

std::int64_t filings(TestApp& t) { return fixture::q_int(t, "SELECT COUNT(*) FROM declaration_filings"); }

// The attribute names of the root element, in their order.
std::vector<std::string> root_attribute_names(const std::string& xml) {
  const auto start = xml.find("<Bilant");
  const auto end = xml.find('>', start);
  const std::string tag = xml.substr(start, end - start);
  std::vector<std::string> out;
  static const std::regex attr(R"( ([A-Za-z_0-9]+)=")");
  for (std::sregex_iterator it(tag.begin(), tag.end(), attr), e; it != e; ++it) out.push_back((*it)[1]);
  return out;
}

std::string attr_value(const std::string& xml, const std::string& name) {
  const std::regex r(" " + name + "=\"([^\"]*)\"");
  std::smatch m;
  return std::regex_search(xml, m, r) ? m[1].str() : "<none>";
}

}  // namespace

TEST(BilantExport, WritesTheFileAndRecordsOneFilingPerExport) {
  TestApp t;
  t.sign_in("contabil");
  const std::string co = company(t);
  two_years(t, co);
  fixture::TempDir out;
  const std::string dest = (out.path() / "bilant-2025.xml").string();

  auto preview = t.call("preview_bilant_xml", request(co));
  ASSERT_TRUE(preview.ok) << preview.value.dump();
  Json args = request(co);
  args["destPath"] = dest;
  auto r = t.call("export_bilant_xml", args);
  ASSERT_TRUE(r.ok) << r.value.dump();
  EXPECT_EQ(r.value, dest);  // the destination as given
  EXPECT_EQ(read_file(dest), preview.value.get<std::string>());
  EXPECT_EQ(fixture::q_text(t, "SELECT kind || '|' || period || '|' || is_rectificative || '|' || anaf_status "
                               "FROM declaration_filings"),
            "BILANT|2025|0|EXPORTED");
  // The filing keeps its own copy of the file, in the company's archive of declarations.
  const std::string kept = fixture::q_text(t, "SELECT file_path FROM declaration_filings");
  EXPECT_EQ(fsys::path(kept).parent_path().parent_path().parent_path(), t.dir() / "archive" / "declarations");
  EXPECT_EQ(read_file(kept), preview.value.get<std::string>());
  // A year locks no month.
  EXPECT_EQ(fixture::q_int(t, "SELECT COUNT(*) FROM period_locks"), 0);

  // Again to the same file: its content replaced, a second filing.
  journal(t, co, "2025-12-31", {line("5311", "7", ""), line("704", "", "7")});
  r = t.call("export_bilant_xml", args);
  ASSERT_TRUE(r.ok) << r.value.dump();
  EXPECT_EQ(filings(t), 2);
  EXPECT_EQ(read_file(dest), t.call("preview_bilant_xml", request(co)).value.get<std::string>());
  std::size_t files = 0;
  for ([[maybe_unused]] auto& e : fsys::directory_iterator(out.path())) ++files;
  EXPECT_EQ(files, 1u) << "no temporary file is left beside it";
}

// A row beyond the fifteen digits of its field refuses the statement with the
// row's name (two notes of a thousand lines, each line within the largest
// amount a line takes); nothing is written.
TEST(BilantExport, ARowTooLargeForItsFieldIsRefusedByName) {
  TestApp t;
  t.sign_in("admin");
  const std::string co = company(t);
  Json lines = Json::array();
  for (int i = 0; i < 1000; ++i) lines.push_back(line("5121", "600000000000", ""));
  for (int i = 0; i < 1000; ++i) lines.push_back(line("1012", "", "600000000000"));
  for (const char* date : {"2025-03-01", "2025-03-02"}) journal(t, co, date, lines);
  fixture::TempDir out;
  Json args = request(co);
  args["destPath"] = (out.path() / "bilant.xml").string();
  const std::string refusal = fixture::validation(
      "Suma din câmpul F10_0082 (1200000000000000.00) depășește 15 cifre, cât are câmpul în formular. Verificați "
      "sumele înregistrate.");
  EXPECT_EQ(compact(t.call("preview_bilant_xml", request(co)).value), refusal);
  EXPECT_EQ(compact(t.call("export_bilant_xml", args).value), refusal);
  EXPECT_FALSE(fsys::exists(out.path() / "bilant.xml"));
  EXPECT_EQ(filings(t), 0);
}

TEST(BilantExport, RefusedDestinationsAndFailedWritesLeaveNoFileAndNoFiling) {
  TestApp t;
  t.sign_in("admin");
  const std::string co = company(t);
  two_years(t, co);
  fixture::TempDir out;
  const struct {
    std::string path;
    std::string message;
  } refused[] = {
      {"bilant-2025.xml", "Calea trebuie să fie absolută."},
      {out.path().string() + "/../bilant-2025.xml", "Calea nu poate conține componente '..'."},
      {"//server/share/bilant-2025.xml", "Locațiile de rețea (UNC/SMB) nu sunt permise."},
      {out.path().string() + "/bilant-2025.pdf", "Extensie fișier nepermisă: .pdf. Permise: csv, xlsx, xml, txt, zip."},
      {out.path().string() + "/missing/bilant-2025.xml", "Directorul țintă nu există."},
  };
  for (const auto& c : refused) {
    Json args = request(co);
    args["destPath"] = c.path;
    auto r = t.call("export_bilant_xml", args);
    EXPECT_FALSE(r.ok) << c.path;
    EXPECT_EQ(r.value, Json({{"kind", "Validation"}, {"message", "Date invalide: " + c.message}})) << c.path;
  }
  EXPECT_TRUE(fsys::is_empty(out.path()));
  EXPECT_EQ(filings(t), 0);

  // The statement is built first: what it refuses is said before the path.
  Json args = request(co);
  args["caen"] = "62";
  args["destPath"] = "relative.xml";
  EXPECT_EQ(t.call("export_bilant_xml", args).value["message"], std::string("Date invalide: ") + bilant::kCaenInvalid);

  // A folder the program cannot write in.
  fsys::path locked = out.path() / "locked";
  if (::geteuid() == 0) {
    locked = "/proc";  // not even root creates files there
  } else {
    fsys::create_directories(locked);
    fsys::permissions(locked, fsys::perms::owner_read | fsys::perms::owner_exec);
  }
  args = request(co);
  args["destPath"] = (locked / "bilant-2025.xml").string();
  auto r = t.call("export_bilant_xml", args);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.value["kind"], "Other") << r.value.dump();
  EXPECT_FALSE(fsys::exists(locked / "bilant-2025.xml"));
  EXPECT_EQ(filings(t), 0);
}

TEST(BilantExport, APreviousYearThatCannotBeReadFailsTheStatement) {
  TestApp t;
  t.sign_in("admin");
  const std::string co = company(t);
  two_years(t, co);
  fixture::TempDir out;
  const std::string dest = (out.path() / "bilant-2025.xml").string();
  const auto duk = decl::load_duk_setup(t.pool(), t.app().app_data_dir());

  // The full form reads the previous year's trial balance; the abridged forms its profit and loss.
  auto failing_trial_balance = bilant::BilantSources::ledger();
  const auto tb = failing_trial_balance.trial_balance;
  failing_trial_balance.trial_balance = [tb](db::Connection& c, std::string_view co, std::string_view first,
                                             std::string_view last) {
    if (first == "2024-01-01") throw db::Error("disk I/O error", SQLITE_IOERR);
    return tb(c, co, first, last);
  };
  auto failing_pnl = bilant::BilantSources::ledger();
  const auto pnl = failing_pnl.profit_and_loss;
  failing_pnl.profit_and_loss = [pnl](db::Connection& c, std::string_view co, std::string_view regime,
                                      std::string_view from, std::string_view to) {
    if (from == "2024-01-01") throw db::Error("disk I/O error", SQLITE_IOERR);
    return pnl(c, co, regime, from, to);
  };
  const struct {
    const char* form;
    const bilant::BilantSources* sources;
  } cases[] = {{"BL", &failing_trial_balance}, {"UU", &failing_pnl}, {"BS", &failing_pnl}};
  for (const auto& c : cases) {
    bilant::BilantRequest req{co, 2025, "6201", 3, std::string(c.form), std::nullopt};
    EXPECT_THROW(bilant::build_bilant_xml(t.pool(), req, *c.sources), db::Error) << c.form;
    EXPECT_THROW(bilant::export_bilant_xml(t.pool(), duk, req, dest, *c.sources), db::Error) << c.form;
    EXPECT_FALSE(fsys::exists(dest)) << c.form;
    EXPECT_EQ(filings(t), 0) << c.form;
    // The same statement with the readers that work.
    EXPECT_NO_THROW(bilant::build_bilant_xml(t.pool(), req)) << c.form;
  }
  // A previous year without any books is a year of zeros, not a failure.
  const std::string empty_co = company(t, "RO1234565", "Beta SRL");
  journal(t, empty_co, "2025-05-01", {line("5121", "100", ""), line("704", "", "100")});
  const std::string xml = t.call("preview_bilant_xml", request(empty_co, "BL")).value.get<std::string>();
  EXPECT_NE(xml.find("F20_0011=\"0\" F20_0012=\"100\""), std::string::npos) << xml;
}

TEST(BilantExport, CountyMustNameOne) {
  TestApp t;
  t.sign_in("admin");
  const std::string co = company(t);
  const struct {
    const char* county;
    const char* error;  // none: accepted, with its number
    const char* number;
  } cases[] = {{" tm", nullptr, "35"},
               {"Sector 3", nullptr, "40"},
               {"", "Cod județ invalid: ''. Folosiți codul auto din 2 litere (ex. CJ, B, IF, TM).", nullptr}};
  const auto check = [&](const char* county, const char* error, const char* number) {
    auto r = t.call("preview_bilant_xml", request(co));
    if (error) {
      EXPECT_EQ(r.value, Json({{"kind", "Validation"}, {"message", std::string("Date invalide: ") + error}})) << county;
    } else {
      ASSERT_TRUE(r.ok) << county << " " << r.value.dump();
      EXPECT_EQ(attr_value(r.value.get<std::string>(), "codTT"), number) << county;
    }
  };
  for (const auto& c : cases) {
    must(t.call("update_company", {{"id", co}, {"input", {{"county", c.county}}}}));
    check(c.county, c.error, c.number);
  }
  // A county stored before the program checked it, as an old file holds it:
  // the commands now refuse it when it is typed.
  fixture::exec(t, "UPDATE companies SET county = 'XX' WHERE id = '" + co + "'");
  check("XX", "Cod județ invalid: 'XX'. Folosiți codul auto din 2 litere (ex. CJ, B, IF, TM).", nullptr);
  // A representative with one name only is none.
  must(t.call("update_company", {{"id", co}, {"input", {{"county", "CJ"}, {"legalRepLastName", "  "}}}}));
  EXPECT_EQ(t.call("preview_bilant_xml", request(co)).value["message"],
            std::string("Date invalide: ") + bilant::kLegalRepMissing);
}

// One company per form: the bytes of each document, its header attributes in
// their order, and the total equity of the header from the balance sheet.
TEST(BilantExport, GoldenDocumentOfEachForm) {
  TestApp t;
  t.sign_in("admin");
  const std::string co = company(t);
  two_years(t, co);
  const std::vector<std::string> header = {
      "xmlns",     "luna",         "an",          "cui",           "den",         "adresa",     "caen",
      "caenE",     "AN_CAEN",      "regCom",      "bifa_aprob",    "bifaMC",      "bifaDD",     "bifaGG",
      "bifaAA",    "bifa_art27",   "tipBIL",      "interes_public", "codTT",      "codJJ",      "codPP",
      "nume_admin", "nume_intocmit", "calit_intocmit", "totalPlata_A"};
  const fsys::path golden = fsys::path(test_paths::source_dir) / "tests" / "conformance" / "declarations";
  const struct {
    const char* form;
    const char* file;
    const char* equity_key;
  } forms[] = {{"UU", "bilant-s1005.xml", "F10_0492"}, {"BS", "bilant-s1003.xml", "F10_0492"},
               {"BL", "bilant-s1002.xml", "F10_1002"}};
  for (const auto& f : forms) {
    auto r = t.call("preview_bilant_xml", request(co, f.form));
    ASSERT_TRUE(r.ok) << r.value.dump();
    const std::string xml = r.value.get<std::string>();
    if (std::getenv("TAVORIN_WRITE_GOLDEN")) {
      std::ofstream(golden / f.file, std::ios::binary) << xml;
    }
    EXPECT_EQ(xml, read_file(golden / f.file)) << f.form;
    EXPECT_EQ(root_attribute_names(xml), header) << f.form;
    EXPECT_EQ(attr_value(xml, "totalPlata_A"), attr_value(xml, f.equity_key)) << f.form;
    EXPECT_EQ(attr_value(xml, "den"), "Alfa &amp; Fiii &quot;Nord&quot; SRL") << f.form;
    EXPECT_EQ(attr_value(xml, "nume_admin"), "Ion Pop") << f.form;
  }
  // Previewing twice gives the same text.
  EXPECT_EQ(t.call("preview_bilant_xml", request(co)).value, t.call("preview_bilant_xml", request(co)).value);
}
