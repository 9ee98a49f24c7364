#pragma once
// D112, the monthly declaration of employer contributions, income tax and
// insured persons: the declaration built from the payroll month, its XML in
// the v7 structure, and the export through the declaration road.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "payroll/payroll.h"
#include "payroll/payroll_month.h"

namespace tavorin::payroll {

struct D112MedicalLeave {
  std::string serie, numar, cod_indemnizatie, cod_boala, data_acordare, data_inceput, data_sfarsit;
  std::int64_t zile_angajator = 0, zile_fnuass = 0, zile_baza = 0, procent = 0, loc_prescriere = 0;
  std::int64_t baza_calcul = 0, suma_angajator = 0, suma_fnuass = 0;
};

struct D112Insured {
  // end_date: the contract's last day when it ends in the declared month.
  std::string cnp, last_name, first_names, hire_date, end_date, tip_asigurat, tip_contract, exceptie_cas_min,
      sediu_cif;
  std::vector<D112MedicalLeave> leaves;
  std::int64_t gross_income = 0, cas = 0, cass = 0, income_tax = 0, cas_base = 0, cass_base = 0, cam_base = 0,
               base_salary = 0, taxable_base = 0, deduction_applied = 0, child_deduction = 0,
               extra_taxable_income = 0, min_base_difference = 0, min_base_cas = 0, min_base_cass = 0;
  // With leaves: the bases with the indemnities that enter them.
  std::int64_t insured_cas_base = 0, insured_cass_base = 0;
  // Worked days count the annual leave; unpaid days are the contract's
  // suspended days (unpaid leave, absences), declared as hours.
  std::uint32_t worked_days = 0, unpaid_days = 0, daily_norm_hours = 8;
  bool pensionar = false;
};

struct D112Declaration {
  std::string xml_namespace, root_element;
  std::string declarant_last_name, declarant_first_name, declarant_function;
  std::string cif, caen, company_name, casa_ang;
  std::uint32_t month = 0;
  std::int32_t year = 0;
  bool is_rectificative = false;
  std::vector<D112Insured> insured;
};

// The document text (one line per tag after indenting; UTF-8, no BOM).
std::string write_d112_xml(const D112Declaration& d);

// A stored YYYY-MM-DD as DD.MM.YYYY; any other text unchanged.
std::string d112_date(std::string_view stored);
// "3333.33" for 10000 over 3 days: the average daily base, two decimals.
std::string d112_daily_base(std::int64_t baza_calcul, std::int64_t zile_baza);

struct D112Request {
  std::string company_id;
  std::int32_t year = 0;
  std::uint32_t month = 0;
  std::string caen;
  bool is_rectificative = false;
};

// Refuses a CAEN code that is not four ASCII digits and a month outside 1 to
// 12: the checks that need no data, made first.
void check_d112_request(const D112Request& r);

// The insured rows of the month, in the engine's order. Validation "CNP
// invalid pentru angajatul „{}” ({}): …" for the first refused CNP, and
// "Data angajării lipsește …" for an employee without a hire date (the
// declaration needs one for every insured).
void add_d112_insured(D112Declaration& d, const PayrollMonth& pm);

// The declaration of the month from the books on `conn`. Refusals
// (Validation): the CAEN and month checks, the constants, the schema of the
// month, the company's county and legal representative, a CNP, no employees;
// with `require_posted` also a month whose "SALARII" note is not the one its
// figures give now.
D112Declaration build_d112_declaration(db::Connection& conn, const D112Request& r, bool require_posted);
// The indented text of build_d112_declaration.
std::string build_d112(db::Connection& conn, const D112Request& r, bool require_posted);

}  // namespace tavorin::payroll
