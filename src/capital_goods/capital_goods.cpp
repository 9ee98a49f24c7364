// The rules of the capital-goods register and its VAT adjustments; their
// statements are in capital_goods_store.cpp.
#include "capital_goods/capital_goods.h"

#include <cmath>
#include <cstdio>

#include "capital_goods/capital_good_reads.h"
#include "db/period_locks.h"
#include "error/app_error.h"
#include "ledger/posting.h"
#include "ledger/source_journals.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "support/text_limits.h"

namespace tavorin::capital_goods {

namespace {

// Together with an adjustment row's id this keys its note in the ledger. record_adjustment posts
// under it and delete_good looks up and removes under it, so the two must keep sharing one value,
// and a changed one would no longer match notes already posted.
constexpr const char* kSourceType = "CAPGOOD_ADJ";
constexpr const char* kPeriodRefusal = "Perioada trebuie în format AAAA-LL.";

// An absent value stays absent, while one made only of spaces comes back as an empty string, not
// as nullopt.
std::optional<std::string> trimmed(const std::optional<std::string>& v) {
  if (!v) return std::nullopt;
  return text::trim(*v);
}

}  // namespace

// Checks only the shape of the call; ranges, the kind and the date are left to create_good. The
// two money figures stay text here, so they are parsed straight into decimals and never pass
// through a double.
CreateCapitalGoodInput CreateCapitalGoodInput::decode(const Json& v) {
  args::expect_object(v, "CreateCapitalGoodInput");
  CreateCapitalGoodInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.asset_id = args::field<std::optional<std::string>>(v, "assetId");
  in.description = args::field<std::string>(v, "description");
  in.kind = args::field<std::string>(v, "kind");
  in.acquisition_date = args::field<std::string>(v, "acquisitionDate");
  in.base_value = args::field<std::string>(v, "baseValue");
  in.vat_deducted = args::field<std::string>(v, "vatDeducted");
  // Missing means the whole deduction; a null is no percentage.
  if (v.contains("initialDeductionPct")) in.initial_deduction_pct = args::field<double>(v, "initialDeductionPct");
  in.notes = args::field<std::optional<std::string>>(v, "notes");
  return in;
}

// The year is the ordinal within the adjustment period, 1 for the year of acquisition, not a
// calendar year. Its upper bound depends on the stored good, so record_adjustment checks it.
RecordAdjustmentInput RecordAdjustmentInput::decode(const Json& v) {
  args::expect_object(v, "RecordAdjustmentInput");
  RecordAdjustmentInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.capital_good_id = args::field<std::string>(v, "capitalGoodId");
  in.year = args::field<std::int64_t>(v, "year");
  in.new_deduction_pct = args::field<double>(v, "newDeductionPct");
  in.period = args::field<std::string>(v, "period");
  in.notes = args::field<std::optional<std::string>>(v, "notes");
  return in;
}

Decimal exact_decimal(double v) {
  if (!std::isfinite(v)) return Decimal{};
  // printf writes the binary value's exact decimal expansion; the decimals
  // that do not fit the 96-bit mantissa are dropped, the last one rounded,
  // and the zeros that end it with them (50 stays 50, not 50.000…).
  char buf[400];
  // Each pass formats the double itself again, so the value is rounded once and never from an
  // already rounded text. The longest output is 339 characters (sign, 309 whole digits, point, 28
  // decimals), which the buffer holds. 0.1 comes out as 0.1000000000000000055511151231.
  for (int dp = Decimal::kMaxScale; dp >= 0; --dp) {
    std::snprintf(buf, sizeof buf, "%.*f", dp, v);
    if (auto d = Decimal::parse(buf)) return d->is_zero() ? Decimal{} : d->normalized();
  }
  // Reached when even the whole part does not fit the mantissa, as with 1e30. Differences of
  // percentages between 0 and 100 stay far below that.
  return Decimal{};
}

// A VAT of 1900 over 5 years, going from 100 % to 60 %, gives 380 × -40 ÷ 100 = -152: a negative
// amount is deduction to give back, a positive one is extra deduction.
Decimal adjustment_amount(const Decimal& vat_deducted, std::int64_t years, double initial_pct, double new_pct) {
  if (years <= 0) return Decimal{};
  const Decimal diff = exact_decimal(new_pct - initial_pct);
  const Decimal amount = ((vat_deducted / Decimal::from_int(years)) * diff) / Decimal::from_int(100);
  // Rounding waits for the end because a rounded yearly share can move the result: 100.10 over 20
  // years is 5.005 a year, and 50 points of it make 2.5025, so 2.50, where a share rounded to 5.01
  // would give 2.51.
  const Decimal rounded = amount.round_dp(2);
  // An amount such as -0.004 rounds to zero; a fresh zero carries neither its sign nor its scale
  // into the sign test of record_adjustment.
  return rounded.is_zero() ? Decimal{} : rounded;
}

// All checks on the input run before the transaction opens, so a refused call takes no write lock.
// The adjustment period is derived from the kind and stored with the good, and record_adjustment
// later works from the stored figure.
CapitalGood create_good(db::Pool& pool, const CreateCapitalGoodInput& in) {
  const std::string description = text::trim(in.description);
  if (description.empty()) throw AppError::validation("Descrierea este obligatorie.");
  text::check_max_chars(description, text::kMaxDescription, "Descriere");
  std::int64_t years = 0;
  if (in.kind == "movable")
    years = 5;
  else if (in.kind == "immovable")
    years = 20;
  else
    throw AppError::validation("Tipul trebuie 'movable' (5 ani) sau 'immovable' (20 ani).");
  // A real calendar day: the acquisition year is year 1 of the adjustment period.
  dates::read_date(in.acquisition_date, "Data achiziției trebuie în format AAAA-LL-ZZ.");
  // Written as a negated "inside the range" so that NaN, for which both comparisons are false, is
  // refused too.
  if (!(in.initial_deduction_pct >= 0 && in.initial_deduction_pct <= 100))
    throw AppError::validation("Procentul inițial de deducere trebuie între 0 și 100.");
  const Decimal base = support::parse_decimal_or_refuse(in.base_value, "Valoarea de bază este invalidă.");
  const Decimal vat = support::parse_decimal_or_refuse(in.vat_deducted, "TVA dedusă este invalidă.");
  if (vat.is_negative() || base.is_negative()) throw AppError::validation("Valorile nu pot fi negative.");
  text::check_max_chars(in.notes, text::kMaxNote, "Note");

  CapitalGood g;
  g.id = new_id();
  g.company_id = in.company_id;
  g.asset_id = trimmed(in.asset_id);
  g.description = description;
  g.kind = in.kind;
  g.acquisition_date = in.acquisition_date;
  g.base_value = base.to_string();
  g.vat_deducted = vat.to_string();
  g.adjustment_years = years;
  g.initial_deduction_pct = in.initial_deduction_pct;
  g.notes = trimmed(in.notes);
  g.created_at = now_unix();
  return db::with_transaction(pool, [&](db::Connection& c) {
    store::insert_good(c, g);
    // The answer is the stored row, not g: the status and updated_at are set by the INSERT and are
    // still at their defaults in g.
    auto back = store::load_good(c, g.id, g.company_id);
    if (!back) throw db::Error("the capital good " + g.id + " cannot be read back");
    return *back;
  });
}

std::vector<CapitalGood> list_goods(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  return store::list_goods(*c, company_id);
}

// The adjustment ids are read before the good is deleted, since its adjustments go with it and the
// ledger notes can be found only through those ids.
void delete_good(db::Pool& pool, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) {
    if (!store::load_good(c, id, company_id)) throw AppError::not_found();
    const auto ids = store::adjustment_ids(c, id, company_id);
    // Every month first, so a refusal leaves every note in place.
    for (const auto& adj : ids) {
      const auto date = ledger::source_journal_date(c, company_id, kSourceType, adj);
      // An adjustment without a note, such as one of zero, has no ledger month that could be
      // locked.
      if (!date) continue;
      if (auto month = dates::month_of(*date); month && db::period_lock_exists(c, company_id, *month))
        throw AppError::validation(ledger::locked_period_text(c, company_id, *month, "bunul de capital nu poate fi șters"));
    }
    for (const auto& adj : ids) ledger::delete_source_journal(c, company_id, kSourceType, adj);
    store::delete_good(c, id, company_id);
  });
}

// Recording the same year again replaces the earlier adjustment and its note. The good is loaded
// inside the transaction, so the VAT, years and initial percentage behind the amount cannot change
// before the row and the note are written.
Adjustment record_adjustment(db::Pool& pool, const RecordAdjustmentInput& in) {
  text::check_max_chars(in.notes, text::kMaxNote, "Note");
  return db::with_transaction(pool, [&](db::Connection& c) {
    const auto good = store::load_good(c, in.capital_good_id, in.company_id);
    if (!good) throw AppError::not_found();
    if (!(in.new_deduction_pct >= 0 && in.new_deduction_pct <= 100))
      throw AppError::validation("Procentul de deducere trebuie între 0 și 100.");
    if (in.year < 1 || in.year > good->adjustment_years)
      throw AppError::validation("Anul ajustării trebuie între 1 și " + std::to_string(good->adjustment_years) +
                                 " (perioada de ajustare).");
    // Runs before the row is written, so a period in the wrong form is refused with nothing
    // stored. The resulting day becomes the date of the note.
    const std::string date = ledger::period_last_day(in.period, kPeriodRefusal);
    const Decimal vat = Decimal::parse(good->vat_deducted).value_or(Decimal{});
    const Decimal amount =
        adjustment_amount(vat, good->adjustment_years, good->initial_deduction_pct, in.new_deduction_pct);

    Adjustment a;
    a.id = new_id();
    a.company_id = in.company_id;
    a.capital_good_id = in.capital_good_id;
    a.year = in.year;
    a.new_deduction_pct = in.new_deduction_pct;
    a.adjustment_amount = amount.to_string();
    a.period = in.period;
    a.notes = trimmed(in.notes);
    a.created_at = now_unix();
    store::upsert_adjustment(c, a);
    test_hooks::pause_point("capital_goods.adjustment.after_row");
    // The row is read back for its id: when the year was already recorded, the upsert keeps the
    // old id and a.id names no row. A note keyed by a.id would leave the earlier one standing
    // beside it.
    auto row = store::load_adjustment(c, in.company_id, in.capital_good_id, in.year);
    if (!row) throw db::Error("the adjustment of year " + std::to_string(in.year) + " cannot be read back");

    // A zero adjustment leaves nothing in the ledger: a note an earlier
    // recording of the year posted goes with it.
    std::vector<ledger::JournalPairLine> lines;
    // The sign picks the accounts and the line carries a positive figure: -152 becomes 635 / 4426
    // with 152, and +152 becomes 4426 / 635 with 152.
    if (amount.is_negative())
      lines.push_back({"635", "4426", amount.abs()});
    else if (!amount.is_zero())
      lines.push_back({"4426", "635", amount});
    const std::string description = "Ajustare TVA bun de capital (an " + std::to_string(in.year) + "/" +
                                    std::to_string(good->adjustment_years) + "): " + good->description;
    const auto posted =
        ledger::replace_source_journal(c, in.company_id, "DIVERSE", kSourceType, row->id, date, description, lines);
    // The upsert leaves this flag alone on a rewrite, so it is set after every recording;
    // otherwise a year that was posted and is now zero would still read as posted. The row in hand
    // gets the same value, which spares another read.
    store::set_adjustment_posted(c, row->id, in.company_id, posted.posted);
    row->posted = posted.posted;
    return *row;
  });
}

std::vector<Adjustment> list_adjustments(db::Pool& pool, std::string_view good_id, std::string_view company_id) {
  auto c = pool.acquire();
  return store::list_adjustments(*c, good_id, company_id);
}

// Passes the month as both ends of an inclusive range, and so answers that month's total rounded
// to a whole number.
std::int64_t period_adjustment(db::Pool& pool, std::string_view company_id, std::string_view period) {
  auto c = pool.acquire();
  return sum_capital_good_adjustments(*c, company_id, period, period);
}

// Absent optional values are written as null, so every key is present in each answer, and the
// money figures stay text to keep their exact decimals.
Json good_json(const CapitalGood& g) {
  Json j = Json::object();
  j["id"] = g.id;
  j["companyId"] = g.company_id;
  j["assetId"] = g.asset_id ? Json(*g.asset_id) : Json(nullptr);
  j["description"] = g.description;
  j["kind"] = g.kind;
  j["acquisitionDate"] = g.acquisition_date;
  j["baseValue"] = g.base_value;
  j["vatDeducted"] = g.vat_deducted;
  j["adjustmentYears"] = g.adjustment_years;
  j["initialDeductionPct"] = g.initial_deduction_pct;
  j["status"] = g.status;
  j["disposedDate"] = g.disposed_date ? Json(*g.disposed_date) : Json(nullptr);
  j["notes"] = g.notes ? Json(*g.notes) : Json(nullptr);
  j["createdAt"] = g.created_at;
  j["updatedAt"] = g.updated_at;
  return j;
}

// The amount goes out as signed text; its sign is what tells a clawback from an extra deduction.
Json adjustment_json(const Adjustment& a) {
  Json j = Json::object();
  j["id"] = a.id;
  j["companyId"] = a.company_id;
  j["capitalGoodId"] = a.capital_good_id;
  j["year"] = a.year;
  j["newDeductionPct"] = a.new_deduction_pct;
  j["adjustmentAmount"] = a.adjustment_amount;
  j["period"] = a.period;
  j["posted"] = a.posted;
  j["notes"] = a.notes ? Json(*a.notes) : Json(nullptr);
  j["createdAt"] = a.created_at;
  return j;
}

}  // namespace tavorin::capital_goods
