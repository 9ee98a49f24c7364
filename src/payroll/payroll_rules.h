/*
 * Ties the payroll records to their inputs, text checks and commands. Where a command has an input
 * struct, the struct's static decode fills it from the request's Json, and the struct is then
 * passed on together with the db::Pool. Amounts stay decimal text in these inputs, so decoding
 * need not push them through binary floating point. Update and delete functions take the company's
 * id beside the record's, since a row is looked up by both. As the functions take a pool and not a
 * connection, a caller cannot join two of them in one transaction.
 */
#pragma once
// The payroll record commands' rules: the inputs, their checks and the
// transactions they run in. Each write is one BEGIN IMMEDIATE transaction in
// which the existence, ownership, lock and duplicate checks and the write run
// together, so a refusal leaves every table as it was.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "payroll/payroll.h"

namespace tavorin::payroll {

// The canonical text of a non-negative money entry of an employee, at most
// two decimals: "4500.50" for " 4500.50 ", "50" for "0050", "0.5" for ".5".
std::string parse_nonnegative_amount(std::string_view label, std::string_view text);
// Hours of a timesheet: a plain non-negative decimal, any number of decimals.
std::string parse_hours(std::string_view text);
// The two amount checks and the account check for bonuses and deductions take no label, so a
// caller cannot say which field a refusal should name. A leave has three textual amounts
// (baza_calcul, suma_angajator, suma_fnuass), and the label of parse_leave_amount tells them
// apart.
std::string parse_spor_amount(std::string_view text);
std::string parse_retinere_amount(std::string_view text);
std::string parse_retinere_account(std::string_view text);
std::string parse_leave_amount(std::string_view label, std::string_view text);

struct CreateEmployeeInput {
  // Plain strings cannot show that a value was left out, as the optionals below can.
  std::string company_id, cnp, full_name, gross_salary;
  std::optional<std::string> personal_deduction, deducere_suplimentara_copii, employment_date, contract_end_date,
      tip_asigurat;
  std::optional<bool> pensionar;
  std::optional<std::string> tip_contract;
  std::optional<std::int64_t> ore_norma;
  std::optional<std::string> exceptie_cas_min, sediu_cif;
  std::optional<bool> beneficiar_suma_netaxabila;
  std::optional<std::string> functia, cod_cor;
  std::optional<std::int64_t> persoane_intretinere;
  static CreateEmployeeInput decode(const Json& v);
};

// Carries no company_id: the company is an argument of update_employee and serves to find the row,
// so an edit cannot move an employee to another company. The active flag can be changed only here;
// store::insert_employee writes it as 1.
struct UpdateEmployeeInput {
  std::optional<std::string> cnp, full_name, gross_salary, personal_deduction, deducere_suplimentara_copii,
      employment_date, contract_end_date;
  std::optional<bool> active;
  std::optional<std::string> tip_asigurat;
  std::optional<bool> pensionar;
  std::optional<std::string> tip_contract;
  std::optional<std::int64_t> ore_norma;
  std::optional<std::string> exceptie_cas_min, sediu_cif;
  std::optional<bool> beneficiar_suma_netaxabila;
  std::optional<std::string> functia, cod_cor;
  std::optional<std::int64_t> persoane_intretinere;
  static UpdateEmployeeInput decode(const Json& v);
};

struct SetPayrollConfigInput {
  // Told apart by position, not by name. The store writes as many configuration columns, ?3 to ?16
  // of its upsert.
  std::optional<std::string> values[14];
  static SetPayrollConfigInput decode(const Json& v);
};

struct CreatePontajInput {
  std::string company_id, employee_id, period;
  std::int64_t worked_days = 0;
  std::optional<std::string> overtime_hours, night_hours;
  std::optional<std::int64_t> absence_days, leave_days;
  std::optional<std::string> notes;
  static CreatePontajInput decode(const Json& v);
};
// Has no employee or period, and store::update_pontaj writes neither column. Moving a timesheet to
// another month takes a delete and a create, which are two transactions.
struct UpdatePontajInput {
  std::optional<std::int64_t> worked_days;
  std::optional<std::string> overtime_hours, night_hours;
  std::optional<std::int64_t> absence_days, leave_days;
  std::optional<std::string> notes;
  static UpdatePontajInput decode(const Json& v);
};

struct CreateSporInput {
  std::string company_id, employee_id, period, amount;
  std::optional<std::string> kind, description;
  static CreateSporInput decode(const Json& v);
};
struct UpdateSporInput {
  // The kind may change in an edit, which is why store::spor_kind_taken can leave one row, the
  // edited one, out of its search.
  std::optional<std::string> amount, kind, description;
  static UpdateSporInput decode(const Json& v);
};

struct CreateRetinereInput {
  std::string company_id, employee_id, period, amount;
  std::optional<std::string> kind, creditor, account;
  std::optional<std::int64_t> priority;
  static CreateRetinereInput decode(const Json& v);
};
struct UpdateRetinereInput {
  std::optional<std::string> amount, kind, creditor, account;
  // Orders an employee's deductions within the month: fetch_retineri puts the lower number first,
  // then the older row.
  std::optional<std::int64_t> priority;
  static UpdateRetinereInput decode(const Json& v);
};

// Serves creation only; a leave has no update command, so a correction is a delete followed by a
// create. The days from data_inceput to data_sfarsit, both included, are what
// store::count_leave_overlaps compares.
struct MedicalLeaveInput {
  std::string company_id, employee_id, period_ym;
  std::optional<std::string> serie, numar, cod_indemnizatie, data_acordare, data_inceput, data_sfarsit;
  std::optional<std::int64_t> zile_angajator, zile_fnuass;
  std::optional<std::string> baza_calcul;
  std::optional<std::int64_t> zile_baza;
  std::optional<std::string> suma_angajator, suma_fnuass;
  std::optional<std::int64_t> procent, loc_prescriere;
  std::optional<std::string> cod_boala;
  static MedicalLeaveInput decode(const Json& v);
};

// Do not call a write from inside another open write transaction: it begins its own, and SQLite
// lets one connection write at a time.
Employee create_employee(db::Pool& pool, const CreateEmployeeInput& in);
Employee update_employee(db::Pool& pool, std::string_view id, std::string_view company_id,
                         const UpdateEmployeeInput& in);
void delete_employee(db::Pool& pool, std::string_view id, std::string_view company_id);

PayrollConfig set_payroll_config(db::Pool& pool, std::string_view company_id, const SetPayrollConfigInput& in);
PayrollConfig reset_payroll_config(db::Pool& pool, std::string_view company_id);

// The store has a function of the same name that takes a Connection. Inside a transaction use that
// one, as a second connection does not see rows that are not yet committed.
std::vector<Pontaj> list_pontaje(db::Pool& pool, std::string_view company_id, std::string_view period);
Pontaj create_pontaj(db::Pool& pool, const CreatePontajInput& in);
Pontaj update_pontaj(db::Pool& pool, std::string_view id, std::string_view company_id, const UpdatePontajInput& in);
void delete_pontaj(db::Pool& pool, std::string_view id, std::string_view company_id);

std::vector<Spor> list_sporuri(db::Pool& pool, std::string_view company_id, std::string_view period);
Spor create_spor(db::Pool& pool, const CreateSporInput& in);
Spor update_spor(db::Pool& pool, std::string_view id, std::string_view company_id, const UpdateSporInput& in);
void delete_spor(db::Pool& pool, std::string_view id, std::string_view company_id);

std::vector<Retinere> list_retineri(db::Pool& pool, std::string_view company_id, std::string_view period);
Retinere create_retinere(db::Pool& pool, const CreateRetinereInput& in);
Retinere update_retinere(db::Pool& pool, std::string_view id, std::string_view company_id,
                         const UpdateRetinereInput& in);
void delete_retinere(db::Pool& pool, std::string_view id, std::string_view company_id);

std::vector<MedicalLeave> list_medical_leaves(db::Pool& pool, std::string_view company_id,
                                              std::string_view period_ym);
MedicalLeave create_medical_leave(db::Pool& pool, const MedicalLeaveInput& in);
void delete_medical_leave(db::Pool& pool, std::string_view id, std::string_view company_id);

std::vector<SecondaryOffice> list_secondary_offices(db::Pool& pool, std::string_view company_id);
SecondaryOffice create_secondary_office(db::Pool& pool, std::string_view company_id, std::string_view cif,
                                        std::string_view name);
void delete_secondary_office(db::Pool& pool, std::string_view id, std::string_view company_id);

}  // namespace tavorin::payroll
