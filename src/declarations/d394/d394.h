#pragma once
// The informative statement D394 (domestic supplies and acquisitions): the
// period's partner groups from the books, the declarant's entries, the rows
// and summaries of the official form, its XML, and the informative extract.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "companies/companies.h"
#include "db/sqlite.h"
#include "declarations/decl_forms.h"
#include "support/dates.h"

namespace tavorin::decl::d394 {

// ---- source data -------------------------------------------------------------------

struct PartnerGroup {
  std::string partner_cui;
  std::string partner_name;
  std::string vat_category;
  std::string vat_rate;  // the rate key
  std::uint64_t invoice_count = 0;
  std::string base;  // lei, at most two decimals
  std::string vat;
  std::optional<std::string> art331_code;  // sales only
  // Whether the partner is registered for VAT, as its first line says: a
  // client by its flag or a code written with the "RO" of a VAT
  // registration, a supplier by the code its invoice gives.
  bool vat_registered = false;
};

struct D394Data {
  std::string company_cui;
  std::string period_from, period_to;  // as received
  std::vector<PartnerGroup> partners;
  std::string total_base, total_vat;
  std::uint64_t invoice_count = 0;
  std::uint64_t declared_sales_invoice_count = 0;
  std::vector<PartnerGroup> purchase_partners;
  std::string total_purchase_base, total_purchase_vat;
  std::uint64_t purchase_invoice_count = 0;
  std::uint64_t purchase_unparsed_count = 0;
};

// The normalised rate text of groups: trimmed, read as a decimal ("0" when
// empty or unreadable), a fraction of 1 ×100, rounded half away from zero to a
// whole number ("19.00", "0.19" → "19"; "5.5" → "6"; "abc" → "0").
std::string rate_key(std::string_view stored);

// The period's groups on the caller's connection (one read transaction for
// the whole load). Foreign documents count in lei, converted per document and
// (category, rate) group once; one without a usable rate refuses the load with
// AppError Validation ledger::missing_rate_text. NotFound for an unknown
// company; Database for a failed read. The bounds are compared as text.
D394Data load_d394_data(db::Connection& conn, std::string_view company_id, std::string_view period_from,
                        std::string_view period_to);

Json d394_data_json(const D394Data& d);

// ---- the declarant's entries ----------------------------------------------------------

struct CashRow {
  std::int64_t cota = 0;
  std::int64_t baza_i1 = 0, tva_i1 = 0, baza_i2 = 0, tva_i2 = 0, baza_fsl = 0, tva_fsl = 0, baza_fsl_cod = 0,
               tva_fsl_cod = 0, baza_fsa = 0, tva_fsa = 0, baza_fsai = 0, tva_fsai = 0, baza_bfai = 0,
               tva_bfai = 0;
  static CashRow decode(const Json& v);
};

struct Submission {
  std::string tip_d394;
  bool sistem_tva = false, op_efectuate = false;
  std::string caen, telefon, den_r, functie_reprez, adresa_r;
  std::int32_t tip_intocmit = 0;
  std::string den_intocmit;
  std::int64_t cif_intocmit = 0;
  std::optional<std::string> calitate_intocmit;
  bool optiune = false, prs_afiliat = false, solicit = false;
  std::int64_t nr_bf_i1 = 0;
  std::vector<CashRow> cash_rows;
  static Submission decode(const Json& v);
};

// The declared period of `tip` ("L", "T", "S", "A") that [from, to] must be
// exactly: a month, a quarter, a half-year, a year. Both bounds are read
// strictly. Answers the months it covers ("YYYY-MM", in order); Validation
// "period_from '…' nu este în formatul YYYY-MM-DD." (or period_to), or
// "Perioada {from} – {to} nu corespunde tipului D394 «{tip}»."
std::vector<std::string> declared_months(std::string_view tip, std::string_view from, std::string_view to);

// ---- classification ---------------------------------------------------------------------

// 1 Romanian code, 2 unusable code, 3 none, 4 foreign VAT number.
int partner_kind(std::string_view cui);
// A client's partner type as the form's instructions give it, by VAT
// registration: 1 a person registered for VAT in Romania, 2 a person not
// registered (a Romanian code without registration, or no usable code); a
// foreign VAT number keeps 4.
int sale_partner_kind(const PartnerGroup& g);
// A supplier's partner type, by VAT registration as for a client: 1 a
// supplier whose invoice gives a Romanian VAT code, 2 one with a Romanian code
// that is not a VAT registration, 3 none, 4 a foreign VAT number.
int purchase_partner_kind(const PartnerGroup& g);
// Whether a purchase group is one of the form's rows: an acquisition with VAT
// from a supplier registered for VAT (A) or a domestic reverse charge (C)
// from a supplier not declared as unregistered. The purchase total sums these.
bool declared_purchase(const PartnerGroup& g);

// A rate text as a declared rate: a listed rate, else the period's standard
// rate (`fell_back` when a number outside the list was read; an unreadable
// text falls back silently).
struct RateRead {
  int cota = 0;
  bool fell_back = false;
  std::int64_t read = 0;
};
RateRead parse_vat_rate(std::string_view text, const dates::Date& period_start);
int standard_rate(const dates::Date& period_start);

// An art. 331 code as declared: a listed code, else 22.
struct CodeRead {
  std::int64_t code = 22;
  enum class Fallback { None, Unreadable, Unlisted } fallback = Fallback::None;
  std::string text;  // trimmed, as read
};
CodeRead parse_art331_code(const std::optional<std::string>& text);

struct Op11 {
  std::optional<std::int64_t> tva_pr;
  std::int64_t nr_fact_pr = 0;
  std::int64_t cod_pr = 22;
  std::int64_t baza_pr = 0;
};

struct Op1Row {
  std::optional<std::int64_t> tva;
  std::string tip;
  std::string cui_p;
  std::string den_p;
  std::vector<Op11> op11;
  int tip_partener = 1;
  std::int64_t cota = 0;
  std::int64_t nr_fact = 0;
  std::int64_t baza = 0;
};

struct Rezumat1Detaliu {
  std::int64_t bun = 0;
  std::optional<std::int64_t> nr_liv_v, baza_liv_v, nr_achiz_c, baza_achiz_c, tva_achiz_c;
};

struct Rezumat1 {
  // facturiL, bazaL, tvaL, facturiLS, bazaLS, facturiA, bazaA, tvaA, facturiAI, bazaAI, tvaAI,
  // facturiAS, bazaAS, facturiV, bazaV, facturiC, bazaC, tvaC, facturiN, document_N, bazaN.
  std::vector<std::pair<std::string, std::optional<std::int64_t>>> values;
  std::vector<Rezumat1Detaliu> detaliu;
  int tip_partener = 0;
  std::int64_t cota = 0;
};

struct Rezumat2 {
  std::int64_t cota = 0;
  std::int64_t nr_facturi_l = 0, baza_l = 0, tva_l = 0, nr_facturi_a = 0, baza_a = 0, tva_a = 0, nr_facturi_ai = 0,
               baza_ai = 0, tva_ai = 0;
  CashRow cash;  // the cota's cash sums
};

struct SerieFacturi {
  std::string nr_i;
  std::int64_t tip = 0;
};

struct Sections {
  std::int64_t nr_cui1 = 0, nr_cui2 = 0, nr_cui3 = 0, nr_cui4 = 0;
  std::int64_t nr_bf_i1 = 0, incasari_i1 = 0, incasari_i2 = 0;
  std::int64_t nr_facturi_terti = 0, nr_facturi_benef = 0, nr_facturi = 0, nr_facturi_l_pf = 0,
               nr_facturi_ls_pf = 0, val_ls_pf = 0;
  // At 24, 21, 11, 20, 19, 9, 5 (kReportedRates).
  std::optional<std::int64_t> tva_col[7], tva_ded[7];
  std::int64_t tva_ded_ai[7] = {};
  std::int64_t solicit = 0;
  std::optional<std::int64_t> efectuat;
  std::vector<SerieFacturi> serie_facturi;
  std::vector<Rezumat1> rezumat1;
  std::vector<Rezumat2> rezumat2;
  std::vector<Op1Row> op1;
  std::int64_t total_plata_a = 0;
  std::int32_t luna = 0, an = 0;
};
inline constexpr int kReportedRates[7] = {24, 21, 11, 20, 19, 9, 5};

// The rows and summaries of the form. Groups left out, rates and codes that
// fall back and partners demoted for a failing check digit are logged (codes
// masked) and answered in `warnings` (severity "warning", code "D394").
Sections classify_d394_sections(const D394Data& data, const Submission& sub, const dates::Date& period_start,
                                std::vector<PreflightIssue>& warnings);

// A partner code in the log: every character but the last three as "*".
std::string masked_code(std::string_view code);

// ---- documents -----------------------------------------------------------------------------

// The official document in the schema `version`, indented, ending in a line feed.
std::string write_d394_official_xml(const Sections& s, const Submission& sub, const db::Company& company,
                                    const DeclSchemaVersion& version);

// The informative extract (a working document of the program's own layout);
// `generated_at` is "%Y-%m-%dT%H:%M:%SZ".
std::string write_d394_extract_xml(const D394Data& d, std::string_view generated_at);

}  // namespace tavorin::decl::d394
