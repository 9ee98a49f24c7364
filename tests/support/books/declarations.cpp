/*
 * Drives the program's commands to set up what a declaration test needs, and looks the resulting
 * ids up in its database for the company b.co. The ANAF steps call b.anaf() before the command
 * that talks to it. The text and folder helpers do not touch the Books.
 */
#include "support/books/declarations.h"

#include <stdexcept>

#include "fakes/anaf_fake.h"
#include "support/books/books.h"

namespace tavorin::books {

void submit(Books& b, const std::string& invoice_id) {
  b.anaf();
  b.ok("anaf_submit_invoice", {{"companyId", b.co}, {"invoiceId", invoice_id}, {"testMode", false}});
}

std::string received_as(Books& b, const std::string& xml) {
  std::string digits;
  // add_received is given the digits alone: "RO12345674" becomes "12345674".
  for (char c : b.company_options.cui)
    if (c >= '0' && c <= '9') digits += c;
  const std::string message = b.anaf().add_received(digits, xml);
  const Json kept = b.ok("anaf_sync_spv", {{"companyId", b.co}, {"testMode", false}});
  // COALESCE turns "no such row" into an empty string, which the check below tells apart from an
  // id.
  const std::string id = fixture::q_text(
      b.t, "SELECT COALESCE((SELECT id FROM received_invoices WHERE company_id = '" + b.co +
               "' AND anaf_download_id = '" + message + "'), '')");
  if (id.empty())
    throw std::runtime_error("the SPV message was not stored as a received invoice (anaf_sync_spv answered " +
                             compact(kept) + ")");
  return id;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("'" + from + "' is not in the text");
  return text.replace(at, from.size(), to);
}

std::string eu_customer(Books& b) {
  // Looked up by VAT number, so a second call gives the same contact, not a duplicate.
  const std::string id = fixture::q_text(
      b.t, "SELECT COALESCE((SELECT id FROM contacts WHERE company_id = '" + b.co + "' AND cui = 'DE123456789'), '')");
  if (!id.empty()) return id;
  return b.partner().name("Kunde GmbH").cui("DE123456789").country("DE").address("Hauptstraße 1", "München", "").make();
}

cmd::Reply export_saft_month(Books& b, int year, int month, const std::filesystem::path& dest) {
  // Hands back the Reply itself, not the Json ok() gives, so a test can look at a refusal.
  return b.t.call("export_saft_official", {{"params", {{"companyId", b.co}, {"year", year}, {"month", month},
                                                       {"quarter", nullptr}, {"destPath", dest.string()}}},
                                          {"skipDukOverride", false}});
}

OutDir::OutDir(fixture::TestApp& t, const std::string& name) {
  // Named after the program's own folder, which no other test shares.
  static int n = 0;
  // With the data folder "x/app1", the name "d406" gives "x/d406-app1-1"; the counter keeps a
  // second folder of that name apart.
  path_ = t.dir().parent_path() / (name + "-" + t.dir().filename().string() + "-" + std::to_string(++n));
  std::filesystem::create_directories(path_);
}

OutDir::~OutDir() {
  // With an error_code a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace tavorin::books
