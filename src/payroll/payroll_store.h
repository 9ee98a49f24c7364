#pragma once
// The statements of the payroll tables. Every write runs on the caller's
// transaction; the reads that other domains use are declared in payroll.h.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "payroll/payroll.h"

namespace tavorin::payroll::store {

// ---- employees ---------------------------------------------------------------------
void insert_employee(db::Connection& c, const Employee& e);
// All columns but `created_at`, of the row with the employee's id and company.
void update_employee(db::Connection& c, const Employee& e);
// Answers the number of rows removed (their monthly rows go with them).
int delete_employee(db::Connection& c, std::string_view id, std::string_view company_id);
bool employee_in_company(db::Connection& c, std::string_view employee_id, std::string_view company_id);
// Every month that names a row of the employee: timesheets, bonuses,
// deductions, certificates, extra income; ascending, each once.
std::vector<std::string> employee_months(db::Connection& c, std::string_view employee_id,
                                         std::string_view company_id);

// ---- configuration -----------------------------------------------------------------
// The fourteen overridable values in column order; none is NULL.
using ConfigValues = std::array<std::optional<std::string>, 14>;
void upsert_payroll_config(db::Connection& c, std::string_view id, std::string_view company_id,
                           const ConfigValues& values, std::int64_t now);
void delete_payroll_config(db::Connection& c, std::string_view company_id);

// ---- timesheets --------------------------------------------------------------------
std::optional<Pontaj> get_pontaj(db::Connection& c, std::string_view id, std::string_view company_id);
std::vector<Pontaj> list_pontaje(db::Connection& c, std::string_view company_id, std::string_view period);
bool pontaj_exists(db::Connection& c, std::string_view company_id, std::string_view employee_id,
                   std::string_view period);
void insert_pontaj(db::Connection& c, const Pontaj& p);
void update_pontaj(db::Connection& c, const Pontaj& p);
void delete_pontaj(db::Connection& c, std::string_view id, std::string_view company_id);

// ---- bonuses -----------------------------------------------------------------------
std::optional<Spor> get_spor(db::Connection& c, std::string_view id, std::string_view company_id);
std::vector<Spor> list_sporuri(db::Connection& c, std::string_view company_id, std::string_view period);
// Whether another bonus than `except_id` has this kind for the employee and month.
bool spor_kind_taken(db::Connection& c, std::string_view company_id, std::string_view employee_id,
                     std::string_view period, std::string_view kind, std::string_view except_id);
void insert_spor(db::Connection& c, const Spor& s);
void update_spor(db::Connection& c, const Spor& s);
void delete_spor(db::Connection& c, std::string_view id, std::string_view company_id);

// ---- deductions --------------------------------------------------------------------
std::optional<Retinere> get_retinere(db::Connection& c, std::string_view id, std::string_view company_id);
void insert_retinere(db::Connection& c, const Retinere& r);
void update_retinere(db::Connection& c, const Retinere& r);
void delete_retinere(db::Connection& c, std::string_view id, std::string_view company_id);

// ---- medical leaves ----------------------------------------------------------------
std::optional<MedicalLeave> get_medical_leave(db::Connection& c, std::string_view id, std::string_view company_id);
// The employee's certificates that share a day with [start, end], any month.
std::int64_t count_leave_overlaps(db::Connection& c, std::string_view company_id, std::string_view employee_id,
                                  std::string_view start, std::string_view end);
void insert_medical_leave(db::Connection& c, const MedicalLeave& m);
int delete_medical_leave(db::Connection& c, std::string_view id, std::string_view company_id);

// ---- secondary offices -------------------------------------------------------------
bool office_cif_taken(db::Connection& c, std::string_view company_id, std::string_view cif);
void insert_secondary_office(db::Connection& c, const SecondaryOffice& o);
void delete_secondary_office(db::Connection& c, std::string_view id, std::string_view company_id);

}  // namespace tavorin::payroll::store
