// Every file an export writes is private to the account running the program
// (0600) whatever the umask, and none leaves anything beside it: one case per
// export command over the same books, and a command the table does not know
// fails the test, so a new export comes with its case.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <set>

#include "commands/registry.h"
#include "support/app_fixture.h"
#include "support/books/books.h"

using namespace tavorin;
using fixture::mode_of;
namespace fs = std::filesystem;

namespace {

// Where an export's file lands.
enum class Lands {
  AtDest,     // the path it was given
  AtReply,    // the path its answer names
  Nowhere,    // it answers the text itself
};

// The umask belongs to the whole process, not to this test, so it has to be put back. The
// destructor does this even when a failed ASSERT returns from the test early.
struct UmaskGuard {
  mode_t was;
  // umask() sets the new mask and returns the old one in the same call, which is why a single
  // initializer both saves and changes it.
  explicit UmaskGuard(mode_t m) : was(::umask(m)) {}
  ~UmaskGuard() { ::umask(was); }
};

// Decides by name alone which commands must have a case. Any "export_" name counts, while a
// "generate_" name counts only with the "_pdf" ending, so generate_invoice_pdf is asked for and a
// generate_ command with another ending is not.
bool an_export(const std::string& name) {
  return name.starts_with("export_") || (name.starts_with("generate_") && name.ends_with("_pdf"));
}

// Reads the path from either reply shape, a bare string or an object with a string under "path".
// Any other reply gives an empty path, which is no regular file, so the case fails with the reply
// printed.
std::string path_in(const Json& reply) {
  if (reply.is_string()) return reply.get<std::string>();
  // contains() has to come first: reply is const, and operator[] on a const Json with a missing
  // key is undefined.
  if (reply.is_object() && reply.contains("path") && reply["path"].is_string()) return reply["path"];
  return {};
}

}  // namespace

TEST(ExportFiles, EveryFileAnExportWritesIsPrivateAndNothingIsLeftBesideIt) {
  // Declared before the books, so the mask holds while the data folder is created and is restored
  // only after the books are gone. A stricter mask such as 077 would turn the default 0666 into
  // 0600 by itself, and the checks below would then pass without the program doing anything.
  const UmaskGuard usual(022);  // a file made with the default mode would be 0644
  // All documents are entered before the first export runs, because exports such as those of the
  // D100 and D112 lock the months they file, and a locked month accepts no more documents.
  books::Books b;
  const std::string co = b.co;
  const std::string invoice = b.invoice().line("Servicii", "1000.00").date("2026-03-10").make();
  const std::string kunde = b.partner().name("Kunde GmbH").cui("DE123456789").country("DE").address("Hauptstr. 1", "Berlin", "Berlin").make();
  b.invoice().to(kunde).line("Marfă", "1000.00", "0", "K").date("2026-03-12").make();  // an intra-EU supply
  const std::string received = b.received().line("Marfă", "500.00").date("2026-03-05").make();
  b.employee().name("Ion Popescu").cnp("1800101221144").salary("5000").hired("2025-01-06").make();
  // Run once the employee exists, and for March 2026, the month that both the D112 and the payroll
  // register cases ask for.
  b.payroll("2026-03");
  // A non-resident beneficiary, for the D207. The date is in 2025 because the D205 and D207 cases
  // ask for that year, unlike the March 2026 documents around it.
  b.ok("create_dividend", {{"input", {{"companyId", co}, {"distributionDate", "2025-06-10"}, {"grossAmount", "1000"},
                                      {"shareholder", "Hans Müller"}, {"beneficiaryResident", false},
                                      {"beneficiaryType", "PF"}, {"beneficiaryCountry", "DE"},
                                      {"beneficiaryForeignTaxId", "DE123"}}}});
  // The resident counterpart, identified by a CNP, for the D205 of the same year.
  b.ok("create_dividend", {{"input", {{"companyId", co}, {"distributionDate", "2025-06-10"}, {"grossAmount", "1000"},
                                      {"shareholder", "Ana Popescu"}, {"beneficiaryCnp", "1800101221144"}}}});
  const std::string receipt =
      b.ok("create_receipt", {{"companyId", co}, {"input", {{"amount", "100"}, {"issueDate", "2026-03-12"}, {"payerName", "Ion Ionescu"}}}})["id"];

  // The D301 is filed by a company not registered for VAT.
  books::CompanyOptions beta;
  beta.cui = "RO27";
  beta.name = "Beta SRL";
  beta.vat_payer = false;
  const std::string special = b.company(beta);
  const Json month = {{"companyId", co}, {"dateFrom", "2026-03-01"}, {"dateTo", "2026-03-31"}};
  // The same company and days as month, under the key names the declaration and payroll register
  // commands take.
  const Json period = {{"companyId", co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}};
  // Takes its base by value, so the shared month and period stay as they are for the next case.
  // with(period, {{"destPath", d}}) yields companyId, periodFrom, periodTo and destPath; a key
  // already in the base would be overwritten.
  auto with = [](Json a, std::initializer_list<std::pair<const char*, Json>> more) {
    for (const auto& [k, v] : more) a[k] = v;
    return a;
  };
  const Json d300_submission = {{"numeDeclar", ""}, {"prenumeDeclar", ""}, {"functieDeclar", ""},
                                {"caen", books::kCaen}, {"banca", "Banca Transilvania"},
                                {"cont", "RO49AAAA1B31007593840000"}, {"tipDecont", "L"}};
  const Json d394_submission = {{"tipD394", "L"}, {"caen", books::kCaen}, {"telefon", "0740000000"},
                                {"denR", "Ana Popescu"}, {"functieReprez", "ADMINISTRATOR"}, {"adresaR", ""},
                                {"denIntocmit", ""}, {"calitateIntocmit", "Reprezentant"}};
  // The extra pair of braces around the fields of obligatii matters: it makes an array holding one
  // object, where one pair fewer would make a plain object.
  const Json d100_header = {{"luna", 3}, {"an", 2026}, {"dAnulare", 0}, {"cui", "12345674"}, {"den", "Firma Mea SRL"},
                            {"adresa", "Str. 1, Cluj"}, {"telefon", "0264000000"}, {"fax", ""},
                            {"email", "office@firma.ro"}, {"numeDeclar", "Popescu"}, {"prenumeDeclar", "Ana"},
                            {"functieDeclar", "Administrator"},
                            {"obligatii", {{{"codOblig", 121}, {"codBugetar", "20470101"}, {"scadenta", "25.04.2026"},
                                            {"nrEvid", 0}, {"sumaDat", "100"}, {"sumaPlata", "100"}}}}};
  // The period is stated twice and has to agree: months 1 to 12 of 2025, and dataI to dataS. Here
  // scadenta is six digits without dots, while the D100 and D710 use the dotted form with a
  // four-digit year.
  const Json d101_header = {{"lunaI", 1}, {"luna", 12}, {"an", 2025}, {"anI", 2025}, {"dRec", 0}, {"dAnulare", 0},
                            {"dSucc", 0}, {"dAlte", 0}, {"dReglem", 0}, {"dataI", "01.01.2025"},
                            {"dataS", "31.12.2025"}, {"codObligatie", "102"}, {"scadenta", "250626"},
                            {"codBug", "20030101"}, {"nrEvid", "0"}, {"totalPlataA", 100}, {"cif", "12345674"},
                            {"caen", books::kCaen}, {"denumire", "Firma Mea SRL"}, {"adresa", "Str. 1, Cluj"},
                            {"fax", ""}, {"email", "office@firma.ro"}, {"numeDeclar", "Popescu"},
                            {"prenumeDeclar", "Ana"}, {"functieDeclar", "Administrator"}, {"p7", 1000},
                            {"p3", 0}, {"p10", 100}, {"p14", 100}};
  const Json d700 = {{"bifaB", true}, {"bifaB8", true}, {"bifa8b", 1}, {"bifaF", true}, {"numeDecl", "Popescu"},
                     {"prenDecl", "Ana"}, {"funcDecl", "Administrator"},
                     {"sectA", {{"cui", "12345674"}, {"den", "Firma Mea SRL"}, {"adresa", "x"}, {"judetCod", "CJ"},
                                {"formaJuridica", "SRL"}, {"reprNume", "Popescu"}, {"reprPrenume", "Ana"},
                                {"reprFunctie", "Administrator"}}}};
  // sumaDatC is a string with decimals, "2600.50", beside a sumaPlataC given as the number 2600,
  // so the case passes only if the export accepts both forms together.
  const Json d710 = {{"header", {{"cui", "12345674"}, {"den", "Firma Mea SRL"}, {"adresa", "Str. 1, Cluj"}, {"luna", 3},
                                 {"an", 2026}, {"dAnulare", 0}, {"rectificativa", true}, {"telefon", "0264000000"},
                                 {"numeDeclar", "Popescu"}, {"prenumeDeclar", "Ana"}, {"functieDeclar", "Administrator"}}},
                     {"obligations", {{{"codOblig", 121}, {"codBugetar", "20470101"}, {"scadenta", "25.04.2026"},
                                       {"nrEvid", 0}, {"sumaDatI", "2483"}, {"sumaDatC", "2600.50"}, {"sumaPlataC", 2600}}}}};
  // Json::array is spelled out because a braced {{"R1", "100"}} would be read as an object with
  // the key R1, not as one row of two cells.
  const Json table = {{"title", "D300"}, {"columns", Json::array({"Câmp", "Valoare"})},
                      {"rows", Json::array({Json::array({"R1", "100"})})}};

  struct Case {
    const char* command;
    // Empty where the command takes no destination; args then ignores the path it is handed.
    const char* file;  // the destination's name
    // A function rather than a ready value, because the destination is known only in the loop and
    // some arguments depend on what earlier cases have done. The lambdas capture the test's locals
    // by reference, so they must not outlive it.
    std::function<Json(const std::string& dest)> args;
    Lands lands = Lands::AtDest;
  };
  // Runs in this order against the same books, so a case may rely on those above it. File names
  // are distinct, so no export replaces another's file before the final sweep.
  const std::vector<Case> cases = {
      {"export_saga_csv", "saga.csv", [&](auto d) { return with(month, {{"outputPath", d}}); }},
      {"export_winmentor_csv", "winmentor.csv", [&](auto d) { return with(month, {{"outputPath", d}}); }},
      {"export_sales_journal", "vanzari.csv", [&](auto d) { return with(month, {{"destPath", d}}); }},
      {"export_purchase_journal", "cumparari.csv", [&](auto d) { return with(month, {{"destPath", d}}); }},
      {"export_aging_csv", "scadente.csv",
       [&](auto d) { return Json{{"companyId", co}, {"direction", "RECEIVABLE"}, {"asOf", "2026-06-30"}, {"outputPath", d}}; }},
      {"export_report", "tva.csv",
       [&](auto d) {
         return Json{{"reportType", "vat"}, {"params", month}, {"format", "csv"}, {"outputPath", d}};
       }},
      {"export_invoices_xlsx", "registru.xlsx",
       [&](auto d) { return Json{{"filter", {{"companyId", co}}}, {"outputPath", d}}; }},
      {"export_declaration_xlsx", "tabel.xlsx",
       [&](auto d) { return Json{{"tables", Json::array({table})}, {"destPath", d}}; }},
      {"export_d300", "d300-draft.xml", [&](auto d) { return with(period, {{"destPath", d}, {"manualDeductibleVat", nullptr}}); }},
      {"export_d300_official", "d300.xml",
       [&](auto d) { return with(period, {{"destPath", d}, {"submission", d300_submission}, {"skipDukOverride", false}}); }},
      // The filing's own copy of the D300 filed just before.
      {"export_declaration_file", "d300-copie.xml",
       [&](auto d) {
         // The id is looked up when the loop calls this lambda, after export_d300_official has
         // run. While the table is being built there is no such filing yet to find.
         return Json{{"id", fixture::q_text(b.t, "SELECT id FROM declaration_filings WHERE kind = 'D300'")},
                     {"companyId", co}, {"destPath", d}};
       }},
      {"export_d394", "d394-draft.xml", [&](auto d) { return with(period, {{"destPath", d}}); }},
      {"export_d394_official", "d394.xml",
       [&](auto d) { return with(period, {{"destPath", d}, {"submission", d394_submission}, {"skipDukOverride", false}}); }},
      {"export_d390", "d390.xml",
       [&](auto d) { return with(period, {{"destPath", d}, {"submission", {{"dRec", false}}}}); }},
      {"export_d301_xml", "d301.xml",
       [&](auto d) {
         // The row's figures agree with each other: 100 EUR at 4.97 is 497.00, and 19% of that is
         // 94.43.
         return Json{{"params", {{"companyId", special}, {"luna", 3}, {"an", 2026}, {"dRec", 0},
                                 {"data", {{"sectiuni", Json::array({Json::array({4, "A-1", "07.03.2026", "100", "EUR",
                                                                                  "4.97", "497.00", "94.43"})})}}},
                                 {"destPath", d}}}};
       }},
      {"export_d100_xml", "d100.xml",
       [&](auto d) {
         // skipDukOverride sits inside params here, but beside params for the D112, D205 and SAF-T
         // commands.
         return Json{{"params", {{"companyId", co}, {"header", d100_header}, {"destPath", d}, {"skipDukOverride", false}}}};
       }},
      {"export_d101_xml", "d101.xml",
       [&](auto d) {
         // isRectificative false matches the dRec of 0 in the header.
         return Json{{"params", {{"companyId", co}, {"header", d101_header}, {"destPath", d}, {"isRectificative", false}}}};
       }},
      {"export_d700_xml", "d700.xml", [&](auto d) { return Json{{"params", {{"input", d700}, {"destPath", d}}}}; }},
      {"export_d710_xml", "d710.xml", [&](auto d) { return Json{{"params", {{"input", d710}, {"destPath", d}}}}; }},
      {"export_d112_xml", "d112.xml",
       [&](auto d) {
         return Json{{"params", {{"companyId", co}, {"year", 2026}, {"month", 3}, {"caen", books::kCaen},
                                 {"destPath", d}, {"isRectificative", false}}},
                     {"skipDukOverride", false}};
       }},
      {"export_reges_register", "reges.csv", [&](auto d) { return Json{{"companyId", co}, {"destPath", d}}; }},
      {"export_payroll_register_xlsx", "stat-salarii.xlsx", [&](auto d) { return with(period, {{"destPath", d}}); }},
      {"export_d205_official", "d205.xml",
       [&](auto d) {
         return Json{{"params", {{"companyId", co}, {"year", 2025}, {"destPath", d}, {"isRectificative", false}}},
                     {"skipDukOverride", false}};
       }},
      {"export_d207_official", "d207.xml",
       [&](auto d) {
         return Json{{"params", {{"companyId", co}, {"year", 2025}, {"destPath", d}, {"isRectificative", false}}}};
       }},
      {"export_saft_official", "saft.xml",
       [&](auto d) {
         return Json{{"params", {{"companyId", co}, {"year", 2026}, {"month", 3}, {"quarter", nullptr}, {"destPath", d}}},
                     {"skipDukOverride", false}};
       }},
      {"export_saft_d406", "", [&](auto) { return Json{{"params", {{"companyId", co}, {"year", 2026}, {"month", 3}}}}; },
       Lands::Nowhere},
      {"export_bilant_xml", "bilant.xml",
       [&](auto d) { return Json{{"companyId", co}, {"year", 2025}, {"caen", books::kCaen}, {"destPath", d}}; }},
      {"export_backup", "copie.zip", [&](auto d) { return Json{{"destPath", d}}; }},
      {"export_all_my_data", "date.zip", [&](auto d) { return Json{{"destPath", d}}; }},
      {"export_invoices_zip", "", [&](auto) { return Json{{"companyId", co}}; }, Lands::AtReply},
      {"export_received_csv", "", [&](auto) { return Json{{"companyId", co}, {"ids", Json::array({received})}}; },
       Lands::Nowhere},
      {"export_activity_log_csv", "", [&](auto) { return Json{{"companyId", co}}; }, Lands::Nowhere},
      {"generate_invoice_pdf", "", [&](auto) { return Json{{"invoiceId", invoice}, {"companyId", co}}; }, Lands::AtReply},
      {"generate_receipt_pdf", "", [&](auto) { return Json{{"id", receipt}, {"companyId", co}}; }, Lands::AtReply},
  };

  // Every export of the program has its case here.
  std::set<std::string> covered;
  // The check below uses EXPECT, so one run reports every export that lacks a case, not just the
  // first.
  for (const auto& c : cases) covered.insert(c.command);
  for (const auto& name : cmd::command_table().names())
    if (an_export(name)) EXPECT_TRUE(covered.count(name)) << name << " writes files: give it a case here";

  fixture::TempDir out;  // beside the data folder, where the program lets an export be written
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const fs::path dest = out.path() / c.file;
    auto r = b.t.call(c.command, c.args(dest.string()));
    // ASSERT ends the whole test here, since later cases may need what this one left behind.
    ASSERT_TRUE(r.ok) << r.value.dump();
    if (c.lands == Lands::Nowhere) continue;
    const fs::path file = c.lands == Lands::AtDest ? dest : fs::path(path_in(r.value));
    // Checked before the mode is read, so a missing file or a reply without a path is reported as
    // such.
    ASSERT_TRUE(fs::is_regular_file(file)) << r.value.dump();
    EXPECT_EQ(mode_of(file), 0600) << file;
  }
  // Nothing but the exports beside them, and nothing wider in the data folder.
  for (const auto& e : fs::directory_iterator(out.path())) {
    const std::string name = e.path().filename().string();
    // These endings mark working copies; one still here means an export finished without renaming
    // or removing it.
    EXPECT_FALSE(name.ends_with(".part") || name.ends_with(".prev") || name.ends_with(".tmp")) << name;
    EXPECT_EQ(mode_of(e.path()), 0600) << name;
  }
  // Walks the data folder after all exports have run, so it also covers what they added there.
  // Directories need 0700 because without the execute bit the owner could not enter them.
  for (const auto& e : fs::recursive_directory_iterator(b.t.dir())) {
    // A link is skipped because its own permission bits say nothing about access on Linux, where
    // they read 0777.
    if (e.is_symlink()) continue;
    EXPECT_EQ(mode_of(e.path()), e.is_directory() ? 0700 : 0600) << e.path();
  }
}
