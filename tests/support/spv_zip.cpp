/*
 * Builds test data in memory: a ZIP archive as a string of bytes, and the XML of a small supplier
 * invoice that can be packed into one. The two functions share no state; a caller passes the
 * invoice text to the archive builder as an entry's bytes. The archive takes a detour through a
 * temporary file, which is read back and removed before the function returns.
 */
#include "support/spv_zip.h"

#include "ubl/namespaces.h"

#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/ids.h"

namespace tavorin::fixture {

// Entries keep their order. A repeated name makes zip_file_add fail, since no overwrite flag is
// given, and so throws.
std::string make_zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  // The process id and a fresh id keep parallel test runs and repeated calls from sharing a file.
  const auto path = std::filesystem::temp_directory_path() / ("tavorin-zip-" + std::to_string(::getpid()) + "-" + new_id());
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) throw std::runtime_error("zip_open failed");
  for (const auto& [name, bytes] : entries) {
    // The final 0 leaves ownership with the caller: libzip neither copies nor frees the bytes and
    // reads them at zip_close, so `entries` must stay unchanged until then.
    zip_source_t* s = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    if (!s || zip_file_add(z, name.c_str(), s, ZIP_FL_ENC_UTF_8) < 0) throw std::runtime_error("zip_file_add failed");
  }
  // libzip compresses and writes here, so the file can be read only after this call.
  if (zip_close(z) != 0) throw std::runtime_error("zip_close failed");
  std::ifstream f(path, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  // With an error code, a failed removal does not throw away the bytes already read.
  std::error_code ec;
  std::filesystem::remove(path, ec);
  return ss.str();
}

// The arguments go into the XML unescaped, so they must already be valid XML text. `payable` is
// not computed: with two rates the sum is 150.00 + 23.50 = 173.50, which the caller has to pass.
std::string received_ubl(const std::string& cui, const std::string& issuer, const std::string& payable, bool two_rates,
                         const std::string& issue_date) {
  std::string subtotals =
      "<cac:TaxSubtotal><cbc:TaxableAmount currencyID=\"RON\">100.00</cbc:TaxableAmount>"
      "<cbc:TaxAmount currencyID=\"RON\">19.00</cbc:TaxAmount><cac:TaxCategory><cbc:ID>S</cbc:ID>"
      "<cbc:Percent>19</cbc:Percent></cac:TaxCategory></cac:TaxSubtotal>";
  // 9 % of 50.00 is 4.50, which gives the totals further down: 19.00 + 4.50 = 23.50 and 100.00 +
  // 50.00 = 150.00.
  if (two_rates)
    subtotals +=
        "<cac:TaxSubtotal><cbc:TaxableAmount currencyID=\"RON\">50.00</cbc:TaxableAmount>"
        "<cbc:TaxAmount currencyID=\"RON\">4.50</cbc:TaxAmount><cac:TaxCategory><cbc:ID>S</cbc:ID>"
        "<cbc:Percent>9</cbc:Percent></cac:TaxCategory></cac:TaxSubtotal>";
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + ubl::invoice_open_tag() +
         "<cbc:ID>FF-100</cbc:ID><cbc:IssueDate>" +
         issue_date +
         "</cbc:IssueDate><cbc:DocumentCurrencyCode>RON</cbc:DocumentCurrencyCode>"
         "<cac:AccountingSupplierParty><cac:Party><cac:PartyTaxScheme><cbc:CompanyID>" +
         cui +
         "</cbc:CompanyID></cac:PartyTaxScheme><cac:PartyLegalEntity><cbc:RegistrationName>" + issuer +
         "</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty>"
         "<cac:TaxTotal><cbc:TaxAmount currencyID=\"RON\">" +
         std::string(two_rates ? "23.50" : "19.00") + "</cbc:TaxAmount>" + subtotals +
         "</cac:TaxTotal><cac:LegalMonetaryTotal><cbc:TaxExclusiveAmount currencyID=\"RON\">" +
         std::string(two_rates ? "150.00" : "100.00") +
         "</cbc:TaxExclusiveAmount><cbc:PayableAmount currencyID=\"RON\">" + payable +
         "</cbc:PayableAmount></cac:LegalMonetaryTotal></Invoice>";
}

}  // namespace tavorin::fixture
