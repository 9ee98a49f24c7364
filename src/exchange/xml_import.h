#pragma once
// A supplier's UBL invoice brought in from a file: read with the inbox's own
// reader, checked against the company (its addressee) and against the inbox
// (the same file, or the same invoice from the SPV), archived under the
// archive root and recorded as a NEW received invoice in one transaction.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/pool.h"
#include "state/app.h"

namespace tavorin::exchange {

using Json = nlohmann::ordered_json;

// Files (and texts) larger than this are refused before they are read.
inline constexpr std::size_t kMaxImportXmlBytes = 10u * 1024u * 1024u;
inline constexpr const char* kXmlTooLarge = "Fișierul XML depășește limita maximă de 10 MiB.";

struct XmlImportResult {
  int imported = 0;
  std::optional<std::string> invoice_number, supplier_name, supplier_cui, issue_date, total_amount;
  std::vector<std::string> errors;
  Json to_json() const;
};

// "manual-" and the first 32 hex digits of the SHA-256 of the text without
// its leading U+FEFF characters: the same text gives the same key however it
// came in.
std::string manual_import_key(std::string_view text);

// The text with its leading U+FEFF characters removed.
std::string_view without_leading_bom(std::string_view text);

// The import of one XML text into the company. With `dry_run` every check
// runs and nothing is written: `imported` is 1 when the invoice would be
// recorded. A problem of the invoice is a message of the result; AppError for
// a company that cannot be read, a database failure or an archive that
// cannot be written.
XmlImportResult import_received_xml(App& app, db::Pool& pool, std::string_view text, const std::string& company_id,
                                    bool dry_run);

}  // namespace tavorin::exchange
