// The rules of accruals; their statements are in accruals_store.cpp.
#include "accruals/accruals.h"

#include "support/plausible.h"

#include <algorithm>
#include <chrono>

#include "db/period_locks.h"
#include "error/app_error.h"
#include "ledger/chart_reads.h"
#include "ledger/posting.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "support/text_limits.h"

namespace tavorin::accruals {

namespace {

// Spreads an amount paid or received in advance over months. create_accrual stores the accrual and
// posts its deferral note on the first day of the start month; run_accruals posts one recognition
// note per company and month. Monthly shares are not stored: post_month works them out from the
// current accruals through share_in and monthly_share, so a month can be run again. delete_accrual
// relies on this to rebuild the months the accrual had a share in. Each write runs in a single
// transaction.
constexpr const char* kDefer = "ACCRUAL_DEFER";
// Notes of this source are keyed by the period, while those of kDefer are keyed by the accrual's
// id; delete_accrual looks both up that way.
constexpr const char* kRecognise = "ACCRUAL";
constexpr const char* kRecogniseText = "Recunoaștere cheltuieli/venituri în avans (471/472)";
constexpr const char* kPeriodRefusal = "Perioada trebuie în format AAAA-LL.";

// Numbers months on one line so that subtracting works across years: 2025-11 gives 24310 and
// 2026-01 gives 24312, two months apart.
std::int64_t month_index(const dates::Month& m) {
  return static_cast<std::int64_t>(static_cast<int>(m.year())) * 12 +
         static_cast<std::int64_t>(static_cast<unsigned>(m.month())) - 1;
}

// The offset of `month` from the accrual's start month, none when its stored
// start month is not one.
std::optional<std::int64_t> offset_of(const Accrual& a, const dates::Month& month) {
  const auto start = dates::parse_month(a.start_period);
  if (!start) return std::nullopt;
  return month_index(month) - month_index(*start);
}

// The accrual's share of the month, 0 when it is not due then.
Decimal share_in(const Accrual& a, const dates::Month& month) {
  const auto k = offset_of(a, month);
  if (!k || *k < 0 || *k >= a.months) return Decimal{};
  return monthly_share(support::parse_decimal_or_zero(a.total_amount), a.months, *k);
}

// The recognition note of the month from the accruals as they are now.
ledger::SourceJournalResult post_month(db::Connection& c, std::string_view company_id, std::string_view period) {
  const std::string date = ledger::period_last_day(period, kPeriodRefusal);
  // The result is dereferenced unchecked, so the period must have passed period_last_day first.
  const dates::Month month = *dates::parse_month(period);
  std::vector<ledger::JournalPairLine> lines;
  for (const auto& a : store::load_company_accruals(c, company_id)) {
    const Decimal share = share_in(a, month);
    if (!(share > Decimal{})) continue;
    // Each line is the reverse of the pair create_accrual posted for that kind, which draws the
    // 471 or 472 balance down.
    if (a.kind == "prepaid")
      lines.push_back({a.counter_acct, "471", share});
    else
      lines.push_back({"472", a.counter_acct, share});
  }
  return ledger::replace_source_journal(c, company_id, "DIVERSE", kRecognise, period, date, kRecogniseText, lines);
}

std::string delete_locked_text(db::Connection& c, std::string_view company_id, std::string_view month) {
  return ledger::locked_period_text(c, company_id, month, "înregistrarea în avans nu poate fi ștearsă");
}

}  // namespace

// Settles only the shape and types of the request; the rules on the values are in create_accrual.
CreateAccrualInput CreateAccrualInput::decode(const Json& v) {
  args::expect_object(v, "CreateAccrualInput");
  CreateAccrualInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.kind = args::field<std::string>(v, "kind");
  in.description = args::field<std::string>(v, "description");
  in.counter_acct = args::field<std::string>(v, "counterAcct");
  in.total_amount = args::field<std::string>(v, "totalAmount");
  in.start_period = args::field<std::string>(v, "startPeriod");
  in.months = args::field<std::int64_t>(v, "months");
  in.notes = args::field<std::optional<std::string>>(v, "notes");
  return in;
}

// Share of month k, counted from 0. The last month takes whatever is left, so the shares add up to
// the total: 100.00 over 3 months gives 33.33, 33.33 and 33.34.
Decimal monthly_share(const Decimal& total, std::int64_t months, std::int64_t k) {
  if (months <= 0 || k < 0 || k >= months || !(total > Decimal{})) return Decimal{};
  const Decimal slice = Decimal::divide(total, Decimal::from_int(months), 2);
  // Capped because a slice rounded up can overtake the total: with a slice of 0.01, a total of
  // 0.05 over 10 months is used up after five, and the later months get zero instead of a negative
  // share.
  const Decimal before = std::min(total, slice * Decimal::from_int(k));
  const Decimal left = total - before;
  const Decimal share = k == months - 1 ? left : std::min(slice, left);
  return share > Decimal{} ? share : Decimal{};
}

Accrual create_accrual(db::Pool& pool, const CreateAccrualInput& in) {
  const bool prepaid = in.kind == "prepaid";
  if (!prepaid && in.kind != "deferred")
    throw AppError::validation("Tip invalid (prepaid = cheltuieli în avans / deferred = venituri în avans).");
  const std::string description = text::trim(in.description);
  if (description.empty()) throw AppError::validation("Descrierea este obligatorie.");
  const std::string account = text::trim(in.counter_acct);
  if (account.empty()) throw AppError::validation("Contul de cheltuială/venit (6xx/7xx) este obligatoriu.");
  const std::string start = in.start_period;
  // Also the check of the start month: a malformed one is refused here, before anything is
  // written.
  const std::string first_day = [&] {
    const auto m = dates::read_month(start, "Perioada de start trebuie în format AAAA-LL.");
    return dates::to_text(dates::month_bounds(m).first);
  }();
  if (in.months < 1) throw AppError::validation("Numărul de luni trebuie ≥ 1.");
  support::check_plausible_months(in.months, "Numărul de luni");
  const Decimal amount = support::parse_decimal_or_refuse(in.total_amount, "Suma este invalidă.");
  support::check_plausible_amount(amount, "Suma");
  // The register holds the amount cut to the ban, and so do the deferral and
  // the slices: 471 and 472 come back to zero exactly.
  const Decimal stored = amount.truncate_dp(2);
  // Tested after the cut, so 0.009, which becomes 0.00, is refused as not positive.
  if (!(stored > Decimal{})) throw AppError::validation("Suma trebuie să fie pozitivă.");
  text::check_max_chars(description, text::kMaxDescription, "Descriere");
  text::check_max_chars(in.notes, text::kMaxNote, "Note");

  Accrual a;
  a.id = new_id();
  a.company_id = in.company_id;
  a.kind = in.kind;
  a.description = description;
  a.counter_acct = account;
  a.total_amount = stored.to_fixed(2, support::Rounding::TowardZero);
  a.start_period = start;
  a.months = in.months;
  if (in.notes) a.notes = text::trim(*in.notes);
  a.created_at = now_unix();
  return db::with_transaction(pool, [&](db::Connection& c) {
    const char klass = prepaid ? '6' : '7';
    // front() needs the emptiness check made above. Prepaid accepts only accounts starting with 6,
    // deferred only those starting with 7, and the account must also be in the company's chart.
    if (account.front() != klass || !ledger::account_in_chart(c, in.company_id, account))
      throw AppError::validation("Contul " + account + " nu există în planul de conturi sau nu este din clasa " +
                                 std::string(1, klass) + ".");
    store::insert_accrual(c, a);
    test_hooks::pause_point("accruals.create.after_row");
    const std::string text =
        std::string("Constituire ") + (prepaid ? "cheltuieli" : "venituri") + " în avans: " + description;
    ledger::JournalPairLine line =
        prepaid ? ledger::JournalPairLine{"471", account, stored} : ledger::JournalPairLine{account, "472", stored};
    // Keyed by the accrual's id, so that delete_accrual can find this note and remove it.
    ledger::replace_source_journal(c, a.company_id, "DIVERSE", kDefer, a.id, first_day, text, {line});
    // Answers the row as stored rather than the local copy, in which updated_at was never set.
    auto back = store::load_accrual(c, a.id, a.company_id);
    if (!back) throw AppError::not_found();
    return *back;
  });
}

ledger::SourceJournalResult run_accruals(db::Pool& pool, std::string_view company_id, std::string_view period) {
  // Called only for its refusal of a bad period, before a transaction is opened; post_month calls
  // it again for the date.
  ledger::period_last_day(period, kPeriodRefusal);
  return db::with_transaction(pool, [&](db::Connection& c) { return post_month(c, company_id, period); });
}

void delete_accrual(db::Pool& pool, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) {
    const auto a = store::load_accrual(c, id, company_id);
    if (!a) throw AppError::not_found();
    // Without a deferral note there is no date to hold against a lock, and the deletion goes on.
    if (const auto date = ledger::source_journal_date(c, company_id, kDefer, id)) {
      if (auto month = dates::month_of(*date); month && db::period_lock_exists(c, company_id, *month))
        throw AppError::validation(delete_locked_text(c, company_id, *month));
    }
    // The months already recognised that hold a slice of it: their notes are
    // rebuilt without it, so none of them is locked.
    std::vector<std::string> to_rebuild;
    // The ids of recognition notes are their periods. A month where this accrual's share is zero
    // is left alone, even when locked, since its note would not change. All locks are checked
    // before the first deletion.
    for (const auto& period : ledger::source_journal_ids(c, company_id, kRecognise)) {
      const auto month = dates::parse_month(period);
      if (!month || !(share_in(*a, *month) > Decimal{})) continue;
      if (db::period_lock_exists(c, company_id, period)) throw AppError::validation(delete_locked_text(c, company_id, period));
      to_rebuild.push_back(period);
    }
    // Must come before the rebuild: post_month reloads the company's accruals and would otherwise
    // put this one's share back into the notes.
    store::delete_accrual(c, id, company_id);
    ledger::delete_source_journal(c, company_id, kDefer, id);
    for (const auto& period : to_rebuild) post_month(c, company_id, period);
  });
}

std::vector<Accrual> list_accruals(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  return store::load_company_accruals(*c, company_id);
}

// The total goes out as its stored text, not as a JSON number, which keeps its two decimals exact;
// absent notes are written as null rather than left out.
Json accrual_json(const Accrual& a) {
  Json j = Json::object();
  j["id"] = a.id;
  j["companyId"] = a.company_id;
  j["kind"] = a.kind;
  j["description"] = a.description;
  j["counterAcct"] = a.counter_acct;
  j["totalAmount"] = a.total_amount;
  j["startPeriod"] = a.start_period;
  j["months"] = a.months;
  j["notes"] = a.notes ? Json(*a.notes) : Json(nullptr);
  j["createdAt"] = a.created_at;
  j["updatedAt"] = a.updated_at;
  return j;
}

}  // namespace tavorin::accruals
