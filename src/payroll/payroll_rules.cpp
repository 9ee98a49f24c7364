// The rules of the payroll record commands; their statements are in payroll_store.cpp.
#include "payroll/payroll_rules.h"

#include "db/period_locks.h"
#include "error/app_error.h"
#include "ledger/chart_reads.h"
#include "ledger/posting.h"
#include "payroll/payroll_store.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/fiscal_code.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/log.h"
#include "support/ro_forms.h"
#include "support/text.h"

namespace tavorin::payroll {

namespace {

// Handed to ledger::locked_period_text by ensure_month_open, so one wording serves the insert,
// edit and delete of every monthly record.
constexpr const char* kLockWhat = "datele de salarizare nu pot fi modificate";
constexpr const char* kNotOfCompany = "Salariatul nu aparține companiei specificate.";
constexpr const char* kCnpInvalid = "CNP invalid: trebuie 13 cifre cu cifra de control corectă.";
constexpr const char* kPersoaneRange = "Numărul persoanelor în întreținere trebuie să fie între 0 și 4.";
constexpr const char* kLockedEmployee =
    "Angajatul are date în luni blocate — dezactivați-l în loc să-l ștergeți.";

bool has_exponent(std::string_view s) { return s.find_first_of("eE") != std::string_view::npos; }

// A plain decimal with a point: digits with an optional fraction, or a
// fraction alone (".5"); a leading minus is read so that its own text can
// refuse it. Negative zero reads as zero.
std::optional<Decimal> read_plain(std::string_view s) {
  // The text is patched before parsing: ".5" becomes "0.5" and "-.5" becomes "-0.5". The second
  // patch keeps the sign in front, so read_entry can answer with its negative text instead of its
  // format text.
  std::string t(s);
  if (!t.empty() && t.front() == '.') t.insert(t.begin(), '0');
  if (t.size() > 1 && t[0] == '-' && t[1] == '.') t.insert(t.begin() + 1, '0');
  auto d = Decimal::parse(t);
  // The sign is dropped here so that "-0" does not stay a signed zero in the text that the parsers
  // return.
  if (d && d->is_zero()) d = d->abs();
  return d;
}

// The three refusals that read_entry can give, worded by the calling parser. An empty `exponent`
// switches off the separate test for scientific notation; the text then goes straight to
// read_plain.
struct Texts {
  std::string exponent, format, negative;
};

// The shared core of the amount and hour parsers. The order of the tests decides which text the
// user sees: exponent, unreadable number, negative, then too many decimals, so "-1.234" is refused
// as negative and "1.234" as badly formatted. A negative `max_decimals` lifts the limit on
// decimals. The caller gets the parsed value and turns it back into text, so what is stored is the
// number and not the typing.
Decimal read_entry(std::string_view text, const Texts& t, int max_decimals) {
  const std::string s = text::trim(text);
  if (!t.exponent.empty() && has_exponent(s)) throw AppError::validation(t.exponent);
  auto d = read_plain(s);
  if (!d) throw AppError::validation(t.format);
  if (*d < Decimal{}) throw AppError::validation(t.negative);
  // Money goes to the ban: a third decimal would not balance on two accounts.
  if (max_decimals >= 0 && d->scale() > max_decimals) throw AppError::validation(t.format);
  return *d;
}

// Runs on the connection of the caller's transaction, so the lock is read in the same unit of work
// as the write it guards. It has to come before that write.
void ensure_month_open(db::Connection& c, std::string_view company_id, std::string_view period) {
  if (db::period_lock_exists(c, company_id, period))
    throw AppError::validation(ledger::locked_period_text(c, company_id, period, kLockWhat));
}

// Needed only when a record is inserted, since the employee id then comes from the input. Edits
// and deletes find their record by id and company and keep its employee.
void ensure_employee_of_company(db::Connection& c, std::string_view employee_id, std::string_view company_id) {
  if (!store::employee_in_company(c, employee_id, company_id)) throw AppError::validation(kNotOfCompany);
}

// The create functions call this before they open a transaction; `text` lets each one name its own
// kind of record.
void check_month(std::string_view period, const char* text) {
  if (!dates::parse_month(period)) throw AppError::validation(text);
}

// A date field of the employee: "" clears it, anything else is a real day.
std::optional<std::string> date_or_null(std::string_view label, const std::string& value) {
  // A blank field returns nullopt, which the employee functions assign to the stored date. "Not
  // given" is a different case and is sorted out by the callers, which call this only when the
  // input carries the field.
  if (text::trim(value).empty()) return std::nullopt;
  return ledger::validate_iso_date(label, value);
}

std::string checked_cnp(std::string_view cnp) {
  std::string t = text::trim(cnp);
  // An empty CNP is accepted and kept as an empty string; the check digit is tested only when
  // something was typed.
  if (!t.empty() && !fiscal::is_valid_cnp(t)) throw AppError::validation(kCnpInvalid);
  return t;
}

void check_persoane(const std::optional<std::int64_t>& n) {
  // No count passes, and both ends are allowed: 0 and 4 are accepted, -1 and 5 refused.
  if (n && (*n < 0 || *n > 4)) throw AppError::validation(kPersoaneRange);
}

// The fallback stands in for a missing field only. A field holding just spaces gives "", so a
// `kind` of " " is stored empty and does not become "alte".
std::string trimmed_or(const std::optional<std::string>& v, std::string_view fallback) {
  return v ? text::trim(*v) : std::string(fallback);
}

// ---- the monthly records: timesheets, bonuses, deductions, certificates ----------
// Each is kept by id and company, belongs to one employee and one month, and is
// written only while that month is not locked. `get` is the store's lookup by id
// and company, `insert`, `update` and `remove` its writes.

template <class Row>
const std::string& month_of(const Row& r) {
  return r.period;
}
// MedicalLeave keeps its month in `period_ym`. As a non-template overload this is preferred over
// the template above, which lets the shared insert and delete helpers work on certificates too.
const std::string& month_of(const MedicalLeave& m) { return m.period_ym; }

// Used both before a write, to fetch the row or stop with "not found", and after it, to return the
// row as the store now holds it. The lookup takes the company as well as the id, so an id paired
// with the wrong company ends as not found.
template <class Get>
auto stored(db::Connection& c, Get get, std::string_view id, std::string_view company_id) {
  auto row = get(c, id, company_id);
  if (!row) throw AppError::not_found();
  return *std::move(row);
}

// The clash test for records that may stand side by side in a month, as deductions do. It fits
// insert_monthly only; update_monthly passes its test the edited row too.
void no_clash(db::Connection&) {}

// A new record of an employee of the company in an open month; `clash` refuses
// it when the month already holds one that it may not stand beside.
template <class Row, class Get, class Insert, class Clash>
Row insert_monthly(db::Pool& pool, const Row& r, Get get, Insert insert, Clash clash) {
  // The row arrives complete, with its id, times and parsed values already set by the create
  // function. All three tests run before the insert, and a throw from one of them leaves the
  // lambda without writing. Their order also picks the message when several would fail: wrong
  // employee first, then a locked month, then the clash.
  return db::with_transaction(pool, [&](db::Connection& c) {
    ensure_employee_of_company(c, r.employee_id, r.company_id);
    ensure_month_open(c, r.company_id, month_of(r));
    clash(c);
    insert(c, r);
    // Read back inside the same transaction, so the caller gets the stored row and not the one it
    // sent.
    return stored(c, get, r.id, r.company_id);
  });
}

// A record changed in place: `edit` applies the input with its own checks, then
// the month must still be open and `clash` find nothing in the way.
template <class Get, class Update, class Edit, class Clash>
auto update_monthly(db::Pool& pool, std::string_view id, std::string_view company_id, Get get, Update update,
                    Edit edit, Clash clash) {
  // Loads the row, lets `edit` change the copy in memory, tests it and writes the whole row back.
  // Nothing reaches the store until every test has passed, so a throw halfway through `edit`
  // leaves the record as it was.
  return db::with_transaction(pool, [&](db::Connection& c) {
    auto r = stored(c, get, id, company_id);
    edit(r);
    // None of the edits passed in touches the month, so this tests the month the record was stored
    // under. Because it follows `edit`, a bad input value is reported before a locked month.
    ensure_month_open(c, company_id, month_of(r));
    // The clash test must see the edited row: a bonus whose kind was just changed has to be
    // compared under its new kind.
    clash(c, r);
    r.updated_at = now_unix();
    update(c, r);
    return stored(c, get, id, company_id);
  });
}

// The row is read first for two reasons: a missing record ends as not found, and the month to test
// against the lock is known only from the row itself.
template <class Get, class Remove>
void delete_monthly(db::Pool& pool, std::string_view id, std::string_view company_id, Get get, Remove remove) {
  db::with_transaction(pool, [&](db::Connection& c) {
    const auto r = stored(c, get, id, company_id);
    ensure_month_open(c, company_id, month_of(r));
    remove(c, id, company_id);
  });
}

}  // namespace

// ---- parsers -----------------------------------------------------------------------

std::string parse_nonnegative_amount(std::string_view label, std::string_view text) {
  const std::string l(label);
  // Up to two decimals are accepted: "1234.5" and "1234.56" pass, "1234.567" gets the format text.
  // `label` opens each message, so one parser serves several fields.
  return read_entry(text,
                    {l + " invalid — folosiți formatul 1234.56 (fără notație științifică).",
                     l + " invalid — folosiți formatul 1234.56.", l + " nu poate fi negativ."},
                    2)
      .to_string();
}

// Hours are not money, so -1 leaves the number of decimals free: "1.125" passes here while an
// amount with three decimals is refused.
std::string parse_hours(std::string_view text) {
  return read_entry(text,
                    {"Ore invalide — folosiți formatul 1.5 (fără notație științifică).",
                     "Ore invalide — folosiți formatul numeric (ex. 1.5).", "Orele nu pot fi negative."},
                    -1)
      .to_string();
}

std::string parse_spor_amount(std::string_view text) {
  return read_entry(text,
                    {"Suma spor invalidă — folosiți formatul 1234.56 (fără notație științifică).",
                     "Suma spor invalidă — folosiți formatul 1234.56.", "Suma spor nu poate fi negativă."},
                    2)
      .to_string();
}

// read_entry refuses negatives but lets zero through, so zero is tested separately afterwards.
// Both cases carry the same text, since to the user they break one rule: the sum must be above
// zero.
std::string parse_retinere_amount(std::string_view text) {
  const char* positive = "Suma reținere trebuie să fie strict pozitivă.";
  const Decimal d = read_entry(text,
                               {"Suma reținere invalidă — folosiți formatul 1234.56 (fără notație științifică).",
                                "Suma reținere invalidă — folosiți formatul 1234.56.", positive},
                               2);
  if (d.is_zero()) throw AppError::validation(positive);
  return d.to_string();
}

// A closed list, compared after trimming. The match is on the whole text, so "4282" passes and
// "428" does not; a new account has to be added both to the test and to the message.
std::string parse_retinere_account(std::string_view text) {
  std::string t = text::trim(text);
  if (t != "427" && t != "4282" && t != "462")
    throw AppError::validation("Contul reținerii trebuie să fie 427, 4282 sau 462.");
  return t;
}

// The empty first text means there is no separate message for scientific notation; such an entry
// is left to Decimal::parse. Zero is allowed, and create_medical_leave relies on that when it
// fills in "0" for a missing amount.
std::string parse_leave_amount(std::string_view label, std::string_view text) {
  const std::string l(label);
  return read_entry(text, {"", l + " invalid — folosiți formatul 123.45.", l + " nu poate fi negativ."}, 2)
      .to_string();
}

// ---- decoding ----------------------------------------------------------------------

CreateEmployeeInput CreateEmployeeInput::decode(const Json& v) {
  // Decoding only moves fields; the values are checked in create_employee. Company, CNP, name and
  // gross salary are read as plain strings, all others as optionals, so that create_employee can
  // tell a missing field from an empty one and choose its default.
  args::expect_object(v, "CreateEmployeeInput");
  CreateEmployeeInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.cnp = args::field<std::string>(v, "cnp");
  in.full_name = args::field<std::string>(v, "fullName");
  in.gross_salary = args::field<std::string>(v, "grossSalary");
  in.personal_deduction = args::field<std::optional<std::string>>(v, "personalDeduction");
  in.deducere_suplimentara_copii = args::field<std::optional<std::string>>(v, "deducereSuplimentaraCopii");
  in.employment_date = args::field<std::optional<std::string>>(v, "employmentDate");
  in.contract_end_date = args::field<std::optional<std::string>>(v, "contractEndDate");
  in.tip_asigurat = args::field<std::optional<std::string>>(v, "tipAsigurat");
  in.pensionar = args::field<std::optional<bool>>(v, "pensionar");
  in.tip_contract = args::field<std::optional<std::string>>(v, "tipContract");
  in.ore_norma = args::field<std::optional<std::int64_t>>(v, "oreNorma");
  in.exceptie_cas_min = args::field<std::optional<std::string>>(v, "exceptieCasMin");
  in.sediu_cif = args::field<std::optional<std::string>>(v, "sediuCif");
  in.beneficiar_suma_netaxabila = args::field<std::optional<bool>>(v, "beneficiarSumaNetaxabila");
  in.functia = args::field<std::optional<std::string>>(v, "functia");
  in.cod_cor = args::field<std::optional<std::string>>(v, "codCor");
  in.persoane_intretinere = args::field<std::optional<std::int64_t>>(v, "persoaneIntretinere");
  return in;
}

// Every field is optional here, because a missing one means "keep what is stored". The company is
// not among them: update_employee takes it as an argument, so an edit cannot move an employee to
// another company. `active` can be set here but has no counterpart on creation.
UpdateEmployeeInput UpdateEmployeeInput::decode(const Json& v) {
  args::expect_object(v, "UpdateEmployeeInput");
  UpdateEmployeeInput in;
  in.cnp = args::field<std::optional<std::string>>(v, "cnp");
  in.full_name = args::field<std::optional<std::string>>(v, "fullName");
  in.gross_salary = args::field<std::optional<std::string>>(v, "grossSalary");
  in.personal_deduction = args::field<std::optional<std::string>>(v, "personalDeduction");
  in.deducere_suplimentara_copii = args::field<std::optional<std::string>>(v, "deducereSuplimentaraCopii");
  in.employment_date = args::field<std::optional<std::string>>(v, "employmentDate");
  in.contract_end_date = args::field<std::optional<std::string>>(v, "contractEndDate");
  in.active = args::field<std::optional<bool>>(v, "active");
  in.tip_asigurat = args::field<std::optional<std::string>>(v, "tipAsigurat");
  in.pensionar = args::field<std::optional<bool>>(v, "pensionar");
  in.tip_contract = args::field<std::optional<std::string>>(v, "tipContract");
  in.ore_norma = args::field<std::optional<std::int64_t>>(v, "oreNorma");
  in.exceptie_cas_min = args::field<std::optional<std::string>>(v, "exceptieCasMin");
  in.sediu_cif = args::field<std::optional<std::string>>(v, "sediuCif");
  in.beneficiar_suma_netaxabila = args::field<std::optional<bool>>(v, "beneficiarSumaNetaxabila");
  in.functia = args::field<std::optional<std::string>>(v, "functia");
  in.cod_cor = args::field<std::optional<std::string>>(v, "codCor");
  in.persoane_intretinere = args::field<std::optional<std::int64_t>>(v, "persoaneIntretinere");
  return in;
}

namespace {
// The position in this list is the contract: the same index is used in
// `SetPayrollConfigInput::values` and in `store::ConfigValues`. Positions 0 to 10 are accounts and
// 11 to 13 are per diem amounts, and set_payroll_config picks its checks by those bounds. Moving
// or inserting a key means changing all of these together.
constexpr const char* kConfigKeys[14] = {
    "contCheltuieliSalarii", "contSalariiDatorate", "contCas", "contCass", "contImpozit",
    "contCheltuieliCam", "contCam", "contConcedii", "contCheltuieliConcedii", "contNetCasa",
    "contNetBanca", "diurnaInterna", "diurnaPlafonNeimpozabil", "diurnaCazare"};
}  // namespace

SetPayrollConfigInput SetPayrollConfigInput::decode(const Json& v) {
  args::expect_object(v, "SetPayrollConfigInput");
  SetPayrollConfigInput in;
  for (int i = 0; i < 14; ++i) in.values[i] = args::field<std::optional<std::string>>(v, kConfigKeys[i]);
  return in;
}

namespace {

// A new monthly record names its employee and month; its edit keeps them.
template <class In>
void decode_owner(const Json& v, In& in) {
  // Medical leaves do not use this helper: their month travels under the key "periodYm".
  in.company_id = args::field<std::string>(v, "companyId");
  in.employee_id = args::field<std::string>(v, "employeeId");
  in.period = args::field<std::string>(v, "period");
}

// The fields that a new record and its edit read alike, all of them optional.
template <class In>
void decode_pontaj_fields(const Json& v, In& in) {
  in.overtime_hours = args::field<std::optional<std::string>>(v, "overtimeHours");
  in.night_hours = args::field<std::optional<std::string>>(v, "nightHours");
  in.absence_days = args::field<std::optional<std::int64_t>>(v, "absenceDays");
  in.leave_days = args::field<std::optional<std::int64_t>>(v, "leaveDays");
  in.notes = args::field<std::optional<std::string>>(v, "notes");
}

// `amount` is left out because its type differs: required on a new bonus, optional on an edit. The
// deduction decoder below is split in the same way.
template <class In>
void decode_spor_fields(const Json& v, In& in) {
  in.kind = args::field<std::optional<std::string>>(v, "kind");
  in.description = args::field<std::optional<std::string>>(v, "description");
}

template <class In>
void decode_retinere_fields(const Json& v, In& in) {
  in.kind = args::field<std::optional<std::string>>(v, "kind");
  in.creditor = args::field<std::optional<std::string>>(v, "creditor");
  in.account = args::field<std::optional<std::string>>(v, "account");
  in.priority = args::field<std::optional<std::int64_t>>(v, "priority");
}

}  // namespace

CreatePontajInput CreatePontajInput::decode(const Json& v) {
  args::expect_object(v, "CreatePontajInput");
  CreatePontajInput in;
  decode_owner(v, in);
  // Required on a new timesheet, where there is no earlier value to fall back on; the edit reads
  // the same key as an optional.
  in.worked_days = args::field<std::int64_t>(v, "workedDays");
  decode_pontaj_fields(v, in);
  return in;
}

UpdatePontajInput UpdatePontajInput::decode(const Json& v) {
  args::expect_object(v, "UpdatePontajInput");
  UpdatePontajInput in;
  in.worked_days = args::field<std::optional<std::int64_t>>(v, "workedDays");
  decode_pontaj_fields(v, in);
  return in;
}

CreateSporInput CreateSporInput::decode(const Json& v) {
  args::expect_object(v, "CreateSporInput");
  CreateSporInput in;
  decode_owner(v, in);
  in.amount = args::field<std::string>(v, "amount");
  decode_spor_fields(v, in);
  return in;
}

UpdateSporInput UpdateSporInput::decode(const Json& v) {
  args::expect_object(v, "UpdateSporInput");
  UpdateSporInput in;
  in.amount = args::field<std::optional<std::string>>(v, "amount");
  decode_spor_fields(v, in);
  return in;
}

CreateRetinereInput CreateRetinereInput::decode(const Json& v) {
  args::expect_object(v, "CreateRetinereInput");
  CreateRetinereInput in;
  decode_owner(v, in);
  in.amount = args::field<std::string>(v, "amount");
  decode_retinere_fields(v, in);
  return in;
}

UpdateRetinereInput UpdateRetinereInput::decode(const Json& v) {
  args::expect_object(v, "UpdateRetinereInput");
  UpdateRetinereInput in;
  in.amount = args::field<std::optional<std::string>>(v, "amount");
  decode_retinere_fields(v, in);
  return in;
}

// The day counts, sums, percent and dates are all optional at this stage. create_medical_leave
// decides which of them must be there, since that depends on the other fields, such as the percent
// on the indemnity code.
MedicalLeaveInput MedicalLeaveInput::decode(const Json& v) {
  args::expect_object(v, "MedicalLeaveInput");
  MedicalLeaveInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.employee_id = args::field<std::string>(v, "employeeId");
  in.period_ym = args::field<std::string>(v, "periodYm");
  in.serie = args::field<std::optional<std::string>>(v, "serie");
  in.numar = args::field<std::optional<std::string>>(v, "numar");
  in.cod_indemnizatie = args::field<std::optional<std::string>>(v, "codIndemnizatie");
  in.data_acordare = args::field<std::optional<std::string>>(v, "dataAcordare");
  in.data_inceput = args::field<std::optional<std::string>>(v, "dataInceput");
  in.data_sfarsit = args::field<std::optional<std::string>>(v, "dataSfarsit");
  in.zile_angajator = args::field<std::optional<std::int64_t>>(v, "zileAngajator");
  in.zile_fnuass = args::field<std::optional<std::int64_t>>(v, "zileFnuass");
  in.baza_calcul = args::field<std::optional<std::string>>(v, "bazaCalcul");
  in.zile_baza = args::field<std::optional<std::int64_t>>(v, "zileBaza");
  in.suma_angajator = args::field<std::optional<std::string>>(v, "sumaAngajator");
  in.suma_fnuass = args::field<std::optional<std::string>>(v, "sumaFnuass");
  in.procent = args::field<std::optional<std::int64_t>>(v, "procent");
  in.loc_prescriere = args::field<std::optional<std::int64_t>>(v, "locPrescriere");
  in.cod_boala = args::field<std::optional<std::string>>(v, "codBoala");
  return in;
}

// ---- employees ---------------------------------------------------------------------

Employee create_employee(db::Pool& pool, const CreateEmployeeInput& in) {
  // All fields are parsed and checked before the transaction opens, so bad input is refused
  // without touching the database. `active` is not set here and keeps the initial value that
  // Employee gives it.
  Employee e;
  e.full_name = text::trim(in.full_name);
  if (e.full_name.empty()) throw AppError::validation("Numele angajatului e obligatoriu.");
  e.cnp = checked_cnp(in.cnp);
  e.gross_salary = parse_nonnegative_amount("Salariul brut", in.gross_salary);
  // The default passes through the same parser as a typed value, so both are stored in the same
  // form. Only a missing field gets it; a text that was sent, even an empty one, is parsed as it
  // is.
  e.personal_deduction = parse_nonnegative_amount("Deducerea personală", in.personal_deduction.value_or("0"));
  e.deducere_suplimentara_copii =
      parse_nonnegative_amount("Deducerea suplimentară pentru copii", in.deducere_suplimentara_copii.value_or("0"));
  // A missing field leaves the date as Employee initialises it, while a blank one is turned into
  // null by date_or_null.
  if (in.employment_date) e.employment_date = date_or_null("Data angajării", *in.employment_date);
  if (in.contract_end_date) e.contract_end_date = date_or_null("Data încetării contractului", *in.contract_end_date);
  check_persoane(in.persoane_intretinere);
  // No count given is no one in care: the deduction still follows the table.
  e.persoane_intretinere = in.persoane_intretinere.value_or(0);
  e.company_id = in.company_id;
  e.tip_asigurat = in.tip_asigurat.value_or("1");
  e.pensionar = in.pensionar.value_or(false);
  e.tip_contract = in.tip_contract.value_or("N");
  e.ore_norma = in.ore_norma.value_or(8);
  e.exceptie_cas_min = in.exceptie_cas_min.value_or("");
  e.sediu_cif = trimmed_or(in.sediu_cif, "");
  e.beneficiar_suma_netaxabila = in.beneficiar_suma_netaxabila.value_or(false);
  e.functia = trimmed_or(in.functia, "");
  e.cod_cor = trimmed_or(in.cod_cor, "");
  e.id = new_id();
  e.created_at = e.updated_at = now_unix();
  // The insert and the read share one transaction, and `out` is the row as stored.
  auto out = db::with_transaction(pool, [&](db::Connection& c) {
    store::insert_employee(c, e);
    return load_employee(c, e.id, e.company_id);
  });
  // Logged once the transaction has returned, so a failed insert leaves no "created" line. Only
  // the id is written, which keeps name, CNP and salary out of the log.
  log::info("tavorin::payroll", "employee created", {{"employee_id", out.id}});
  return out;
}

// A partial edit: the stored employee is loaded, each field present in the input is laid over it,
// and the whole row is written back. The write comes after the last check, so one bad field means
// none of the others is saved either.
Employee update_employee(db::Pool& pool, std::string_view id, std::string_view company_id,
                         const UpdateEmployeeInput& in) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    Employee e = load_employee(c, id, company_id);
    if (in.gross_salary) e.gross_salary = parse_nonnegative_amount("Salariul brut", *in.gross_salary);
    if (in.personal_deduction)
      e.personal_deduction = parse_nonnegative_amount("Deducerea personală", *in.personal_deduction);
    if (in.deducere_suplimentara_copii)
      e.deducere_suplimentara_copii =
          parse_nonnegative_amount("Deducerea suplimentară pentru copii", *in.deducere_suplimentara_copii);
    if (in.full_name) {
      e.full_name = text::trim(*in.full_name);
      if (e.full_name.empty()) throw AppError::validation("Numele angajatului e obligatoriu.");
    }
    if (in.cnp) e.cnp = checked_cnp(*in.cnp);
    // Three outcomes: missing keeps the stored date, blank clears it to null, and a real day
    // replaces it.
    if (in.employment_date) e.employment_date = date_or_null("Data angajării", *in.employment_date);
    if (in.contract_end_date)
      e.contract_end_date = date_or_null("Data încetării contractului", *in.contract_end_date);
    // A count can be replaced but not emptied, since a missing one means "keep". A stored null
    // therefore stays null until a count from 0 to 4 is given.
    if (in.persoane_intretinere) {
      check_persoane(in.persoane_intretinere);
      e.persoane_intretinere = in.persoane_intretinere;
    }
    if (in.active) e.active = *in.active;
    if (in.tip_asigurat) e.tip_asigurat = *in.tip_asigurat;
    if (in.pensionar) e.pensionar = *in.pensionar;
    if (in.tip_contract) e.tip_contract = *in.tip_contract;
    if (in.ore_norma) e.ore_norma = *in.ore_norma;
    if (in.exceptie_cas_min) e.exceptie_cas_min = *in.exceptie_cas_min;
    if (in.sediu_cif) e.sediu_cif = text::trim(*in.sediu_cif);
    if (in.beneficiar_suma_netaxabila) e.beneficiar_suma_netaxabila = *in.beneficiar_suma_netaxabila;
    if (in.functia) e.functia = text::trim(*in.functia);
    if (in.cod_cor) e.cod_cor = text::trim(*in.cod_cor);
    e.updated_at = now_unix();
    store::update_employee(c, e);
    return load_employee(c, id, company_id);
  });
}

// Refuses with "not found" before anything else when load_employee finds no such employee. One
// locked month among the employee's records is enough to stop the deletion: with rows in 2024-01
// and 2024-02 and only 2024-01 locked, nothing is removed. The months must be checked before the
// delete, as they are read from the rows that would go with it.
void delete_employee(db::Pool& pool, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) {
    (void)load_employee(c, id, company_id);
    // The cascade would take a declared month's rows with it.
    for (const auto& month : store::employee_months(c, id, company_id))
      if (db::period_lock_exists(c, company_id, month)) throw AppError::validation(kLockedEmployee);
    store::delete_employee(c, id, company_id);
  });
  log::info("tavorin::payroll", "employee deleted", {{"employee_id", std::string(id)}});
}

// ---- configuration -----------------------------------------------------------------

PayrollConfig default_payroll_config() { return PayrollConfig{}; }

// Works in two passes. The first needs no database: it trims all values and checks the form of the
// amounts. The second runs in the transaction and looks up the accounts in the company's chart
// before anything is written. An unknown account or a bad amount thus leaves the stored
// configuration untouched.
PayrollConfig set_payroll_config(db::Pool& pool, std::string_view company_id, const SetPayrollConfigInput& in) {
  store::ConfigValues values;
  for (int i = 0; i < 14; ++i) {
    // A field that was not sent stays unset in `values`, just like a blank one, so the upsert
    // cannot tell the two apart.
    if (!in.values[i]) continue;
    std::string t = text::trim(*in.values[i]);
    if (t.empty()) continue;  // an emptied field goes back to its default
    // From index 11 on the entries are amounts, as laid down by the order of kConfigKeys.
    if (i >= 11) {
      // Parsed only to be checked. What goes into `values` is the trimmed text itself, so ".5" is
      // accepted and saved as ".5", unlike the amounts of employees, which are rewritten from the
      // parsed number.
      auto d = read_plain(t);
      if (has_exponent(t) || !d || *d < Decimal{})
        throw AppError::validation("Valoare diurnă invalidă: «" + *in.values[i] + "» — folosiți formatul 23.00.");
    }
    values[static_cast<std::size_t>(i)] = std::move(t);
  }
  return db::with_transaction(pool, [&](db::Connection& c) {
    // Only the accounts, indexes 0 to 10, are looked up, and unset ones are skipped. The chart is
    // read on the same connection that does the upsert.
    for (int i = 0; i < 11; ++i)
      if (const auto& v = values[static_cast<std::size_t>(i)]; v && !ledger::account_in_chart(c, company_id, *v))
        throw AppError::validation("Contul «" + *v + "» nu există în planul de conturi.");
    store::upsert_payroll_config(c, new_id(), company_id, values, now_unix());
    return load_payroll_config(c, company_id);
  });
}

// The answer comes from the initial values of PayrollConfig and is not read back from the store.
PayrollConfig reset_payroll_config(db::Pool& pool, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) { store::delete_payroll_config(c, company_id); });
  return default_payroll_config();
}

// ---- timesheets --------------------------------------------------------------------

namespace {

// Zero is fine for each count. The tests run in the order of the parameters, so with several
// negatives the worked days are named first.
void check_days(std::int64_t worked, std::int64_t absence, std::int64_t leave) {
  if (worked < 0) throw AppError::validation("Zile lucrate nu poate fi negativ.");
  if (absence < 0) throw AppError::validation("Zile absență nu poate fi negativ.");
  if (leave < 0) throw AppError::validation("Zile concediu nu poate fi negativ.");
}

}  // namespace

// A plain read, without a transaction. The pooled connection is held in `c` until the list has
// been built.
std::vector<Pontaj> list_pontaje(db::Pool& pool, std::string_view company_id, std::string_view period) {
  auto c = pool.acquire();
  return store::list_pontaje(*c, company_id, period);
}

// Month, day counts and hours are settled before the transaction. Only the three questions that
// need the database are left to insert_monthly: the employee's company, the month's lock and
// whether a timesheet is already there.
Pontaj create_pontaj(db::Pool& pool, const CreatePontajInput& in) {
  check_month(in.period, "Perioada trebuie să fie în format YYYY-MM.");
  Pontaj p;
  p.worked_days = in.worked_days;
  p.absence_days = in.absence_days.value_or(0);
  p.leave_days = in.leave_days.value_or(0);
  check_days(p.worked_days, p.absence_days, p.leave_days);
  // Missing hours go through parse_hours as "0" and so take the same textual form as typed ones.
  p.overtime_hours = parse_hours(in.overtime_hours.value_or("0"));
  p.night_hours = parse_hours(in.night_hours.value_or("0"));
  p.notes = trimmed_or(in.notes, "");
  p.id = new_id();
  p.company_id = in.company_id;
  p.employee_id = in.employee_id;
  p.period = in.period;
  p.created_at = p.updated_at = now_unix();
  // One timesheet per employee and month. The test runs inside the insert's transaction, after the
  // lock test; it reads `p` by reference, which lives until the call returns.
  return insert_monthly(pool, p, store::get_pontaj, store::insert_pontaj, [&](db::Connection& c) {
    if (store::pontaj_exists(c, p.company_id, p.employee_id, p.period))
      throw AppError::validation("Există deja un pontaj pentru acest angajat în perioada " + p.period + ".");
  });
}

// The clash test does nothing here: an edit cannot change the employee or the month, so it cannot
// turn one timesheet into a second one for the same pair.
Pontaj update_pontaj(db::Pool& pool, std::string_view id, std::string_view company_id, const UpdatePontajInput& in) {
  return update_monthly(
      pool, id, company_id, store::get_pontaj, store::update_pontaj,
      [&](Pontaj& p) {
        p.worked_days = in.worked_days.value_or(p.worked_days);
        p.absence_days = in.absence_days.value_or(p.absence_days);
        p.leave_days = in.leave_days.value_or(p.leave_days);
        // Tests the merged values, sent and stored together, so the row is written only if all
        // three counts hold.
        check_days(p.worked_days, p.absence_days, p.leave_days);
        if (in.overtime_hours) p.overtime_hours = parse_hours(*in.overtime_hours);
        if (in.night_hours) p.night_hours = parse_hours(*in.night_hours);
        p.notes = text::trim(in.notes.value_or(p.notes));
      },
      [](db::Connection&, const Pontaj&) {});
}

void delete_pontaj(db::Pool& pool, std::string_view id, std::string_view company_id) {
  delete_monthly(pool, id, company_id, store::get_pontaj, store::delete_pontaj);
}

// ---- bonuses -----------------------------------------------------------------------

namespace {
// One bonus of a kind a month for an employee: another of the same kind is refused.
void refuse_kind_taken(db::Connection& c, const Spor& s) {
  // The id goes along because on an edit the bonus is already stored: a query unaware of it would
  // find the bonus itself and refuse an edit that merely changes the amount.
  if (store::spor_kind_taken(c, s.company_id, s.employee_id, s.period, s.kind, s.id))
    throw AppError::validation("Există deja un spor de tip „" + s.kind + "\" pentru acest angajat în perioada " +
                               s.period + ".");
}
}  // namespace

std::vector<Spor> list_sporuri(db::Pool& pool, std::string_view company_id, std::string_view period) {
  auto c = pool.acquire();
  return store::list_sporuri(*c, company_id, period);
}

Spor create_spor(db::Pool& pool, const CreateSporInput& in) {
  check_month(in.period, "Perioada spor trebuie să fie în format YYYY-MM.");
  Spor s;
  s.amount = parse_spor_amount(in.amount);
  // The kind is trimmed before refuse_kind_taken compares it, so " alte " meets an existing
  // "alte". A bonus sent without a kind takes "alte" as well, and a second one of those in the
  // same month is refused.
  s.kind = trimmed_or(in.kind, "alte");
  s.description = trimmed_or(in.description, "");
  s.id = new_id();
  s.company_id = in.company_id;
  s.employee_id = in.employee_id;
  s.period = in.period;
  s.created_at = s.updated_at = now_unix();
  return insert_monthly(pool, s, store::get_spor, store::insert_spor,
                        [&](db::Connection& c) { refuse_kind_taken(c, s); });
}

// refuse_kind_taken runs on the edited row, so renaming a bonus to a kind the employee already has
// that month is refused. Changing only the amount or description still passes through the same
// test.
Spor update_spor(db::Pool& pool, std::string_view id, std::string_view company_id, const UpdateSporInput& in) {
  return update_monthly(
      pool, id, company_id, store::get_spor, store::update_spor,
      [&](Spor& s) {
        if (in.amount) s.amount = parse_spor_amount(*in.amount);
        s.kind = text::trim(in.kind.value_or(s.kind));
        s.description = text::trim(in.description.value_or(s.description));
      },
      refuse_kind_taken);
}

void delete_spor(db::Pool& pool, std::string_view id, std::string_view company_id) {
  delete_monthly(pool, id, company_id, store::get_spor, store::delete_spor);
}

// ---- deductions --------------------------------------------------------------------

std::vector<Retinere> list_retineri(db::Pool& pool, std::string_view company_id, std::string_view period) {
  auto c = pool.acquire();
  return fetch_retineri(*c, company_id, period);
}

Retinere create_retinere(db::Pool& pool, const CreateRetinereInput& in) {
  check_month(in.period, "Perioada reținere trebuie să fie în format YYYY-MM.");
  Retinere r;
  r.amount = parse_retinere_amount(in.amount);
  r.kind = trimmed_or(in.kind, "alte");
  r.creditor = trimmed_or(in.creditor, "");
  // Only a missing account becomes 427. An account that is sent but empty goes to
  // parse_retinere_account and is refused.
  r.account = in.account ? parse_retinere_account(*in.account) : std::string("427");
  // Has to follow the line that sets `r.kind`: the comparison uses the trimmed kind, so "
  // pensie_alimentara " also gets 1. Other kinds get 2, and a priority in the input overrides
  // both.
  r.priority = in.priority.value_or(r.kind == "pensie_alimentara" ? 1 : 2);
  r.id = new_id();
  r.company_id = in.company_id;
  r.employee_id = in.employee_id;
  r.period = in.period;
  r.created_at = r.updated_at = now_unix();
  // Several deductions, even of one kind, may stand in the same month, so nothing is compared.
  return insert_monthly(pool, r, store::get_retinere, store::insert_retinere, no_clash);
}

Retinere update_retinere(db::Pool& pool, std::string_view id, std::string_view company_id,
                         const UpdateRetinereInput& in) {
  return update_monthly(
      pool, id, company_id, store::get_retinere, store::update_retinere,
      [&](Retinere& r) {
        if (in.amount) r.amount = parse_retinere_amount(*in.amount);
        r.kind = text::trim(in.kind.value_or(r.kind));
        r.creditor = text::trim(in.creditor.value_or(r.creditor));
        if (in.account) r.account = parse_retinere_account(*in.account);
        // The stored priority stays unless a new one is sent, even when the kind changes in the
        // same edit; the default by kind is applied on creation only.
        r.priority = in.priority.value_or(r.priority);
      },
      [](db::Connection&, const Retinere&) {});
}

void delete_retinere(db::Pool& pool, std::string_view id, std::string_view company_id) {
  delete_monthly(pool, id, company_id, store::get_retinere, store::delete_retinere);
}

// Splits a net salary between deductions taken in the order given; the function does not sort, so
// the caller's order decides who is served first. With a net of 3000, one deduction may take up to
// 1000, a "pensie_alimentara" up to 1500, and all together up to 1500. A 1200 "alte" is cut to
// 1000; a "pensie_alimentara" of 900 after it finds 500 left and gets 500. The employee keeps 1500
// and `retineri_capped` is set.
RetineriOutcome apply_payroll_deductions(const Decimal& net, const std::vector<Retinere>& deductions) {
  RetineriOutcome out;
  const Decimal three = Decimal::from_int(3), two = Decimal::from_int(2);
  const Decimal third = (net / three).round_dp(2);
  const Decimal half = (net / two).round_dp(2);
  for (const auto& d : deductions) {
    // A stored amount that cannot be read counts as zero: it takes nothing, adds no line and does
    // not set the capped flag.
    const Decimal amount = Decimal::parse(d.amount).value_or(Decimal{});
    Decimal room = half - out.total_retinut;
    if (room < Decimal{}) room = Decimal{};
    // The limit of a third holds for each deduction alone, not for their sum. With a net of 3000,
    // two "alte" of 900 each give 900 and then 600, the second being stopped by the shared half.
    const Decimal limit = text::trim(d.kind) == "pensie_alimentara" ? half : third;
    Decimal withheld = amount;
    if (limit < withheld) withheld = limit;
    if (room < withheld) withheld = room;
    // One flag for the whole result: a single shortened deduction sets it. A deduction that finds
    // no room left sets it too, yet gets no entry in `retineri_applied`, because zero amounts are
    // skipped below.
    if (withheld < amount) out.retineri_capped = true;
    if (!withheld.is_zero()) {
      // The running total must grow before the next turn of the loop, which works out its room
      // from it.
      out.total_retinut += withheld;
      out.retineri_applied.push_back({d.id, d.account, withheld});
    }
  }
  out.net_employee = net - out.total_retinut;
  return out;
}

// ---- medical leaves ----------------------------------------------------------------

namespace {

// The fixed length matters beyond validity: create_medical_leave compares these dates as text,
// which matches calendar order only when year, month and day have full width, as in "2025-02-09" <
// "2025-02-10".
bool valid_day(const std::string& s) { return s.size() == 10 && dates::parse_date(s).has_value(); }

}  // namespace

std::vector<MedicalLeave> list_medical_leaves(db::Pool& pool, std::string_view company_id,
                                              std::string_view period_ym) {
  auto c = pool.acquire();
  return fetch_medical_leaves(*c, company_id, period_ym);
}

// The checks build on each other, so their order counts: the dates are validated before they are
// compared, and the day total is fixed before the minimum percent and the ceiling are derived from
// it. Everything but the employee, lock and overlap tests happens before the transaction.
MedicalLeave create_medical_leave(db::Pool& pool, const MedicalLeaveInput& in) {
  check_month(in.period_ym, "Perioada trebuie să fie în format YYYY-MM.");
  MedicalLeave m;
  m.serie = trimmed_or(in.serie, "");
  m.numar = trimmed_or(in.numar, "");
  if (m.serie.empty() || m.numar.empty())
    throw AppError::validation("Seria și numărul certificatului medical sunt obligatorii.");
  // A missing date becomes "", which valid_day refuses, so missing and malformed dates share one
  // message.
  m.data_inceput = trimmed_or(in.data_inceput, "");
  m.data_sfarsit = trimmed_or(in.data_sfarsit, "");
  if (!valid_day(m.data_inceput) || !valid_day(m.data_sfarsit))
    throw AppError::validation("Datele de început și sfârșit ale concediului sunt obligatorii și trebuie să fie valide.");
  // Equal dates are allowed and make a one-day leave.
  if (m.data_sfarsit < m.data_inceput)
    throw AppError::validation("Data de sfârșit nu poate fi înainte de data de început.");
  m.data_acordare = trimmed_or(in.data_acordare, "");
  // The issue date may be left out; when given it may fall on the first day of leave or earlier,
  // not later.
  if (!m.data_acordare.empty() && (!valid_day(m.data_acordare) || m.data_acordare > m.data_inceput))
    throw AppError::validation("Data acordării trebuie să fie validă și cel mult egală cu data de început.");
  // Negative counts are raised to zero before they are added, so they cannot cancel real days: -2
  // and 5 give 5 days, not 3.
  m.zile_angajator = std::max<std::int64_t>(in.zile_angajator.value_or(0), 0);
  m.zile_fnuass = std::max<std::int64_t>(in.zile_fnuass.value_or(0), 0);
  // This total comes from the two entered counts, not from the start and end dates. It feeds both
  // the percent scale and the ceiling below.
  const std::int64_t days = m.zile_angajator + m.zile_fnuass;
  if (days < 1) throw AppError::validation("Certificatul trebuie să acopere cel puțin o zi (angajator sau FNUASS).");
  // A base that is missing, zero or unreadable counts as no base and skips the ceiling test. An
  // unreadable one is not let through by this: parse_leave_amount refuses it further down.
  const auto base = read_plain(text::trim(in.baza_calcul.value_or("")));
  const bool has_base = base && !base->is_zero();
  // Also guards the division below, where this number of days is the divisor.
  if (has_base && (!in.zile_baza || *in.zile_baza < 1))
    throw AppError::validation("Numărul de zile pentru baza de calcul trebuie să fie cel puțin 1.");
  if (in.loc_prescriere && (*in.loc_prescriere < 1 || *in.loc_prescriere > 4))
    throw AppError::validation(
        "Locul de prescriere (D_10) trebuie să fie 1–4 (1 medic, 2 spital, 3 ambulatoriu, 4 CAS).");
  if (in.cod_boala && text::char_count(text::trim(*in.cod_boala)) > 3)
    throw AppError::validation("Codul de boală (D_23) are maximum 3 caractere.");
  // A missing code becomes "01", the one code that demands a percent, so leaving out both is
  // refused.
  m.cod_indemnizatie = in.cod_indemnizatie.value_or("01");
  // The bounds belong to the lower step: 7 days give 55, 8 and 14 give 65, and 15 gives 75.
  const std::int64_t minimum = days <= 7 ? 55 : days <= 14 ? 65 : 75;
  // The broad range holds for every code; code 01 is then narrowed to three values.
  if (in.procent && (*in.procent < 1 || *in.procent > 100))
    throw AppError::validation("Procentul indemnizației trebuie să fie între 1 și 100.");
  if (m.cod_indemnizatie == "01") {
    if (!in.procent)
      throw AppError::validation("Boala obișnuită (cod 01): selectați procentul indemnizației (55/65/75%).");
    const std::int64_t p = *in.procent;
    if (p != 55 && p != 65 && p != 75)
      throw AppError::validation(
          "Boala obișnuită (cod 01): procentul trebuie 55%, 65% sau 75% (scala graduală pe zile de episod, OUG "
          "91/2025).");
    // A higher step than the days call for is accepted, a lower one is not: for 10 covered days
    // the minimum is 65, so 55 is refused while 65 and 75 pass.
    if (p < minimum)
      throw AppError::validation("Boala obișnuită (cod 01): pentru " + std::to_string(days) +
                                 " zile acoperite procentul minim este " + std::to_string(minimum) +
                                 "% (OUG 91/2025: 55% ≤7z, 65% 8–14z, 75% ≥15z), dar s-a indicat " +
                                 std::to_string(p) +
                                 "%. Un procent mai mare e permis doar la continuarea unui episod mai lung.");
  }
  // Compares the two sums with the full daily average. A base of 6000 over 20 days gives 300 a
  // day, and 10 days of leave a ceiling of 3000. One leu above it is tolerated: 3001 passes,
  // 3001.01 is refused.
  if (has_base && in.zile_baza && *in.zile_baza >= 1) {
    const Decimal daily = Decimal::divide(*base, Decimal::from_int(*in.zile_baza), 2);
    const Decimal ceiling = daily * Decimal::from_int(days);
    // A sum that cannot be read counts as zero for this comparison only; the parsing below refuses
    // it before anything is stored.
    auto amount_or_zero = [](const std::optional<std::string>& t) {
      return t ? read_plain(text::trim(*t)).value_or(Decimal{}) : Decimal{};
    };
    const Decimal total = amount_or_zero(in.suma_angajator) + amount_or_zero(in.suma_fnuass);
    if (total > ceiling + Decimal::from_int(1))
      throw AppError::validation("Indemnizația (" + support::ro_lei(total) + ") depășește 100% din media zilnică × " +
                                 std::to_string(days) + " zile (" + support::ro_lei(ceiling) +
                                 ") — verificați sumele D_20/D_21.");
  }
  m.baza_calcul = parse_leave_amount("Baza de calcul", in.baza_calcul.value_or("0"));
  m.suma_angajator = parse_leave_amount("Indemnizația angajator", in.suma_angajator.value_or("0"));
  m.suma_fnuass = parse_leave_amount("Indemnizația FNUASS", in.suma_fnuass.value_or("0"));
  // Code 15 fixes the illness code to "RM" whatever was entered; with other codes the trimmed
  // entry is kept.
  m.cod_boala = m.cod_indemnizatie == "15" ? std::string("RM") : trimmed_or(in.cod_boala, "");
  m.zile_baza = std::max<std::int64_t>(in.zile_baza.value_or(0), 0);
  // The default can apply only to codes other than 01, since 01 without a percent was refused
  // above.
  m.procent = in.procent.value_or(75);
  m.loc_prescriere = in.loc_prescriere.value_or(1);
  m.id = new_id();
  m.company_id = in.company_id;
  m.employee_id = in.employee_id;
  m.period_ym = in.period_ym;
  m.created_at = now_unix();
  // The overlap count and the insert share one transaction: two certificates
  // entered at once for one employee cannot both pass the count.
  return insert_monthly(pool, m, store::get_medical_leave, store::insert_medical_leave, [&](db::Connection& c) {
    // The query receives the dates and not the month, so a certificate that runs into another
    // month is compared by its days.
    if (store::count_leave_overlaps(c, m.company_id, m.employee_id, m.data_inceput, m.data_sfarsit) > 0)
      throw AppError::validation("Certificatul se suprapune cu un concediu medical existent pentru acest salariat.");
  });
}

// A certificate can be removed only while its month is open, like the other monthly records.
void delete_medical_leave(db::Pool& pool, std::string_view id, std::string_view company_id) {
  delete_monthly(pool, id, company_id, store::get_medical_leave, store::delete_medical_leave);
}

// ---- secondary offices -------------------------------------------------------------

std::vector<SecondaryOffice> list_secondary_offices(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  return fetch_secondary_offices(*c, company_id);
}

// The tax code is checked for form first and for duplicates inside the transaction, so the
// duplicate test and the insert belong together. The name is trimmed but may be empty.
SecondaryOffice create_secondary_office(db::Pool& pool, std::string_view company_id, std::string_view cif,
                                        std::string_view name) {
  SecondaryOffice o;
  o.cif = text::trim(cif);
  if (o.cif.empty() || !fiscal::is_valid_cif(o.cif))
    throw AppError::validation("CIF sediu secundar invalid — verificați cifra de control.");
  o.id = new_id();
  o.company_id = std::string(company_id);
  o.name = text::trim(name);
  o.created_at = now_unix();
  return db::with_transaction(pool, [&](db::Connection& c) {
    if (store::office_cif_taken(c, company_id, o.cif))
      throw AppError::validation("Există deja un sediu secundar cu CIF " + o.cif + ".");
    store::insert_secondary_office(c, o);
    // The new office is picked by id out of the company's list, so the caller gets the same shape
    // that list_secondary_offices returns. Failing to find it throws from within the transaction.
    for (auto& row : fetch_secondary_offices(c, company_id))
      if (row.id == o.id) return row;
    throw AppError::not_found();
  });
}

// Offices belong to no month, so there is no lock to test, and no row is read first to report a
// missing one.
void delete_secondary_office(db::Pool& pool, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) { store::delete_secondary_office(c, id, company_id); });
}

// ---- JSON --------------------------------------------------------------------------

Json employee_json(const Employee& e) {
  // Keys are the same as those the decoders read. The two dates and the number of dependants are
  // written as explicit nulls when unset, so their keys are present in every answer.
  Json j = Json::object();
  j["id"] = e.id;
  j["companyId"] = e.company_id;
  j["cnp"] = e.cnp;
  j["fullName"] = e.full_name;
  j["grossSalary"] = e.gross_salary;
  j["personalDeduction"] = e.personal_deduction;
  j["deducereSuplimentaraCopii"] = e.deducere_suplimentara_copii;
  j["employmentDate"] = e.employment_date ? Json(*e.employment_date) : Json(nullptr);
  j["contractEndDate"] = e.contract_end_date ? Json(*e.contract_end_date) : Json(nullptr);
  j["active"] = e.active;
  j["tipAsigurat"] = e.tip_asigurat;
  j["pensionar"] = e.pensionar;
  j["tipContract"] = e.tip_contract;
  j["oreNorma"] = e.ore_norma;
  j["exceptieCasMin"] = e.exceptie_cas_min;
  j["sediuCif"] = e.sediu_cif;
  j["beneficiarSumaNetaxabila"] = e.beneficiar_suma_netaxabila;
  j["functia"] = e.functia;
  j["codCor"] = e.cod_cor;
  j["createdAt"] = e.created_at;
  j["updatedAt"] = e.updated_at;
  j["persoaneIntretinere"] = e.persoane_intretinere ? Json(*e.persoane_intretinere) : Json(nullptr);
  return j;
}

// The account keys differ from the ones that SetPayrollConfigInput reads: "cas" here, "contCas"
// there. A client has to map them before sending the configuration back; the three per diem keys
// are the same in both directions.
Json payroll_config_json(const PayrollConfig& c) {
  Json j = Json::object();
  j["cheltuieliSalarii"] = c.cheltuieli_salarii;
  j["salariiDatorate"] = c.salarii_datorate;
  j["cas"] = c.cas;
  j["cass"] = c.cass;
  j["impozit"] = c.impozit;
  j["cheltuieliCam"] = c.cheltuieli_cam;
  j["cam"] = c.cam;
  j["concedii"] = c.concedii;
  j["cheltuieliConcedii"] = c.cheltuieli_concedii;
  j["netCasa"] = c.net_casa;
  j["netBanca"] = c.net_banca;
  j["diurnaInterna"] = c.diurna_interna;
  j["diurnaPlafonNeimpozabil"] = c.diurna_plafon_neimpozabil;
  j["diurnaCazare"] = c.diurna_cazare;
  j["isOverride"] = c.is_override;
  return j;
}

// Hours go out as the decimal strings that parse_hours produced, day counts as numbers. Amounts in
// the other records are strings too, which keeps their decimals exact on the way to the client.
Json pontaj_json(const Pontaj& p) {
  return Json{{"id", p.id},           {"companyId", p.company_id},   {"employeeId", p.employee_id},
              {"period", p.period},   {"workedDays", p.worked_days}, {"overtimeHours", p.overtime_hours},
              {"nightHours", p.night_hours}, {"absenceDays", p.absence_days}, {"leaveDays", p.leave_days},
              {"notes", p.notes},     {"createdAt", p.created_at},   {"updatedAt", p.updated_at}};
}

Json spor_json(const Spor& s) {
  return Json{{"id", s.id},         {"companyId", s.company_id}, {"employeeId", s.employee_id},
              {"period", s.period}, {"amount", s.amount},        {"kind", s.kind},
              {"description", s.description}, {"createdAt", s.created_at}, {"updatedAt", s.updated_at}};
}

Json retinere_json(const Retinere& r) {
  return Json{{"id", r.id},           {"companyId", r.company_id}, {"employeeId", r.employee_id},
              {"period", r.period},   {"amount", r.amount},        {"kind", r.kind},
              {"creditor", r.creditor}, {"account", r.account},    {"priority", r.priority},
              {"createdAt", r.created_at}, {"updatedAt", r.updated_at}};
}

// There is no "updatedAt", in contrast to the other monthly records: create_medical_leave sets
// only a creation time, and there is no edit function for certificates here.
Json medical_leave_json(const MedicalLeave& m) {
  return Json{{"id", m.id},
              {"companyId", m.company_id},
              {"employeeId", m.employee_id},
              {"periodYm", m.period_ym},
              {"serie", m.serie},
              {"numar", m.numar},
              {"codIndemnizatie", m.cod_indemnizatie},
              {"dataAcordare", m.data_acordare},
              {"dataInceput", m.data_inceput},
              {"dataSfarsit", m.data_sfarsit},
              {"zileAngajator", m.zile_angajator},
              {"zileFnuass", m.zile_fnuass},
              {"bazaCalcul", m.baza_calcul},
              {"zileBaza", m.zile_baza},
              {"sumaAngajator", m.suma_angajator},
              {"sumaFnuass", m.suma_fnuass},
              {"procent", m.procent},
              {"locPrescriere", m.loc_prescriere},
              {"codBoala", m.cod_boala},
              {"createdAt", m.created_at}};
}

Json secondary_office_json(const SecondaryOffice& o) {
  return Json{{"id", o.id}, {"companyId", o.company_id}, {"cif", o.cif}, {"name", o.name},
              {"createdAt", o.created_at}};
}

}  // namespace tavorin::payroll
