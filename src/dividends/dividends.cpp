// The rules of the dividend register; its statements are in dividends_store.cpp.
#include "dividends/dividends.h"

#include "companies/companies.h"
#include "dividends/dividends_store.h"
#include "error/app_error.h"
#include "ledger/posting.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/decimal.h"
#include "support/fiscal_code.h"
#include "support/fiscal_constants.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "support/text_limits.h"

namespace tavorin::dividends {

namespace {

using support::Decimal;

// One value serves as the journal type, as the source type, and, together with the dividend's id,
// as the key by which delete_dividend finds the journal again. Changing it would leave journals
// already posted under the old value out of that lookup.
constexpr const char* kSource = "DIVIDEND";

// Trimmed; a blank text counts as absent.
std::optional<std::string> trimmed_or_none(const std::optional<std::string>& v) {
  if (!v) return std::nullopt;
  std::string t = text::trim(*v);
  if (t.empty()) return std::nullopt;
  return t;
}

// The match is exact: "PJ" alone gives "PJ", while "pj", " PJ", null and absence all give "PF".
// Values written through here are therefore always one of the two.
std::string beneficiary_type_of(const std::optional<std::string>& v) { return v && *v == "PJ" ? "PJ" : "PF"; }

// A non-blank payment date must be a real day: an unreadable one would move
// the tax deadline without anyone seeing why.
std::optional<std::string> checked_payment_date(const std::optional<std::string>& v) {
  auto t = trimmed_or_none(v);
  // Null and blank text pass as none, which means not paid yet; the trimmed text is what gets
  // stored.
  if (t && !dates::parse_date(*t)) throw AppError::validation(kPaymentDateInvalid);
  return t;
}

// A missing CNP is accepted, since the beneficiary's data may be completed later; a CNP that is
// given must be valid after trimming.
std::optional<std::string> checked_cnp(const std::optional<std::string>& v) {
  auto t = trimmed_or_none(v);
  if (t && !fiscal::is_valid_cnp(*t)) throw AppError::validation(kCnpInvalid);
  return t;
}

// The callers pass the texts as received, before any trimming, so blanks around a country or
// foreign identifier are still in the text measured here.
void check_lengths(const std::optional<std::string>& shareholder, const std::optional<std::string>& note,
                   const std::optional<std::string>& country, const std::optional<std::string>& foreign_tax_id) {
  text::check_max_chars(shareholder, text::kMaxName, "Beneficiar — nume");
  text::check_max_chars(note, text::kMaxNote, "Notă");
  text::check_max_chars(country, text::kMaxDocNumber, "Țara de rezidență");
  text::check_max_chars(foreign_tax_id, text::kMaxDocNumber, "NIF / cod fiscal străin");
}

// Keeps apart the three states an update needs: a missing key leaves `present` false, a null sets
// `present` with no value, and a value sets both. Reading the field as a plain optional would
// merge the first two, and an untouched field would be cleared.
template <class T>
Patch<T> patch_field(const Json& obj, const char* key) {
  Patch<T> p;
  auto it = obj.find(key);
  if (it == obj.end()) return p;
  p.present = true;
  p.value = args::decode<std::optional<T>>(*it);
  return p;
}

}  // namespace

// Flags that come without a value get defaults here: resident is true, interim and exempt are
// false. Dates, amounts and the CNP stay raw texts, which create_dividend checks.
DividendInput DividendInput::decode(const Json& v) {
  args::expect_object(v, "DividendInput");
  DividendInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.distribution_date = args::field<std::string>(v, "distributionDate");
  in.payment_date = args::field<std::optional<std::string>>(v, "paymentDate");
  in.gross_amount = args::field<std::string>(v, "grossAmount");
  in.interim_2025 = args::field<std::optional<bool>>(v, "interim2025").value_or(false);
  in.shareholder = args::field<std::optional<std::string>>(v, "shareholder");
  in.beneficiary_cnp = args::field<std::optional<std::string>>(v, "beneficiaryCnp");
  in.beneficiary_resident = args::field<std::optional<bool>>(v, "beneficiaryResident").value_or(true);
  in.beneficiary_type = args::field<std::optional<std::string>>(v, "beneficiaryType");
  in.beneficiary_country = args::field<std::optional<std::string>>(v, "beneficiaryCountry");
  in.beneficiary_foreign_tax_id = args::field<std::optional<std::string>>(v, "beneficiaryForeignTaxId");
  in.exempt_art43_4 = args::field<std::optional<bool>>(v, "exemptArt434").value_or(false);
  in.note = args::field<std::optional<std::string>>(v, "note");
  return in;
}

// The gross amount, distribution date, interim flag and exemption are not read, so an update
// cannot change anything the posted journal was computed from.
DividendBeneficiaryUpdate DividendBeneficiaryUpdate::decode(const Json& v) {
  args::expect_object(v, "DividendBeneficiaryUpdate");
  DividendBeneficiaryUpdate up;
  up.id = args::field<std::string>(v, "id");
  up.company_id = args::field<std::string>(v, "companyId");
  up.payment_date = patch_field<std::string>(v, "paymentDate");
  up.shareholder = patch_field<std::string>(v, "shareholder");
  up.beneficiary_cnp = patch_field<std::string>(v, "beneficiaryCnp");
  up.beneficiary_resident = patch_field<bool>(v, "beneficiaryResident");
  up.beneficiary_type = patch_field<std::string>(v, "beneficiaryType");
  up.beneficiary_country = patch_field<std::string>(v, "beneficiaryCountry");
  up.beneficiary_foreign_tax_id = patch_field<std::string>(v, "beneficiaryForeignTaxId");
  up.note = patch_field<std::string>(v, "note");
  return up;
}

// Net is taken by subtraction from the rounded tax, not rounded on its own, so tax + net equals
// gross to the ban. For gross 100.05 at 10%, the tax 10.005 becomes 10.01 and the net is 90.04. At
// rate 0 the net equals the gross.
DividendAmounts dividend_amounts(const Decimal& gross, int rate) {
  const Decimal tax = (gross * Decimal::from_int(rate).div100()).round_dp(2);
  const Decimal net = gross - tax;
  return {gross.to_string(), tax.to_fixed(2), net.to_fixed(2)};
}

std::string dividend_journal_description(std::string_view date, int rate, bool exempt) {
  std::string d = "Repartizare dividende " + std::string(date);
  if (exempt) return d + " (scutit art. 43 alin. (4) C.fisc.)";
  return d + " (impozit " + std::to_string(rate) + "%)";
}

// Input checks and amounts come before the transaction, so refused input never opens one. What
// depends on the books, the company and the month's lock, is checked inside it.
Dividend create_dividend(db::Pool& pool, const DividendInput& in) {
  const std::string date = text::trim(in.distribution_date);
  // The length test holds the text to the ten characters of YYYY-MM-DD. The store sorts this
  // column as text and reads the year from its first four characters, so a looser form would upset
  // both.
  if (date.size() != 10 || !dates::parse_date(date)) throw AppError::validation(kDistributionDateInvalid);
  const Decimal parsed = support::parse_decimal_or_refuse(in.gross_amount, kGrossInvalid);
  // Rounding precedes the sign test, so the amount tested is the one stored: 0.004 becomes 0.00
  // and is refused, while 0.005 becomes 0.01 and passes.
  const Decimal gross = parsed.round_dp(2);
  if (!(gross > Decimal{})) throw AppError::validation(kGrossNotPositive);
  const auto payment_date = checked_payment_date(in.payment_date);
  const auto cnp = checked_cnp(in.beneficiary_cnp);
  const std::string type = beneficiary_type_of(in.beneficiary_type);
  // This tests the normalized type, so an exempt dividend sent without a type counts as "PF" and
  // is refused.
  if (in.exempt_art43_4 && !(type == "PJ" && in.beneficiary_resident))
    throw AppError::validation(kExemptOnlyResidentPj);
  // The rate follows the distribution date, not the payment date; a payment recorded later leaves
  // the tax as it is.
  const int rate = in.exempt_art43_4 ? 0 : fiscal::dividend_tax_rate(date, in.interim_2025);
  const auto amounts = dividend_amounts(gross, rate);
  check_lengths(in.shareholder, in.note, in.beneficiary_country, in.beneficiary_foreign_tax_id);

  store::NewDividend row;
  Dividend& d = row.d;
  // The id is made before the transaction because the row and the journal header both carry it; it
  // is the link between them.
  d.id = new_id();
  d.company_id = in.company_id;
  d.distribution_date = date;
  d.payment_date = payment_date;
  d.gross_amount = amounts.gross;
  d.tax_rate = rate;
  d.tax_amount = amounts.tax;
  d.net_amount = amounts.net;
  d.interim_2025 = in.interim_2025;
  d.shareholder = in.shareholder;
  d.beneficiary_cnp = cnp;
  d.beneficiary_resident = in.beneficiary_resident;
  d.beneficiary_type = type;
  d.beneficiary_country = trimmed_or_none(in.beneficiary_country);
  d.beneficiary_foreign_tax_id = trimmed_or_none(in.beneficiary_foreign_tax_id);
  d.exempt_art43_4 = in.exempt_art43_4;
  d.note = in.note;
  row.created_at = now_unix();

  ledger::GlPosting header;
  header.company_id = in.company_id;
  header.journal_id = "DIVERSE";
  header.journal_type = kSource;
  header.source_type = kSource;
  header.source_id = d.id;
  header.transaction_date = date;
  header.description = dividend_journal_description(date, rate, in.exempt_art43_4);
  // The net is parsed back from the text stored in the row, so journal and register cannot differ
  // by a rounding. The lines balance because net = gross − tax: 1000 at 10% debits 117 with 1000
  // and credits 457 with 900 and 446 with 100.
  std::vector<ledger::GlPostingLine> lines = {{"117", gross, Decimal{}},
                                              {"457", Decimal{}, Decimal::parse_or_zero(amounts.net)}};
  // When exempt, the net equals the gross, so the first two lines already balance.
  if (!in.exempt_art43_4) lines.push_back({"446", Decimal{}, Decimal::parse_or_zero(amounts.tax)});

  // The row and its journal commit together or not at all; the month's lock
  // is checked on this transaction before either is written, so a lock that
  // committed first always stops it and a later one waits for this commit.
  return db::with_transaction(pool, [&](db::Connection& c) {
    db::load_company(c, in.company_id);
    ledger::ensure_period_unlocked(c, in.company_id, date, "nota contabilă nu poate fi postată");
    store::insert_dividend(c, row);
    test_hooks::pause_point("dividends.create.after_row");
    ledger::post_gl_journal(c, header, lines);
    // Read back on the same connection, which sees the row before it is committed. The record
    // returned also has its tax deadline, which `d` lacks because it is computed on reading.
    return fetch_dividend(c, d.id, in.company_id);
  });
}

// Completes or corrects the beneficiary's data and the payment date. Amounts, rate and
// distribution date stay, so the journal needs no new posting.
Dividend update_dividend_beneficiary(db::Pool& pool, const DividendBeneficiaryUpdate& up) {
  std::optional<std::string> cnp, payment_date;
  // Only fields sent are validated; a stored value the caller leaves out is kept without a new
  // check.
  if (up.beneficiary_cnp.present) cnp = checked_cnp(up.beneficiary_cnp.value);
  if (up.payment_date.present) payment_date = checked_payment_date(up.payment_date.value);
  check_lengths(up.shareholder.value, up.note.value, up.beneficiary_country.value,
                up.beneficiary_foreign_tax_id.value);

  return db::with_transaction(pool, [&](db::Connection& c) {
    // The store writes all the beneficiary columns at once, so fields not sent must be filled from
    // the stored row. Reading it inside the writing transaction keeps those values from being
    // stale.
    const Dividend cur = fetch_dividend(c, up.id, up.company_id);
    store::BeneficiaryColumns cols;
    cols.payment_date = up.payment_date.present ? payment_date : cur.payment_date;
    cols.shareholder = up.shareholder.present ? up.shareholder.value : cur.shareholder;
    cols.beneficiary_cnp = up.beneficiary_cnp.present ? cnp : cur.beneficiary_cnp;
    // Tests the value rather than `present`, which is how a null keeps the stored residence.
    cols.beneficiary_resident = up.beneficiary_resident.value.value_or(cur.beneficiary_resident);
    // A null sent for the type does not clear it but gives "PF", as beneficiary_type_of does for
    // none.
    cols.beneficiary_type =
        up.beneficiary_type.present ? beneficiary_type_of(up.beneficiary_type.value) : cur.beneficiary_type;
    cols.note = up.note.present ? up.note.value : cur.note;
    cols.beneficiary_country =
        up.beneficiary_country.present ? trimmed_or_none(up.beneficiary_country.value) : cur.beneficiary_country;
    cols.beneficiary_foreign_tax_id = up.beneficiary_foreign_tax_id.present
                                          ? trimmed_or_none(up.beneficiary_foreign_tax_id.value)
                                          : cur.beneficiary_foreign_tax_id;
    // An exempt distribution carries no tax and no 446 line: a beneficiary
    // that would owe tax cannot take it over unchanged.
    if (cur.exempt_art43_4 && !(cols.beneficiary_type == "PJ" && cols.beneficiary_resident))
      throw AppError::validation(kExemptOnlyResidentPj);
    if (!store::update_beneficiary(c, up.id, up.company_id, cols)) throw AppError::not_found();
    return fetch_dividend(c, up.id, up.company_id);
  });
}

// Both lock checks come before the first write. The row and its journal then go in one
// transaction, so neither is left without the other.
void delete_dividend(db::Pool& pool, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) {
    // Supplies the distribution date for the lock check below and refuses an id that is not this
    // company's.
    const Dividend cur = fetch_dividend(c, id, company_id);
    constexpr const char* what = "dividendul nu poate fi șters";
    // The month of the journal as posted, and the distribution's own month:
    // a locked month keeps both the row and the journal.
    if (const auto journal_date = ledger::source_journal_date(c, company_id, kSource, id))
      ledger::ensure_period_unlocked(c, company_id, *journal_date, what);
    // Runs even when no journal was found. With a journal dated in April for a distribution of
    // March, both months must be open.
    ledger::ensure_period_unlocked(c, company_id, cur.distribution_date, what);
    if (store::delete_dividend(c, id, company_id) == 0) throw AppError::not_found();
    test_hooks::pause_point("dividends.delete.after_row");
    ledger::delete_source_journal(c, company_id, kSource, id);
  });
}

}  // namespace tavorin::dividends
