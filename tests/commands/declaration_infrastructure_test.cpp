// The road every official declaration export takes: the validator run through
// its stand-in (scenarios, the command line it gets, what it leaves behind),
// the filing with its month locks, and the export itself: written, refused,
// overridden, raced by a change of the books, and its filings listed and
// deleted through the commands.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "db/settings.h"
#include "declarations/export_road.h"
#include "support/app_fixture.h"
#include "support/test_paths.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;

namespace {


fs::path fake_java() { return fs::path(test_paths::program).parent_path() / "tavorin_fake_duk"; }

// A validator kit laid out as the user installs it, run by the stand-in.
struct Kit {
  fs::path root;
  explicit Kit(const fs::path& base, std::initializer_list<const char*> forms = {"D300"}) : root(base / "kit") {
    fs::create_directories(root / "duk" / "lib");
    std::ofstream(root / "duk" / "DUKIntegrator.jar") << "jar";
    for (auto f : forms) std::ofstream(root / "duk" / "lib" / (std::string(f) + "Validator.jar")) << "jar";
  }
  void scenario(const std::string& s) const { std::ofstream(root / "scenario") << s; }
  decl::DukSetup setup(const fs::path& data_dir) const {
    decl::DukSetup s;
    s.root = root;
    s.java = fake_java();
    s.timeout = std::chrono::seconds(2);
    s.data_dir = data_dir;
    return s;
  }
};

const char* const kDoc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<declaratie300 luna=\"3\"/>\n";

std::vector<std::string> lines_of(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace

TEST(DukRunner, StandInScenariosGiveTheirVerdicts) {
  TempDir tmp;
  Kit kit(tmp.path());
  const fs::path data = tmp.path() / "data";
  struct Case {
    const char* scenario;
    bool passed;
    std::vector<std::string> issues;  // severity:message
  } cases[] = {
      {"ok", true, {}},
      {"warnings", true, {"warning:A: Atentie: campul totalPlata_A este 0", "warning:A: rand 9 necompletat"}},
      {"errors", false, {"error:E: cif invalid in campul cui"}},
      {"fatal", false, {"error:F: fisierul nu poate fi citit"}},
      // No result file: the first line of the output is the finding.
      {"nofile", false, {"error:Exception in thread main: java.lang.NoClassDefFoundError"}},
      // A report that is not UTF-8 is still read, not swapped for the output.
      {"nonutf8", false, {"error:Eroare \xEF\xBF\xBD\xEF\xBF\xBD"}},
      // Input is closed: reading it ends at once.
      {"stdin", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    kit.scenario(c.scenario);
    const auto v = decl::run_duk_validation(kit.setup(data), decl::DeclFormKind::D300, kDoc);
    EXPECT_TRUE(v.available);
    EXPECT_EQ(v.passed, c.passed);
    std::vector<std::string> got;
    for (const auto& i : v.issues) got.push_back(i.severity + ":" + i.message);
    EXPECT_EQ(got, c.issues);
    // The run folder, the copy, the result and the kit's log are gone.
    EXPECT_TRUE(fs::is_empty(data / "duk-runs"));
  }
  EXPECT_EQ(mode_of(data / "duk-runs"), 0700);

  // The command line: seven arguments, the form's copy and the result file in
  // a run folder of the data folder.
  const auto argv = lines_of(slurp(kit.root / "argv.log"));
  ASSERT_GE(argv.size(), 7u);
  EXPECT_EQ(argv[0], "-Djava.awt.headless=true");
  EXPECT_EQ(argv[1], "-jar");
  EXPECT_EQ(argv[2], (kit.root / "duk" / "DUKIntegrator.jar").string());
  EXPECT_EQ(argv[3], "-v");
  EXPECT_EQ(argv[4], "D300");
  EXPECT_EQ(fs::path(argv[5]).parent_path().parent_path(), data / "duk-runs");
  EXPECT_TRUE(fs::path(argv[5]).filename().string().starts_with("d300_official_check_"));
  EXPECT_TRUE(fs::path(argv[6]).filename().string().starts_with("duk_result_d300_official_check_"));
  EXPECT_EQ(argv[7], "");  // the blank line that ends a run
  EXPECT_EQ(slurp(kit.root / "last-input.xml"), kDoc);
}

TEST(DukRunner, AValidatorThatNeverAnswersIsKilledAfterItsTime) {
  TempDir tmp;
  Kit kit(tmp.path());
  kit.scenario("endless");
  auto setup = kit.setup(tmp.path() / "data");
  setup.timeout = std::chrono::seconds(1);
  try {
    decl::run_duk_validation(setup, decl::DeclFormKind::D300, kDoc);
    ADD_FAILURE() << "no error";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Other);
    EXPECT_EQ(e.text(), "DUKIntegrator nu a răspuns în 1 s.");
  }
  EXPECT_TRUE(fs::is_empty(tmp.path() / "data" / "duk-runs"));
}

TEST(DukRunner, MissingPartsMeanNotAvailable) {
  TempDir tmp;
  Kit kit(tmp.path(), {"D300"});
  const fs::path data = tmp.path() / "data";
  struct Case {
    const char* name;
    std::function<void(decl::DukSetup&)> change;
    decl::DeclFormKind form = decl::DeclFormKind::D300;
  } cases[] = {
      {"no kit folder set", [](decl::DukSetup& s) { s.root.clear(); }},
      {"a relative kit folder", [](decl::DukSetup& s) { s.root = "kit"; }},
      {"no Java", [&](decl::DukSetup& s) { s.java = tmp.path() / "no-java"; }},
      {"Java is a folder", [&](decl::DukSetup& s) { s.java = tmp.path(); }},
      {"no validator for the form", [](decl::DukSetup&) {}, decl::DeclFormKind::D112},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = kit.setup(data);
    c.change(s);
    const auto v = decl::run_duk_validation(s, c.form, kDoc);
    EXPECT_FALSE(v.available);
    EXPECT_FALSE(v.passed);
    EXPECT_TRUE(v.issues.empty());
  }
  EXPECT_FALSE(fs::exists(kit.root / "argv.log"));
  EXPECT_FALSE(fs::exists(data / "duk-runs"));
}

TEST(DukRunner, SettingsNameTheKitAndTheCommandChecksTheForm) {
  TestApp t;
  t.sign_in("admin");
  Kit kit(t.dir());
  kit.scenario("errors");
  // Nothing set: Java is the system's, the kit is nowhere: not available.
  EXPECT_EQ(compact(t.call("validate_declaration_xml", {{"declKind", "D300"}, {"xml", kDoc}}).value),
            R"({"available":false,"passed":false,"issues":[]})");
  db::put_setting(t.pool(), "duk_root", kit.root.string());
  db::put_setting(t.pool(), "duk_java_path", fake_java().string());
  const auto r = t.call("validate_declaration_xml", {{"declKind", "D300"}, {"xml", kDoc}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(compact(r.value),
            R"({"available":true,"passed":false,"issues":[{"severity":"error","code":"DUK","message":)"
            R"("E: cif invalid in campul cui","hint":"Eroare raportată de validatorul oficial ANAF (DUKIntegrator)."}]})");
  EXPECT_EQ(t.call_text("validate_declaration_xml", {{"declKind", "d300"}, {"xml", kDoc}}),
            validation("Tip de declarație necunoscut pentru validare DUK: d300"));
  EXPECT_EQ(t.call_text("validate_declaration_xml", {{"declKind", "D390"}, {"xml", kDoc}}),
            validation("Tip de declarație necunoscut pentru validare DUK: D390"));
}

// ---- filings and the export road --------------------------------------------

namespace {

struct Road {
  TestApp t;
  std::string co;
  Kit kit{t.dir()};
  fs::path out;
  std::string doc = kDoc;
  int builds = 0;

  Road() {
    t.sign_in("admin");
    co = t.add_company("RO19", "Firma SRL");
    out = t.dir().parent_path() / ("out-" + co.substr(co.size() - 8));
    fs::create_directories(out);
  }
  ~Road() {
    std::error_code ec;
    fs::remove_all(out, ec);
  }
  decl::OfficialExport d300(const std::string& file, const std::string& period = "2026-03", int months = 1) {
    decl::OfficialExport ex;
    ex.destination = (out / file).string();
    ex.filing.company_id = co;
    ex.filing.kind = "D300";
    ex.filing.period = period;
    ex.filing.lock_months = decl::months_from(period, months);
    ex.form = decl::DeclFormKind::D300;
    ex.build = [this](db::Connection&) {
      ++builds;
      return doc;
    };
    return ex;
  }
  decl::DeclExportResult run(const decl::OfficialExport& ex) {
    return decl::export_official_declaration(t.pool(), kit.setup(t.dir()), ex);
  }
  std::string locks() {
    return q_text(t, "SELECT group_concat(period || ' ' || source, ', ') FROM (SELECT period, source FROM "
                     "period_locks WHERE company_id = '" + co + "' ORDER BY period)");
  }
  std::int64_t filings() {
    return q_int(t, "SELECT COUNT(*) FROM declaration_filings WHERE company_id = '" + co + "'");
  }
};

}  // namespace

TEST(DeclarationExport, WritesFilesAndLocksEveryDeclaredMonthOnce) {
  Road r;
  r.kit.scenario("ok");
  auto res = r.run(r.d300("d300.xml"));
  EXPECT_TRUE(res.written);
  EXPECT_TRUE(res.duk_available);
  EXPECT_TRUE(res.duk_passed);
  EXPECT_EQ(res.path, (r.out / "d300.xml").string());
  EXPECT_EQ(slurp(r.out / "d300.xml"), kDoc);
  EXPECT_EQ(mode_of(r.out / "d300.xml"), 0600);
  EXPECT_EQ(r.builds, 2);  // once to validate, once inside the filing's transaction
  EXPECT_EQ(r.locks(), "2026-03 declaration:D300");
  // Again: a second filing, the lock as it was.
  const auto lock_id = q_text(r.t, "SELECT id FROM period_locks WHERE company_id = '" + r.co + "'");
  r.doc = std::string(kDoc) + "<!-- again -->\n";
  res = r.run(r.d300("d300.xml"));
  EXPECT_TRUE(res.written);
  EXPECT_EQ(slurp(r.out / "d300.xml"), r.doc);  // replaced whole
  EXPECT_EQ(r.filings(), 2);
  EXPECT_EQ(q_text(r.t, "SELECT id FROM period_locks WHERE company_id = '" + r.co + "'"), lock_id);
  // A quarter files under its first month and locks all three; a manual
  // lock of one of them keeps its source and note.
  const auto manual = r.t.call("lock_period", {{"companyId", r.co}, {"period", "2026-05"}, {"note", "închis de contabil"}});
  ASSERT_TRUE(manual.ok) << manual.value;
  res = r.run(r.d300("t2.xml", "2026-04", 3));
  EXPECT_TRUE(res.written);
  EXPECT_EQ(r.locks(), "2026-03 declaration:D300, 2026-04 declaration:D300, 2026-05 manual, 2026-06 declaration:D300");
  EXPECT_EQ(q_text(r.t, "SELECT note FROM period_locks WHERE period = '2026-05'"), "închis de contabil");
  EXPECT_EQ(q_text(r.t, "SELECT group_concat(period, ',') FROM (SELECT period FROM declaration_filings ORDER BY "
                        "filed_at, id)"),
            "2026-03,2026-03,2026-04");
  // Nothing left beside the files.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(r.out)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"d300.xml", "t2.xml"}));
}

TEST(DeclarationExport, RefusalsLeaveNoFileFilingOrLock) {
  Road r;
  // The validator refuses: nothing written, the findings answered.
  r.kit.scenario("errors");
  auto res = r.run(r.d300("d300.xml"));
  EXPECT_FALSE(res.written);
  EXPECT_EQ(res.path, "");
  EXPECT_TRUE(res.duk_available);
  EXPECT_FALSE(res.duk_passed);
  ASSERT_EQ(res.issues.size(), 1u);
  EXPECT_EQ(r.builds, 1);
  // The books change between the validation and the filing.
  r.kit.scenario("ok");
  auto ex = r.d300("d300.xml");
  ex.build = [&r](db::Connection&) { return std::string(kDoc) + std::to_string(++r.builds); };
  try {
    r.run(ex);
    ADD_FAILURE() << "no conflict";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Conflict);
    EXPECT_EQ(e.text(), "Datele perioadei s-au modificat după validare — reluați exportul.");
  }
  // The destination is refused before anything reads the books.
  ex = r.d300("d300.XML");
  ex.build = [](db::Connection&) -> std::string { throw AppError::not_found(); };
  try {
    r.run(ex);
    ADD_FAILURE() << "no refusal";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Validation);
  }
  // The data folder is no destination.
  ex = r.d300("x.xml");
  ex.destination = (r.t.dir() / "d300.xml").string();
  EXPECT_THROW(r.run(ex), AppError);
  // A failed record (an unknown month to lock) takes the file with it.
  ex = r.d300("bad.xml");
  ex.filing.lock_months = {"2026-13"};
  try {
    r.run(ex);
    ADD_FAILURE() << "no failure";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Other);
  }
  EXPECT_EQ(r.filings(), 0);
  EXPECT_EQ(r.locks(), "NULL");
  EXPECT_TRUE(fs::is_empty(r.out));
  // The user's override writes despite the validator, findings kept.
  r.kit.scenario("errors");
  ex = r.d300("d300.xml");
  ex.skip_duk_override = true;
  res = r.run(ex);
  EXPECT_TRUE(res.written);
  EXPECT_FALSE(res.duk_passed);
  EXPECT_EQ(res.issues.size(), 1u);
  EXPECT_EQ(r.filings(), 1);
}

TEST(DeclarationExport, ParallelExportsOfOneMonthEachFileOnceAndLockOnce) {
  Road r;
  r.kit.scenario("ok");
  std::vector<std::thread> threads;
  std::atomic<int> written{0}, failed{0};
  for (int i = 0; i < 10; ++i)
    threads.emplace_back([&, i] {
      try {
        auto ex = r.d300("d300-" + std::to_string(i) + ".xml");
        ex.build = [](db::Connection&) { return std::string(kDoc); };
        if (r.run(ex).written) ++written;
      } catch (const std::exception& e) {
        ++failed;
        ADD_FAILURE() << e.what();
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(written, 10);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(r.filings(), 10);
  EXPECT_EQ(r.locks(), "2026-03 declaration:D300");
  EXPECT_EQ(std::distance(fs::directory_iterator(r.out), fs::directory_iterator{}), 10);
}

TEST(DeclarationFilings, ListedNewestFirstAndDeletedWithoutUnlocking) {
  Road r;
  r.kit.scenario("ok");
  const std::string other = r.t.add_company("RO27", "Alta SRL");
  EXPECT_EQ(compact(r.t.call("list_declaration_filings", {{"companyId", r.co}}).value), "[]");
  r.run(r.d300("a.xml"));
  r.t.advance(std::chrono::seconds(5));
  r.run(r.d300("b.xml", "2026-04"));
  const auto list = r.t.call("list_declaration_filings", {{"companyId", r.co}}).value;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["period"], "2026-04");
  EXPECT_EQ(list[1]["period"], "2026-03");
  const Json& f = list[0];
  std::vector<std::string> keys;
  for (const auto& [k, v] : f.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "companyId", "kind", "period", "isRectificative", "filePath",
                                            "anafStatus", "filedAt", "fileMissing"}));
  EXPECT_EQ(f["kind"], "D300");
  EXPECT_EQ(f["anafStatus"], "EXPORTED");
  EXPECT_EQ(f["isRectificative"], false);
  // The filing names its own copy, kept in the company's archive of declarations.
  EXPECT_EQ(f["filePath"], (r.t.dir() / "archive" / "declarations" / "RO19" / "2026-04" /
                            ("D300_" + f["id"].get<std::string>() + ".xml"))
                               .string());
  EXPECT_EQ(f["fileMissing"], false);
  EXPECT_EQ(f["filedAt"], list[1]["filedAt"].get<std::int64_t>() + 5);
  EXPECT_EQ(compact(r.t.call("list_declaration_filings", {{"companyId", other}}).value), "[]");
  // Another company's id deletes nothing; the right one deletes the row and
  // leaves its month locked.
  const std::string id = f["id"];
  EXPECT_EQ(compact(r.t.call("delete_declaration_filing", {{"id", id}, {"companyId", other}}).value), R"({"kind":"NotFound","message":"Înregistrare inexistentă"})");
  EXPECT_EQ(r.filings(), 2);
  EXPECT_EQ(compact(r.t.call("delete_declaration_filing", {{"id", id}, {"companyId", r.co}}).value), "null");
  EXPECT_EQ(r.filings(), 1);
  EXPECT_EQ(r.locks(), "2026-03 declaration:D300, 2026-04 declaration:D300");
  // A filing recorded without a file lists its path as null.
  auto c = r.t.pool().acquire();
  db::with_transaction(*c, [&](db::Connection& conn) {
    decl::record_declaration_filing(conn, {r.co, "D205", "2025", false, std::nullopt, {}});
  });
  const auto again = r.t.call("list_declaration_filings", {{"companyId", r.co}}).value;
  EXPECT_TRUE(again[0]["filePath"].is_null());
  EXPECT_EQ(again[0]["fileMissing"], false);
  EXPECT_EQ(again[0]["period"], "2025");
  EXPECT_EQ(r.locks(), "2026-03 declaration:D300, 2026-04 declaration:D300");
}

// The representative who signs the declarations is part of the company's
// data: set, read back, cleared with an empty text, limited in length.
TEST(CompanyLegalRepresentative, IsKeptWithTheCompany) {
  TestApp t;
  t.sign_in("admin");
  const std::string co = t.add_company("RO19", "Firma SRL");
  auto got = t.call("get_company", {{"id", co}});
  ASSERT_TRUE(got.ok) << got.value;
  EXPECT_TRUE(got.value["legalRepLastName"].is_null());
  auto r = t.call("update_company", {{"id", co},
                                     {"input",
                                      {{"legalRepLastName", " Popescu "},
                                       {"legalRepFirstName", "Ana-Maria"},
                                       {"legalRepFunction", "Administrator"}}}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["legalRepLastName"], "Popescu");
  EXPECT_EQ(r.value["legalRepFirstName"], "Ana-Maria");
  EXPECT_EQ(r.value["legalRepFunction"], "Administrator");
  // Another edit leaves them; an empty text clears one.
  r = t.call("update_company", {{"id", co}, {"input", {{"phone", "0264000000"}, {"legalRepFunction", "  "}}}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["legalRepLastName"], "Popescu");
  EXPECT_TRUE(r.value["legalRepFunction"].is_null());
  EXPECT_EQ(t.call_text("update_company", {{"id", co}, {"input", {{"legalRepFirstName", std::string(76, 'a')}}}}),
            validation("Numele, prenumele și funcția reprezentantului legal au cel mult 75 de caractere."));
}
