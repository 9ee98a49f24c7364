// The companies kept in the books, and how close each is to the turnover
// ceilings of VAT registration, the micro-enterprise regime and cash VAT.
// Companies are never removed: deleting one marks it inactive, and creating
// the same taxpayer again brings the row back.
#include <cmath>

#include "commands/families.h"
#include "db/audit.h"
#include "companies/companies.h"
#include "companies/companies_store.h"
#include "db/sqlite.h"
#include "companies/turnover.h"
#include "invoices/invoices.h"
#include "support/iban.h"
#include "support/clock.h"
#include "support/code_lists.h"
#include "support/fiscal_constants.h"
#include "support/fiscal_code.h"
#include "support/ids.h"
#include "support/text.h"
#include "support/entry_rules.h"

namespace tavorin::cmd {

namespace {

using OptText = std::optional<std::string>;

// What a new company can be given. The optionals may stay empty, and create_company then fills in
// country RO, series FACT, regime micro and VAT payer true. Cash VAT, SPV access, the logo and the
// special VAT code are not taken here; an update sets them.
struct CreateCompanyInput {
  std::string cui, legal_name, address, city, county;
  OptText trade_name, registry_number, postal_code, country, email, phone, iban, bank_name, invoice_series,
      tax_regime, legal_rep_last_name, legal_rep_first_name, legal_rep_function, caen_code;
  std::optional<bool> vat_payer;
  std::optional<std::int64_t> first_invoice_number;
  static CreateCompanyInput decode(const Json& v) {
    args::expect_object(v, "CreateCompanyInput");
    CreateCompanyInput in;
    in.cui = args::field<std::string>(v, "cui");
    in.legal_name = args::field<std::string>(v, "legalName");
    in.trade_name = args::field<OptText>(v, "tradeName");
    in.registry_number = args::field<OptText>(v, "registryNumber");
    in.vat_payer = args::field<std::optional<bool>>(v, "vatPayer");
    in.address = args::field<std::string>(v, "address");
    in.city = args::field<std::string>(v, "city");
    in.county = args::field<std::string>(v, "county");
    in.postal_code = args::field<OptText>(v, "postalCode");
    in.country = args::field<OptText>(v, "country");
    in.email = args::field<OptText>(v, "email");
    in.phone = args::field<OptText>(v, "phone");
    in.iban = args::field<OptText>(v, "iban");
    in.bank_name = args::field<OptText>(v, "bankName");
    in.invoice_series = args::field<OptText>(v, "invoiceSeries");
    in.tax_regime = args::field<OptText>(v, "taxRegime");
    in.legal_rep_last_name = args::field<OptText>(v, "legalRepLastName");
    in.legal_rep_first_name = args::field<OptText>(v, "legalRepFirstName");
    in.legal_rep_function = args::field<OptText>(v, "legalRepFunction");
    in.caen_code = args::field<OptText>(v, "caenCode");
    in.first_invoice_number = args::field<std::optional<std::int64_t>>(v, "firstInvoiceNumber");
    return in;
  }
};

// A patch: a field left empty keeps the stored value in update_company. The fiscal code is not
// among the fields, so an update cannot turn the row into another taxpayer. nextInvoiceNumber goes
// through the same check as a creation's firstInvoiceNumber.
struct UpdateCompanyInput {
  OptText legal_name, trade_name, registry_number, address, city, county, postal_code, country, email, phone, iban,
      bank_name, tax_regime, invoice_series, logo_path, legal_rep_last_name, legal_rep_first_name,
      legal_rep_function, caen_code;
  std::optional<bool> vat_payer, cash_vat, is_active, spv_enabled, special_vat_code;
  std::optional<std::int64_t> next_invoice_number;
  static UpdateCompanyInput decode(const Json& v) {
    args::expect_object(v, "UpdateCompanyInput");
    UpdateCompanyInput in;
    in.legal_name = args::field<OptText>(v, "legalName");
    in.trade_name = args::field<OptText>(v, "tradeName");
    in.registry_number = args::field<OptText>(v, "registryNumber");
    in.vat_payer = args::field<std::optional<bool>>(v, "vatPayer");
    in.cash_vat = args::field<std::optional<bool>>(v, "cashVat");
    in.address = args::field<OptText>(v, "address");
    in.city = args::field<OptText>(v, "city");
    in.county = args::field<OptText>(v, "county");
    in.postal_code = args::field<OptText>(v, "postalCode");
    in.country = args::field<OptText>(v, "country");
    in.email = args::field<OptText>(v, "email");
    in.phone = args::field<OptText>(v, "phone");
    in.iban = args::field<OptText>(v, "iban");
    in.bank_name = args::field<OptText>(v, "bankName");
    in.is_active = args::field<std::optional<bool>>(v, "isActive");
    in.spv_enabled = args::field<std::optional<bool>>(v, "spvEnabled");
    in.tax_regime = args::field<OptText>(v, "taxRegime");
    in.invoice_series = args::field<OptText>(v, "invoiceSeries");
    in.logo_path = args::field<OptText>(v, "logoPath");
    in.legal_rep_last_name = args::field<OptText>(v, "legalRepLastName");
    in.legal_rep_first_name = args::field<OptText>(v, "legalRepFirstName");
    in.legal_rep_function = args::field<OptText>(v, "legalRepFunction");
    in.caen_code = args::field<OptText>(v, "caenCode");
    in.special_vat_code = args::field<std::optional<bool>>(v, "specialVatCode");
    in.next_invoice_number = args::field<std::optional<std::int64_t>>(v, "nextInvoiceNumber");
    return in;
  }
};

// A representative's field or the CAEN code as stored: trimmed, an empty text
// clears it; absent keeps what was there.
OptText profile_text(const OptText& typed, const OptText& old) {
  // With "6201" stored, absent keeps it, a blank text clears it and " 6202 " replaces it with
  // "6202". A creation passes nullopt as the old value, so absent and blank both give none.
  if (!typed) return old;
  std::string t = text::trim(*typed);
  if (t.empty()) return std::nullopt;
  return t;
}

// Runs on the assembled row, after profile_text has trimmed it, so blanks around a code do not
// count against its four digits. Only the form is tested: "0111" passes, "620" and "62.1" do not.
void check_profile(const db::Company& row) {
  for (const auto* f : {&row.legal_rep_last_name, &row.legal_rep_first_name, &row.legal_rep_function})
    if (*f) entry::check_length(**f, 75, "Numele, prenumele și funcția reprezentantului legal au cel mult 75 de caractere.");
  if (row.caen_code) {
    const std::string& c = *row.caen_code;
    if (c.size() != 4 || c.find_first_not_of("0123456789") != std::string::npos)
      throw AppError::validation("Cod CAEN invalid — introduceți 4 cifre (ex. 6201).");
  }
}

// The refusal text in set_next_invoice_number spells this bound out, so both must change together.
constexpr std::int64_t kMaxStartNumber = 999999999;

// The number the next invoice takes, when the user sets it: a company that
// moves from another program continues its series. It never reaches back to a
// number an invoice of the series already holds.
void set_next_invoice_number(db::Connection& c, const db::Company& co, std::int64_t next) {
  if (next < 1 || next > kMaxStartNumber)
    throw AppError::validation("Numărul următoarei facturi trebuie să fie un număr întreg între 1 și 999999999.");
  // Typing the number already due, such as 42 with the counter at 41, writes nothing.
  if (next == co.last_invoice_number + 1) return;
  // The floor is the highest number held in the series, not the counter, so the counter may also
  // move down: with the counter at 500 and 120 the highest used, 121 is accepted and stored as
  // 120, while 120 is refused.
  const std::int64_t used = db::highest_invoice_number(c, co.id, co.invoice_series);
  if (next <= used)
    throw AppError::validation("Numărul " + std::to_string(next) + " este deja folosit: ultima factură din seria " +
                               co.invoice_series + " este " + db::invoice_full_number(co.invoice_series, used) +
                               ". Alegeți un număr mai mare de " + std::to_string(used) + ".");
  db::set_last_invoice_number(c, co.id, next - 1);
}

// What the written invoice could not carry is refused when it is typed.
void check_company_entry(const std::string& legal_name, const std::string& address, const std::string& city,
                         const std::string& county, const std::string& country) {
  entry::check_length(legal_name, entry::kMaxPartyName, entry::kNameTooLong);
  entry::check_length(address, entry::kMaxStreet, entry::kAddressTooLong);
  entry::check_length(city, entry::kMaxCity, entry::kCityTooLong);
  // The county is judged by the country's rules, so callers settle the country first.
  entry::check_county(country, county);
}

// Checks the typed fields, then searches, writes and reloads on one write connection. A taxpayer
// stored as active is a conflict, an inactive one is revived under its old id, and otherwise a new
// id is made.
Json create_company(Ctx&, AppState& state, CreateCompanyInput in) {
  // Checked and stored the way invoices write it: no blanks, upper case.
  const std::string cui = fiscal::stored_fiscal_code(in.cui);
  fiscal::validate_cui(cui);
  in.country = entry::checked_country(in.country);
  check_company_entry(in.legal_name, in.address, in.city, in.county, in.country.value_or("RO"));
  const std::string key = fiscal::cui_match_key(cui);
  const std::int64_t now = now_unix();
  std::string id;
  db::Company out;
  {
    auto c = state.pool->acquire_for_write();
    db::Transaction tx(*c);
    auto found = db::find_company_by_cui_key(*c, key);
    if (found && found->is_active) throw AppError::conflict("Există deja o companie cu CUI " + in.cui);
    db::Company row;
    row.legal_name = in.legal_name;
    row.trade_name = in.trade_name;
    row.registry_number = in.registry_number;
    row.vat_payer = in.vat_payer.value_or(true);
    row.address = in.address;
    row.city = in.city;
    row.country = in.country.value_or("RO");
    row.county = codes::stored_county(in.county, row.country);
    row.postal_code = in.postal_code;
    row.email = in.email;
    row.phone = in.phone;
    row.iban = support::checked_iban(in.iban);
    row.bank_name = in.bank_name;
    row.invoice_series = in.invoice_series.value_or("FACT");
    row.tax_regime = in.tax_regime.value_or("micro");
    row.legal_rep_last_name = profile_text(in.legal_rep_last_name, std::nullopt);
    row.legal_rep_first_name = profile_text(in.legal_rep_first_name, std::nullopt);
    row.legal_rep_function = profile_text(in.legal_rep_function, std::nullopt);
    row.caen_code = profile_text(in.caen_code, std::nullopt);
    // Still ahead of the first write, so a refused profile or IBAN stores nothing.
    check_profile(row);
    if (found) {
      // row.cui stays empty on this path: the revival does not write the code, and the stored one
      // already has the same match key.
      id = row.id = found->id;
      db::revive_company_row(*c, row, now);
    } else {
      id = row.id = new_id();
      row.cui = cui;
      db::insert_company_row(*c, row, now);
    }
    // Neither statement above carries the representative or the CAEN code, so this write completes
    // both paths. On a revival, a profile left out clears the old one, since `row` started blank.
    db::set_company_profile(*c, row);
    // Reloaded because the counter in `row` is still 0, while a revived company keeps its old one.
    // With `row`, asking for 1 would match 0 + 1 and return early, leaving a counter of 41 in
    // place.
    if (in.first_invoice_number) set_next_invoice_number(*c, db::load_company(*c, id), *in.first_invoice_number);
    tx.commit();
    // Reads back what the table holds, including defaults and fields a revival left alone, which
    // `row` lacks.
    out = db::load_company(*c, id);
  }
  // The block has ended, so the write connection is given back before the log turns to the pool. A
  // refused creation leaves no entry.
  db::insert_audit_log(*state.pool, "company_created", "company", id, id, out.cui);
  return out.to_json();
}

// Loads the stored row, lays the patch over it, checks the result and writes the whole card back.
// Load and write share one transaction, so the untouched fields written back are those just read.
Json update_company(Ctx&, AppState& state, std::string id, UpdateCompanyInput in) {
  in.country = entry::checked_country(in.country);
  db::Company out;
  {
    auto c = state.pool->acquire_for_write();
    db::Transaction tx(*c);
    // Kept unchanged for comparison: resending the current VAT flags, as a form that posts all its
    // fields would, passes for every role. Only a real change is refused to a role number above
    // kRoleContabil.
    const db::Company o = db::load_company(*c, id);
    // The VAT status decides how every posted document books its VAT: it is
    // the accountant's to change, like the commands that re-book journals.
    // The rest of the card stays open to an operator.
    if ((in.vat_payer && *in.vat_payer != o.vat_payer) || (in.cash_vat && *in.cash_vat != o.cash_vat))
      if (state.session->snapshot().role > kRoleContabil)
        throw AppError::validation(
            "Doar contabilul sau administratorul poate schimba statutul de TVA al companiei (plătitor de TVA, TVA la "
            "încasare).");
    // An empty text counts as present here and replaces the old value, whereas profile_text turns
    // it into none.
    auto pick = [](const OptText& n, const OptText& old) { return n ? n : old; };
    db::Company row = o;
    row.legal_name = in.legal_name.value_or(o.legal_name);
    row.trade_name = pick(in.trade_name, o.trade_name);
    row.registry_number = pick(in.registry_number, o.registry_number);
    row.vat_payer = in.vat_payer.value_or(o.vat_payer);
    row.address = in.address.value_or(o.address);
    row.city = in.city.value_or(o.city);
    row.country = in.country.value_or(o.country);
    // Stored by the new country's rules. When only the country changes, the old county stays and
    // the check below judges it against the new country.
    row.county = in.county ? codes::stored_county(*in.county, row.country) : o.county;
    row.postal_code = pick(in.postal_code, o.postal_code);
    row.email = pick(in.email, o.email);
    row.phone = pick(in.phone, o.phone);
    // An emptied IBAN goes; a typed one is stored in its compact form once its check digits hold.
    row.iban = in.iban ? support::checked_iban(in.iban) : o.iban;
    row.bank_name = pick(in.bank_name, o.bank_name);
    row.is_active = in.is_active.value_or(o.is_active);
    row.spv_enabled = in.spv_enabled.value_or(o.spv_enabled);
    row.invoice_series = in.invoice_series.value_or(o.invoice_series);
    row.logo_path = pick(in.logo_path, o.logo_path);
    row.cash_vat = in.cash_vat.value_or(o.cash_vat);
    row.tax_regime = in.tax_regime.value_or(o.tax_regime);
    row.legal_rep_last_name = profile_text(in.legal_rep_last_name, o.legal_rep_last_name);
    row.legal_rep_first_name = profile_text(in.legal_rep_first_name, o.legal_rep_first_name);
    row.legal_rep_function = profile_text(in.legal_rep_function, o.legal_rep_function);
    row.caen_code = profile_text(in.caen_code, o.caen_code);
    row.special_vat_code = in.special_vat_code.value_or(o.special_vat_code);
    check_profile(row);
    // Only what changes is judged: older rows keep being editable.
    check_company_entry(in.legal_name ? row.legal_name : "", in.address ? row.address : "", in.city ? row.city : "",
                        in.county || in.country ? row.county : "", row.country);
    db::update_company_row(*c, row, now_unix());
    // `row` carries the new series with the old counter, so a number typed along with a new series
    // is checked against that series' invoices.
    if (in.next_invoice_number) set_next_invoice_number(*c, row, *in.next_invoice_number);
    tx.commit();
    out = db::load_company(*c, id);
  }
  db::insert_audit_log(*state.pool, "company_updated", "company", id, id, std::nullopt);
  return out.to_json();
}

// Zero changed rows is how an unknown id shows; success answers JSON null.
Json delete_company(Ctx&, AppState& state, std::string id) {
  if (db::deactivate_company(*state.pool, id, now_unix()) == 0) throw AppError::not_found();
  return nullptr;
}

Json get_company(Ctx&, AppState& state, std::string id) { return db::load_company(*state.pool, id).to_json(); }

Json list_companies(Ctx&, AppState& state) {
  Json out = Json::array();
  for (auto& co : db::list_active_companies(*state.pool)) out.push_back(co.to_json());
  return out;
}

// Only shows the number: nothing is reserved, so repeated calls give the same one until the
// counter moves.
Json get_next_invoice_number(Ctx&, AppState& state, std::string company_id) {
  const auto stored = db::last_invoice_number(*state.pool, company_id);
  if (!stored) throw AppError::not_found();
  const std::int64_t last = *stored;
  // Adding 1 to the largest value would overflow a signed integer, which is undefined in C++.
  if (last == INT64_MAX) throw AppError::validation(db::kInvoiceNumbersExhausted);
  return last + 1;
}

// ---- turnover ceilings ----

using support::Decimal;
using support::Rounding;

// The ceiling of the year asked about; the table reaches back before any year
// the books can hold, so a missing row is a fault of the table.
Decimal ceiling_of(fiscal::Ceiling which, int year) {
  const auto c = fiscal::ceiling_for_year(which, year);
  if (!c) throw AppError::other("Nu există un plafon definit pentru anul " + std::to_string(year) + ".");
  return c->amount;
}

// The year's issued invoices in lei, summed exactly: subtotal text times the
// stored rate (1 when none), rounded to two decimals and never below 0. A
// subtotal that is not a decimal counts as 0.
Decimal invoice_turnover(db::Pool& pool, db::TurnoverInvoices which, const std::string& company_id,
                         const std::string& first, const std::string& last) {
  // A row of "100.00" at a rate of 4.5 adds 450. The sum is rounded once, at the end: three rows
  // of 0.004 give 0.012 and then 0.01, where rounding each row would give 0.
  Decimal total;
  for (const auto& row : db::list_invoice_amounts(pool, which, company_id, first, last)) {
    std::optional<Decimal> sub;
    if (row.subtotal_text) {
      sub = Decimal::parse(*row.subtotal_text);
    } else if (row.subtotal_number) {
      const double v = *row.subtotal_number;
      // NaN fails this comparison too, so such a row adds nothing, like an infinite or huge one.
      if (std::fabs(v) < 1e15) sub = Decimal::from_double_text(v, 8);
    }
    Decimal rate = Decimal::from_int(1);
    if (row.exchange_rate) {
      const double r = *row.exchange_rate;
      // A rate that is NaN, out of range or not convertible becomes 0, so the invoice adds nothing
      // instead of counting at one to one.
      rate = std::fabs(r) < 1e6 ? Decimal::from_double_text(r, 8).value_or(Decimal{}) : Decimal{};
    }
    if (sub) total += *sub * rate;
  }
  total = total.round_dp(2);
  return total.is_negative() ? Decimal{} : total;
}

std::string year_day(int year, const char* md) { return std::to_string(year) + md; }

// Measures a company not registered for VAT against the registration ceiling. A registered one
// gets the same keys with zero turnover and applicable false, so callers read one shape.
Json vat_registration_status(Ctx&, AppState& state, std::string company_id, int year) {
  const db::Company co = db::load_company(*state.pool, company_id);
  const Decimal ceiling = ceiling_of(fiscal::Ceiling::VatRegistration, year);
  Json j = Json::object();
  if (co.vat_payer) {
    j["applicable"] = false;
    j["level"] = "ok";
    j["ytdTurnoverRon"] = "0";
    j["plafonRon"] = ceiling.to_string();
    j["pct"] = 0;
    return j;
  }
  const Decimal t = invoice_turnover(*state.pool, db::TurnoverInvoices::ValidatedOrStorned, company_id,
                                     year_day(year, "-01-01"), year_day(year, "-12-31"));
  // A turnover of 240000 against a ceiling of 300000 gives 24000000 / 300000 = 80, where
  // approaching starts. A quotient too large for 64 bits becomes 0, but the level compares the
  // amounts first and still says exceeded.
  const std::int64_t pct =
      Decimal::divide(t * Decimal::from_int(100), ceiling, 0).to_int64().value_or(0);
  j["applicable"] = true;
  // Reaching the ceiling exactly already counts as exceeded here; the micro and cash-VAT tests in
  // tax_regime_status need more than the ceiling.
  j["level"] = t >= ceiling ? "exceeded" : pct >= 80 ? "approaching" : "ok";
  j["ytdTurnoverRon"] = t.normalized().to_string();
  j["plafonRon"] = ceiling.to_string();
  j["pct"] = pct;
  return j;
}

// Thousands separated by dots: "5.000.000".
std::string dotted(const Decimal& whole) {
  std::string s = whole.to_fixed(0);
  // "1234567" has 7 characters: a dot goes in at 4, giving "1234.567", then at 1, giving
  // "1.234.567". Going right to left keeps the remaining positions valid, and i > 0 keeps "100"
  // from getting a leading dot.
  for (int i = static_cast<int>(s.size()) - 3; i > 0; i -= 3) s.insert(static_cast<std::size_t>(i), 1, '.');
  return s;
}

// Measures one turnover against two ceilings: the micro one, set in euro and converted with the
// caller's rate, and the cash-VAT one in lei. Each level stays "na" unless the company is under
// that regime.
Json tax_regime_status(Ctx&, AppState& state, std::string company_id, int year, double eur_ron) {
  const db::Company co = db::load_company(*state.pool, company_id);
  const std::string first = year_day(year, "-01-01"), last = year_day(year, "-12-31");
  Decimal t;
  // The condition tests presence, not size: a ledger turnover of 0 is used as it is, and invoices
  // are summed only when the ledger gives no figure.
  if (auto ledger = db::turnover_between(*state.pool, company_id, first, last)) {
    t = *ledger;
  } else {
    t = invoice_turnover(*state.pool, db::TurnoverInvoices::ValidatedOriginals, company_id, first, last);
  }
  // Lei per euro; anything but a positive finite number gives no ceiling.
  Decimal rate;
  if (std::isfinite(eur_ron) && eur_ron > 0 && eur_ron < 1e12)
    rate = Decimal::from_double_text(eur_ron, 12).value_or(Decimal{});
  const Decimal cash_ceiling = ceiling_of(fiscal::Ceiling::CashVat, year);
  const Decimal micro_eur = ceiling_of(fiscal::Ceiling::MicroEnterprise, year);
  // At 5 lei per euro, 100000 EUR become 500000 lei. An unusable rate leaves `rate` at 0, and so
  // the ceiling.
  const Decimal ceiling = micro_eur * rate;
  Json j = Json::object();
  j["taxRegime"] = co.tax_regime;
  j["ytdTurnoverRon"] = t.to_fixed(2);
  // Cut rather than rounded up, so the ceiling shown is not above the one compared with.
  j["ceilingRon"] = ceiling.to_fixed(2, Rounding::TowardZero);
  std::int64_t pct = 0;
  Json level = "na", note = nullptr;
  if (co.tax_regime == "micro") {
    // Keeps a zero ceiling out of the division: a turnover of 0 is then ok and any other exceeded.
    if (ceiling.is_zero()) {
      level = t.is_zero() ? "ok" : "exceeded";
    } else {
      try {
        // Half-even rounding to a whole percent: 79.5 becomes 80 and reads approaching, 80.5 also
        // becomes 80, and 79.4 becomes 79 and stays ok.
        pct = Decimal::divide(t * Decimal::from_int(100), ceiling, 0, Rounding::HalfEven).to_int64().value_or(0);
      } catch (const support::DecimalOverflow&) {
        // The percentage is lost, but a turnover above the ceiling still reads exceeded, as the
        // next test compares the amounts.
        pct = 0;
      }
      level = t > ceiling ? "exceeded" : pct >= 80 ? "approaching" : "ok";
    }
    if (level == "approaching")
      note = "Vă apropiați de plafonul micro de " + dotted(micro_eur) +
             " EUR — monitorizați cifra de afaceri pentru a anticipa trecerea la impozit pe profit.";
    else if (level == "exceeded")
      note = "Ați depășit plafonul micro de " + dotted(micro_eur) +
             " EUR. Treceți la impozit pe profit (16%) începând cu trimestrul în care a fost depășit plafonul "
             "(OUG 89/2025).";
  }
  j["pct"] = pct;
  j["level"] = level;
  j["note"] = note;
  j["cashVatPlafonRon"] = cash_ceiling.to_fixed(2);
  Json cash_level = "na", cash_note = nullptr;
  if (co.cash_vat) {
    if (t > cash_ceiling) {
      cash_level = "exceeded";
      cash_note = "Ați depășit plafonul TVA la încasare de " + dotted(cash_ceiling) +
                  " lei. Treceți la exigibilitate normală de la sfârșitul perioadei fiscale următoare celei în care "
                  "l-ați depășit; depuneți declarația de mențiuni până pe 20 (OUG 8/2026).";
    } else if (t * Decimal::from_int(100) >= cash_ceiling * Decimal::from_int(80)) {
      // Decided on exact products, not a rounded percent: with a ceiling of 5000000, a turnover of
      // 4000000 reads approaching and 3999999.99 is still ok.
      cash_level = "approaching";
      cash_note = "Vă apropiați de plafonul TVA la încasare de " + dotted(cash_ceiling) +
                  " lei — monitorizați cifra de afaceri.";
    } else {
      cash_level = "ok";
    }
  }
  j["cashVatLevel"] = cash_level;
  j["cashVatNote"] = cash_note;
  return j;
}

}  // namespace

// The names follow each handler's parameters after Ctx, in the same order, so a parameter added or
// moved there must be changed here too.
static void register_company_commands(CommandTable& t) {
  t.add("create_company", Mode::Async, create_company, {"state", "input"});
  t.add("update_company", Mode::Async, update_company, {"state", "id", "input"});
  t.add("delete_company", Mode::Async, delete_company, {"state", "id"});
  t.add("get_company", Mode::Async, get_company, {"state", "id"});
  t.add("list_companies", Mode::Async, list_companies, {"state"});
  t.add("get_next_invoice_number", Mode::Async, get_next_invoice_number, {"state", "companyId"});
  t.add("vat_registration_status", Mode::Async, vat_registration_status, {"state", "companyId", "year"});
  t.add("tax_regime_status", Mode::Async, tax_regime_status, {"state", "companyId", "year", "eurRon"});
}

// A namespace-scope object, so its constructor receives the family name and the function above
// during static initialisation, without a call from the rest of this code.
const FamilyRegistrar kFamily("companies", register_company_commands);

}  // namespace tavorin::cmd
