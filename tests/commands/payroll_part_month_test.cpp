// A part month through the bridge, as a table of cases worked out by hand:
// a hire with a medical certificate, a leaver with leave, a hire with a bonus,
// a minimum-wage hire whose month stays under the exempt amount's ceiling, a
// month of unpaid leave and a timesheet with fewer days, each with no
// dependants and with two. For each: the run's row (gross, CAS, CASS, tax,
// net, CAM), the SALARII note line by line, and the D112 of the month (days,
// hours, bases, the deduction). The approved per diem of an expense report
// is followed the same way, as one figure in the row, the note and D112.
// With TAVORIN_D112_CONFORMANCE_DIR set, each declaration is written there for
// the schema check of tests/conformance/declarations/run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "support/books/books.h"

using namespace tavorin;
using fixture::q_text;

namespace {

// The month's rules, 2026: minimum wage 4050 (January to June); working days
// March 22, June 21 (1 June is a holiday). Personal deduction (art. 77):
// gross up to 4050, 20 % of 4050 = 810 with no dependant, 30 % = 1215 with
// two; above 4050 half a point less for every started 50 lei. CAS 25 %, CASS
// 10 %, tax 10 %, CAM 2.25 %, each rounded once to whole lei.
struct Case {
  const char* name;
  const char* month;
  int dependants;
  std::function<void(books::Books&, int dependants)> records;
  const char *gross, *cas, *cass, *tax, *net, *cam;  // the run's row
  const char* note;                                  // "" when nothing is posted
  std::vector<std::string> d112;                     // what the declaration holds
};

std::string employee(books::Books& b, const char* gross, int deps, const char* hired) {
  return b.employee()
      .name("Ionescu Maria")
      .cnp("2900101221142")
      .salary(gross)
      .hired(hired)
      .set("persoaneIntretinere", deps)
      .make();
}

void certificate(books::Books& b, const std::string& emp, const char* month, const char* from, const char* to,
                 int days, const char* employer) {
  b.ok("create_medical_leave", {{"input",
                                 {{"companyId", b.co},
                                  {"employeeId", emp},
                                  {"periodYm", month},
                                  {"serie", "CCMAH"},
                                  {"numar", "8841220"},
                                  {"codIndemnizatie", "01"},
                                  {"dataAcordare", from},
                                  {"dataInceput", from},
                                  {"dataSfarsit", to},
                                  {"zileAngajator", days},
                                  {"procent", 55},
                                  {"sumaAngajator", employer}}}});
}

void timesheet(books::Books& b, const std::string& emp, const char* month, int worked, int leave, int absence) {
  b.ok("create_pontaj", {{"input",
                          {{"companyId", b.co},
                           {"employeeId", emp},
                           {"period", month},
                           {"workedDays", worked},
                           {"leaveDays", leave},
                           {"absenceDays", absence}}}});
}

void hire_with_certificate(books::Books& b, int deps) {
  const auto e = employee(b, "4050", deps, "2026-06-15");
  certificate(b, e, "2026-06", "2026-06-22", "2026-06-24", 3, "300");
}
void leaver_with_leave(books::Books& b, int deps) {
  const auto e = b.employee()
                     .name("Ionescu Maria")
                     .cnp("2900101221142")
                     .salary("4050")
                     .hired("2024-02-01")
                     .set("contractEndDate", "2026-06-12")
                     .set("persoaneIntretinere", deps)
                     .make();
  certificate(b, e, "2026-06", "2026-06-10", "2026-06-11", 2, "200");
}
void hire_with_bonus(books::Books& b, int deps) {
  const auto e = employee(b, "5000", deps, "2026-03-16");
  b.ok("create_spor", {{"input", {{"companyId", b.co}, {"employeeId", e}, {"period", "2026-03"}, {"amount", "500"}}}});
}
void hire(books::Books& b, int deps) { employee(b, "5000", deps, "2026-03-16"); }
void minimum_wage_hire_with_bonus(books::Books& b, int deps) {
  const auto e = b.employee()
                     .name("Ionescu Maria")
                     .cnp("2900101221142")
                     .salary("4050")
                     .hired("2026-03-16")
                     .set("beneficiarSumaNetaxabila", true)
                     .set("persoaneIntretinere", deps)
                     .make();
  b.ok("create_spor", {{"input", {{"companyId", b.co}, {"employeeId", e}, {"period", "2026-03"}, {"amount", "400"}}}});
}
void unpaid_month(books::Books& b, int deps) {
  timesheet(b, employee(b, "5000", deps, "2024-02-01"), "2026-03", 0, 0, 22);
}
void fewer_days(books::Books& b, int deps) {
  timesheet(b, employee(b, "5000", deps, "2024-02-01"), "2026-03", 15, 3, 4);
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      // Hired Monday 15 June: 12 working days of the contract (15–19, 22–26,
      // 29–30), 3 of them on the certificate, 9 worked. Salary 4050 × 9 / 21
      // = 1735.71; with the indemnity 300 the month is 2035.71, under 4050:
      // deduction 810. CAS round(2035.71 × 25 %) = 509, CASS 204 (code 01 is
      // in the base), before deduction 2035.71 − 509 − 204 = 1322.71, taxable
      // 512.71, tax 51, net 2035.71 − 509 − 204 − 51 = 1271.71. CAM on the
      // salary: round(1736 × 2.25 %) = 39. The salary alone (1735.71: CAS
      // 434, CASS 174, tax 32) goes through 421, the rest (75, 30, 19) through
      // 423 with the indemnity.
      {"hire with a certificate", "2026-06", 0, hire_with_certificate, "2035.71", "509.00", "204.00", "51.00",
       "1271.71", "39.00",
       "1 641 D 1735.71; 2 421 C 1735.71; 3 421 D 640.00; 4 4315 C 434.00; 5 4316 C 174.00; 6 444 C 32.00; "
       "7 646 D 39.00; 8 436 C 39.00; 9 6458 D 300.00; 10 423 C 300.00; 11 423 D 124.00; 12 4315 C 75.00; "
       "13 4316 C 30.00; 14 444 C 19.00",
       {"dataAng=\"15.06.2026\"", "B1_sal2=\"1736\" B1_2=\"0\" B1_3=\"N\" B1_4=\"8\" B1_5=\"1736\" B1_6=\"72\" "
        "B1_7=\"0\" B1_10=\"1736\" B1_15=\"9\"",
        "B2_2=\"9\"", "B3_1=\"3\" B3_6=\"3\" B3_7=\"300\"", "B4_1=\"9\" B4_3=\"1736\" B4_5=\"2036\" B4_6=\"204\" "
        "B4_7=\"2036\" B4_8=\"509\"",
        "E1_1=\"2036\" E1_2=\"713\" E1_3=\"0\" E1_4=\"810\"", "E1_6=\"513\" E1_7=\"51\"", "E3_16=\"1272\"",
        "A_codOblig=\"602\" A_codBugetar=\"5503XXXXXX\" A_datorat=\"51\"", "A_codOblig=\"412\" A_codBugetar=\"5503XXXXXX\" A_datorat=\"509\"",
        "A_codOblig=\"480\" A_codBugetar=\"20470300XX\" A_datorat=\"39\"", "C4_baza=\"1736\" C4_ct=\"39\""}},
      // Two dependants: deduction 1215, taxable 107.71, tax 11 (salary alone:
      // 1127.71 − 1215 leaves nothing, tax 0), net 1311.71.
      {"hire with a certificate", "2026-06", 2, hire_with_certificate, "2035.71", "509.00", "204.00", "11.00",
       "1311.71", "39.00",
       "1 641 D 1735.71; 2 421 C 1735.71; 3 421 D 608.00; 4 4315 C 434.00; 5 4316 C 174.00; 6 646 D 39.00; "
       "7 436 C 39.00; 8 6458 D 300.00; 9 423 C 300.00; 10 423 D 116.00; 11 4315 C 75.00; 12 4316 C 30.00; "
       "13 444 C 11.00",
       {"B1_15=\"9\"", "E1_4=\"1215\"", "E1_6=\"108\" E1_7=\"11\""}},
      // Contract ends Friday 12 June: 9 working days (2–5, 8–12), 2 of them
      // on the certificate, 7 worked: 4050 × 7 / 21 = 1350.00, with the
      // indemnity 1550. CAS round(387.5) = 388, CASS 155, before deduction
      // 1007, taxable 197, tax 20, net 987. The salary alone: CAS 338, CASS
      // 135, 1350 − 473 − 810 = 67, tax 7. CAM round(30.375) = 30.
      {"leaver with leave", "2026-06", 0, leaver_with_leave, "1550.00", "388.00", "155.00", "20.00", "987.00", "30.00",
       "1 641 D 1350.00; 2 421 C 1350.00; 3 421 D 480.00; 4 4315 C 338.00; 5 4316 C 135.00; 6 444 C 7.00; "
       "7 646 D 30.00; 8 436 C 30.00; 9 6458 D 200.00; 10 423 C 200.00; 11 423 D 83.00; 12 4315 C 50.00; "
       "13 4316 C 20.00; 14 444 C 13.00",
       {"dataAng=\"01.02.2024\" dataSf=\"12.06.2026\"", "B1_sal2=\"1350\"", "B1_6=\"56\" B1_7=\"0\" B1_10=\"1350\" B1_15=\"7\"",
        "B3_1=\"2\"", "B4_1=\"7\" B4_3=\"1350\" B4_5=\"1550\" B4_6=\"155\" B4_7=\"1550\" B4_8=\"388\"",
        "E1_1=\"1550\" E1_2=\"543\" E1_3=\"0\" E1_4=\"810\"", "E1_6=\"197\" E1_7=\"20\"", "C4_baza=\"1350\" C4_ct=\"30\""}},
      // Two dependants: 1215 is more than the 1007 left, so all of it goes:
      // no tax.
      {"leaver with leave", "2026-06", 2, leaver_with_leave, "1550.00", "388.00", "155.00", "0.00", "1007.00", "30.00",
       "1 641 D 1350.00; 2 421 C 1350.00; 3 421 D 473.00; 4 4315 C 338.00; 5 4316 C 135.00; 6 646 D 30.00; "
       "7 436 C 30.00; 8 6458 D 200.00; 9 423 C 200.00; 10 423 D 70.00; 11 4315 C 50.00; 12 4316 C 20.00",
       {"B1_15=\"7\"", "E1_4=\"1007\"", "E1_6=\"0\" E1_7=\"0\""}},
      // Hired Monday 16 March: 12 of 22 working days, 5000 × 12 / 22 =
      // 2727.27, and the month's bonus of 500 in full: 3227.27, under 4050:
      // deduction 810. CAS round(806.8175) = 807, CASS 323, taxable 3227.27 −
      // 1130 − 810 = 1287.27, tax 129, net 1968.27; CAM round(3227 × 2.25 %)
      // = 73.
      {"hire with a bonus", "2026-03", 0, hire_with_bonus, "3227.27", "807.00", "323.00", "129.00", "1968.27", "73.00",
       "1 641 D 3227.27; 2 421 C 3227.27; 3 421 D 1259.00; 4 4315 C 807.00; 5 4316 C 323.00; 6 444 C 129.00; "
       "7 646 D 73.00; 8 436 C 73.00",
       {"dataAng=\"16.03.2026\"", "A_sal1=\"5000\" A_sal2=\"3227\" A_2=\"0\" A_3=\"N\" A_4=\"8\" A_5=\"3227\" A_6=\"96\" "
        "A_7=\"0\" A_8=\"12\" A_9=\"3227\" A_11=\"3227\" A_12=\"323\" A_13=\"3227\" A_14=\"807\"",
        "E1_1=\"3227\" E1_2=\"1130\" E1_3=\"0\" E1_4=\"810\"", "E1_6=\"1287\" E1_7=\"129\"", "C4_baza=\"3227\" C4_ct=\"73\""}},
      // Two dependants: deduction 1215, taxable 882.27, tax 88, net 2009.27.
      {"hire with a bonus", "2026-03", 2, hire_with_bonus, "3227.27", "807.00", "323.00", "88.00", "2009.27", "73.00",
       "1 641 D 3227.27; 2 421 C 3227.27; 3 421 D 1218.00; 4 4315 C 807.00; 5 4316 C 323.00; 6 444 C 88.00; "
       "7 646 D 73.00; 8 436 C 73.00",
       {"A_8=\"12\"", "E1_4=\"1215\"", "E1_6=\"882\" E1_7=\"88\""}},
      // The same hire without the bonus: 2727.27, deduction on it 810 (not
      // the 425 of the contract's 5000). CAS 682, CASS 273, taxable 2727.27 −
      // 955 − 810 = 962.27, tax 96, net 1676.27; CAM round(2727 × 2.25 %) = 61.
      {"hire", "2026-03", 0, hire, "2727.27", "682.00", "273.00", "96.00", "1676.27", "61.00",
       "1 641 D 2727.27; 2 421 C 2727.27; 3 421 D 1051.00; 4 4315 C 682.00; 5 4316 C 273.00; 6 444 C 96.00; "
       "7 646 D 61.00; 8 436 C 61.00",
       {"A_sal2=\"2727\"", "A_8=\"12\"", "E1_4=\"810\"", "E1_6=\"962\" E1_7=\"96\""}},
      // Two dependants: 1215, taxable 557.27, tax 56, net 1716.27.
      {"hire", "2026-03", 2, hire, "2727.27", "682.00", "273.00", "56.00", "1716.27", "61.00",
       "1 641 D 2727.27; 2 421 C 2727.27; 3 421 D 1011.00; 4 4315 C 682.00; 5 4316 C 273.00; 6 444 C 56.00; "
       "7 646 D 61.00; 8 436 C 61.00",
       {"E1_4=\"1215\"", "E1_6=\"557\" E1_7=\"56\""}},
      // Minimum wage 4050, hired 16 March, bonus 400: the contract's 4450 is
      // above the exempt amount's ceiling of 4300, the month's 2209.09 + 400 =
      // 2609.09 is not: the exempt amount is due, for 12 of 22 days:
      // round(300 × 12 / 22) = 164. Base 2445.09: CAS 611, CASS 245; taxable
      // 2609.09 − 164 − 856 − 810 = 779.09, tax 78; net 2609.09 − 611 − 245 −
      // 78 = 1675.09 (the exempt amount is paid); CAM round(2445 × 2.25 %) =
      // 55.
      {"minimum-wage hire with a bonus", "2026-03", 0, minimum_wage_hire_with_bonus, "2609.09", "611.00", "245.00",
       "78.00", "1675.09", "55.00",
       "1 641 D 2609.09; 2 421 C 2609.09; 3 421 D 934.00; 4 4315 C 611.00; 5 4316 C 245.00; 6 444 C 78.00; "
       "7 646 D 55.00; 8 436 C 55.00",
       {"A_sal1=\"4050\" A_sal2=\"2609\" A_2=\"0\" A_3=\"N\" A_4=\"8\" A_5=\"2445\" A_6=\"96\" A_7=\"0\" A_8=\"12\" "
        "A_9=\"2445\" A_11=\"2445\" A_12=\"245\" A_13=\"2445\" A_14=\"611\"",
        "E1_4=\"810\"", "E1_6=\"779\" E1_7=\"78\""}},
      // Two dependants: 1215, taxable 374.09, tax 37, net 1716.09.
      {"minimum-wage hire with a bonus", "2026-03", 2, minimum_wage_hire_with_bonus, "2609.09", "611.00", "245.00",
       "37.00", "1716.09", "55.00",
       "1 641 D 2609.09; 2 421 C 2609.09; 3 421 D 893.00; 4 4315 C 611.00; 5 4316 C 245.00; 6 444 C 37.00; "
       "7 646 D 55.00; 8 436 C 55.00",
       {"E1_4=\"1215\"", "E1_6=\"374\" E1_7=\"37\""}},
      // The whole of March on unpaid leave (timesheet: 0 worked, 22 absent):
      // nothing earned, nothing withheld, nothing posted; D112 declares the
      // 22 days as 176 suspended hours.
      {"month of unpaid leave", "2026-03", 0, unpaid_month, "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "",
       {"datCAM=\"0\"", "A_sal1=\"5000\" A_sal2=\"0\" A_2=\"0\" A_3=\"N\" A_4=\"8\" A_5=\"0\" A_6=\"0\" A_7=\"176\" "
        "A_8=\"0\" A_9=\"0\" A_11=\"0\" A_12=\"0\" A_13=\"0\" A_14=\"0\"",
        "E1_1=\"0\" E1_2=\"0\" E1_3=\"0\" E1_4=\"0\"", "E1_6=\"0\" E1_7=\"0\""}},
      {"month of unpaid leave", "2026-03", 2, unpaid_month, "0.00", "0.00", "0.00", "0.00", "0.00", "0.00", "",
       {"A_7=\"176\" A_8=\"0\"", "E1_4=\"0\""}},
      // Timesheet: 15 worked, 3 of annual leave (paid), the 4 left unpaid:
      // 5000 × 18 / 22 = 4090.91, 40.91 above 4050: one started step, 19.5 %
      // of 4050 = 790 (not the 425 of 5000). CAS round(1022.7275) = 1023, CASS
      // 409, taxable 4090.91 − 1432 − 790 = 1868.91, tax 187, net 2471.91;
      // CAM round(4091 × 2.25 %) = 92. D112: 18 days, 144 hours, 32 suspended.
      {"timesheet with fewer days", "2026-03", 0, fewer_days, "4090.91", "1023.00", "409.00", "187.00", "2471.91",
       "92.00",
       "1 641 D 4090.91; 2 421 C 4090.91; 3 421 D 1619.00; 4 4315 C 1023.00; 5 4316 C 409.00; 6 444 C 187.00; "
       "7 646 D 92.00; 8 436 C 92.00",
       {"A_sal2=\"4091\" A_2=\"0\" A_3=\"N\" A_4=\"8\" A_5=\"4091\" A_6=\"144\" A_7=\"32\" A_8=\"18\" A_9=\"4091\" "
        "A_11=\"4091\" A_12=\"409\" A_13=\"4091\" A_14=\"1023\"",
        "E1_1=\"4091\" E1_2=\"1432\" E1_3=\"0\" E1_4=\"790\"", "E1_6=\"1869\" E1_7=\"187\""}},
      // Two dependants: 29.5 % of 4050 = 1195, taxable 1463.91, tax 146, net
      // 2512.91.
      {"timesheet with fewer days", "2026-03", 2, fewer_days, "4090.91", "1023.00", "409.00", "146.00", "2512.91",
       "92.00",
       "1 641 D 4090.91; 2 421 C 4090.91; 3 421 D 1578.00; 4 4315 C 1023.00; 5 4316 C 409.00; 6 444 C 146.00; "
       "7 646 D 92.00; 8 436 C 92.00",
       {"A_7=\"32\" A_8=\"18\"", "E1_4=\"1195\"", "E1_6=\"1464\" E1_7=\"146\""}},
  };
  return all;
}

std::string note_lines(books::Books& b) {
  return q_text(b.t,
                "SELECT IFNULL(group_concat(line, '; '), '') FROM (SELECT e.record_id || ' ' || e.account_code || ' ' || "
                "CASE WHEN e.debit <> '0.00' THEN 'D ' || e.debit ELSE 'C ' || e.credit END AS line FROM gl_entry e "
                "JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" +
                    b.co + "' AND j.source_type = 'PAYROLL' ORDER BY e.record_id)");
}

std::string preview_d112(books::Books& b, const std::string& month) {
  const Json args = {{"companyId", b.co},
                     {"year", std::stoi(month.substr(0, 4))},
                     {"month", std::stoi(month.substr(5, 2))},
                     {"caen", books::kCaen},
                     {"isRectificative", false}};
  return b.ok("preview_d112_xml", args).get<std::string>();
}

// Kept for the schema check when asked for.
void keep_for_conformance(const std::string& name, const std::string& xml) {
  const char* dir = std::getenv("TAVORIN_D112_CONFORMANCE_DIR");
  if (!dir) return;
  std::string file;
  for (char c : name)
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) file += c;
    else if (!file.empty() && file.back() != '_') file += '_';
  std::ofstream(std::filesystem::path(dir) / (file + ".xml"), std::ios::binary) << xml;
}

}  // namespace

TEST(PayrollPartMonth, TheCasesAsWorkedOutByHand) {
  for (const auto& c : cases()) {
    const std::string label = std::string(c.name) + ", " + std::to_string(c.dependants) + " dependants";
    SCOPED_TRACE(label);
    books::Books b;
    c.records(b, c.dependants);
    const Json run = b.payroll(c.month);
    ASSERT_EQ(run["states"].size(), 1u) << run;
    const Json& row = run["states"][0];
    EXPECT_EQ(row["gross"], c.gross);
    EXPECT_EQ(row["cas"], c.cas);
    EXPECT_EQ(row["cass"], c.cass);
    EXPECT_EQ(row["incomeTax"], c.tax);
    EXPECT_EQ(row["net"], c.net);
    EXPECT_EQ(row["cam"], c.cam);
    // One employee: the totals are the row.
    EXPECT_EQ(run["totalGross"], c.gross);
    EXPECT_EQ(run["totalCas"], c.cas);
    EXPECT_EQ(run["totalCass"], c.cass);
    EXPECT_EQ(run["totalIncomeTax"], c.tax);
    EXPECT_EQ(run["totalNet"], c.net);
    EXPECT_EQ(run["totalCam"], c.cam);
    EXPECT_EQ(run["posted"], std::string(c.note) != "");
    EXPECT_EQ(note_lines(b), c.note);

    const std::string xml = preview_d112(b, c.month);
    for (const auto& want : c.d112) EXPECT_NE(xml.find(want), std::string::npos) << want << "\n" << xml;
    keep_for_conformance(label, xml);
  }
}

// The taxable excess of an approved per diem (400 lei over 4 days against a
// tax-free 57.50 a day: 170 lei) enters the month once. Gross 6500 + 170 =
// 6670: CAS round(1667.5) = 1668, CASS 667, no deduction above 6050, taxable
// 6670 − 2335 = 4335, tax round(433.5) = 434. The 170 were paid with the
// report, so the net left is 6500 − 1668 − 667 − 434 = 3731: the 71 lei the
// excess adds to the withholdings (43 + 17 + 11) lower it, no claim on the
// employee. CAM round(6670 × 2.25 %) = 150 in the row and the total. The note
// moves the 170 from 625 to 641; D112 declares 6670 with its 170 of extra
// income.
TEST(PayrollPartMonth, AnApprovedPerDiemIsOneFigureInTheRowTheNoteAndD112) {
  books::Books b;
  const auto e = employee(b, "6500", 0, "2024-02-01");
  b.cash_box("2026-03-01", "500.00");
  b.expense_report()
      .employee(e)
      .date("2026-03-16")
      .set("delegationFrom", "2026-03-10")
      .set("delegationTo", "2026-03-13")
      .set("days", 4)
      .set("diurnaAcordata", "400")
      .set("salariuBaza", "6500")
      .approved("2026-03-17")
      .make();
  ASSERT_EQ(q_text(b.t, "SELECT group_concat(period || ' ' || amount) FROM payroll_extra_income"), "2026-03 170.00");
  const Json run = b.payroll("2026-03");
  const Json& row = run["states"][0];
  EXPECT_EQ(row["gross"], "6670.00");
  EXPECT_EQ(row["cas"], "1668.00");
  EXPECT_EQ(row["cass"], "667.00");
  EXPECT_EQ(row["incomeTax"], "434.00");
  EXPECT_EQ(row["net"], "3731.00");
  EXPECT_EQ(row["netEmployee"], "3731.00");
  EXPECT_EQ(row["cam"], "150.00");
  EXPECT_EQ(run["totalGross"], "6670.00");
  EXPECT_EQ(run["totalCas"], "1668.00");
  EXPECT_EQ(run["totalNet"], "3731.00");
  EXPECT_EQ(run["totalCam"], "150.00");
  EXPECT_EQ(note_lines(b),
            "1 641 D 6500.00; 2 641 D 170.00; 3 625 C 170.00; 4 421 C 6500.00; 5 421 D 2769.00; 6 4315 C 1668.00; "
            "7 4316 C 667.00; 8 444 C 434.00; 9 646 D 150.00; 10 436 C 150.00");
  const std::string xml = preview_d112(b, "2026-03");
  for (const std::string want :
       {"A_sal1=\"6500\" A_sal2=\"6670\"", "A_5=\"6670\"", "A_9=\"6670\" A_11=\"6670\" A_12=\"667\" A_13=\"6670\" A_14=\"1668\"",
        "E1_1=\"6670\" E1_2=\"2335\"", "E1_6=\"4335\" E1_7=\"434\"", "E3_16=\"3901\"", "E3_23=\"170\"",
        "A_codOblig=\"412\" A_codBugetar=\"5503XXXXXX\" A_datorat=\"1668\"", "C4_baza=\"6670\" C4_ct=\"150\""})
    EXPECT_NE(xml.find(want), std::string::npos) << want << "\n" << xml;
  keep_for_conformance("per diem", xml);
}

// Every insured of D112 carries the day of hiring; an employee recorded
// without one stops the declaration with what to mend, instead of a file the
// authority refuses.
TEST(PayrollPartMonth, D112AsksForEveryHireDate) {
  books::Books b;
  b.employee().name("Ionescu Maria").cnp("2900101221142").salary("5000").make();
  EXPECT_EQ(b.t.call_text("preview_d112_xml", {{"companyId", b.co},
                                               {"year", 2026},
                                               {"month", 3},
                                               {"caen", books::kCaen},
                                               {"isRectificative", false}}),
            fixture::validation("Data angajării lipsește pentru angajatul „Ionescu Maria” — D112 o cere pentru fiecare "
                                "asigurat; completați-o în fișa angajatului."));
}

// Two salaries each within the fifteen digits of the declaration's fields add
// up past them: D112 is refused naming the field instead of wrapping its sums.
// A salary no D112 field could hold is refused when it is typed, naming the
// field, so the declaration never meets it.
TEST(PayrollPartMonth, ASalaryNoD112FieldHoldsIsRefusedWhenTyped) {
  books::Books b;
  for (const char* cmd : {"create_employee", "update_employee"}) {
    Json args = {{"input", {{"companyId", b.co}, {"cnp", "1800101123450"}, {"fullName", "Ion Popescu"},
                            {"grossSalary", "600000000000000"}, {"employmentDate", "2026-01-05"}}}};
    if (std::string(cmd) == "update_employee") {
      args = {{"id", b.employee().name("Ana Pop").cnp("2800202123459").make()}, {"companyId", b.co},
              {"input", {{"grossSalary", "600000000000000"}}}};
    }
    EXPECT_EQ(b.t.call_text(cmd, args),
              fixture::validation("Salariu brut: suma 600000000000000 depășește limita de 999.999.999.999,99."))
        << cmd;
  }
  EXPECT_EQ(fixture::q_int(b.t, "SELECT COUNT(*) FROM employees WHERE gross_salary = '600000000000000'"), 0);
}
