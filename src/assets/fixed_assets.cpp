/*
 * Keeps a company's register of fixed assets and writes the ledger journals that follow from it.
 * Creating, changing, depreciating, revaluing and disposing each run inside one transaction, so
 * the register rows and their journals go through the same connection. The monthly run stores one
 * charge per asset and month; revaluation and disposal later add up those stored charges, and a
 * revaluation's fair value becomes the base of the months after it. A journal is found again by
 * its source type and source id, which is how a repeated step replaces or removes its own journal
 * instead of adding another. The asset id or the month's first and last day must therefore be
 * spelled the same way wherever such a key is built.
 */
#include "assets/fixed_assets.h"

#include "support/plausible.h"

#include <algorithm>
#include <map>

#include "assets/acquisition_links.h"
#include "assets/assets_store.h"
#include "assets/schedules.h"
#include "db/period_locks.h"
#include "db/row.h"
#include "error/app_error.h"
#include "ledger/posting.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/ro_forms.h"
#include "support/test_hooks.h"
#include "support/text.h"

namespace tavorin::assets {

namespace {

const char* const kLifeRefusal = "Durata de amortizare trebuie să fie de cel puțin 1 lună.";
const char* const kLifeField = "Durata de amortizare";
// Starts with a space because it is appended to the name of a date. One side of that addition has
// to be a std::string, since two character pointers cannot be added.
const char* const kDateFormat = " invalidă — folosiți formatul AAAA-LL-ZZ.";

// Amounts as the register writes them: two decimals, further digits cut off.
std::string cut2(const Decimal& d) { return d.to_fixed(2, support::Rounding::TowardZero); }

// The length test holds an accepted date to ten bytes, so callers can cut the month with substr(0,
// 7) and compare dates as text.
bool valid_date(std::string_view s) { return s.size() == 10 && dates::parse_date(s).has_value(); }

// A missing text and one made only of spaces count the same. Where an update must tell "not sent"
// from "sent empty", it tests the optional itself instead.
bool blank(const OptText& t) { return !t || text::trim(*t).empty(); }

}  // namespace

// ---- records -------------------------------------------------------------------

bool FixedAsset::disposed() const { return disposal_date && !text::trim(*disposal_date).empty(); }

// The keys are the ones FixedAssetInput::decode reads for the same data. Optional values that are
// unset go out as null, so the set of keys is the same for every asset.
Json FixedAsset::to_json() const {
  Json o;
  o["id"] = id;
  o["companyId"] = company_id;
  o["assetCode"] = asset_code;
  o["accountId"] = account_id;
  o["description"] = description;
  o["valuationClass"] = valuation_class;
  o["supplierId"] = supplier_id;
  o["supplierName"] = supplier_name;
  o["dateOfAcquisition"] = date_of_acquisition;
  o["startUpDate"] = start_up_date;
  o["acquisitionCost"] = acquisition_cost;
  o["lifeMonths"] = life_months;
  o["depreciationMethod"] = depreciation_method;
  o["depreciationPct"] = depreciation_pct;
  o["disposalDate"] = db::json_or_null(disposal_date);
  o["active"] = active;
  o["createdAt"] = created_at;
  o["updatedAt"] = updated_at;
  o["fiscalMethod"] = db::json_or_null(fiscal_method);
  o["isNew"] = is_new;
  o["subgroup"] = db::json_or_null(subgroup);
  o["acquisitionSource"] = db::json_or_null(acquisition_source);
  o["receivedInvoiceId"] = db::json_or_null(received_invoice_id);
  // Both branches are wrapped in Json because the conditional operator needs one common type for
  // the number and the null.
  o["receivedLinePosition"] = received_line_position ? Json(*received_line_position) : Json(nullptr);
  return o;
}

// The type asked for tells which fields may be left out. The optional ones stay optional in the
// result, which lets creation fill in a default where an update keeps the stored value.
FixedAssetInput FixedAssetInput::decode(const Json& v) {
  args::expect_object(v, "FixedAssetInput");
  FixedAssetInput in;
  in.asset_code = args::field<std::string>(v, "assetCode");
  in.account_id = args::field<OptText>(v, "accountId");
  in.description = args::field<std::string>(v, "description");
  in.valuation_class = args::field<OptText>(v, "valuationClass");
  in.supplier_id = args::field<OptText>(v, "supplierId");
  in.supplier_name = args::field<OptText>(v, "supplierName");
  in.date_of_acquisition = args::field<std::string>(v, "dateOfAcquisition");
  in.start_up_date = args::field<OptText>(v, "startUpDate");
  in.acquisition_cost = args::field<std::string>(v, "acquisitionCost");
  in.life_months = args::field<std::optional<std::int64_t>>(v, "lifeMonths");
  in.depreciation_method = args::field<OptText>(v, "depreciationMethod");
  in.depreciation_pct = args::field<OptText>(v, "depreciationPct");
  in.disposal_date = args::field<OptText>(v, "disposalDate");
  in.active = args::field<std::optional<bool>>(v, "active");
  in.fiscal_method = args::field<OptText>(v, "fiscalMethod");
  in.is_new = args::field<std::optional<bool>>(v, "isNew");
  in.subgroup = args::field<OptText>(v, "subgroup");
  in.acquisition_source = args::field<OptText>(v, "acquisitionSource");
  in.received_invoice_id = args::field<OptText>(v, "receivedInvoiceId");
  in.received_line_position = args::field<std::optional<std::int64_t>>(v, "receivedLinePosition");
  in.confirm_other_acquisition = args::field<std::optional<bool>>(v, "confirmOtherAcquisition");
  return in;
}

// Amounts leave as the stored decimal texts, not as JSON numbers, so no digit changes on the way
// through a floating-point type.
Json AssetRevaluation::to_json() const {
  Json o;
  o["id"] = id;
  o["companyId"] = company_id;
  o["assetId"] = asset_id;
  o["revaluationDate"] = revaluation_date;
  o["fairValue"] = fair_value;
  o["priorNetValue"] = prior_net_value;
  o["priorCost"] = prior_cost;
  o["priorAccumulated"] = prior_accumulated;
  o["surplusOrDeficit"] = surplus_or_deficit;
  o["reserveMovement"] = reserve_movement;
  o["incomeAmount"] = income_amount;
  o["expenseAmount"] = expense_amount;
  o["method"] = method;
  o["createdAt"] = created_at;
  return o;
}

Json DepreciationRunResult::to_json() const {
  Json o;
  // Made an array before the loop, so a run with no charged asset gives an empty list rather than
  // null.
  Json list = Json::array();
  for (const auto& s : states) {
    Json e;
    e["assetId"] = s.asset_id;
    e["assetCode"] = s.asset_code;
    e["description"] = s.description;
    e["monthlyCharge"] = s.monthly_charge;
    e["accumulated"] = s.accumulated;
    e["bookValue"] = s.book_value;
    e["expenseAcct"] = s.expense_acct;
    e["amortAcct"] = s.amort_acct;
    list.push_back(std::move(e));
  }
  o["states"] = std::move(list);
  o["totalAmount"] = total_amount;
  o["posted"] = posted;
  o["entryDate"] = entry_date;
  return o;
}

// The three amounts repeated beside the row are read from that same row, so the two copies cannot
// differ.
Json RevaluationResult::to_json() const {
  Json o;
  o["revaluation"] = revaluation.to_json();
  o["reserveMovement"] = revaluation.reserve_movement;
  o["income7558"] = revaluation.income_amount;
  o["expense655"] = revaluation.expense_amount;
  return o;
}

// ---- read functions ------------------------------------------------------------

FixedAsset load_fixed_asset(db::Connection& c, std::string_view company_id, std::string_view id) {
  // The lookup goes by id alone, so the company has to be compared here. An asset of another
  // company answers the same not_found as an unknown id.
  auto a = store::find_asset(c, id);
  if (!a || a->company_id != company_id) throw AppError::not_found();
  return std::move(*a);
}

FixedAsset load_fixed_asset(db::Pool& pool, std::string_view company_id, std::string_view id) {
  // Takes a connection of its own. Inside a transaction use the overload above with the
  // transaction's connection, so that the read sees what has been written there.
  auto c = pool.acquire();
  return load_fixed_asset(*c, company_id, id);
}

std::vector<FixedAsset> list_fixed_assets(db::Connection& c, std::string_view company_id) {
  return store::list_assets(c, company_id);
}

std::vector<FixedAsset> list_fixed_assets(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  return store::list_assets(*c, company_id);
}

std::vector<DepreciationRow> list_asset_depreciation(db::Connection& c, std::string_view company_id,
                                                     std::string_view from_period, std::string_view to_period) {
  return store::rows_between(c, company_id, from_period, to_period);
}

std::vector<StoredAssetTransaction> list_asset_transactions(db::Connection& c, std::string_view company_id,
                                                            std::string_view from, std::string_view to) {
  return store::asset_transactions_between(c, company_id, from, to);
}

std::vector<AssetRevaluation> list_asset_revaluations(db::Connection& c, std::string_view company_id,
                                                      const OptText& asset_id) {
  // The two queries are not ordered alike. The one for a single asset ends with its latest
  // revaluation, and revalue_fixed_asset and dispose_asset rely on that when they take back().
  if (asset_id) return store::asset_revaluations(c, company_id, *asset_id);
  return store::company_revaluations_newest_first(c, company_id);
}

std::vector<AssetRevaluation> list_asset_revaluations(db::Pool& pool, std::string_view company_id,
                                                      const OptText& asset_id) {
  auto c = pool.acquire();
  return list_asset_revaluations(*c, company_id, asset_id);
}

// ---- the register --------------------------------------------------------------

namespace {

// Expects text already trimmed by the caller. The accepted values named in the message are typed
// out by hand, so they must be kept in step with is_depreciation_method.
void check_method(std::string_view trimmed) {
  if (!is_depreciation_method(trimmed))
    throw AppError::validation("Metodă de amortizare nesuportată: '" + std::string(trimmed) +
                               "'. Valori acceptate: liniara, degresiva, accelerata, super_accelerata.");
}

void check_super_accelerated(const FixedAssetInput& in) {
  // An absent flag passes, because card_of stores true for it on a new card. The subgroup has no
  // such default and must be sent.
  if (in.is_new && !*in.is_new)
    throw AppError::validation("Super-accelerată (OUG 8/2026) se aplică doar activelor NOI (is_new = true).");
  if (!in.subgroup || text::trim(*in.subgroup) != "2.1")
    throw AppError::validation("Super-accelerată (OUG 8/2026) se aplică doar activelor din subgrupa 2.1 (HG 2139/2004).");
  // The commissioning date decides the year, with the acquisition date standing in when none is
  // sent. An asset bought on 2025-12-20 and commissioned on 2026-01-10 passes; one commissioned on
  // 2025-12-28 does not.
  const std::string& date =
      in.start_up_date && !in.start_up_date->empty() ? *in.start_up_date : in.date_of_acquisition;
  if (parse_ym(date).first != 2026)
    throw AppError::validation("Super-accelerată (OUG 8/2026) se aplică doar activelor puse în funcțiune în 2026.");
}

// The acquisition date is required, while the other two are checked only when they hold some text.
// A date made only of spaces is not empty here, so it is refused instead of being taken as
// missing.
void check_dates(const FixedAssetInput& in) {
  if (!valid_date(in.date_of_acquisition))
    throw AppError::validation(std::string("Data achiziției") + kDateFormat);
  if (in.start_up_date && !in.start_up_date->empty() && !valid_date(*in.start_up_date))
    throw AppError::validation(std::string("Data punerii în funcțiune") + kDateFormat);
  if (in.disposal_date && !in.disposal_date->empty() && !valid_date(*in.disposal_date))
    throw AppError::validation(std::string("Data scoaterii din uz") + kDateFormat);
}

// A typed cost: a plain decimal, or one in scientific notation ("1.5e3").
std::optional<Decimal> read_cost_number(const std::string& t) {
  // Plain decimals are settled here; the exponent form is tried only when this parse fails.
  if (auto d = Decimal::parse(t)) return d;
  const auto e = t.find_first_of("eE");
  if (e == std::string::npos) return std::nullopt;
  // The text is split at the first e or E: "1.5e3" gives the mantissa 1.5 and the exponent text
  // "3", and the loop below turns them into 1500.
  auto mantissa = Decimal::parse(t.substr(0, e));
  std::string exp = t.substr(e + 1);
  if (!mantissa || exp.empty()) return std::nullopt;
  bool neg = false;
  // One leading sign is taken off, so that the digits-only test below can refuse a second sign or
  // any other character.
  if (exp[0] == '+' || exp[0] == '-') {
    neg = exp[0] == '-';
    exp.erase(0, 1);
  }
  // At most two digits are let through, which keeps the exponent between 0 and 99. The conversion
  // to int therefore cannot fail, and the loop has a small upper limit.
  if (exp.empty() || exp.size() > 2 || exp.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int n = std::stoi(exp);
  // An exception from the arithmetic, such as a value too large for Decimal, becomes "not a
  // number", so the user sees the ordinary message about an invalid cost.
  try {
    Decimal v = *mantissa;
    // Dividing by 100 and multiplying by 10 moves the point one place to the left: 15e-1 goes from
    // 15 to 0.15 and then to 1.5.
    for (int i = 0; i < n; ++i) v = neg ? v.div100() * Decimal::from_int(10) : v * Decimal::from_int(10);
    return v.normalized();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The cost as stored, or none for a blank text.
std::optional<std::string> read_cost(const std::string& sent) {
  // A blank cost is kept apart from a typed zero. Creation stores "0" for it unless an invoice
  // line supplies the amount, and an update leaves the stored cost alone.
  const std::string t = text::trim(sent);
  if (t.empty()) return std::nullopt;
  const auto d = read_cost_number(t);
  if (!d) throw AppError::validation("Cost invalid — folosiți 1234.56.");
  if (d->is_negative()) throw AppError::validation("Costul nu poate fi negativ.");
  support::check_plausible_amount(*d, "Cost de achiziție");
  // The cost is not rounded here; acquisition_lines rounds to two decimals when it books the
  // amount.
  return d->to_string();
}

constexpr const char* kLineSourceRefusal =
    "Un mijloc fix cumpărat pe o linie de factură primită are proveniența „factura”: factura îl înregistrează, fișa "
    "nu înregistrează a doua intrare.";

constexpr const char* kAcquisitionLocked = "intrarea mijlocului fix nu poate fi (re)înregistrată";

// The source as typed, trimmed; none for a blank text.
OptText read_source(const OptText& sent) {
  if (blank(sent)) return std::nullopt;
  const std::string t = text::trim(*sent);
  // The comparison is exact, so "Factura" with a capital is refused. The word chosen steers
  // acquisition_lines: "factura" books nothing, "furnizor" credits 404 and "preluare" credits 891.
  if (t != "factura" && t != "furnizor" && t != "preluare")
    throw AppError::validation("Proveniență invalidă: '" + t + "'. Valori acceptate: factura, furnizor, preluare.");
  return t;
}

// The asset's acquisition journal, written again from its card (or removed
// when the card books none), under the lock of the acquisition's month.
void post_acquisition(db::Connection& c, const FixedAsset& a) {
  const auto lines = acquisition_lines(a);
  // A card whose source turned to "factura", or whose cost fell to zero, may still have a journal
  // from before. Without this removal the ledger would keep an entry the card no longer accounts
  // for.
  if (lines.empty()) {
    ledger::delete_source_journal(c, a.company_id, "ASSET_ACQ", a.id);
    return;
  }
  // Entries are numbered from 1, each taking the size of the list before it is added plus one.
  std::vector<ledger::GlEntry> entries;
  for (const auto& l : lines)
    entries.push_back(ledger::plain_gl_entry(static_cast<std::int64_t>(entries.size() + 1), l.account, l.debit, l.credit));
  ledger::GlJournal j;
  // The journal gets a new id on each rewrite. What ties it to the card is the pair of "ASSET_ACQ"
  // and the asset id, and delete_fixed_asset removes it by that same pair.
  j.id = new_id();
  j.company_id = a.company_id;
  j.journal_id = "MIJLOACE_FIXE";
  j.journal_type = "ASSET_ACQ";
  j.transaction_id = "MF-" + a.asset_code;
  j.transaction_date = a.date_of_acquisition;
  j.description = "Intrare mijloc fix " + a.asset_code + " " + a.description;
  j.source_type = "ASSET_ACQ";
  j.source_id = a.id;
  ledger::replace_gl_journal(c, std::move(j), std::move(entries), kAcquisitionLocked);
}

// The line the input names, both halves or neither; none for neither.
std::optional<std::pair<std::string, std::int64_t>> named_line(const FixedAssetInput& in) {
  // An invoice id of spaces counts as missing, so sending it together with a position is refused,
  // just like an invoice without a position.
  const bool invoice = !blank(in.received_invoice_id);
  if (invoice != in.received_line_position.has_value())
    throw AppError::validation("Indicați atât factura primită, cât și linia ei pe care a fost cumpărat mijlocul fix.");
  if (!invoice) return std::nullopt;
  return std::make_pair(text::trim(*in.received_invoice_id), *in.received_line_position);
}

// Ties the card to the invoice's line: the line is booked on a fixed-asset
// account and tied to no other card; the card takes the line's account (an
// analytic of the one typed), and the supplier and the cost in lei when it
// names none. The purchase books the acquisition, the card none.
void tie_to_line(db::Connection& c, FixedAsset& a, const std::pair<std::string, std::int64_t>& named,
                 bool cost_typed, const std::string& account_typed) {
  const auto line = invoice_line_in_books(c, a.company_id, named.first, named.second);
  const std::string where = "Linia " + std::to_string(line.position) + " a facturii primite " + line.invoice_ref;
  // A line tied to this very card is let through, so that an update can send the same invoice and
  // position again.
  if (line.asset_id && *line.asset_id != a.id)
    throw AppError::validation(where + " are deja fișa de mijloc fix " + line.asset_code.value_or("") + ".");
  if (!is_fixed_asset_account(line.account))
    throw AppError::validation(where + " este înregistrată în contul " + line.account +
                               ", nu într-un cont de imobilizări (203–208, 211–217). Alegeți contul liniei pe pagina "
                               "facturii primite.");
  const std::string typed = text::trim(account_typed);
  // The typed account may be the line's account or a prefix of it: "213" fits a line booked on
  // "2131", but "2131" does not fit a line booked on "213". An empty one accepts whatever the line
  // has.
  if (!typed.empty() && typed != line.account && !line.account.starts_with(typed))
    throw AppError::validation(where + " este înregistrată în contul " + line.account + ", iar fișa în contul " + typed +
                               " — mijlocul fix se amortizează din contul în care l-a înregistrat factura.");
  // Set only after the refusals above, so a card that fails them is left as it came.
  a.account_id = line.account;
  a.received_invoice_id = line.received_id;
  a.received_line_position = line.position;
  // With this source acquisition_lines returns nothing, so post_acquisition books no journal for
  // the card and removes one it had. The cost would otherwise be debited both by the invoice and
  // by the card.
  a.acquisition_source = "factura";
  if (text::trim(a.supplier_name).empty()) a.supplier_name = line.supplier_name;
  // The line's amount is used only when the caller says that no cost was typed. The update passes
  // true at all times, so there the card's own cost stays.
  if (!cost_typed) a.acquisition_cost = line.amount.to_fixed(2);
}

// A card about to book its own acquisition, while a received invoice's line
// books the same cost on the same account, is stopped with that line named,
// unless the user said it is another asset.
void refuse_repeated_acquisition(db::Connection& c, const FixedAsset& a, const FixedAssetInput& in) {
  // A card that books nothing cannot repeat a purchase, so it is let through before the ledger is
  // searched. The user's confirmation skips the search as well.
  if (in.confirm_other_acquisition.value_or(false) || acquisition_lines(a).empty()) return;
  const auto found = acquisitions_in_books(c, a);
  if (!found.empty()) throw AppError::validation(repeated_acquisition_text(a, found.front()));
}

}  // namespace

// Gives a balanced pair or nothing. A cost of 1000 on account 213 with the source "furnizor"
// debits 213 and credits 404, each by 1000. Rounding happens once, before both lines are made,
// which keeps the two sides equal. Creation, update and the search for repeated purchases all use
// this result to decide whether the card books anything.
std::vector<AcquisitionLine> acquisition_lines(const FixedAsset& a) {
  std::vector<AcquisitionLine> out;
  if (!a.acquisition_source || *a.acquisition_source == "factura") return out;
  const Decimal cost = support::parse_decimal_or_zero(a.acquisition_cost).round_dp(2);
  if (cost.is_zero() || cost.is_negative()) return out;
  out.push_back({a.account_id, cost, Decimal()});
  // Any source that is neither "factura" nor "furnizor" is credited to 891.
  out.push_back({*a.acquisition_source == "furnizor" ? "404" : "891", Decimal(), cost});
  return out;
}

// The supplier id "0" is what card_of stores when none is sent, so it does not count as a
// supplier. "factura" is not guessed here: it has to be typed or come from a tied line.
std::string default_acquisition_source(const FixedAssetInput& in) {
  const bool supplier = !blank(in.supplier_name) || (!blank(in.supplier_id) && text::trim(*in.supplier_id) != "0");
  return supplier ? "furnizor" : "preluare";
}

namespace {

// The card the input makes, before its cost is read and its line tied.
FixedAsset card_of(std::string_view company_id, const FixedAssetInput& in, const std::string& method) {
  FixedAsset a;
  // A new id is made on each call, also for the temporary card in acquisitions_in_books_for_input,
  // which is not stored.
  a.id = new_id();
  a.company_id = std::string(company_id);
  a.asset_code = in.asset_code;
  a.account_id = in.account_id.value_or("213");
  a.description = in.description;
  a.valuation_class = in.valuation_class.value_or("Corporala");
  a.supplier_id = in.supplier_id.value_or("0");
  a.supplier_name = in.supplier_name.value_or("");
  a.date_of_acquisition = in.date_of_acquisition;
  // A blank commissioning date becomes the acquisition date, so a new card has a month from which
  // its depreciation can be counted.
  a.start_up_date = blank(in.start_up_date) ? in.date_of_acquisition : *in.start_up_date;
  a.life_months = in.life_months.value_or(60);
  a.depreciation_method = method;
  a.depreciation_pct = in.depreciation_pct.value_or("0.00");
  if (!blank(in.disposal_date)) a.disposal_date = in.disposal_date;
  a.active = in.active.value_or(true);
  a.fiscal_method = blank(in.fiscal_method) ? OptText() : OptText(text::trim(*in.fiscal_method));
  a.is_new = in.is_new.value_or(true);
  a.subgroup = in.subgroup;
  // What the user typed comes first, and the supplier fields decide only when nothing was typed.
  // This must stay in step with create_fixed_asset, which looks at the input again to tell the two
  // apart.
  a.acquisition_source = read_source(in.acquisition_source);
  if (!a.acquisition_source) a.acquisition_source = default_acquisition_source(in);
  return a;
}

}  // namespace

// Lets a caller ask beforehand what creation would object to: it builds the same card and uses the
// same search and text, but stores nothing. An invalid cost is still thrown as a validation error.
Json acquisitions_in_books_for_input(db::Pool& pool, std::string_view company_id, const FixedAssetInput& in) {
  FixedAsset a = card_of(company_id, in, in.depreciation_method ? text::trim(*in.depreciation_method) : "liniara");
  Json out;
  out["lines"] = Json::array();
  out["message"] = "";
  const auto cost = read_cost(in.acquisition_cost);
  // Without a cost there is no amount to look for, and a card that names an invoice gets its
  // acquisition from that invoice. Both give the empty answer without taking a connection.
  if (!cost || !blank(in.received_invoice_id)) return out;
  a.acquisition_cost = *cost;
  if (acquisition_lines(a).empty()) return out;
  auto c = pool.acquire();
  const auto found = acquisitions_in_books(*c, a);
  for (const auto& l : found) out["lines"].push_back(l.to_json());
  if (!found.empty()) out["message"] = repeated_acquisition_text(a, found.front());
  return out;
}

// Checks that need only the input run before the transaction is opened. Those that depend on the
// database, namely the code, the invoice line and repeated purchases, run inside it on the
// connection that also writes the card.
FixedAsset create_fixed_asset(db::Pool& pool, std::string_view company_id, const FixedAssetInput& in) {
  if (in.life_months && *in.life_months < 1) throw AppError::validation(kLifeRefusal);
  if (in.life_months) support::check_plausible_months(*in.life_months, kLifeField);
  const std::string method = in.depreciation_method ? text::trim(*in.depreciation_method) : "liniara";
  check_method(method);
  if (!blank(in.fiscal_method)) check_method(text::trim(*in.fiscal_method));
  if (method == "super_accelerata") check_super_accelerated(in);
  check_dates(in);

  FixedAsset a = card_of(company_id, in, method);
  a.created_at = a.updated_at = now_unix();

  return db::with_transaction(pool, [&](db::Connection& c) {
    if (store::code_taken(c, company_id, in.asset_code))
      throw AppError::validation("Există deja un mijloc fix cu codul '" + in.asset_code + "' pentru această companie.");
    const auto cost = read_cost(in.acquisition_cost);
    a.acquisition_cost = cost.value_or("0");
    if (const auto line = named_line(in)) {
      // The source is already filled in by now, possibly by default. Only a typed one that
      // contradicts the line is refused; a defaulted "furnizor" is simply replaced by "factura" in
      // tie_to_line.
      if (a.acquisition_source && *a.acquisition_source != "factura" && !blank(in.acquisition_source))
        throw AppError::validation(kLineSourceRefusal);
      tie_to_line(c, a, *line, cost.has_value(), in.account_id.value_or(""));
    } else {
      refuse_repeated_acquisition(c, a, in);
    }
    // The row is stored after the line is tied, since tying may change the account, supplier, cost
    // and source that go into it. The journal is then made from the same finished card.
    store::insert_asset(c, a);
    post_acquisition(c, a);
    return load_fixed_asset(c, company_id, a.id);
  });
}

FixedAsset update_fixed_asset(db::Pool& pool, std::string_view company_id, std::string_view id,
                              const FixedAssetInput& in) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    FixedAsset a = load_fixed_asset(c, company_id, id);
    // Inside the lambda the asset is loaded first, so an unknown id is answered with not_found
    // before the input is judged.
    if (in.life_months && *in.life_months < 1) throw AppError::validation(kLifeRefusal);
    if (in.life_months) support::check_plausible_months(*in.life_months, kLifeField);
    if (in.depreciation_method) check_method(text::trim(*in.depreciation_method));
    if (!blank(in.fiscal_method)) check_method(text::trim(*in.fiscal_method));
    const std::string method = in.depreciation_method ? text::trim(*in.depreciation_method) : a.depreciation_method;
    // The special conditions are tested only when the card changes over to this method. One that
    // already has it can be edited without sending them again.
    if (method == "super_accelerata" && a.depreciation_method != "super_accelerata") check_super_accelerated(in);
    check_dates(in);
    const auto cost = read_cost(in.acquisition_cost);

    // Changes are gathered in a copy while the loaded card stays as it was, because the tests
    // below compare the two to find what moved.
    FixedAsset next = a;
    next.asset_code = in.asset_code;
    if (in.account_id) next.account_id = *in.account_id;
    next.description = in.description;
    next.date_of_acquisition = in.date_of_acquisition;
    // A blank date keeps the stored one, unlike on creation, where it falls back to the
    // acquisition date.
    if (!blank(in.start_up_date)) next.start_up_date = *in.start_up_date;
    // A cost of the same value keeps its stored text.
    if (cost && support::parse_decimal_or_zero(*cost) != support::parse_decimal_or_zero(a.acquisition_cost))
      next.acquisition_cost = *cost;
    if (in.life_months) next.life_months = *in.life_months;
    next.depreciation_method = method;
    // A blank disposal date does not clear a stored one.
    if (!blank(in.disposal_date)) next.disposal_date = in.disposal_date;
    if (in.active) next.active = *in.active;
    // Three cases are kept apart: a field not sent keeps the stored method, a blank one clears it,
    // and any other text replaces it. With no fiscal method, asset_fiscal_schedule falls back to
    // the accounting method.
    if (in.fiscal_method) next.fiscal_method = blank(in.fiscal_method) ? OptText() : OptText(text::trim(*in.fiscal_method));
    if (in.is_new) next.is_new = *in.is_new;
    if (in.subgroup) next.subgroup = in.subgroup;
    if (const auto source = read_source(in.acquisition_source)) next.acquisition_source = source;
    next.updated_at = now_unix();
    // A named line ties the card to it. With no line, a source other than "factura" drops the
    // stored link, while "factura" keeps the link the card already has.
    if (const auto line = named_line(in)) {
      // The blank test has to come first: a typed source was copied into the card a few lines
      // above, so the optional is known to hold a value when it is read.
      if (!blank(in.acquisition_source) && *next.acquisition_source != "factura")
        throw AppError::validation(kLineSourceRefusal);
      // The account passed is the card's own after the change, so a line booked on an unrelated
      // account is refused even when the input names no account.
      tie_to_line(c, next, *line, true, next.account_id);
    } else if (next.acquisition_source != "factura") {
      // A card taken off its line books its acquisition again.
      next.received_invoice_id.reset();
      next.received_line_position.reset();
    }

    // Posted depreciation rests on the cost, the life, the method and the
    // commissioning date: once a month is charged they stay as they were.
    const bool basis_changed = support::parse_decimal_or_zero(next.acquisition_cost) !=
                                   support::parse_decimal_or_zero(a.acquisition_cost) ||
                               next.life_months != a.life_months ||
                               next.depreciation_method != a.depreciation_method ||
                               next.start_up_date != a.start_up_date;
    // Cost is compared as a number, so rewriting "1000" as "1000.00" is no change. The rows are
    // counted only when something in the basis moved.
    if (basis_changed && store::count_depreciation(c, company_id, id) > 0)
      throw AppError::validation(
          "Mijlocul fix are amortizări înregistrate — costul, durata, metoda și data punerii în funcțiune nu mai pot "
          "fi modificate.");
    store::update_asset(c, next);
    // What the acquisition books rests on: written again only when it moved,
    // so a card of a locked month can still have its description mended.
    const FixedAsset before = a;
    // The fields compared are the account, date, amount, source and code that the acquisition
    // journal is built from. If one of them is added to the journal, it has to be added here too,
    // or the journal will lag behind the card.
    if (next.account_id != before.account_id || next.date_of_acquisition != before.date_of_acquisition ||
        support::parse_decimal_or_zero(next.acquisition_cost) != support::parse_decimal_or_zero(before.acquisition_cost) ||
        next.acquisition_source != before.acquisition_source || next.asset_code != before.asset_code) {
      // A card tied to an invoice is not checked against the books, because the line it would find
      // is its own purchase.
      if (!next.received_invoice_id) refuse_repeated_acquisition(c, next, in);
      post_acquisition(c, next);
    }
    return load_fixed_asset(c, company_id, id);
  });
}

void delete_fixed_asset(db::Pool& pool, std::string_view company_id, std::string_view id) {
  db::with_transaction(pool, [&](db::Connection& c) {
    const FixedAsset a = load_fixed_asset(c, company_id, id);
    // An asset with charges, revaluations or a disposal date has postings built on it, so removing
    // the card would leave them without an owner. The acquisition journal alone does not stop
    // deletion; it is removed with the card.
    if (store::count_depreciation(c, company_id, id) > 0 || store::count_revaluations(c, company_id, id) > 0 ||
        a.disposal_date)
      throw AppError::validation(
          "Mijlocul fix are înregistrări contabile (amortizări, reevaluări sau casare) — folosiți casarea, nu "
          "ștergerea.");
    const std::string& d = a.date_of_acquisition;
    // The month is cut at seven bytes, so a shorter text is refused, and so is one where the
    // eighth byte continues a UTF-8 character that the cut would split. The bare month "2026-01"
    // passes.
    if (d.size() < 7 || (d.size() > 7 && (static_cast<unsigned char>(d[7]) & 0xC0) == 0x80))
      throw AppError::validation(std::string("Data achiziției") + kDateFormat);
    const std::string period = d.substr(0, 7);
    // The acquisition journal is dated in this month, so deleting the card would change a closed
    // month.
    if (db::period_lock_exists(c, company_id, period))
      throw AppError::validation(ledger::locked_period_lead(c, company_id, period) + " — mijlocul fix nu poate fi șters.");
    if (store::delete_asset(c, company_id, id) == 0) throw AppError::not_found();
    ledger::delete_source_journal(c, company_id, "ASSET_ACQ", a.id);
  });
}

// ---- the monthly run -----------------------------------------------------------

namespace {

// The latest revaluation of each asset, and the latest on or before a date.
struct AssetHistory {
  // The rows of each asset must be added in ascending date order, since both lookups trust the
  // position in the vector instead of sorting. They return pointers into it, which hold only while
  // the map is left unchanged.
  std::map<std::string, std::vector<AssetRevaluation>> by_asset;
  const AssetRevaluation* latest(const std::string& asset) const {
    auto it = by_asset.find(asset);
    return it == by_asset.end() || it->second.empty() ? nullptr : &it->second.back();
  }
  // Keeps the last row that is not later than the date. With revaluations on 2025-03-31 and
  // 2025-09-30, the date 2025-06-01 gives the first one and 2025-02-01 gives null.
  const AssetRevaluation* latest_on_or_before(const std::string& asset, std::string_view date) const {
    auto it = by_asset.find(asset);
    if (it == by_asset.end()) return nullptr;
    const AssetRevaluation* found = nullptr;
    for (const auto& r : it->second)
      if (r.revaluation_date <= date) found = &r;
    return found;
  }
};

// No revaluation means no separate basis, and the schedule then runs from the card's own cost.
std::optional<DepreciationBasis> basis_of(const FixedAsset& a, const AssetRevaluation* r) {
  if (!r) return std::nullopt;
  DepreciationBasis b;
  b.base = support::parse_decimal_or_zero(r->fair_value);
  b.start_month = month_number(r->revaluation_date);
  // What is left of the life counted from commissioning, never below zero. With a life of 60
  // months, commissioning in 2024-01 and revaluation in 2025-01, 12 months have passed and 48
  // remain over which to spread the fair value.
  b.months = std::max<std::int64_t>(0, a.life_months + month_number(a.start_up_date) - b.start_month);
  b.method = a.depreciation_method;
  return b;
}

// Undoes a month number counted as year times 12 plus month. For 2026-01 that is 24313; the month
// before, 24312, divides into year 2026 and remainder 0, which the correction turns into month 12
// of 2025, giving "2025-12-01".
std::string month_start_before(std::int64_t month_no) {
  const std::int64_t prev = month_no - 1;
  std::int64_t y = prev / 12, m = prev % 12;
  if (m <= 0) {
    m += 12;
    y -= 1;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-01", static_cast<long long>(y), static_cast<long long>(m));
  return buf;
}

// The month's depreciation journal from the charges of its accounts: 6811 against
// each accumulated-depreciation account; none when nothing is charged.
bool post_month_journal(db::Connection& c, std::string_view company_id, const std::string& month,
                        const std::map<std::string, Decimal>& per_account) {
  // The month must already be a valid AAAA-LL text, because the parse result is used without a
  // test.
  const auto bounds = dates::month_bounds(*dates::parse_month(month));
  const std::string first_day = dates::to_text(bounds.first), last_day = dates::to_text(bounds.last);
  // The key is the first and last day, such as "2026-02-01_2026-02-28". run_depreciation builds
  // the same text to learn whether the month was posted before, so the two must change together.
  const std::string source = first_day + "_" + last_day;
  std::vector<ledger::GlEntry> entries;
  for (const auto& [account, sum] : per_account) {
    if (sum.is_zero()) continue;
    // Taken once before both lines are added, so that a pair gets consecutive numbers: with two
    // entries already present, the next pair is 3 and 4.
    const auto n = static_cast<std::int64_t>(entries.size());
    entries.push_back(ledger::plain_gl_entry(n + 1, "6811", sum, Decimal()));
    entries.push_back(ledger::plain_gl_entry(n + 2, account, Decimal(), sum));
  }
  // When a repeated run finds nothing left to charge, the journal from the earlier run has to go.
  if (entries.empty()) {
    ledger::delete_source_journal(c, company_id, "DEPREC", source);
    return false;
  }
  ledger::GlJournal j;
  j.id = new_id();
  j.company_id = std::string(company_id);
  j.journal_id = "AMORT";
  j.journal_type = "DEPREC";
  j.transaction_id = "AMORT-" + last_day;
  j.transaction_date = last_day;
  j.description = "Amortizare mijloace fixe " + first_day + " … " + last_day;
  j.source_type = "DEPREC";
  j.source_id = source;
  // Looked up only to word the refusal: a month that already has a journal is "reposted", any
  // other is "posted".
  const bool posted = ledger::source_journal_date(c, company_id, "DEPREC", source).has_value();
  ledger::replace_gl_journal(c, std::move(j), std::move(entries),
                             posted ? "amortizarea nu poate fi repostată" : "amortizarea nu poate fi postată");
  return true;
}

// The month's journal again from the register rows it holds.
void rebook_month(db::Connection& c, std::string_view company_id, const std::string& month) {
  // Works from the stored rows alone and calculates no charge again. A caller that drops a row
  // must do so before calling, or the dropped charge would still be in the sums.
  std::map<std::string, Decimal> per_account;
  for (const auto& r : store::month_rows(c, company_id, month))
    per_account[r.amort_acct] += support::parse_decimal_or_zero(r.amount);
  post_month_journal(c, company_id, month, per_account);
}

}  // namespace

// Calculates the charges of the month that period_from falls in, brings the register rows into
// line with them and then replaces the month's single journal. Running a month again gives the
// same rows and journal as long as the assets have not changed. period_to only widens the range
// checked for locks and is handed back as the entry date.
DepreciationRunResult run_depreciation(db::Pool& pool, std::string_view company_id, std::string_view period_from,
                                       std::string_view period_to) {
  if (!valid_date(period_from))
    throw AppError::validation("Data de început a perioadei este invalidă — folosiți AAAA-LL-ZZ.");
  if (!valid_date(period_to))
    throw AppError::validation("Data de sfârșit a perioadei este invalidă — folosiți AAAA-LL-ZZ.");
  const std::string from(period_from), to(period_to);
  const std::string month = from.substr(0, 7);
  const auto bounds = dates::month_bounds(*dates::parse_month(month));
  const std::string first_day = dates::to_text(bounds.first), last_day = dates::to_text(bounds.last);
  const std::int64_t m = month_number(from);
  const std::string prev_month_start = month_start_before(m);

  return db::with_transaction(pool, [&](db::Connection& c) {
    // A month never depreciated is refused as a posting, one depreciated
    // before as a posting again.
    const bool posted = ledger::source_journal_date(c, company_id, "DEPREC", first_day + "_" + last_day).has_value();
    // The two dates may come in either order, so the smaller is passed as the start of the range.
    ledger::ensure_periods_unlocked(c, company_id, std::min(from, to), std::max(from, to),
                                    posted ? "amortizarea nu poate fi repostată" : "amortizarea nu poate fi postată");
    const auto list = store::list_assets(c, company_id);
    AssetHistory history;
    for (auto& r : store::company_revaluations(c, company_id)) history.by_asset[r.asset_id].push_back(std::move(r));
    // Rows left by an earlier run of this month, by asset. They tell which ones to keep for closed
    // assets and which to delete when an asset is no longer charged.
    std::map<std::string, DepreciationRow> stored;
    for (auto& r : store::month_rows(c, company_id, month)) stored.emplace(r.asset_id, std::move(r));

    DepreciationRunResult out;
    Decimal total;
    std::map<std::string, Decimal> per_account;
    const std::int64_t now = now_unix();
    for (const auto& a : list) {
      const auto kept = stored.find(a.id);
      // A revaluation closed the months up to its own, and a disposal its
      // month: their rows (or their absence) are what it took off the books,
      // so a later run leaves them be.
      const auto* last = history.latest(a.id);
      // A revaluation on 2026-03-15 closes March 2026 and the months before it, so April is the
      // first month calculated again. Months are compared as text, which works because both have
      // the form AAAA-LL.
      const bool closed = (last && month <= last->revaluation_date.substr(0, 7)) ||
                          (a.disposed() && a.disposal_date->substr(0, 7) == month);
      if (closed) {
        if (kept == stored.end()) continue;
        const auto& r = kept->second;
        // The journal is replaced as a whole, so a kept row has to be added to the sums again.
        // Skipping it would take its charge out of the ledger while the row stays in the register.
        const Decimal charge = support::parse_decimal_or_zero(r.amount);
        total += charge;
        per_account[r.amort_acct] += charge;
        out.states.push_back({a.id, a.asset_code, a.description, r.amount, r.accumulated, r.book_value, r.expense_acct,
                              r.amort_acct});
        continue;
      }
      // Removes the row an earlier run left for an asset that has no charge now, so that the
      // register and the journal show the same assets.
      auto drop = [&] {
        if (kept != stored.end()) store::delete_depreciation_row(c, company_id, a.id, month);
      };
      if (!is_depreciation_method(a.depreciation_method)) {
        drop();
        continue;
      }
      const bool disposed = a.disposed();
      const std::int64_t disposal_month = disposed ? month_number(*a.disposal_date) : 0;
      // Months after the disposal carry no charge. The month of the disposal itself was already
      // handled above as closed.
      if (disposed && disposal_month < m) {
        drop();
        continue;
      }
      const Decimal own_base = depreciable_base(a);
      std::optional<DepreciationBasis> basis;
      // The revaluation in force on the run's start date replaces the cost as the base. An asset
      // with nothing to depreciate, or with a life below one month, gets no such basis.
      if (own_base > Decimal() && a.life_months >= 1) basis = basis_of(a, history.latest_on_or_before(a.id, from));
      Decimal charge;
      Decimal accumulated;
      // An asset whose disposal lies in a later month is still charged as usual.
      if (!disposed || m < disposal_month) {
        accumulated = accumulated_depreciation_at(a, from, basis);
        // The charge is the difference between two running totals: 300 accumulated by this month
        // and 200 by the month before give 100. Both calls must get the same basis, or the
        // difference would mix two schedules.
        charge = accumulated - accumulated_depreciation_at(a, prev_month_start, basis);
        if (charge.is_negative()) charge = Decimal();
      }
      if (charge.is_zero()) {
        drop();
        continue;
      }
      // Book value is measured from whichever base the charge came from, the fair value after a
      // revaluation and the card's own base otherwise.
      const Decimal value_base = basis ? basis->base : own_base;
      Decimal book = value_base - accumulated;
      if (book.is_negative()) book = Decimal();
      const std::string account = accumulated_depreciation_account(a.account_id);
      total += charge;
      per_account[account] += charge;
      // The row keeps amounts cut to two decimals, and the results shown to the caller are taken
      // from it, so they match the register.
      DepreciationRow row{new_id(), std::string(company_id), a.id, month, cut2(charge), cut2(accumulated),
                          cut2(book), "6811", account, now};
      store::upsert_depreciation_row(c, row);
      out.states.push_back({a.id, a.asset_code, a.description, row.amount, row.accumulated, row.book_value, "6811",
                            account});
    }
    test_hooks::pause_point("assets.run.after_register");

    // The grouped sums hold the newly calculated charges as well as the kept rows of closed
    // assets. If they are empty or zero, the month ends without a journal and posted is false.
    out.posted = post_month_journal(c, company_id, month, per_account);
    out.total_amount = cut2(total);
    out.entry_date = to;
    return out;
  });
}

// ---- revaluation and disposal --------------------------------------------------

namespace {

// Also shown when a disposal moves the remaining reserve, since that transfer is posted by
// post_asset_revaluation.
const char* const kRevaluationLocked = "reevaluarea mijlocului fix nu poate fi postată";
const char* const kDisposalLocked = "casarea/cedarea mijlocului fix nu poate fi postată";

// The member pointer picks which text amount to add up, so one loop serves the reserve, the income
// and the expense.
Decimal sum_of(const std::vector<AssetRevaluation>& rows, std::string AssetRevaluation::*field) {
  Decimal s;
  for (const auto& r : rows) s += support::parse_decimal_or_zero(r.*field);
  return s;
}

// The journal of a revaluation (or, with only `realised`, of the transfer of
// a remaining reserve): elimination of the accumulated depreciation against
// the asset account, then the surplus or deficit split between 7558, 105 and
// 655, then the realised reserve 105 → 1175. No line removes the journal.
void post_asset_revaluation(db::Connection& c, std::string_view company_id, const std::string& source,
                            const std::string& date, const std::string& asset_account,
                            const std::string& amort_account, const Decimal& base, const Decimal& accumulated,
                            const Decimal& fair, const Decimal& reserve, const Decimal& income, const Decimal& expense,
                            const Decimal& realised) {
  // The lock is tested before the lines are built, so a locked month is refused even when the call
  // would only remove a journal.
  ledger::ensure_period_unlocked(c, company_id, date, kRevaluationLocked);
  std::vector<ledger::GlEntry> lines;
  auto add = [&](const std::string& account, const Decimal& debit, const Decimal& credit) {
    lines.push_back(ledger::plain_gl_entry(static_cast<std::int64_t>(lines.size()) + 1, account, debit, credit));
  };
  const Decimal zero;
  // Brings the asset account down to its net value. With a base of 1000 and 400 accumulated, the
  // depreciation account is debited and the asset account credited by 400, leaving 600.
  if (accumulated > zero) {
    add(amort_account, accumulated, zero);
    add(asset_account, zero, accumulated);
  }
  Decimal net = base - accumulated;
  if (net.is_negative()) net = zero;
  const Decimal surplus = fair - net;
  // The caller must pass income and reserve that add up to the surplus, or the journal will not
  // balance. A fair value of 800 against a net 600 gives 200: the asset account is debited by 200,
  // with for example 50 credited to 7558 and 150 to 105.
  if (surplus > zero) {
    add(asset_account, surplus, zero);
    if (income > zero) add("7558", zero, income);
    if (reserve > zero) add("105", zero, reserve);
  } else if (surplus < zero) {
    add(asset_account, zero, surplus.abs());
    // The sign of the reserve carries its direction: positive adds to account 105, negative uses
    // it up. For a deficit, the amount used and the expense must together equal its size.
    if (reserve < zero) add("105", reserve.abs(), zero);
    if (expense > zero) add("655", expense, zero);
  }
  // Independent of the split above. A disposal passes zero for the other amounts, so these two
  // lines are then the whole journal.
  if (realised > zero) {
    add("105", realised, zero);
    add("1175", zero, realised);
  }
  if (lines.empty()) {
    ledger::delete_source_journal(c, company_id, "ASSET_REVAL", source);
    return;
  }
  ledger::GlJournal j;
  j.id = new_id();
  j.company_id = std::string(company_id);
  j.journal_id = "REEVALUARE";
  j.journal_type = "ASSET_REVAL";
  // The source is the id of the revaluation row, or "RREAL-" and the asset id for a reserve moved
  // at disposal. The two kinds thus share a source type without replacing each other.
  j.transaction_id = source;
  j.transaction_date = date;
  j.description = "Reevaluare imobilizare " + source;
  j.source_type = "ASSET_REVAL";
  j.source_id = source;
  ledger::replace_gl_journal(c, std::move(j), std::move(lines), kRevaluationLocked);
}

}  // namespace

// Works out what the asset stands at in the books, splits the difference to the fair value between
// reserve and result, then writes the journal and the row. Later runs leave the months up to this
// one alone and spread the new value over the remaining life.
RevaluationResult revalue_fixed_asset(db::Pool& pool, std::string_view company_id, std::string_view asset_id,
                                      std::string_view fair_value_text, std::string_view revaluation_date) {
  if (!valid_date(revaluation_date))
    throw AppError::validation("Data reevaluării invalidă — folosiți formatul AAAA-LL-ZZ.");
  const auto parsed = Decimal::parse(text::trim(fair_value_text));
  if (!parsed) throw AppError::validation("Valoarea justă invalidă — folosiți 1234.56.");
  if (parsed->is_negative()) throw AppError::validation("Valoarea justă nu poate fi negativă.");
  const Decimal fair = *parsed;
  const std::string date(revaluation_date);
  const std::string month = date.substr(0, 7);

  return db::with_transaction(pool, [&](db::Connection& c) {
    const FixedAsset a = load_fixed_asset(c, company_id, asset_id);
    // A repeated request answers the stored row; another value for the same
    // day would book a second revaluation no row names.
    if (auto same = store::revaluation_at(c, company_id, a.id, date)) {
      // The stored value was cut to two decimals, so the sent one is cut the same way before
      // comparing. A repeated 1234.567 matches the stored 1234.56 and returns the first result
      // instead of an error.
      if (support::parse_decimal_or_zero(same->fair_value) == fair.truncate_dp(2)) return RevaluationResult{*same};
      throw AppError::validation("Mijlocul fix are deja o reevaluare la " + dates::iso_to_ro_date(date) +
                                 " — nu se poate înregistra a doua la aceeași dată.");
    }
    if (a.disposed())
      throw AppError::validation("Mijlocul fix a fost scos din funcțiune la " + dates::iso_to_ro_date(*a.disposal_date) +
                                 " — nu mai poate fi reevaluat.");
    const auto history = store::asset_revaluations(c, company_id, a.id);
    const AssetRevaluation* previous = history.empty() ? nullptr : &history.back();
    // An equal date has already been answered above, so only an earlier one is left to refuse.
    // Keeping the rows in date order is what lets back() stand for the latest.
    if (previous && date < previous->revaluation_date)
      throw AppError::validation("Reevaluarea trebuie să fie ulterioară ultimei reevaluări (" +
                                 dates::iso_to_ro_date(previous->revaluation_date) + ").");

    Decimal base, accumulated;
    if (!previous) {
      base = depreciable_base(a);
      // Charges already stored up to this month are preferred, because those are what the ledger
      // holds. Only when there are none is the amount calculated from the schedule.
      const auto charged = store::sum_charges(c, company_id, a.id, std::nullopt, month);
      accumulated = charged ? *charged : accumulated_depreciation_at(a, date, std::nullopt);
    } else {
      base = support::parse_decimal_or_zero(previous->fair_value);
      const std::string after =
          previous->revaluation_date.size() >= 7 ? previous->revaluation_date.substr(0, 7) : std::string();
      accumulated = store::sum_charges(c, company_id, a.id, after, month).value_or(Decimal());
    }
    // Capped at the base so that the net value cannot drop below zero.
    accumulated = std::min(accumulated, base);
    Decimal net = base - accumulated;
    if (net.is_negative()) net = Decimal();
    const Decimal surplus = fair - net;

    // Earlier movements are signed, so their sum is the reserve still left for this asset after
    // past deficits used part of it.
    Decimal reserve_available = sum_of(history, &AssetRevaluation::reserve_movement);
    if (reserve_available.is_negative()) reserve_available = Decimal();
    // Expense from past deficits that no later surplus has yet brought back as income.
    Decimal unreversed = sum_of(history, &AssetRevaluation::expense_amount) -
                         sum_of(history, &AssetRevaluation::income_amount);
    if (unreversed.is_negative()) unreversed = Decimal();

    Decimal income, reserve, expense;
    // A surplus first reverses earlier expense, and only the rest goes to the reserve. With 300
    // still to reverse, a surplus of 500 gives 300 income and 200 reserve.
    if (surplus > Decimal()) {
      income = std::min(surplus, unreversed);
      reserve = surplus - income;
    } else if (surplus < Decimal()) {
      // A deficit first uses up this asset's reserve, and only the rest is an expense. With 100 in
      // reserve, a deficit of 250 gives a movement of -100 and an expense of 150.
      const Decimal size = surplus.abs();
      const Decimal used = std::min(reserve_available, size);
      reserve = -used;
      expense = size - used;
    }

    // Built before the journal is posted, because its id serves as the journal's source. The prior
    // amounts record the position from which the surplus was measured.
    AssetRevaluation r;
    r.id = new_id();
    r.company_id = std::string(company_id);
    r.asset_id = a.id;
    r.revaluation_date = date;
    r.fair_value = cut2(fair);
    r.prior_net_value = cut2(net);
    r.prior_cost = cut2(base);
    r.prior_accumulated = cut2(accumulated);
    r.surplus_or_deficit = cut2(surplus);
    r.reserve_movement = cut2(reserve);
    r.income_amount = cut2(income);
    r.expense_amount = cut2(expense);
    r.method = "net_value";
    r.created_at = now_unix();
    post_asset_revaluation(c, company_id, r.id, date, a.account_id, accumulated_depreciation_account(a.account_id),
                           base, accumulated, fair, reserve, income, expense, Decimal());
    test_hooks::pause_point("assets.revalue.after_journal");
    store::insert_revaluation(c, r);
    // Read back so the caller gets the row as stored, the same one a repeated request would be
    // given.
    auto stored = store::revaluation_at(c, company_id, a.id, date);
    if (!stored) throw AppError::database("revaluation row missing after insert");
    return RevaluationResult{std::move(*stored)};
  });
}

// Clears the charges of the disposal month and later, takes the asset and its accumulated
// depreciation off the books, moves any remaining reserve to 1175 and marks the card last. The
// order matters: the charges have to go before the rest are added up.
void dispose_asset(db::Pool& pool, std::string_view company_id, std::string_view asset_id,
                   std::string_view disposal_date) {
  if (!valid_date(disposal_date))
    throw AppError::validation("Data scoaterii din uz este invalidă — folosiți AAAA-LL-ZZ.");
  const std::string date(disposal_date);
  const std::string month = date.substr(0, 7);

  db::with_transaction(pool, [&](db::Connection& c) {
    const FixedAsset a = load_fixed_asset(c, company_id, asset_id);
    ledger::ensure_period_unlocked(c, company_id, date, kDisposalLocked);
    // The month an asset leaves is not charged, nor any after it, as the run
    // charges it: the months already run from it on lose its charge (their
    // journals are booked again), so the order of the runs and of the
    // disposal changes nothing; refused as a whole when one of them is locked.
    const auto later = store::asset_periods_from(c, company_id, a.id, month);
    // The locks are looked at in a separate pass, so a locked month is named before the first row
    // is deleted.
    for (const auto& p : later)
      if (db::period_lock_exists(c, company_id, p))
        throw AppError::validation(ledger::locked_period_text(
            c, company_id, p, "amortizarea lunilor de după scoaterea din funcțiune nu poate fi anulată"));
    for (const auto& p : later) {
      // The row goes first, because rebook_month builds the journal from the rows still stored for
      // the month.
      store::delete_depreciation_row(c, company_id, a.id, p);
      rebook_month(c, company_id, p);
    }
    const auto history = store::asset_revaluations(c, company_id, a.id);
    const AssetRevaluation* latest = history.empty() ? nullptr : &history.back();
    // A disposal on the very day of the latest revaluation is accepted.
    if (latest && date < latest->revaluation_date)
      throw AppError::validation("Data scoaterii din funcțiune este anterioară ultimei reevaluări (" +
                                 dates::iso_to_ro_date(latest->revaluation_date) + ").");
    // A revalued asset stands in the books at its latest fair value, with the
    // depreciation charged after that revaluation's month.
    const Decimal base = latest ? support::parse_decimal_or_zero(latest->fair_value) : depreciable_base(a);
    std::optional<std::string> after;
    if (latest) after = latest->revaluation_date.substr(0, 7);
    // Charges from the disposal month on were deleted above, so although that month is the upper
    // limit, the sum ends with the month before it.
    const Decimal charged = store::sum_charges(c, company_id, a.id, after, month).value_or(Decimal());
    const Decimal accumulated = std::min(charged, base);

    // An asset carried at zero has no balance to take off, so no journal is written and one left
    // from before is removed.
    if (base.is_zero()) {
      ledger::delete_source_journal(c, company_id, "DISPOSAL", a.id);
    } else {
      Decimal net = base - accumulated;
      if (net.is_negative()) net = Decimal();
      std::vector<ledger::GlEntry> lines;
      auto add = [&](const std::string& account, const Decimal& debit, const Decimal& credit) {
        lines.push_back(ledger::plain_gl_entry(static_cast<std::int64_t>(lines.size()) + 1, account, debit, credit));
      };
      // For a base of 1000 with 700 accumulated, the depreciation account is debited by 700, 6583
      // by the remaining 300, and the asset account credited by 1000. A side that is zero gets no
      // line, so a fully depreciated asset has two lines instead of three.
      if (!accumulated.is_zero()) add(accumulated_depreciation_account(a.account_id), accumulated, Decimal());
      if (!net.is_zero()) add("6583", net, Decimal());
      add(a.account_id, Decimal(), base);
      ledger::GlJournal j;
      j.id = new_id();
      j.company_id = std::string(company_id);
      j.journal_id = "CEDARE";
      j.journal_type = "DISPOSAL";
      j.transaction_id = "CED-" + a.id;
      j.transaction_date = date;
      j.description = "Scoatere din funcțiune mijloc fix " + (text::trim(a.asset_code).empty() ? a.description : a.asset_code + " " + a.description);
      j.source_type = "DISPOSAL";
      j.source_id = a.id;
      ledger::replace_gl_journal(c, std::move(j), std::move(lines), kDisposalLocked);
    }
    test_hooks::pause_point("assets.dispose.after_journal");

    // The sum is what past surpluses left in 105 after later deficits; at zero or below there is
    // nothing to transfer.
    Decimal reserve = sum_of(history, &AssetRevaluation::reserve_movement);
    if (reserve > Decimal()) {
      const Decimal zero;
      // The two accounts given here reach no journal line, because the base, the accumulated
      // amount and the fair value are all zero. Only the transfer from 105 to 1175 is written.
      post_asset_revaluation(c, company_id, "RREAL-" + a.id, date, "213", "2813", zero, zero, zero, zero, zero, zero,
                             reserve);
    }
    test_hooks::pause_point("assets.dispose.after_reserve");
    // From here on the card counts as disposed: runs treat the disposal month as closed and charge
    // nothing after it, and revalue_fixed_asset refuses a new revaluation.
    store::set_disposed(c, company_id, a.id, date, now_unix());
  });
}

// ---- the fiscal schedule -------------------------------------------------------

std::vector<FiscalScheduleRow> asset_fiscal_schedule(db::Pool& pool, std::string_view company_id,
                                                     std::string_view asset_id) {
  // Lays the accounting and the fiscal schedule side by side by year of life. It reads only the
  // card, so stored charges and revaluations have no part in the figures.
  const FixedAsset a = load_fixed_asset(pool, company_id, asset_id);
  const Decimal base = depreciable_base(a);
  if (base <= Decimal() || a.life_months < 1) return {};
  const std::int64_t years = life_years(a.life_months);
  const auto book = yearly_schedule(a.depreciation_method, base, years);
  // Without a fiscal method of its own the asset uses the accounting one, and each yearly
  // difference is then zero.
  const std::string fiscal_method =
      a.fiscal_method && !a.fiscal_method->empty() ? *a.fiscal_method : a.depreciation_method;
  const auto fiscal = yearly_schedule(fiscal_method, base, years);
  std::vector<FiscalScheduleRow> out;
  // The two schedules may differ in length, so the longer one sets the number of rows and the
  // shorter one counts as zero past its end.
  const std::size_t n = std::max(book.size(), fiscal.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Decimal b = i < book.size() ? book[i] : Decimal();
    const Decimal f = i < fiscal.size() ? fiscal[i] : Decimal();
    // Years are numbered from 1. The last figure is fiscal minus accounting: 400 against 250 gives
    // 150.00, and it turns negative in years when the accounting charge is the larger.
    out.push_back({static_cast<std::int64_t>(i) + 1, cut2(f), cut2(b), cut2(f - b)});
  }
  return out;
}

}  // namespace tavorin::assets
