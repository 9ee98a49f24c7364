#pragma once
// The tax returns D100 (quarterly payment obligations) and D101 (annual
// profit tax): what the screens send, the annual sheet, and the two writers.
// All pure: nothing here reads the books or writes anything.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error/app_error.h"
#include "support/decimal.h"

namespace tavorin::decl {

using support::Decimal;

// The payment record number of one obligation: "10", the code (at least 3
// digits), "01", the period month (2), the period year's last two digits,
// "25", the deadline month (2), the deadline year's last two digits, "0000",
// and the digit sum of all that modulo 100. Wider values are written whole.
std::string build_nr_evid(std::uint32_t period_month, std::int32_t period_year, std::uint32_t code,
                          std::uint32_t deadline_month, std::uint32_t deadline_year);

// An optional amount of a form: a JSON number or a decimal text; null or a
// missing key is none. args::DecodeError for anything else.
std::optional<Decimal> decode_optional_amount(const Json& v);

// ---- D100 ----------------------------------------------------------------------

struct D100Obligatie {
  std::uint32_t cod_oblig = 0;
  std::string cod_bugetar;
  std::string scadenta;      // "25.04.2026"
  std::uint64_t nr_evid = 0;  // 0: built from the period and the deadline
  std::optional<Decimal> suma_dat, suma_ded, suma_plata, suma_rest;
  std::optional<std::uint8_t> cota;
  std::optional<Decimal> suma_redu;
  static D100Obligatie decode(const Json& v);
};

struct D100Header {
  std::uint32_t luna = 0;
  std::int32_t an = 0;
  std::uint8_t d_anulare = 0;
  std::string cui, den, adresa;
  std::optional<std::string> telefon, fax, email;
  std::string nume_declar, prenume_declar, functie_declar;
  std::vector<D100Obligatie> obligatii;
  static D100Header decode(const Json& v);
};

// The D100 v2 document, byte for byte. Never fails. The e-mail the header
// may carry is not written: the v2 layout names no attribute for it.
std::string build_d100_xml(const D100Header& h);

// ---- D101 ----------------------------------------------------------------------

struct D101Header {
  std::uint32_t luna_i = 0, luna = 0;
  std::int32_t an = 0, an_i = 0;
  std::uint8_t d_rec = 0, d_anulare = 0, d_succ = 0, d_alte = 0, d_reglem = 0;
  std::string data_i, data_s, cod_obligatie, scadenta, cod_bug, nr_evid;
  std::int64_t total_plata_a = 0;
  std::string cif, caen, denumire, adresa;
  std::optional<std::string> telefon, fax, email;
  std::string nume_declar, prenume_declar, functie_declar;
  std::optional<std::int64_t> p[15];  // P1..P15
  static D101Header decode(const Json& v);
};

// The D101 document (v9 before 2024, v10 from 2024), byte for byte. Never fails.
std::string build_d101_xml(const D101Header& h);

// The eight figures of the annual sheet; a key left out is 0. The
// accounting result and the turnover are replaced by the ledger's.
struct D101Input {
  Decimal accounting_result, non_taxable_revenue, fiscal_deductions, non_deductible_expenses, prior_loss,
      sponsorship, turnover, anticipated_payments;
  static D101Input decode(const Json& v);
};

struct D101Caps {
  Decimal loss_offset;           // 0.70
  Decimal sponsorship_turnover;  // 0.0075
  Decimal sponsorship_tax;       // 0.20
  Decimal tax_rate;              // 0.16
};

// The sixteen figures, each with two decimals, as the command answers them.
// AppError Validation "Valorile introduse sunt prea mari pentru calcul." when
// a sum or product leaves the decimal range.
Json compute_d101_sheet(const D101Input& in, const D101Caps& caps);

inline constexpr const char* kD101TooLarge = "Valorile introduse sunt prea mari pentru calcul.";

}  // namespace tavorin::decl
