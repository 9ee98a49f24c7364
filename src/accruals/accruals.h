#pragma once
// Accruals: an amount paid (prepaid expense, 471) or received (deferred
// income, 472) in advance, deferred once when it is registered and
// recognised month by month into its 6xx or 7xx account. The recognition note
// of a month is shared by every accrual due in it and rebuilt by every run of
// that month. Every write runs in one BEGIN IMMEDIATE transaction with its
// notes and their lock checks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "accruals/accruals_store.h"
#include "db/pool.h"
#include "ledger/source_journals.h"
#include "support/decimal.h"

namespace tavorin::accruals {

using Json = nlohmann::ordered_json;
using support::Decimal;

struct CreateAccrualInput {
  std::string company_id, kind, description, counter_acct, total_amount, start_period;
  std::int64_t months = 0;
  std::optional<std::string> notes;
  static CreateAccrualInput decode(const Json& v);
};

// The share of month `k` (0 for the start month) of a total spread over
// `months`: the total divided by the months and rounded to the ban half away
// from zero, capped at what is left to recognise; the last month takes the
// remainder. Never negative, and the shares add up to the total exactly.
Decimal monthly_share(const Decimal& total, std::int64_t months, std::int64_t k);

Accrual create_accrual(db::Pool& pool, const CreateAccrualInput& in);
ledger::SourceJournalResult run_accruals(db::Pool& pool, std::string_view company_id, std::string_view period);
void delete_accrual(db::Pool& pool, std::string_view id, std::string_view company_id);
std::vector<Accrual> list_accruals(db::Pool& pool, std::string_view company_id);

Json accrual_json(const Accrual& a);

}  // namespace tavorin::accruals
