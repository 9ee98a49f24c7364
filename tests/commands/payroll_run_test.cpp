// The payroll calculation along the command road: the run and its SALARII
// note (replaced whole, refused in a locked month or one the constants do not
// cover), D112 previewed and exported through the declaration road (refused
// for a month whose note is missing or stale, locked with its filing), the
// REGES file, and a run racing the export of its month.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "db/settings.h"
#include "support/app_fixture.h"
#include "support/log.h"
#include "support/test_paths.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;

namespace {


// A signed-in admin and one company whose D112 data is complete, so a test spoils or changes just
// the detail it is about. Tests act through commands and read the results back from the ledger,
// lock and filing tables or from the files in the out folder. The validator's answer is picked by
// the text in kit/scenario. Members are destroyed in reverse order, so the app t, declared first,
// goes last, after the destructor body has removed the out folder.
struct Month {
  TestApp t;
  std::string co;
  fs::path out;
  fs::path kit;

  Month() {
    t.sign_in("admin");
    co = t.add_company("RO18547290", "Firma Salarii SRL");
    // D112 is refused when a part of the legal representative is empty, so all three are filled
    // here. The preview test blanks the first name to see that refusal.
    auto r = t.call("update_company", {{"id", co},
                                       {"input",
                                        {{"legalRepLastName", "Popescu"},
                                         {"legalRepFirstName", "Ana"},
                                         {"legalRepFunction", "Administrator"}}}});
    EXPECT_TRUE(r.ok) << r.value;
    // The last eight characters of the company id keep the folders of different fixtures apart.
    // The id must have at least eight, or the unsigned subtraction wraps and substr throws.
    out = t.dir().parent_path() / ("out-" + co.substr(co.size() - 8));
    fs::create_directories(out);
    kit = out / "kit";
    fs::create_directories(kit / "duk" / "lib");
    // The jars hold only the word "jar". The program set as Java further down is tavorin_fake_duk
    // from the folder of the test program, so no real Java is configured.
    std::ofstream(kit / "duk" / "DUKIntegrator.jar") << "jar";
    std::ofstream(kit / "duk" / "lib" / "D112Validator.jar") << "jar";
    // Comes after create_directories, because an ofstream does not create the folder it writes
    // into.
    scenario("ok");
    db::put_setting(t.pool(), "duk_root", kit.string());
    db::put_setting(t.pool(), "duk_java_path",
                    (fs::path(test_paths::program).parent_path() / "tavorin_fake_duk").string());
  }
  ~Month() {
    std::error_code ec;
    // The error_code overload reports a failed removal instead of throwing, and an exception
    // leaving a destructor would end the program.
    fs::remove_all(out, ec);
  }
  // Opening the stream truncates the file, so the last scenario written replaces the one before.
  // It is const because only the disk changes, not the fixture.
  void scenario(const std::string& s) const { std::ofstream(kit / "scenario") << s; }
  // The given fields are laid over the defaults key by key, so a test names only what matters to
  // it. The default hiring date, 2024-02-01, lies before the months run here, which makes the
  // employee active for the whole month. A second employee in the same company should bring a CNP
  // of his own.
  std::string employee(const Json& fields) {
    Json input = {{"companyId", co}, {"cnp", "1800101221144"}, {"employmentDate", "2024-02-01"}};
    for (auto& [k, v] : fields.items()) input[k] = v;
    auto r = t.call("create_employee", {{"input", input}});
    EXPECT_TRUE(r.ok) << r.value;
    return r.value.value("id", "");
  }
  // Every employee changed by the user (update_employee).
  void update_employees(const Json& input) {
    // ASSERT returns from this method only: the failure is recorded, but the calling test goes on.
    // Callers pass just the fields to change.
    auto list = t.call("list_employees", {{"companyId", co}});
    ASSERT_TRUE(list.ok) << list.value;
    for (const auto& e : list.value) {
      auto r = t.call("update_employee", {{"id", e["id"]}, {"companyId", co}, {"input", input}});
      ASSERT_TRUE(r.ok) << r.value;
    }
  }
  void update_company(const Json& input) {
    auto r = t.call("update_company", {{"id", co}, {"input", input}});
    ASSERT_TRUE(r.ok) << r.value;
  }
  // Both dates are included and must span a whole month. The defaults are March 2026, the month
  // that export_d112 also defaults to.
  cmd::Reply run(const char* from = "2026-03-01", const char* to = "2026-03-31") {
    return t.call("run_payroll", {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}});
  }
  // With skip set, the file is written even when the validator reports errors. It does not stand
  // for a posted note: the tests that use it run the payroll first.
  cmd::Reply export_d112(const std::string& file, bool skip = false, const char* caen = "6201", int month = 3) {
    return t.call("export_d112_xml", {{"params",
                                       {{"companyId", co},
                                        {"year", 2026},
                                        {"month", month},
                                        {"caen", caen},
                                        {"destPath", (out / file).string()},
                                        {"isRectificative", false}}},
                                      {"skipDukOverride", skip}});
  }
  // Flattens the PAYROLL entries into one string, such as "1 641 D 5000.00; 2 421 C 5000.00", so a
  // whole note is compared at once. An entry counts as a credit when its debit is exactly the text
  // 0.00, which relies on amounts stored with two decimals. Lines of every PAYROLL journal of the
  // company are taken, so a duplicate note would show up too.
  std::string lines() {
    return q_text(t,
                  "SELECT group_concat(line, '; ') FROM (SELECT e.record_id || ' ' || e.account_code || ' ' || "
                  "CASE WHEN e.debit <> '0.00' THEN 'D ' || e.debit ELSE 'C ' || e.credit END AS line FROM gl_entry e "
                  "JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" +
                      co + "' AND j.source_type = 'PAYROLL' ORDER BY e.record_id)");
  }
  std::int64_t journals() {
    return q_int(t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'PAYROLL' AND company_id = '" + co + "'");
  }
  // Counts locks of any origin, those set by hand as well as those set by a filing.
  std::int64_t locks() { return q_int(t, "SELECT COUNT(*) FROM period_locks WHERE company_id = '" + co + "'"); }
  std::int64_t filings() {
    return q_int(t, "SELECT COUNT(*) FROM declaration_filings WHERE company_id = '" + co + "'");
  }
};

}  // namespace

// The steps build on each other: the note is posted, posted again, and then the month is locked
// over it, so the last comparison can show that a refused run left the ledger as it was.
TEST(PayrollRun, PostsTheNoteReplacesItAndRefusesLockedOrUncoveredMonths) {
  Month m;
  m.employee({{"fullName", "Ion Vasile"}, {"grossSalary", "5000"}, {"personalDeduction", "425"}});
  auto r = m.run();
  ASSERT_TRUE(r.ok) << r.value;
  // Of a gross of 5,000, CAS 25 % is 1,250 and CASS 10 % is 500. Tax is 10 % of 5,000 − 1,250 −
  // 500 − 425 = 2,825, so 282.50, which rounds up to 283. CAM 2.25 % is 112.50 and rounds up to
  // 113.
  EXPECT_EQ(r.value["totalGross"], "5000.00");
  EXPECT_EQ(r.value["totalCas"], "1250.00");
  EXPECT_EQ(r.value["totalCass"], "500.00");
  EXPECT_EQ(r.value["totalIncomeTax"], "283.00");
  EXPECT_EQ(r.value["totalCam"], "113.00");
  EXPECT_EQ(r.value["posted"], true);
  EXPECT_EQ(r.value["entryDate"], "2026-03-31");
  // Account 421 is credited with the gross and debited with what is held back, 1,250 + 500 + 283 =
  // 2,033, which leaves the net of 2,967 owed to the employee. CAM is the employer's cost and
  // stands in a pair of its own, 646 against 436. Debits and credits both add up to 7,146.
  const std::string note =
      "1 641 D 5000.00; 2 421 C 5000.00; 3 421 D 2033.00; 4 4315 C 1250.00; 5 4316 C 500.00; 6 444 C 283.00; "
      "7 646 D 113.00; 8 436 C 113.00";
  EXPECT_EQ(m.lines(), note);
  EXPECT_EQ(q_text(m.t, "SELECT journal_id || '|' || transaction_id || '|' || source_id FROM gl_journal WHERE "
                        "source_type = 'PAYROLL'"),
            "SALARII|SAL-03.2026|2026-03-01_2026-03-31");
  EXPECT_EQ(q_text(m.t, "SELECT description FROM gl_journal WHERE source_type = 'PAYROLL'"), "Stat de salarii martie 2026");
  // A rerun leaves one journal.
  ASSERT_TRUE(m.run().ok);
  EXPECT_EQ(m.journals(), 1);

  // Only whole months; no month before the constants table.
  const std::string whole =
      "Perioada statului de salarii trebuie să fie o lună întreagă (prima și ultima zi, AAAA-LL-ZZ).";
  // An empty end date gets the same refusal as a month cut short, not a default.
  EXPECT_EQ(m.t.call_text("run_payroll", {{"companyId", m.co}, {"periodFrom", "2026-03-01"}, {"periodTo", ""}}),
            validation(whole));
  EXPECT_EQ(
      m.t.call_text("run_payroll", {{"companyId", m.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-30"}}),
      validation(whole));
  // December 2024 is given as a whole month, so it passes the period check and is stopped by the
  // constants alone.
  EXPECT_EQ(
      m.t.call_text("run_payroll", {{"companyId", m.co}, {"periodFrom", "2024-12-01"}, {"periodTo", "2024-12-31"}}),
      validation("Constantele salariale pentru 2024-12 nu sunt definite — statul de salarii și D112 nu pot fi "
                 "calculate."));

  // A locked month keeps its note.
  ASSERT_TRUE(m.t.call("lock_period", {{"companyId", m.co}, {"period", "2026-03"}, {"note", nullptr}}).ok);
  // The salary has to change here: with the old one, a run that got past the lock would post the
  // same figures and the comparison at the end would not notice.
  m.update_employees({{"grossSalary", "6000"}});
  EXPECT_EQ(m.t.call_text("run_payroll",
                          {{"companyId", m.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}}),
            validation("Perioada martie 2026 este blocată manual — salariile nu pot fi repostate. Deblocați "
                       "perioada pentru a înregistra o corecție."));
  EXPECT_EQ(m.lines(), note);
}

// January 2027 is past the constants table: it is computed with the figures
// of its last months, 2026-07 to 2026-12, and the run says which it reused.
TEST(PayrollRun, AMonthPastTheTableReusesTheLastFiguresAndSaysWhich) {
  Month m;
  std::vector<std::string> logged;
  // The observer writes into a local vector by reference, so it must be removed before this test
  // can return. No ASSERT stands in this test between adding and removing it.
  const int id = log::add_observer([&](log::Level level, std::string_view, std::string_view msg, const log::Fields&) {
    if (level == log::Level::Warn) logged.emplace_back(msg);
  });
  // A whole month at the minimum wage of 4,325, no dependants: the deduction of
  // Cod fiscal art. 77 is 20 % of the minimum wage, 865.
  m.employee({{"fullName", "Ana Ianuarie"}, {"grossSalary", "4325"}, {"personalDeduction", "865"}});
  // Hired on Monday 18 January: 10 of the month's working days.
  m.employee({{"fullName", "Dan Venit"}, {"cnp", "1900101221140"}, {"grossSalary", "4325"}, {"employmentDate", "2027-01-18"}});
  auto r = m.run("2027-01-01", "2027-01-31");
  log::remove_observer(id);
  ASSERT_TRUE(r.ok) << r.value;
  ASSERT_EQ(r.value["states"].size(), 2u) << r.value;
  // The two states are told apart by name, so the test does not depend on the order in which the
  // run lists them.
  const Json& ana = r.value["states"][0]["fullName"] == "Ana Ianuarie" ? r.value["states"][0] : r.value["states"][1];
  const Json& dan = r.value["states"][0]["fullName"] == "Ana Ianuarie" ? r.value["states"][1] : r.value["states"][0];
  // CAS 25 % of 4,325 = 1,081.25 → 1,081 (art. 138); CASS 10 % = 432.50 → 433
  // (art. 156); tax 10 % of 4,325 − 1,081 − 433 − 865 = 1,946 → 194.60 → 195;
  // net 4,325 − 1,081 − 433 − 195 = 2,616; CAM 2.25 % = 97.31 → 97.
  EXPECT_EQ(ana["gross"], "4325.00");
  EXPECT_EQ(ana["cas"], "1081.00");
  EXPECT_EQ(ana["cass"], "433.00");
  EXPECT_EQ(ana["incomeTax"], "195.00");
  EXPECT_EQ(ana["net"], "2616.00");
  EXPECT_EQ(ana["cam"], "97.00");
  // January 2027 has 21 weekdays, of which 1 (Friday), 6 (Wednesday) and 7
  // (Thursday) January are public holidays (Codul muncii art. 139; 2 January is
  // a Saturday, 24 January a Sunday): 18 working days. Ten of them worked:
  // 4,325 × 10 / 18 = 2,402.78 (with the holidays left out it would be
  // 4,325 × 10 / 21 = 2,059.52).
  EXPECT_EQ(dan["gross"], "2402.78");

  // k refers into r.value, so r must not be reassigned while k is in use. The later run and query
  // go into variables of their own. "period" is the month asked for; "fromPeriod" and
  // "untilPeriod" bound the months whose figures were borrowed.
  const Json& k = r.value["constants"];
  EXPECT_EQ(k["period"], "2027-01");
  EXPECT_EQ(k["reused"], true);
  EXPECT_EQ(k["fromPeriod"], "2026-07");
  EXPECT_EQ(k["untilPeriod"], "2026-12");
  EXPECT_EQ(k["minWage"], "4325.00");
  EXPECT_EQ(k["carveOut"], "200.00");
  EXPECT_EQ(k["carveOutCeiling"], "4600.00");
  EXPECT_EQ(k["casPercent"], "25");
  EXPECT_EQ(k["camPercent"], "2.25");
  EXPECT_EQ(k["warnings"],
            Json::array({"Constantele salariale pentru 2027-01 nu sunt încă în tabel: se reutilizează valorile din "
                         "2026 sem. II (2026-07 – 2026-12). Verificați-le cu legislația în vigoare înainte de plată "
                         "și de D112.",
                         "Salariul minim brut: 4.325 lei (2026 sem. II); actualizați cu noul salariu minim.",
                         "Suma neimpozabilă pentru salariul minim: 200 lei, pentru un brut de cel mult 4.600 lei "
                         "(2026 sem. II).",
                         "Cotele: CAS 25 %, CASS 10 %, impozit 10 %, CAM 2,25 %; deducerea personală (art. 77 Cod "
                         "fiscal) după tabelul din 2026 sem. II."}));
  // The log names the tables whose values were reused.
  auto logged_text = [&](const std::string& text) {
    // Each message is compared whole, not searched for a part, so any change in its wording or
    // number format fails the test.
    return std::find(logged.begin(), logged.end(), text) != logged.end();
  };
  EXPECT_TRUE(logged_text("min_wage_lei: an/lună neacoperit(ă) — folosesc 4.325 (2026 sem. II); actualizați cu noul "
                          "salariu minim"));
  EXPECT_TRUE(logged_text("carve_out_lei: an neacoperit — se reutilizează valorile 2026 sem. II"));
  EXPECT_TRUE(logged_text("carve_out_gross_ceiling: an neacoperit — se reutilizează valorile 2026 sem. II"));

  // A month of its own row says nothing is reused.
  auto own = m.run();
  ASSERT_TRUE(own.ok) << own.value;
  EXPECT_EQ(own.value["constants"]["reused"], false);
  // March 2026 gives 4,050, while 2026-07 to 2026-12 gives 4,325: one year holds two minimum
  // wages, so the constants are found by month and not by year.
  EXPECT_EQ(own.value["constants"]["minWage"], "4050.00");
  EXPECT_EQ(own.value["constants"]["warnings"], Json::array());

  // What the D112 export asks about before the file: the same figures.
  auto asked = m.t.call("get_payroll_constants", {{"year", 2027}, {"month", 1}});
  // No company is passed, because the answer depends on the month alone. It has to equal the run's
  // whole constants object, warnings included, so the user is told the same thing in both places.
  ASSERT_TRUE(asked.ok) << asked.value;
  EXPECT_EQ(asked.value, k);
  EXPECT_EQ(m.t.call_text("get_payroll_constants", {{"year", 2024}, {"month", 12}}),
            validation("Constantele salariale pentru 2024-12 nu sunt definite — statul de salarii și D112 nu pot fi "
                       "calculate."));
  // And the declaration of the month is built from the run.
  const auto xml = m.t.call("preview_d112_xml",
                            {{"companyId", m.co}, {"year", 2027}, {"month", 1}, {"caen", "6201"}, {"isRectificative", false}});
  ASSERT_TRUE(xml.ok) << xml.value;
  // The full-month gross appears in whole lei, without the ".00" that the run's reply carries.
  EXPECT_NE(xml.value.get<std::string>().find("A_sal1=\"4325\""), std::string::npos);
}

// One employee has both a medical leave and three deductions, so the note must carry both kinds of
// extra lines next to the ordinary pay.
TEST(PayrollRun, LeaveIndemnitiesAndDeductionAccounts) {
  Month m;
  const auto a = m.employee({{"fullName", "Ana Bolnava"}, {"grossSalary", "4050"}});
  // The leave runs from 2 to 4 March, three days, all of them the employer's. The two sums are
  // given here and reach the note as they are: 200 as a debit of 6458 and 800 as a debit of 4382,
  // with the credit of 423 holding both, 1,000.
  auto l = m.t.call("create_medical_leave", {{"input",
                                              {{"companyId", m.co},
                                               {"employeeId", a},
                                               {"periodYm", "2026-03"},
                                               {"serie", "CC"},
                                               {"numar", "1"},
                                               {"dataInceput", "2026-03-02"},
                                               {"dataSfarsit", "2026-03-04"},
                                               {"zileAngajator", 3},
                                               {"procent", 55},
                                               {"sumaAngajator", "200"},
                                               {"sumaFnuass", "800"}}}});
  ASSERT_TRUE(l.ok) << l.value;
  // Created in the order 462, 4282, 427, the reverse of the order expected in the note, so the
  // order of entry cannot pass for sorting.
  for (auto [acc, amount] : {std::pair{"462", "10"}, std::pair{"4282", "20"}, std::pair{"427", "30"}}) {
    auto d = m.t.call("create_retinere", {{"input",
                                           {{"companyId", m.co},
                                            {"employeeId", a},
                                            {"period", "2026-03"},
                                            {"amount", amount},
                                            {"account", acc}}}});
    ASSERT_TRUE(d.ok) << d.value;
  }
  auto r = m.run();
  ASSERT_TRUE(r.ok) << r.value;
  const std::string lines = m.lines();
  EXPECT_NE(lines.find("6458 D 200.00; "), std::string::npos) << lines;
  EXPECT_NE(lines.find("4382 D 800.00; "), std::string::npos) << lines;
  EXPECT_NE(lines.find("423 C 1000.00"), std::string::npos) << lines;
  // The accounts are expected in text order: "427" comes before "4282" because 7 is less than 8 at
  // the third character. Sorted as numbers, 462 would come before 4282.
  const auto p427 = lines.find("427 C 30.00");
  const auto p4282 = lines.find("4282 C 20.00");
  const auto p462 = lines.find("462 C 10.00");
  EXPECT_LT(p427, p4282);
  EXPECT_LT(p4282, p462);
  // The deductions leave 421 in a line of their own, 10 + 20 + 30 = 60, apart from the one for
  // contributions and tax. The same sum is the employee's totalRetinut.
  EXPECT_NE(lines.find("421 D 60.00"), std::string::npos) << lines;
  EXPECT_EQ(r.value["states"][0]["totalRetinut"], "60.00");
}

// Follows one month through its states: no note, note posted, note stale, note posted again,
// refused by the validator, then filed and locked. The previews after that show that a locked
// month can still be previewed, and each breaks one detail of the company or the employee.
TEST(PayrollD112, PreviewExportAndTheirRefusals) {
  Month m;
  m.employee({{"fullName", "Ion Vasile"}, {"grossSalary", "5000"}, {"personalDeduction", "425"}});
  auto preview = [&](const char* caen, int month = 3) {
    return m.t.call_text("preview_d112_xml", {{"companyId", m.co},
                                              {"year", 2026},
                                              {"month", month},
                                              {"caen", caen},
                                              {"isRectificative", false}});
  };
  // "62 01" and " 6201" hold the right digits but are refused too: the code must be exactly four
  // digits and is not trimmed or cleaned up first.
  for (const char* caen : {"62 01", "620", "62011", "62a1", " 6201"})
    EXPECT_EQ(preview(caen), validation("Cod CAEN invalid — introduceți 4 cifre (ex. 6201)."));
  EXPECT_EQ(preview("6201", 13), validation("Luna trebuie să fie între 1 și 12."));
  const auto p = m.t.call("preview_d112_xml",
                          {{"companyId", m.co}, {"year", 2026}, {"month", 3}, {"caen", "6201"}, {"isRectificative", false}});
  ASSERT_TRUE(p.ok) << p.value;
  const std::string xml = p.value.get<std::string>();
  EXPECT_NE(xml.find("xmlns=\"mfp:anaf:dgti:declaratie_unica:declaratie:v7\""), std::string::npos);
  // The company was added as RO18547290; the declaration carries the number without its RO prefix.
  EXPECT_NE(xml.find("cif=\"18547290\""), std::string::npos);
  EXPECT_NE(xml.find("casaAng=\"CJ\""), std::string::npos);
  EXPECT_NE(xml.find("nume_declar=\"Popescu\" prenume_declar=\"Ana\" functie_declar=\"Administrator\""),
            std::string::npos);

  // No note posted yet: the export refuses before anything is written.
  const std::string stale =
      "Statul de salarii pentru 2026-03 nu este postat sau nu mai corespunde datelor — rulați statul de salarii "
      "înainte de D112.";
  EXPECT_EQ(m.t.call_text("export_d112_xml", {{"params",
                                               {{"companyId", m.co},
                                                {"year", 2026},
                                                {"month", 3},
                                                {"caen", "6201"},
                                                {"destPath", (m.out / "a.xml").string()},
                                                {"isRectificative", false}}},
                                              {"skipDukOverride", false}}),
            validation(stale));
  EXPECT_FALSE(fs::exists(m.out / "a.xml"));
  ASSERT_TRUE(m.run().ok);
  // Changed after its run: refused again.
  m.update_employees({{"grossSalary", "5100"}});
  // The note still says 5,000 while the record says 5,100. Being posted is not enough: the note
  // must match what the data gives now.
  const auto changed = m.export_d112("a.xml");
  EXPECT_FALSE(changed.ok);
  EXPECT_NE(changed.value.dump().find("nu mai corespunde datelor"), std::string::npos) << changed.value;
  EXPECT_FALSE(fs::exists(m.out / "a.xml"));
  EXPECT_EQ(m.locks(), 0);
  // The refused export set no lock, so the month can still be run again, which brings the note up
  // to 5,100.
  ASSERT_TRUE(m.run().ok);

  // The validator refuses: nothing written; the override writes and locks.
  m.scenario("errors");
  auto r = m.export_d112("a.xml");
  // Errors found by the validator are an answer, not a failed command: the reply is ok and
  // "written" says that no file was made. A missing or stale note, by contrast, fails the command.
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["written"], false);
  EXPECT_FALSE(fs::exists(m.out / "a.xml"));
  EXPECT_EQ(m.filings(), 0);
  // The scenario is still "errors", so the validator objects again. The override changes only what
  // is done about it, and the reply still says dukPassed false.
  r = m.export_d112("a.xml", true);
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(r.value["written"], true);
  EXPECT_EQ(r.value["dukPassed"], false);
  // The file is the declaration of the books as posted (the gross of 5100).
  const auto now = m.t.call("preview_d112_xml",
                            {{"companyId", m.co}, {"year", 2026}, {"month", 3}, {"caen", "6201"}, {"isRectificative", false}});
  ASSERT_TRUE(now.ok) << now.value;
  // The file equals the preview byte for byte, so nothing in the declaration may vary between two
  // builds from the same data, such as a time of creation.
  EXPECT_EQ(slurp(m.out / "a.xml"), now.value.get<std::string>());
  EXPECT_NE(now.value.get<std::string>().find("A_sal1=\"5100\""), std::string::npos);
  EXPECT_EQ(q_text(m.t, "SELECT kind || '|' || period FROM declaration_filings"), "D112|2026-03");
  // The source tells this lock from one set by hand, yet it stops a new run just the same.
  EXPECT_EQ(q_text(m.t, "SELECT period || '|' || source FROM period_locks"), "2026-03|declaration:D112");
  EXPECT_FALSE(m.run().ok);

  // The legal representative and the county are the company's.
  m.update_company({{"legalRepFirstName", ""}});
  EXPECT_EQ(preview("6201"),
            validation("Completați reprezentantul legal al companiei (nume, prenume, funcție) în datele companiei."));
  // Put back before the next case, or the missing first name could be refused in place of the
  // county.
  m.update_company({{"legalRepFirstName", "Ana"}});
  // A county stored before the program checked it (the commands refuse it now).
  exec(m.t, "UPDATE companies SET county = 'Atlantida'");
  EXPECT_EQ(preview("6201"),
            validation("Județul companiei nu are un cod recunoscut — corectați-l în datele companiei."));
  m.update_company({{"county", "B"}});
  // The county code B is written with an underscore in front, while a two-letter code such as CJ
  // goes in as it is.
  EXPECT_NE(m.t.call("preview_d112_xml",
                     {{"companyId", m.co}, {"year", 2026}, {"month", 3}, {"caen", "6201"}, {"isRectificative", false}})
                .value.get<std::string>()
                .find("casaAng=\"_B\""),
            std::string::npos);
  // Hired in March: February has nobody to declare.
  m.update_employees({{"employmentDate", "2026-03-01"}});
  EXPECT_EQ(preview("6201", 2),
            validation("Nu există angajați activi pentru luna selectată — D112 nu poate fi generat gol."));
  // A CNP stored before the program checked it (the commands refuse it now).
  exec(m.t, "UPDATE employees SET cnp = '1800101221143'");
  EXPECT_EQ(preview("6201"), validation("CNP invalid pentru angajatul „Ion Vasile” (1800101221143): trebuie 13 cifre "
                                        "cu cifra de control corectă."));
}

// How the threads interleave is left to chance, so the race is repeated, each time with a fresh
// database. No winner is expected: the checks hold for either order.
TEST(PayrollD112, RunRacingTheExportOfItsMonth) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    Month m;
    m.employee({{"fullName", "Ion Vasile"}, {"grossSalary", "5000"}, {"personalDeduction", "425"}});
    ASSERT_TRUE(m.run().ok);
    // The same amount in another spelling: the record is saved again, but the pay does not change.
    m.update_employees({{"grossSalary", "5000.00"}});
    cmd::Reply run_reply, export_reply;
    // Each thread writes only its own reply, and the replies are read after both joins. The
    // threads hold references to locals, so they must be joined before the round ends.
    std::thread a([&] { run_reply = m.run(); });
    std::thread b([&] { export_reply = m.export_d112("r.xml"); });
    a.join();
    b.join();
    // Either the run posted before the lock (and the export then matched it)
    // or the export locked first and the run was refused; never a lock over a
    // note that differs from the declaration.
    if (m.locks() == 1) {
      EXPECT_TRUE(export_reply.ok) << export_reply.value;
      EXPECT_EQ(m.filings(), 1);
    } else {
      EXPECT_EQ(m.filings(), 0);
      EXPECT_FALSE(fs::exists(m.out / "r.xml"));
    }
    EXPECT_EQ(m.journals(), 1);
  }
  // Two runs at once leave one journal.
  Month m;
  m.employee({{"fullName", "Ion Vasile"}, {"grossSalary", "5000"}});
  std::thread a([&] { m.run(); });
  std::thread b([&] { m.run(); });
  a.join();
  b.join();
  EXPECT_EQ(m.journals(), 1);
}

// A name that starts with "=" would be taken for a formula by a spreadsheet, so it gets a leading
// apostrophe. The comma inside it then requires the quotes. Fields with no value, here the COR
// code and the end date, stay as empty columns so the others keep their place.
TEST(PayrollReges, WritesTheRegisterAndRefusesABadDestination) {
  Month m;
  m.employee({{"fullName", "=Zamfir, Ion"}, {"grossSalary", "4500.50"}, {"functia", "Programator"}});
  auto r = m.t.call("export_reges_register", {{"companyId", m.co}, {"destPath", (m.out / "r.csv").string()}});
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_EQ(slurp(m.out / "r.csv"),
            "Nume,CNP,Funcția,Cod COR,Tip contract,Durată contract,Data angajării,Data încetării,Ore normă/zi,Salariu "
            "brut (RON)\n\"'=Zamfir, Ion\",1800101221144,Programator,,CIM normă întreagă,nedeterminată,2024-02-01,,8,4500.50\n");
  EXPECT_EQ(m.t.call_text("export_reges_register", {{"companyId", m.co}, {"destPath", "relativ.csv"}}),
            validation("Calea trebuie să fie absolută."));
}

// The observer is in place before the employee is created, so the messages of creation, leave, run
// and export are all examined.
TEST(PayrollLog, NoCnpOrNameInTheLog) {
  Month m;
  std::vector<std::string> seen;
  // Messages of every level are kept, with their fields joined on as key=value, so personal data
  // passed as a field is found as well as data in the text.
  const int id = log::add_observer([&](log::Level, std::string_view, std::string_view msg, const log::Fields& f) {
    std::string line(msg);
    for (const auto& [k, v] : f) line += " " + k + "=" + v;
    seen.push_back(line);
  });
  const auto a = m.employee({{"fullName", "Secret Persoana"}, {"grossSalary", "2000"}, {"tipContract", "P4"}, {"oreNorma", 4}});
  const auto leave = m.t.call("create_medical_leave", {{"input",
                                                        {{"companyId", m.co},
                                                         {"employeeId", a},
                                                         {"periodYm", "2026-03"},
                                                         {"serie", "CC"},
                                                         {"numar", "2"},
                                                         {"dataInceput", "2026-03-02"},
                                                         {"dataSfarsit", "2026-03-03"},
                                                         {"zileAngajator", 2},
                                                         {"procent", 55}}}});
  ASSERT_TRUE(leave.ok) << leave.value;
  // With the validator reporting errors and the override set, the log of that path is covered too.
  m.scenario("errors");
  ASSERT_TRUE(m.run().ok);
  m.export_d112("l.xml", true);
  log::remove_observer(id);
  for (const auto& l : seen) {
    // This is the CNP that employee() fills in by default. If that default changes, this text must
    // change with it, or the check would look for a number nobody has.
    EXPECT_EQ(l.find("1800101221144"), std::string::npos) << l;
    EXPECT_EQ(l.find("Secret"), std::string::npos) << l;
  }
}
