#pragma once
// The VAT return D300: the period's figures from the books (sales and
// purchases by rate, category and intra-EU kind, the cash-VAT memo), the
// form's rows in whole lei, and its official XML.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "companies/companies.h"
#include "db/pool.h"
#include "declarations/decl_forms.h"
#include "support/dates.h"
#include "support/decimal.h"

namespace tavorin::decl {

// One group of sales or purchases; amounts as decimal texts (at most two
// decimals, those the sum carries, "0" for nothing).
struct D300VatGroup {
  std::string vat_rate;
  std::string vat_category;
  std::string base;
  std::string vat;
  std::optional<std::string> intra_eu_kind;
};

// The VAT of cash-VAT documents still pending on 4428 at the period's end, in
// whole lei, never below 0; the "1" fields of documents of the last six months.
struct CashVatMemo {
  std::int64_t a_base = 0, a_vat = 0, a1_base = 0, a1_vat = 0;
  std::int64_t b_base = 0, b_vat = 0, b1_base = 0, b1_vat = 0;
};

struct D300Data {
  std::string company_cui;
  std::string period_from;  // as received
  std::string period_to;
  std::vector<D300VatGroup> groups;
  // The sales groups' sums. `total_vat` is the return's collected VAT: the
  // sales' and the self-assessed together, as its row 17 holds it.
  std::string total_base, sales_vat, total_vat;
  std::int64_t invoice_count = 0;
  std::vector<D300VatGroup> purchase_groups;
  std::string total_deductible_base, total_deductible_vat;
  std::int64_t purchase_invoice_count = 0;
  std::int64_t purchase_unparsed_count = 0;
  // The VAT the company owes as buyer on its reverse-charge purchases (the AE
  // and K purchase groups): collected VAT as much as the sales' VAT.
  std::string self_assessed_vat;
  // The collected VAT (`total_vat`) minus the deductible VAT.
  std::string net_vat;
  std::string reg_colectata_baza, reg_colectata_tva, reg_dedusa_baza, reg_dedusa_tva;
  CashVatMemo cash_vat_memo;
};

// The period's figures, on the caller's connection (one read transaction, so
// a document saved meanwhile counts everywhere or nowhere). Foreign documents
// are turned into lei by the posting rule (per document and group, once); a
// foreign document without a usable rate refuses the whole figure set with
// ledger::missing_rate_text. Errors: Validation for a bound that is not a
// real date, NotFound for an unknown company, Database for a failed read.
D300Data load_d300_data(db::Connection& conn, std::string_view company_id, std::string_view period_from,
                        std::string_view period_to);
// The pending cash VAT on 4428 up to `period_to` (a validated date).
CashVatMemo compute_cash_vat_memo(db::Connection& conn, std::string_view company_id, std::string_view period_to);

// {"companyCui", ... "cashVatMemo"} in the order of the fields.
Json d300_data_json(const D300Data& d);
// The record back from its JSON form (a missing or mistyped field takes its
// default).
D300Data d300_data_from_json(const Json& j);

// The figures of the period as the return declares them: those it was filed
// with when a D300 of exactly this period was filed (its figures kept), else
// the books' (load_d300_data). `filed_at` tells which, the filing's time or
// none. The bounds are checked as load_d300_data checks them.
D300Data d300_figures(db::Connection& conn, std::string_view company_id, std::string_view period_from,
                      std::string_view period_to, std::optional<std::int64_t>* filed_at = nullptr);
// The JSON kept with a D300 filing: {"from", "to", "data"}.
std::string d300_filed_figures_text(const D300Data& d);

// The declarant data of one return, sent with every preview and export.
struct D300Submission {
  std::string nume_declar, prenume_declar, functie_declar, caen, banca, cont, tip_decont;
  std::int32_t temei = 0;
  bool depus_reprezentant = false, bifa_interne = false, bifa_cereale = false, bifa_mob = false, bifa_disp = false,
       bifa_cons = false, solicit_ramb = false;
  std::string nr_evid = "0";
  double pro_rata = 100;
  std::optional<std::int64_t> reg_colectata_baza, reg_colectata_tva, reg_dedusa_baza, reg_dedusa_tva;
  // What the books do not hold, entered by the accountant in whole lei: the
  // VAT payable set by a tax inspection's decision and not yet paid (row 35),
  // the payable VAT of an earlier return still unpaid (row 36) and the
  // negative VAT set by an inspection (row 39). Keys "r35", "r36", "r39".
  std::optional<std::int64_t> r35, r36, r39;
  // The negative VAT the previous return carried forward (row 38). The last
  // return filed here answers it (d300_carried_negative_vat); this value
  // stands only when no earlier return was filed here (books started after
  // it). Key "r38".
  std::optional<std::int64_t> r38;
  // An object by key, or an array of up to 21 values in field order.
  static D300Submission decode(const Json& v);
};

// The 75 cells of the form, in the attribute order of the file.
inline constexpr std::array<std::string_view, 75> kD300Cells = {
    "R1_1",    "R3_1",    "R3_1_1",  "R14_1",   "R15_1",   "R9_1",    "R9_2",     "R10_1",  "R10_2",   "R11_1",
    "R11_2",   "R12_1",   "R12_2",   "R12_1_1", "R12_1_2", "R12_2_1", "R12_2_2",  "R13_1",  "R16_1",   "R16_2",
    "R5_1",    "R5_2",    "R5_1_1",  "R5_1_2",  "R18_1",   "R18_2",   "R18_1_1",  "R18_1_2", "R7_1",    "R7_2",
    "R7_1_1",  "R7_1_2",  "R20_1",   "R20_2",   "R20_1_1", "R20_1_2", "R22_1",    "R22_2",  "R23_1",   "R23_2",
    "R25_1",   "R25_2",   "R25_1_1", "R25_1_2", "R25_2_1", "R25_2_2", "R30_1",    "R30_2",  "R31_2",   "R26_1",
    "R26_1_1", "R17_1",   "R17_2",   "R27_1",   "R27_2",   "R28_2",   "R32_2",    "R33_2",  "R34_2",   "R35_2",
    "R36_2",   "R37_2",   "R38_2",   "R39_2",   "R40_2",   "R41_2",   "R42_2",   "valoare_a", "tva_a", "valoare_a1", "tva_a1", "valoare_b", "tva_b",
    "valoare_b1", "tva_b1"};
// The first 67 are the rows `totalPlata_A` sums.
inline constexpr std::size_t kD300RowCells = 67;

struct D300Rows {
  std::array<std::optional<std::int64_t>, kD300Cells.size()> cells{};
  std::string nume_declar, prenume_declar, functie_declar, cui, den, adresa, banca, cont, caen, tip_decont,
      bifa_cereale, bifa_mob, bifa_disp, bifa_cons, solicit_ramb, nr_evid;
  double pro_rata = 100;
  std::int64_t total_plata_a = 0;
  std::int32_t luna = 0, an = 0, depus_reprezentant = 0, bifa_interne = 0, temei = 0;
  std::optional<std::int64_t> cell(std::string_view name) const;
};

// The form's rows. Refuses (Validation) a year outside 2017–2100, a period
// before August 2025 (the form of those months has other rows), a company
// code that is not [1-9]\d{1,9} without "RO", and a return without the
// legal representative (the submission's names, else the company's).
D300Rows compute_d300_rows(const D300Data& data, const D300Submission& sub, const db::Company& company,
                           const dates::Date& period_start, std::int64_t capital_goods_adjustment);

// The negative VAT the last D300 filed here before `period_from` left for the
// next return (its row 42 when it asked no refund, else 0); none when no
// earlier return was filed here with its rows kept.
std::optional<std::int64_t> d300_carried_negative_vat(db::Connection& conn, std::string_view company_id,
                                                      std::string_view period_from);
// The JSON kept with a D300 filing: the figures, the return's result and what
// the next return carries from it: {"from", "to", "data", "r41", "r42", "solicitRamb"}.
std::string d300_filed_text(const D300Data& d, const D300Rows& rows);
// The result of the D300 filed for exactly [from, to], in whole lei: the VAT
// to pay (row 41) and the negative VAT left (row 42); none when no return of
// the period was filed with its rows kept.
struct D300FiledResult {
  std::int64_t payable = 0, recoverable = 0;
};
std::optional<D300FiledResult> d300_filed_result(db::Connection& conn, std::string_view company_id,
                                                 std::string_view period_from, std::string_view period_to);

// The official XML of the return in the schema of the period.
std::string write_d300_xml(const D300Rows& rows, const DeclSchemaVersion& version);

// The payment evidence number of a return: "10", the obligation code (301
// month, 302 quarter, 303 half-year, 304 year), "01", the month and year,
// "25", the next month and its year, "0000", and the digits' sum mod 100.
// Shared by every return that needs one.
std::string build_nr_evid(std::string_view tip_decont, int luna, int an);

// A rate text that stands for `percent` (a fraction of 1 or less counts ×100).
bool vat_rate_is(std::string_view rate, int percent);
bool has_non_digit(std::string_view text);

// pro_rata as the form writes it: clamped to 0–100, two decimals, trailing
// zeros and point dropped.
std::string format_pro_rata(double p);


}  // namespace tavorin::decl
