/*
 * Maps the payroll tables to structs and back, with the callers' values bound as numbered
 * parameters. Reads share column lists and row functions that fetch by column name; writes fill
 * their parameters by position, so each bind must follow the numbering of its statement. Functions
 * given a Connection work on the caller's transaction, and the writes call db::require_transaction
 * before they touch a table; the Pool forms acquire a connection and call their Connection twin.
 * Existence and duplicate checks are separate functions, so a caller has to run them in the same
 * transaction as the write they guard.
 */
#include "payroll/payroll_store.h"

#include <set>

#include "db/row.h"
#include "error/app_error.h"
#include "support/clock.h"
#include "support/ids.h"
#include "support/text.h"

namespace tavorin::payroll {

namespace {

// Serves the employee reads only. read_employee asks for each column by name, so the order here is
// free, but a field added there must be listed here too.
constexpr const char* kEmployeeColumns =
    "id, company_id, cnp, full_name, gross_salary, personal_deduction, deducere_suplimentara_copii, "
    "employment_date, contract_end_date, active, tip_asigurat, pensionar, tip_contract, ore_norma, "
    "exceptie_cas_min, sediu_cif, beneficiar_suma_netaxabila, functia, cod_cor, created_at, updated_at, "
    "persoane_intretinere";

Employee read_employee(const db::Statement& st) {
  db::NamedRow r(st);
  Employee e;
  e.id = r.text("id");
  e.company_id = r.text("company_id");
  e.cnp = r.text("cnp");
  e.full_name = r.text("full_name");
  e.gross_salary = r.text("gross_salary");
  e.personal_deduction = r.text("personal_deduction");
  e.deducere_suplimentara_copii = r.text("deducere_suplimentara_copii");
  // The two dates and persoane_intretinere are read as optionals, which keeps "not set" apart from
  // an empty text or a zero.
  e.employment_date = r.opt_text("employment_date");
  e.contract_end_date = r.opt_text("contract_end_date");
  e.active = r.flag("active");
  e.tip_asigurat = r.text("tip_asigurat");
  e.pensionar = r.flag("pensionar");
  e.tip_contract = r.text("tip_contract");
  e.ore_norma = r.integer("ore_norma");
  e.exceptie_cas_min = r.text("exceptie_cas_min");
  e.sediu_cif = r.text("sediu_cif");
  e.beneficiar_suma_netaxabila = r.flag("beneficiar_suma_netaxabila");
  e.functia = r.text("functia");
  e.cod_cor = r.text("cod_cor");
  e.created_at = r.integer("created_at");
  e.updated_at = r.integer("updated_at");
  e.persoane_intretinere = r.opt_integer("persoane_intretinere");
  return e;
}

// The insert in upsert_payroll_config names these columns again in this order; ConfigValues
// follows that order by position, so a new column has to be added in each place.
constexpr const char* kConfigColumns =
    "cont_cheltuieli_salarii, cont_salarii_datorate, cont_cas, cont_cass, cont_impozit, cont_cheltuieli_cam, "
    "cont_cam, cont_concedii, cont_cheltuieli_concedii, cont_net_casa, cont_net_banca, diurna_interna, "
    "diurna_plafon_neimpozabil, diurna_cazare";

// The columns each monthly row starts with: its id, company and employee (the
// month follows, named by each table as it names it).
template <class Row>
void read_owner(const db::NamedRow& r, Row& x) {
  x.id = r.text("id");
  x.company_id = r.text("company_id");
  x.employee_id = r.text("employee_id");
}

// Fills ?1 to ?4, so an INSERT that uses it must begin with id, company, employee and month, and
// the caller goes on from ?5. The month is passed separately because a leave keeps it in period_ym
// and the other rows in period.
template <class Row>
void bind_owner(db::Statement& st, const Row& x, const std::string& month) {
  st.bind(1, x.id).bind(2, x.company_id).bind(3, x.employee_id).bind(4, month);
}

constexpr const char* kPontajColumns =
    "id, company_id, employee_id, period, worked_days, overtime_hours, night_hours, absence_days, leave_days, "
    "notes, created_at, updated_at";

Pontaj read_pontaj(const db::Statement& st) {
  db::NamedRow r(st);
  Pontaj p;
  read_owner(r, p);
  p.period = r.text("period");
  p.worked_days = r.integer("worked_days");
  p.overtime_hours = r.text("overtime_hours");
  p.night_hours = r.text("night_hours");
  p.absence_days = r.integer("absence_days");
  p.leave_days = r.integer("leave_days");
  p.notes = r.text("notes");
  p.created_at = r.integer("created_at");
  p.updated_at = r.integer("updated_at");
  return p;
}

constexpr const char* kSporColumns =
    "id, company_id, employee_id, period, amount, kind, description, created_at, updated_at";

Spor read_spor(const db::Statement& st) {
  db::NamedRow r(st);
  Spor s;
  read_owner(r, s);
  s.period = r.text("period");
  s.amount = r.text("amount");
  s.kind = r.text("kind");
  s.description = r.text("description");
  s.created_at = r.integer("created_at");
  s.updated_at = r.integer("updated_at");
  return s;
}

constexpr const char* kRetinereColumns =
    "id, company_id, employee_id, period, amount, kind, creditor, account, priority, created_at, updated_at";

Retinere read_retinere(const db::Statement& st) {
  db::NamedRow r(st);
  Retinere x;
  read_owner(r, x);
  x.period = r.text("period");
  x.amount = r.text("amount");
  x.kind = r.text("kind");
  x.creditor = r.text("creditor");
  x.account = r.text("account");
  x.priority = r.integer("priority");
  x.created_at = r.integer("created_at");
  x.updated_at = r.integer("updated_at");
  return x;
}

// Order matters here, unlike in the other lists: insert_medical_leave uses this text as its column
// list and binds ?1 to ?20 by position. A column moved or added here must be moved or added in
// those binds as well.
constexpr const char* kLeaveColumns =
    "id, company_id, employee_id, period_ym, serie, numar, cod_indemnizatie, data_acordare, data_inceput, "
    "data_sfarsit, zile_angajator, zile_fnuass, baza_calcul, zile_baza, suma_angajator, suma_fnuass, procent, "
    "loc_prescriere, cod_boala, created_at";

MedicalLeave read_leave(const db::Statement& st) {
  db::NamedRow r(st);
  MedicalLeave m;
  read_owner(r, m);
  m.period_ym = r.text("period_ym");
  m.serie = r.text("serie");
  m.numar = r.text("numar");
  m.cod_indemnizatie = r.text("cod_indemnizatie");
  m.data_acordare = r.text("data_acordare");
  m.data_inceput = r.text("data_inceput");
  m.data_sfarsit = r.text("data_sfarsit");
  m.zile_angajator = r.integer("zile_angajator");
  m.zile_fnuass = r.integer("zile_fnuass");
  m.baza_calcul = r.text("baza_calcul");
  m.zile_baza = r.integer("zile_baza");
  m.suma_angajator = r.text("suma_angajator");
  m.suma_fnuass = r.text("suma_fnuass");
  m.procent = r.integer("procent");
  m.loc_prescriere = r.integer("loc_prescriere");
  m.cod_boala = r.text("cod_boala");
  m.created_at = r.integer("created_at");
  return m;
}

// Both parts are literals of this file; what a caller supplies goes in through bind, never through
// this text.
std::string select(const char* columns, const char* rest) { return std::string("SELECT ") + columns + " " + rest; }

// The row of `table` kept by this id and company, none when there is none.
template <class Read>
auto row_by_id(db::Connection& c, const char* columns, const char* table, Read read, std::string_view id,
               std::string_view company_id) {
  auto st = c.cached(std::string("SELECT ") + columns + " FROM " + table + " WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  // A row of another company gives the same answer as a missing one, so a caller cannot tell the
  // two apart.
  return db::first_row(st, read);
}

// Removes the row of `table` kept by this id and company, on the caller's
// transaction (`what` names the write when there is none); answers the rows removed.
int delete_by_id(db::Connection& c, const char* what, const char* table, std::string_view id,
                 std::string_view company_id) {
  // Checked before the statement is prepared, so a call outside a transaction removes nothing.
  db::require_transaction(c, what);
  auto st = c.cached(std::string("DELETE FROM ") + table + " WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id);
  return st.run();
}

}  // namespace

// ---- reads of payroll.h ------------------------------------------------------------

std::vector<Employee> fetch_employees(db::Connection& c, std::string_view company_id) {
  // Active employees come first, as the flag is stored as 1 or 0 and sorted downwards, then by
  // name within each group.
  auto st = c.cached(select(kEmployeeColumns, "FROM employees WHERE company_id = ?1 ORDER BY active DESC, full_name"));
  st.bind(1, company_id);
  return db::all_rows(st, read_employee);
}

std::vector<Employee> list_employees(db::Pool& pool, std::string_view company_id) {
  // The connection stays acquired until the rows have been copied into the returned vector.
  auto c = pool.acquire();
  return fetch_employees(*c, company_id);
}

// For callers that need the employee to exist: a wrong id or another company's id ends in
// not_found, where the get_ functions of the store answer an empty optional.
Employee load_employee(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto st = c.cached(select(kEmployeeColumns, "FROM employees WHERE id = ?1 AND company_id = ?2"));
  st.bind(1, id).bind(2, company_id);
  if (!st.step()) throw AppError::not_found();
  return read_employee(st);
}

// Sets no order, so do not rely on the sequence of the rows; store::list_pontaje is the sorted
// read.
std::vector<Pontaj> fetch_pontaje(db::Connection& c, std::string_view company_id, std::string_view period) {
  auto st = c.cached(select(kPontajColumns, "FROM pontaje WHERE company_id = ?1 AND period = ?2"));
  st.bind(1, company_id).bind(2, period);
  return db::all_rows(st, read_pontaj);
}

std::map<std::string, Decimal> fetch_spor_amounts(db::Connection& c, std::string_view company_id,
                                                  std::string_view period) {
  auto st = c.cached("SELECT employee_id, amount FROM payroll_sporuri WHERE company_id=?1 AND period=?2");
  st.bind(1, company_id).bind(2, period);
  std::map<std::string, Decimal> out;
  while (st.step()) {
    db::NamedRow r(st);
    // Amounts are text and are added as Decimal, since SUM in SQLite would turn them into floating
    // point. Two bonuses of "100.10" and "200.20" give 300.30 for the employee. Someone without a
    // bonus has no entry in the map, so look up with find or a default.
    out[r.text("employee_id")] += Decimal::parse_or_zero(r.text("amount"));
  }
  return out;
}

std::vector<Retinere> fetch_retineri(db::Connection& c, std::string_view company_id, std::string_view period) {
  // Sorted so that each employee's deductions stand together, the lowest priority number first;
  // created_at settles equal priorities in favour of the older row.
  auto st = c.cached(select(kRetinereColumns,
                            "FROM payroll_retineri WHERE company_id=?1 AND period=?2 ORDER BY employee_id, priority, "
                            "created_at"));
  st.bind(1, company_id).bind(2, period);
  return db::all_rows(st, read_retinere);
}

std::vector<ExtraIncomeAmount> fetch_extra_income(db::Connection& c, std::string_view company_id,
                                                  std::string_view period) {
  // Only rows whose period_lock_status is 'open' are read. An employee may appear several times,
  // once for each source_ref, and the amounts are handed on as text without being added up.
  auto st = c.cached(
      "SELECT employee_id, amount FROM payroll_extra_income WHERE company_id=?1 AND period=?2 AND "
      "period_lock_status='open'");
  st.bind(1, company_id).bind(2, period);
  std::vector<ExtraIncomeAmount> out;
  while (st.step()) {
    db::NamedRow r(st);
    out.push_back({r.text("employee_id"), r.text("amount")});
  }
  return out;
}

std::vector<MedicalLeave> fetch_medical_leaves(db::Connection& c, std::string_view company_id,
                                               std::string_view period_ym) {
  // The month is the one recorded in period_ym, whatever days the leave covers. Sorting by
  // data_inceput puts an employee's leaves in order of their start.
  auto st = c.cached(select(kLeaveColumns,
                            "FROM medical_leaves WHERE company_id=?1 AND period_ym=?2 ORDER BY employee_id, "
                            "data_inceput"));
  st.bind(1, company_id).bind(2, period_ym);
  return db::all_rows(st, read_leave);
}

// Ordered by the text of cif, so "10" stands before "9".
std::vector<SecondaryOffice> fetch_secondary_offices(db::Connection& c, std::string_view company_id) {
  auto st = c.cached("SELECT id, company_id, cif, name, created_at FROM secondary_offices WHERE company_id = ?1 "
                     "ORDER BY cif");
  st.bind(1, company_id);
  std::vector<SecondaryOffice> out;
  while (st.step()) {
    db::NamedRow r(st);
    out.push_back({r.text("id"), r.text("company_id"), r.text("cif"), r.text("name"), r.integer("created_at")});
  }
  return out;
}

PayrollConfig load_payroll_config(db::Connection& c, std::string_view company_id) {
  auto st = c.cached(select(kConfigColumns, "FROM payroll_config WHERE company_id = ?1"));
  st.bind(1, company_id);
  // Starts from the defaults and lays the company's row over them. Without a row the defaults go
  // back as they are.
  PayrollConfig cfg = default_payroll_config();
  if (!st.step()) return cfg;
  db::NamedRow r(st);
  auto take = [&](std::string& field, const char* col) {
    // A NULL column keeps the default already in the field, so a row may override a single account
    // and leave the other thirteen values alone.
    if (auto v = r.opt_text(col)) field = *v;
  };
  take(cfg.cheltuieli_salarii, "cont_cheltuieli_salarii");
  take(cfg.salarii_datorate, "cont_salarii_datorate");
  take(cfg.cas, "cont_cas");
  take(cfg.cass, "cont_cass");
  take(cfg.impozit, "cont_impozit");
  take(cfg.cheltuieli_cam, "cont_cheltuieli_cam");
  take(cfg.cam, "cont_cam");
  take(cfg.concedii, "cont_concedii");
  take(cfg.cheltuieli_concedii, "cont_cheltuieli_concedii");
  take(cfg.net_casa, "cont_net_casa");
  take(cfg.net_banca, "cont_net_banca");
  take(cfg.diurna_interna, "diurna_interna");
  take(cfg.diurna_plafon_neimpozabil, "diurna_plafon_neimpozabil");
  take(cfg.diurna_cazare, "diurna_cazare");
  // Set as soon as a row exists, even one whose columns are all NULL.
  cfg.is_override = true;
  return cfg;
}

PayrollConfig load_payroll_config(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  return load_payroll_config(*c, company_id);
}

// Answers only what the company itself has set: no row, NULL and blank text all give nullopt, and
// no default is put in its place. load_payroll_config would hide that difference.
std::optional<std::string> load_diurna_tax_free_ceiling(db::Connection& c, std::string_view company_id) {
  auto st = c.cached("SELECT diurna_plafon_neimpozabil FROM payroll_config WHERE company_id = ?1");
  st.bind(1, company_id);
  if (!st.step()) return std::nullopt;
  auto v = db::NamedRow(st).opt_text("diurna_plafon_neimpozabil");
  if (!v || text::trim(*v).empty()) return std::nullopt;
  // Blankness is tested on the trimmed text, but the text goes back as stored, spaces included.
  return v;
}

std::optional<std::string> load_diurna_tax_free_ceiling(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  return load_diurna_tax_free_ceiling(*c, company_id);
}

// Keeps one row for each company, source_ref, employee and period. A first call inserts it; a
// later call with the same four changes only the amount, the lock status and updated_at, so the id
// and created_at of the first call stay.
ExtraIncome upsert_diurna_extra_income(db::Connection& c, std::string_view company_id, std::string_view employee_id,
                                       std::string_view period, std::string_view source_ref,
                                       std::string_view period_lock_status, const Decimal& amount) {
  db::require_transaction(c, "upsert_diurna_extra_income");
  const std::int64_t now = now_unix();
  {
    auto st = c.cached(
        "INSERT INTO payroll_extra_income (id, company_id, employee_id, period, kind, source, source_ref, amount, "
        "flag_cas, flag_cass, flag_impozit, flag_cam, period_lock_status, created_at, updated_at) VALUES "
        "(?1,?2,?3,?4,'venit_asimilat','diurna_decont',?5,?6,1,1,1,1,?7,?8,?8) ON CONFLICT(company_id, source_ref, "
        "employee_id, period) DO UPDATE SET amount=excluded.amount, period_lock_status=excluded.period_lock_status, "
        "updated_at=excluded.updated_at");
    // The new id is used only when the row is inserted; on a conflict it is dropped, which is why
    // the row is read back by its key and not by this id.
    st.bind(1, new_id()).bind(2, company_id).bind(3, employee_id).bind(4, period).bind(5, source_ref);
    // Always two decimals, so 12.5 is stored as "12.50". The time in ?8 fills both created_at and
    // updated_at on insert.
    st.bind(6, amount.to_fixed(2)).bind(7, period_lock_status).bind(8, now);
    st.run();
  }
  auto st = c.cached(
      "SELECT * FROM payroll_extra_income WHERE company_id=?1 AND source_ref=?2 AND employee_id=?3 AND period=?4");
  st.bind(1, company_id).bind(2, source_ref).bind(3, employee_id).bind(4, period);
  // The row was written a moment ago in the same transaction, so its absence means a broken
  // assumption about the table and is raised as a database error, not as not_found.
  if (!st.step()) throw db::Error("payroll_extra_income: the row just written is missing");
  db::NamedRow r(st);
  ExtraIncome x;
  x.id = r.text("id");
  x.company_id = r.text("company_id");
  x.employee_id = r.text("employee_id");
  x.period = r.text("period");
  x.kind = r.text("kind");
  x.source = r.text("source");
  x.source_ref = r.text("source_ref");
  x.amount = r.text("amount");
  x.flag_cas = r.flag("flag_cas");
  x.flag_cass = r.flag("flag_cass");
  x.flag_impozit = r.flag("flag_impozit");
  x.flag_cam = r.flag("flag_cam");
  x.period_lock_status = r.text("period_lock_status");
  x.created_at = r.integer("created_at");
  x.updated_at = r.integer("updated_at");
  return x;
}

namespace store {

// ---- employees ---------------------------------------------------------------------

void insert_employee(db::Connection& c, const Employee& e) {
  // Writes active as the literal 1, whatever e.active holds, and uses ?19 for both timestamps, so
  // e.updated_at is not read. That is why 22 columns need only 20 parameters.
  db::require_transaction(c, "insert_employee");
  auto st = c.cached(
      "INSERT INTO employees (id, company_id, cnp, full_name, gross_salary, personal_deduction, "
      "deducere_suplimentara_copii, employment_date, contract_end_date, active, tip_asigurat, pensionar, "
      "tip_contract, ore_norma, exceptie_cas_min, sediu_cif, beneficiar_suma_netaxabila, functia, cod_cor, "
      "created_at, updated_at, persoane_intretinere) VALUES "
      "(?1,?2,?3,?4,?5,?6,?7,?8,?9,1,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?19,?20)");
  st.bind(1, e.id).bind(2, e.company_id).bind(3, e.cnp).bind(4, e.full_name).bind(5, e.gross_salary);
  st.bind(6, e.personal_deduction).bind(7, e.deducere_suplimentara_copii).bind(8, e.employment_date);
  st.bind(9, e.contract_end_date).bind(10, e.tip_asigurat).bind(11, e.pensionar ? 1 : 0).bind(12, e.tip_contract);
  st.bind(13, e.ore_norma).bind(14, e.exceptie_cas_min).bind(15, e.sediu_cif);
  st.bind(16, e.beneficiar_suma_netaxabila ? 1 : 0).bind(17, e.functia).bind(18, e.cod_cor).bind(19, e.created_at);
  st.bind(20, e.persoane_intretinere);
  st.run();
}

// Leaves created_at alone and reports nothing when no row matches, so the caller must have found
// the employee first in the same transaction. Each other column is overwritten from the struct:
// pass a loaded Employee with the edits applied, not one holding only the changes.
void update_employee(db::Connection& c, const Employee& e) {
  db::require_transaction(c, "update_employee");
  auto st = c.cached(
      "UPDATE employees SET cnp=?3, full_name=?4, gross_salary=?5, personal_deduction=?6, employment_date=?7, "
      "contract_end_date=?8, active=?9, tip_asigurat=?10, pensionar=?11, tip_contract=?12, ore_norma=?13, "
      "exceptie_cas_min=?14, sediu_cif=?15, beneficiar_suma_netaxabila=?16, functia=?17, cod_cor=?18, "
      "updated_at=?19, deducere_suplimentara_copii=?20, persoane_intretinere=?21 WHERE id=?1 AND company_id=?2");
  st.bind(1, e.id).bind(2, e.company_id).bind(3, e.cnp).bind(4, e.full_name).bind(5, e.gross_salary);
  // The numbering differs from the insert: employment_date is ?7 here and ?8 there, and
  // deducere_suplimentara_copii has moved to ?20. Do not copy binds from one to the other.
  st.bind(6, e.personal_deduction).bind(7, e.employment_date).bind(8, e.contract_end_date).bind(9, e.active ? 1 : 0);
  st.bind(10, e.tip_asigurat).bind(11, e.pensionar ? 1 : 0).bind(12, e.tip_contract).bind(13, e.ore_norma);
  st.bind(14, e.exceptie_cas_min).bind(15, e.sediu_cif).bind(16, e.beneficiar_suma_netaxabila ? 1 : 0);
  st.bind(17, e.functia).bind(18, e.cod_cor).bind(19, e.updated_at).bind(20, e.deducere_suplimentara_copii);
  st.bind(21, e.persoane_intretinere);
  st.run();
}

// The count tells the caller whether there was such an employee: 1 when removed, 0 when the id is
// unknown in this company.
int delete_employee(db::Connection& c, std::string_view id, std::string_view company_id) {
  return delete_by_id(c, "delete_employee", "employees", id, company_id);
}

// Asks only whether the row exists, without reading it. Inactive employees count too, as the
// active flag is not part of the condition.
bool employee_in_company(db::Connection& c, std::string_view employee_id, std::string_view company_id) {
  auto st = c.cached("SELECT 1 FROM employees WHERE id = ?1 AND company_id = ?2");
  st.bind(1, employee_id).bind(2, company_id);
  return st.step();
}

// Collects the months in which the employee has a record in any of five tables. UNION drops
// duplicates, so a month with both a timesheet and a bonus comes once, and the list is in
// ascending text order.
std::vector<std::string> employee_months(db::Connection& c, std::string_view employee_id,
                                         std::string_view company_id) {
  auto st = c.cached(
      "SELECT period AS month FROM pontaje WHERE employee_id = ?1 AND company_id = ?2 "
      "UNION SELECT period FROM payroll_sporuri WHERE employee_id = ?1 AND company_id = ?2 "
      "UNION SELECT period FROM payroll_retineri WHERE employee_id = ?1 AND company_id = ?2 "
      "UNION SELECT period_ym FROM medical_leaves WHERE employee_id = ?1 AND company_id = ?2 "
      "UNION SELECT period FROM payroll_extra_income WHERE employee_id = ?1 AND company_id = ?2 "
      "ORDER BY 1");
  st.bind(1, employee_id).bind(2, company_id);
  std::vector<std::string> out;
  while (st.step()) out.push_back(db::NamedRow(st).text("month"));
  return out;
}

// ---- configuration -----------------------------------------------------------------

void upsert_payroll_config(db::Connection& c, std::string_view id, std::string_view company_id,
                           const ConfigValues& v, std::int64_t now) {
  db::require_transaction(c, "upsert_payroll_config");
  auto st = c.cached(
      "INSERT INTO payroll_config (id, company_id, cont_cheltuieli_salarii, cont_salarii_datorate, cont_cas, "
      "cont_cass, cont_impozit, cont_cheltuieli_cam, cont_cam, cont_concedii, cont_cheltuieli_concedii, "
      "cont_net_casa, cont_net_banca, diurna_interna, diurna_plafon_neimpozabil, diurna_cazare, updated_at) VALUES "
      "(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17) ON CONFLICT(company_id) DO UPDATE SET "
      "cont_cheltuieli_salarii=excluded.cont_cheltuieli_salarii, cont_salarii_datorate=excluded.cont_salarii_datorate, "
      "cont_cas=excluded.cont_cas, cont_cass=excluded.cont_cass, cont_impozit=excluded.cont_impozit, "
      "cont_cheltuieli_cam=excluded.cont_cheltuieli_cam, cont_cam=excluded.cont_cam, "
      "cont_concedii=excluded.cont_concedii, cont_cheltuieli_concedii=excluded.cont_cheltuieli_concedii, "
      "cont_net_casa=excluded.cont_net_casa, cont_net_banca=excluded.cont_net_banca, "
      "diurna_interna=excluded.diurna_interna, diurna_plafon_neimpozabil=excluded.diurna_plafon_neimpozabil, "
      "diurna_cazare=excluded.diurna_cazare, updated_at=excluded.updated_at");
  st.bind(1, id).bind(2, company_id);
  // v[0] goes to ?3 and v[13] to ?16, which leaves ?17 for the time. The order of v must be that
  // of the columns in the statement: a swap would not fail but store an account under the wrong
  // heading.
  for (std::size_t i = 0; i < v.size(); ++i) st.bind(static_cast<int>(i) + 3, v[i]);
  st.bind(17, now);
  st.run();
}

// With the row gone, load_payroll_config answers the defaults again. Deleting when there is no row
// changes nothing and is not reported.
void delete_payroll_config(db::Connection& c, std::string_view company_id) {
  db::require_transaction(c, "delete_payroll_config");
  auto st = c.cached("DELETE FROM payroll_config WHERE company_id = ?1");
  st.bind(1, company_id);
  st.run();
}

// ---- timesheets --------------------------------------------------------------------

std::optional<Pontaj> get_pontaj(db::Connection& c, std::string_view id, std::string_view company_id) {
  // Answers an empty optional for an unknown id, leaving it to the caller to choose the refusal.
  return row_by_id(c, kPontajColumns, "pontaje", read_pontaj, id, company_id);
}

// Sorted by employee, then by creation, so the list keeps its order from one read to the next
// where fetch_pontaje promises none.
std::vector<Pontaj> list_pontaje(db::Connection& c, std::string_view company_id, std::string_view period) {
  auto st = c.cached(
      select(kPontajColumns, "FROM pontaje WHERE company_id = ?1 AND period = ?2 ORDER BY employee_id, created_at"));
  st.bind(1, company_id).bind(2, period);
  return db::all_rows(st, read_pontaj);
}

// Tells whether the employee already has a timesheet for the period. Run it in the transaction of
// the insert, or another writer could add one in between.
bool pontaj_exists(db::Connection& c, std::string_view company_id, std::string_view employee_id,
                   std::string_view period) {
  auto st = c.cached("SELECT 1 FROM pontaje WHERE company_id = ?1 AND employee_id = ?2 AND period = ?3");
  st.bind(1, company_id).bind(2, employee_id).bind(3, period);
  return st.step();
}

void insert_pontaj(db::Connection& c, const Pontaj& p) {
  db::require_transaction(c, "insert_pontaj");
  auto st = c.cached(
      "INSERT INTO pontaje (id, company_id, employee_id, period, worked_days, overtime_hours, night_hours, "
      "absence_days, leave_days, notes, created_at, updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?11)");
  // Covers ?1 to ?4; the created_at bound as ?11 also becomes updated_at, so a new row has both
  // equal.
  bind_owner(st, p, p.period);
  st.bind(5, p.worked_days);
  st.bind(6, p.overtime_hours).bind(7, p.night_hours).bind(8, p.absence_days).bind(9, p.leave_days);
  st.bind(10, p.notes).bind(11, p.created_at);
  st.run();
}

// Changes the figures and notes only: employee, period and created_at are not in the statement, so
// different values in p are silently left out.
void update_pontaj(db::Connection& c, const Pontaj& p) {
  db::require_transaction(c, "update_pontaj");
  auto st = c.cached(
      "UPDATE pontaje SET worked_days=?3, overtime_hours=?4, night_hours=?5, absence_days=?6, leave_days=?7, "
      "notes=?8, updated_at=?9 WHERE id=?1 AND company_id=?2");
  st.bind(1, p.id).bind(2, p.company_id).bind(3, p.worked_days).bind(4, p.overtime_hours).bind(5, p.night_hours);
  st.bind(6, p.absence_days).bind(7, p.leave_days).bind(8, p.notes).bind(9, p.updated_at);
  st.run();
}

// Drops the count of removed rows, so a caller that has to refuse an unknown id must look for it
// first, for example with get_pontaj.
void delete_pontaj(db::Connection& c, std::string_view id, std::string_view company_id) {
  delete_by_id(c, "delete_pontaj", "pontaje", id, company_id);
}

// ---- bonuses -----------------------------------------------------------------------

std::optional<Spor> get_spor(db::Connection& c, std::string_view id, std::string_view company_id) {
  return row_by_id(c, kSporColumns, "payroll_sporuri", read_spor, id, company_id);
}

// Sorted by employee and then by the text of kind, not by date of entry.
std::vector<Spor> list_sporuri(db::Connection& c, std::string_view company_id, std::string_view period) {
  auto st = c.cached(
      select(kSporColumns, "FROM payroll_sporuri WHERE company_id=?1 AND period=?2 ORDER BY employee_id, kind"));
  st.bind(1, company_id).bind(2, period);
  return db::all_rows(st, read_spor);
}

// Looks for another bonus of the same kind for this employee and period. except_id leaves one row
// out, so an edit that keeps its kind does not collide with itself, while a change to a kind held
// by a second row is still found.
bool spor_kind_taken(db::Connection& c, std::string_view company_id, std::string_view employee_id,
                     std::string_view period, std::string_view kind, std::string_view except_id) {
  auto st = c.cached(
      "SELECT 1 FROM payroll_sporuri WHERE company_id=?1 AND employee_id=?2 AND period=?3 AND kind=?4 AND id<>?5");
  st.bind(1, company_id).bind(2, employee_id).bind(3, period).bind(4, kind).bind(5, except_id);
  return st.step();
}

void insert_spor(db::Connection& c, const Spor& s) {
  db::require_transaction(c, "insert_spor");
  auto st = c.cached(
      "INSERT INTO payroll_sporuri (id, company_id, employee_id, period, amount, kind, description, created_at, "
      "updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?8)");
  // The same start as the timesheet insert; ?8 serves both timestamps.
  bind_owner(st, s, s.period);
  st.bind(5, s.amount);
  st.bind(6, s.kind).bind(7, s.description).bind(8, s.created_at);
  st.run();
}

// The row keeps its employee and period, and the id and company must both match. Since kind may
// change here, spor_kind_taken belongs before this call, in the same transaction.
void update_spor(db::Connection& c, const Spor& s) {
  db::require_transaction(c, "update_spor");
  auto st = c.cached(
      "UPDATE payroll_sporuri SET amount=?3, kind=?4, description=?5, updated_at=?6 WHERE id=?1 AND company_id=?2");
  st.bind(1, s.id).bind(2, s.company_id).bind(3, s.amount).bind(4, s.kind).bind(5, s.description);
  st.bind(6, s.updated_at);
  st.run();
}

void delete_spor(db::Connection& c, std::string_view id, std::string_view company_id) {
  delete_by_id(c, "delete_spor", "payroll_sporuri", id, company_id);
}

// ---- deductions --------------------------------------------------------------------

std::optional<Retinere> get_retinere(db::Connection& c, std::string_view id, std::string_view company_id) {
  return row_by_id(c, kRetinereColumns, "payroll_retineri", read_retinere, id, company_id);
}

void insert_retinere(db::Connection& c, const Retinere& r) {
  db::require_transaction(c, "insert_retinere");
  auto st = c.cached(
      "INSERT INTO payroll_retineri (id, company_id, employee_id, period, amount, kind, creditor, account, "
      "priority, created_at, updated_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?10)");
  bind_owner(st, r, r.period);
  st.bind(5, r.amount);
  // The priority stored here decides the employee's place in the order of fetch_retineri;
  // created_at, bound once for both timestamps, breaks ties there.
  st.bind(6, r.kind).bind(7, r.creditor).bind(8, r.account).bind(9, r.priority).bind(10, r.created_at);
  st.run();
}

// created_at stays, so among deductions of equal priority an edited one keeps its place.
void update_retinere(db::Connection& c, const Retinere& r) {
  db::require_transaction(c, "update_retinere");
  auto st = c.cached(
      "UPDATE payroll_retineri SET amount=?3, kind=?4, creditor=?5, account=?6, priority=?7, updated_at=?8 WHERE "
      "id=?1 AND company_id=?2");
  st.bind(1, r.id).bind(2, r.company_id).bind(3, r.amount).bind(4, r.kind).bind(5, r.creditor).bind(6, r.account);
  st.bind(7, r.priority).bind(8, r.updated_at);
  st.run();
}

void delete_retinere(db::Connection& c, std::string_view id, std::string_view company_id) {
  delete_by_id(c, "delete_retinere", "payroll_retineri", id, company_id);
}

// ---- medical leaves ----------------------------------------------------------------

std::optional<MedicalLeave> get_medical_leave(db::Connection& c, std::string_view id, std::string_view company_id) {
  return row_by_id(c, kLeaveColumns, "medical_leaves", read_leave, id, company_id);
}

// Counts the employee's leaves that share at least one day with start to end, in any month, as
// period_ym is not tested. Both ends are inclusive: against a stored leave from the 10th to the
// 14th, 14 to 20 counts one and 15 to 20 none. Dates are compared as text, which follows the
// calendar only for the YYYY-MM-DD form.
std::int64_t count_leave_overlaps(db::Connection& c, std::string_view company_id, std::string_view employee_id,
                                  std::string_view start, std::string_view end) {
  auto st = c.cached(
      "SELECT COUNT(*) FROM medical_leaves WHERE company_id = ?1 AND employee_id = ?2 AND data_inceput <= ?4 AND "
      "?3 <= data_sfarsit");
  st.bind(1, company_id).bind(2, employee_id).bind(3, start).bind(4, end);
  // COUNT gives one row even when nothing matches, so a result of zero is read in the same way.
  st.step();
  return st.get_int(0);
}

void insert_medical_leave(db::Connection& c, const MedicalLeave& m) {
  db::require_transaction(c, "insert_medical_leave");
  // The placeholders pair with kLeaveColumns by position, twenty of each. There is no updated_at,
  // as leaves are created and deleted but not edited.
  auto st = c.cached(std::string("INSERT INTO medical_leaves (") + kLeaveColumns +
                     ") VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20)");
  bind_owner(st, m, m.period_ym);
  st.bind(5, m.serie);
  st.bind(6, m.numar).bind(7, m.cod_indemnizatie).bind(8, m.data_acordare).bind(9, m.data_inceput);
  st.bind(10, m.data_sfarsit).bind(11, m.zile_angajator).bind(12, m.zile_fnuass).bind(13, m.baza_calcul);
  st.bind(14, m.zile_baza).bind(15, m.suma_angajator).bind(16, m.suma_fnuass).bind(17, m.procent);
  st.bind(18, m.loc_prescriere).bind(19, m.cod_boala).bind(20, m.created_at);
  st.run();
}

// Hands the count back, unlike the deletes of timesheets, bonuses and deductions, so the caller
// can see a zero without a search beforehand.
int delete_medical_leave(db::Connection& c, std::string_view id, std::string_view company_id) {
  return delete_by_id(c, "delete_medical_leave", "medical_leaves", id, company_id);
}

// ---- secondary offices -------------------------------------------------------------

bool office_cif_taken(db::Connection& c, std::string_view company_id, std::string_view cif) {
  auto st = c.cached("SELECT 1 FROM secondary_offices WHERE company_id = ?1 AND cif = ?2");
  st.bind(1, company_id).bind(2, cif);
  return st.step();
}

// Does not look for a duplicate itself; office_cif_taken is the check to run before it, under the
// same transaction.
void insert_secondary_office(db::Connection& c, const SecondaryOffice& o) {
  db::require_transaction(c, "insert_secondary_office");
  auto st = c.cached("INSERT INTO secondary_offices (id, company_id, cif, name, created_at) VALUES (?1,?2,?3,?4,?5)");
  st.bind(1, o.id).bind(2, o.company_id).bind(3, o.cif).bind(4, o.name).bind(5, o.created_at);
  st.run();
}

// Removes the office row alone. Employees keep their sediu_cif text, as this statement does not
// touch their table.
void delete_secondary_office(db::Connection& c, std::string_view id, std::string_view company_id) {
  delete_by_id(c, "delete_secondary_office", "secondary_offices", id, company_id);
}

}  // namespace store
}  // namespace tavorin::payroll
