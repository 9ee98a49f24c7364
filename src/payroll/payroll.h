#pragma once
// Payroll records of a company: employees, the payroll configuration, the
// monthly timesheets, bonuses, deductions, medical leave certificates, the
// secondary offices and the extra taxable income of approved per diems.
//
// What other domains may use: the records, the reads on the caller's
// connection, the one write of the expense reports
// (upsert_diurna_extra_income, on the caller's transaction) and the pure
// rules. The statements are in payroll_store.cpp.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/pool.h"
#include "support/decimal.h"

namespace tavorin::payroll {

using Json = nlohmann::ordered_json;
using support::Decimal;

struct Employee {
  std::string id, company_id, cnp, full_name;
  std::string gross_salary = "0", personal_deduction = "0", deducere_suplimentara_copii = "0";
  std::optional<std::string> employment_date, contract_end_date;
  bool active = true;
  std::string tip_asigurat = "1";
  bool pensionar = false;
  std::string tip_contract = "N";
  std::int64_t ore_norma = 8;
  std::string exceptie_cas_min, sediu_cif;
  bool beneficiar_suma_netaxabila = false;
  std::string functia, cod_cor;
  std::int64_t created_at = 0, updated_at = 0;
  // Persons in the employee's care, 0 to 4 (4 stands for four or more): the
  // personal deduction then follows the month's gross by the legal table.
  // None keeps the stored `personal_deduction` amount.
  std::optional<std::int64_t> persoane_intretinere;
};

struct PayrollConfig {
  std::string cheltuieli_salarii = "641", salarii_datorate = "421", cas = "4315", cass = "4316", impozit = "444",
              cheltuieli_cam = "646", cam = "436", concedii = "4373", cheltuieli_concedii = "6458",
              net_casa = "5311", net_banca = "5121";
  std::string diurna_interna = "23.00", diurna_plafon_neimpozabil = "57.50", diurna_cazare = "265.00";
  bool is_override = false;
};

struct Pontaj {
  std::string id, company_id, employee_id, period;
  std::int64_t worked_days = 0;
  std::string overtime_hours = "0", night_hours = "0";
  std::int64_t absence_days = 0, leave_days = 0;
  std::string notes;
  std::int64_t created_at = 0, updated_at = 0;
};

struct Spor {
  std::string id, company_id, employee_id, period, amount, kind = "alte", description;
  std::int64_t created_at = 0, updated_at = 0;
};

struct Retinere {
  std::string id, company_id, employee_id, period, amount, kind = "alte", creditor, account = "427";
  std::int64_t priority = 2;
  std::int64_t created_at = 0, updated_at = 0;
};

struct MedicalLeave {
  std::string id, company_id, employee_id, period_ym, serie, numar, cod_indemnizatie = "01", data_acordare,
      data_inceput, data_sfarsit;
  std::int64_t zile_angajator = 0, zile_fnuass = 0;
  std::string baza_calcul = "0.00";
  std::int64_t zile_baza = 0;
  std::string suma_angajator = "0.00", suma_fnuass = "0.00";
  std::int64_t procent = 75, loc_prescriere = 1;
  std::string cod_boala = "RM";
  std::int64_t created_at = 0;
};

struct SecondaryOffice {
  std::string id, company_id, cif, name;
  std::int64_t created_at = 0;
};

struct ExtraIncome {
  std::string id, company_id, employee_id, period, kind, source, source_ref, amount;
  bool flag_cas = true, flag_cass = true, flag_impozit = true, flag_cam = true;
  std::string period_lock_status;
  std::int64_t created_at = 0, updated_at = 0;
};

// ---- reads on the caller's connection ------------------------------------------

// Every employee of the company, active first, then by name in byte order.
std::vector<Employee> fetch_employees(db::Connection& conn, std::string_view company_id);
std::vector<Employee> list_employees(db::Pool& pool, std::string_view company_id);
// NotFound when the company has no employee with this id.
Employee load_employee(db::Connection& conn, std::string_view id, std::string_view company_id);
// The month's timesheet rows, in no set order.
std::vector<Pontaj> fetch_pontaje(db::Connection& conn, std::string_view company_id, std::string_view period);
// The month's bonus total per employee; an amount that does not read counts 0.
std::map<std::string, Decimal> fetch_spor_amounts(db::Connection& conn, std::string_view company_id,
                                                  std::string_view period);
// The month's deductions by employee, then priority, then creation time.
std::vector<Retinere> fetch_retineri(db::Connection& conn, std::string_view company_id, std::string_view period);
// The month's open extra income (employee id, amount text); rows waiting for
// a rectifying declaration are left out.
struct ExtraIncomeAmount {
  std::string employee_id, amount;
};
std::vector<ExtraIncomeAmount> fetch_extra_income(db::Connection& conn, std::string_view company_id,
                                                  std::string_view period);
// The certificates whose reporting month is `period_ym`, by employee, then first day.
std::vector<MedicalLeave> fetch_medical_leaves(db::Connection& conn, std::string_view company_id,
                                               std::string_view period_ym);
std::vector<SecondaryOffice> fetch_secondary_offices(db::Connection& conn, std::string_view company_id);

// The company's payroll configuration, defaults filled in.
PayrollConfig default_payroll_config();
PayrollConfig load_payroll_config(db::Connection& conn, std::string_view company_id);
PayrollConfig load_payroll_config(db::Pool& pool, std::string_view company_id);
// The stored tax-free ceiling of the per diem as stored, none when there is
// no row, the column is NULL or blank: the caller chooses its fallback.
std::optional<std::string> load_diurna_tax_free_ceiling(db::Connection& conn, std::string_view company_id);
std::optional<std::string> load_diurna_tax_free_ceiling(db::Pool& pool, std::string_view company_id);

// ---- the write of the expense reports ------------------------------------------

// On the caller's transaction: records the taxable excess of an approved
// expense report for one employee and month (one row per company, report,
// employee and month; a later call replaces amount and status). The amount is
// stored rounded to two decimals, half away from zero. `period_lock_status`
// is "open", or "needs_rectificativa" for a month already locked.
ExtraIncome upsert_diurna_extra_income(db::Connection& conn, std::string_view company_id,
                                       std::string_view employee_id, std::string_view period,
                                       std::string_view source_ref, std::string_view period_lock_status,
                                       const Decimal& amount);

// ---- pure rules ------------------------------------------------------------------

struct AppliedRetinere {
  std::string retinere_id, account;
  Decimal amount;
};
struct RetineriOutcome {
  std::vector<AppliedRetinere> retineri_applied;
  Decimal total_retinut, net_employee;
  bool retineri_capped = false;
};
// The month's deductions of one employee applied to the net pay in the order
// given: each debt at most a third of the net (alimony a half), all together
// at most a half.
RetineriOutcome apply_payroll_deductions(const Decimal& net, const std::vector<Retinere>& deductions);

// JSON forms of the records as the page receives them.
Json employee_json(const Employee& e);
Json payroll_config_json(const PayrollConfig& c);
Json pontaj_json(const Pontaj& p);
Json spor_json(const Spor& s);
Json retinere_json(const Retinere& r);
Json medical_leave_json(const MedicalLeave& m);
Json secondary_office_json(const SecondaryOffice& o);

}  // namespace tavorin::payroll
