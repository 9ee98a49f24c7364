#pragma once
// The special VAT return D301 of one month: the rows proposed from the K and
// AE VAT lines of the received invoices, the records in which the page sends
// them back, the header taken from the company and the official XML.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "companies/companies.h"
#include "declarations/decl_forms.h"
#include "error/app_error.h"
#include "invoices/intra_eu_reads.h"
#include "support/decimal.h"

namespace tavorin::decl {

using support::Decimal;

// One reported operation.
struct D301Sectiune {
  std::uint8_t tip_operatie = 0;  // section 1..5 (decoding takes 0..255)
  std::string nr_doc, data_doc;
  Decimal val_valuta;
  std::string tip_valuta;
  Decimal curs_valutar, baza, tva;
  // An object by key (others ignored) or an array of the eight values in
  // this order: tipOperatie, nrDoc, dataDoc, valValuta, tipValuta,
  // cursValutar, baza, tva. Amounts: a JSON number or a string holding a decimal.
  static D301Sectiune decode(const Json& v);
};

struct D301Data {
  std::vector<D301Sectiune> sectiuni;
  static D301Data decode(const Json& v);  // {"sectiuni": [...]} or [[...]]
};

struct D301ExportParams {
  std::string company_id;
  std::uint32_t luna = 0;
  std::int32_t an = 0;
  std::uint8_t d_rec = 0;
  D301Data data;
  std::string dest_path;
  bool skip_duk_override = false;
  // The user agreed to file a month that has not ended yet (object key
  // "confirmOpenPeriod", optional).
  bool confirm_open_period = false;
  // An object by key, or an array of 6 or 7 values in this order.
  static D301ExportParams decode(const Json& v);
};

struct D301Header {
  std::string cif, denumire, adresa, telefon, email, banca, cont;
  std::string nume_declarant, prenume_declarant, functia_declarant;
  std::uint32_t luna = 0;
  std::int32_t an = 0;
  std::uint8_t d_rec = 0;
  std::uint8_t temei = 2;
  std::uint8_t pers_inreg = 1;
};

// The company's code with every character that is not an ASCII digit removed.
std::string d301_cif(std::string_view cui);

// The header: identity and bank from the company, the declarant its legal
// representative (left empty when the company has none, which the writer
// refuses), temei 2 for an initial return and 1 for a rectifying one,
// pers_inreg 2 for a VAT payer.
D301Header build_d301_header(const db::Company& company, std::string cif, std::uint32_t luna, std::int32_t an,
                             std::uint8_t d_rec);

// Exact sums of baza and tva over the rows of section `k`.
std::pair<Decimal, Decimal> sum_d301_section(const std::vector<D301Sectiune>& rows, int k);

// The payment evidence number: "1030101", month, year, "25", the next month
// and its year, the means-of-transport digit, "000", the digits' sum mod 100.
std::string d301_nr_evid(std::uint32_t luna, std::int32_t an, bool mijl_trans);

// Whether the validator takes the currency code (trimmed, upper-cased).
bool is_d301_currency(std::string_view code);

// The indented document. Refusals (Validation), in this order: no rows, an
// initial return with temei 1, a row outside sections 1-5, a currency the
// validator does not take, no bank, no IBAN, no legal representative.
std::string write_d301_xml(const D301Header& h, const std::vector<D301Sectiune>& rows);

// A month outside 1-12 ("D301: luna {} este invalidă — trebuie să fie
// 1-12.") or a year without a D301 schema is refused before anything else.
void check_d301_period(std::uint32_t luna, std::int32_t an);

// "YYYY-MM" of the return (the year zero-padded to four digits).
std::string d301_period(std::uint32_t luna, std::int32_t an);

// The rows the books propose, in the lines' order: K -> section 1 (goods) or
// 4 ("services"), AE -> section 5. Each document's lines are turned into lei
// by the posting rule (per category and rate key, converted once and split
// back over its lines); a foreign document without a usable rate refuses the
// whole list with ledger::missing_rate_text.
std::vector<D301Sectiune> d301_rows_from_lines(const std::vector<invoicing::ReverseChargeLine>& lines);

// [{"tipOperatie", "nrDoc", "dataDoc", "valValuta", "tipValuta", "cursValutar", "baza", "tva"}], amounts as
// decimal texts.
Json d301_rows_json(const std::vector<D301Sectiune>& rows);

// kD301VatPayer (decl_forms.h): the refusal of a D301 to a company registered for VAT.

}  // namespace tavorin::decl
