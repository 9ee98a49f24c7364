#pragma once
// The fiscal-vector declaration D700 and the rectifying declaration D710:
// what the screens send and the two writers. Pure: nothing read or stored.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "error/app_error.h"
#include "support/decimal.h"

namespace tavorin::decl {

using support::Decimal;

// ---- D700 ----------------------------------------------------------------------

struct D700SectA {
  std::string cui, den, adresa, judet_cod, forma_juridica, repr_nume, repr_prenume, repr_cnp, repr_functie, email,
      telefon;
  static D700SectA decode(const Json& v);
};

struct D700SectB {
  std::optional<std::string> tva_mentiune;  // one of the six mentions
  std::optional<std::string> tva_data;
  std::optional<std::string> regim_fiscal;  // one of the four regimes
  std::optional<std::string> regim_fiscal_data;
  std::vector<std::string> alte_mentiuni;
  static D700SectB decode(const Json& v);
};

struct SediuSecundar {
  std::string judet_cod, adresa, tip;
  static SediuSecundar decode(const Json& v);
};

struct D700SectC {
  std::vector<SediuSecundar> sedii_secundare;
  std::optional<std::string> domiciliu_fiscal_nou;
  static D700SectC decode(const Json& v);
};

struct D700SectD {
  std::optional<std::string> motiv, data_radiere;
  static D700SectD decode(const Json& v);
};

struct D700Input {
  std::optional<std::uint32_t> luna;
  std::optional<std::int32_t> an;
  std::optional<std::uint8_t> fel_d;
  std::optional<std::string> dec_inreg;
  std::int64_t total_plata_a = 0;
  std::string cif, den;
  std::optional<std::string> nume_decl, pren_decl, func_decl;
  bool bifa_a = false, bifa_b = false, bifa_c = false, bifa_d = false, bifa_f = false, bifa_g = false, bifa_3b = false,
       bifa_b3 = false, bifa_b11 = false, bifa_113b = false;
  std::optional<std::string> data_3b;
  bool bifa_b8 = false;
  std::optional<std::uint8_t> bifa_8b;
  std::optional<D700SectA> sect_a;
  std::optional<D700SectB> sect_b;
  std::optional<D700SectC> sect_c;
  std::optional<D700SectD> sect_d;
  static D700Input decode(const Json& v);
};

// The D700 v4 document (three lines), or AppError Validation with the rule
// that failed: no section marked; sections B–D carrying mentions this
// writer cannot yet put in the file; R51.
std::string build_d700_xml(const D700Input& in);

// ---- D710 ----------------------------------------------------------------------

struct D710Header {
  std::string cui, den, adresa;
  std::uint32_t luna = 0;
  std::int32_t an = 0;
  std::uint8_t d_anulare = 0;
  bool rectificativa = false;
  std::optional<std::uint8_t> temei;
  std::optional<std::string> telefon, fax, mail, cif_r, den_r, adr_r, tel_r, fax_r, email_r, cif_s;
  std::optional<std::uint8_t> d_succ, d_dizolv, d_energie, d_modif;
  std::string nume_declar, prenume_declar, functie_declar;
  static D710Header decode(const Json& v);
};

struct D710Obligation {
  std::uint32_t cod_oblig = 0;
  std::string cod_bugetar, scadenta;
  std::uint64_t nr_evid = 0;
  std::optional<Decimal> suma_dat_i, suma_dat_c, suma_ded_i, suma_ded_c, suma_plata_i, suma_plata_c, suma_rest_i,
      suma_rest_c;
  std::optional<std::uint8_t> cota;
  std::string den_oblig;
  static D710Obligation decode(const Json& v);
};

struct D710Input {
  D710Header header;
  std::vector<D710Obligation> obligations;
  static D710Input decode(const Json& v);
};

// The D710 v2 document, indented, or AppError Validation (no obligation, a
// month outside 1-12, an obligation without a correct amount).
std::string build_d710_xml(const D710Input& in);

}  // namespace tavorin::decl
