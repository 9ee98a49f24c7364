#pragma once
// The recapitulative statement of intra-EU operations D390 of one month:
// the K lines of the issued and received invoices grouped by operation type
// and partner VAT code, in whole lei, with a count of what had to be left
// out; and its XML (form version 3).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "companies/companies.h"
#include "db/sqlite.h"
#include "error/app_error.h"
#include "invoices/intra_eu_reads.h"
#include "support/decimal.h"

namespace tavorin::decl {

using support::Decimal;

struct D390Operation {
  std::string tip;    // L, T, A, P, S, R
  std::string tara;   // the partner's EU country code (EL for Greece), never RO
  std::string cod_o;  // the VAT code without its prefix: ASCII letters and digits
  std::string den_o;  // the first non-blank partner name met
  std::int64_t baza = 0;  // whole lei, above 0
};

struct D390Data {
  std::vector<D390Operation> operations;  // by tip, tara, codO (bytes)
  std::uint64_t dropped = 0;  // invoices with an unusable partner code + negative groups
  // Credit notes of this period that credit a supply of an earlier month:
  // the form declares them by a rectifying statement of that month, never in
  // this one. Month ("YYYY-MM") -> credit notes.
  std::map<std::string, std::uint64_t> rectify;
  std::uint32_t luna = 0;
  std::int32_t an = 0;
};

// The declarant data sent with the preview and the export.
struct D390Submission {
  bool d_rec = false;
  std::string nume_declar, prenume_declar, functie_declar;
  // An object by key; every key optional; other keys ignored.
  static D390Submission decode(const Json& v);
};

// (tip, tara, codO) -> (partner name, running sum in lei).
using D390Groups = std::map<std::tuple<std::string, std::string, std::string>, std::pair<std::string, Decimal>>;

// The country and the code proper of a partner VAT code ("de 123.456-789" ->
// DE, 123456789), or none when it cannot be declared: shorter than three
// bytes, no two ASCII letters first, RO, a prefix that is not one of the 26
// other member states (GR, GB, XI refused; Greece is EL), nothing left.
std::optional<std::pair<std::string, std::string>> d390_partner_key(std::string_view vat_code);

// Adds `amount` to the group of (tip, the code's key); false (nothing
// changed) when the code cannot be declared.
bool add_d390_operation(D390Groups& groups, std::string_view tip, std::string_view vat_code, std::string_view name,
                        const Decimal& amount);

// The statement of the lines (in the order read). Each document's K lines are
// turned into lei by the posting rule: per (rate key) group converted once and
// split back over its lines. A foreign document without a usable rate refuses
// the statement with ledger::missing_rate_text. The month and year come from
// `period_from` ("YYYY-MM..."): a year before 2020 or a month outside 1-12 is
// refused with "Perioadă D390 invalidă: '{}' (aștept YYYY-MM-DD)".
D390Data d390_from_lines(const std::vector<invoicing::IntraEuLine>& received,
                         const std::vector<invoicing::IntraEuLine>& issued, std::string_view period_from);

// The same from the books as `conn` sees them. A credit note of an earlier
// month's supply is left out and listed in `rectify`; a rectifying statement
// adds the credit notes issued since that credit this period's supplies.
D390Data collect_d390_operations(db::Connection& conn, std::string_view company_id, std::string_view period_from,
                                 std::string_view period_to, bool rectifying = false);

// {"luna", "an", "operations": [{"tip", "tara", "codO", "denO", "baza"}], "dropped",
//  "rectify": [{"month", "creditNotes"}]}.
Json d390_json(const D390Data& d);

// The XML of the statement. The declarant: the submission's non-blank names,
// else the company's legal representative, field by field; without one
// Validation "Completați reprezentantul legal ...".
std::string write_d390_xml(const D390Data& d, const D390Submission& sub, const db::Company& company);

inline constexpr const char* kD390Empty = "Nu există operațiuni intra-UE de raportat în perioada selectată.";

}  // namespace tavorin::decl
