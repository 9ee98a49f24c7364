// The rules of provisions; their statements are in provisions_store.cpp.
#include "provisions/provisions.h"

#include "db/period_locks.h"
#include "error/app_error.h"
#include "ledger/posting.h"
#include "ledger/source_journals.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/decimal.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "support/text_limits.h"

namespace tavorin::provisions {

namespace {

using support::Decimal;

// Together with the provision's id, these texts key its two journals. Create, reverse and delete
// must agree on them: with a changed text, delete would no longer find journals written under the
// old one.
constexpr const char* kCreate = "PROVISION";
constexpr const char* kReverse = "PROVISION_REVERSE";

// An absent value stays absent, but a blank one such as "  " becomes a present empty string, not
// nullopt.
std::optional<std::string> trimmed(const std::optional<std::string>& v) {
  if (!v) return std::nullopt;
  return text::trim(*v);
}

// Stored with exactly two decimals, further digits cut.

}  // namespace

// The three recognition flags default to false when left out, so a caller that omits one is
// refused later by create_provision. The amount stays text here and is parsed there.
CreateProvisionInput CreateProvisionInput::decode(const Json& v) {
  args::expect_object(v, "CreateProvisionInput");
  CreateProvisionInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.account_15x = args::field<std::string>(v, "account15x");
  in.description = args::field<std::string>(v, "description");
  in.amount = args::field<std::string>(v, "amount");
  in.probability = args::field<std::optional<std::string>>(v, "probability");
  in.expected_settlement = args::field<std::optional<std::string>>(v, "expectedSettlement");
  in.deductible = args::field<std::optional<bool>>(v, "deductible").value_or(false);
  in.created_period = args::field<std::string>(v, "createdPeriod");
  in.notes = args::field<std::optional<std::string>>(v, "notes");
  in.obligation_present = args::field<std::optional<bool>>(v, "obligationPresent").value_or(false);
  in.outflow_probable = args::field<std::optional<bool>>(v, "outflowProbable").value_or(false);
  in.estimate_reliable = args::field<std::optional<bool>>(v, "estimateReliable").value_or(false);
  return in;
}

// "1513" passes; "1519" fails on its last digit, and "151" or "1513.01" on length. The size test
// comes first, which keeps code[3] in range.
bool is_provision_account(std::string_view code) {
  return code.size() == 4 && code.substr(0, 3) == "151" && code[3] >= '1' && code[3] <= '8';
}

// All input checks run before the transaction opens, so refused input never takes the write lock.
// Their order decides which message a caller with several mistakes sees.
Provision create_provision(db::Pool& pool, const CreateProvisionInput& in) {
  const std::string account = text::trim(in.account_15x);
  if (!is_provision_account(account))
    throw AppError::validation("Contul de provizion trebuie din clasa 151x (1511–1518).");
  const std::string description = text::trim(in.description);
  if (description.empty()) throw AppError::validation("Descrierea este obligatorie.");
  // Besides giving the journal its date, this call refuses a malformed period, which
  // reverse_provision later relies on when it compares periods as text.
  const std::string date = ledger::period_last_day(in.created_period, "Perioada de constituire trebuie în format AAAA-LL.");
  if (!(in.obligation_present && in.outflow_probable && in.estimate_reliable))
    throw AppError::validation(
        "Provizionul se recunoaște doar dacă sunt îndeplinite CUMULATIV cele trei condiții (OMFP 1802/2014 pct. 374): "
        "obligație actuală, ieșire probabilă de resurse, estimare credibilă.");
  const Decimal amount = support::parse_decimal_or_refuse(in.amount, "Suma este invalidă.");
  if (!(amount > Decimal{})) throw AppError::validation("Suma trebuie să fie pozitivă.");
  // What the register holds is what the ledger holds: both cut to the ban.
  const Decimal stored = amount.truncate_dp(2);
  // The zero test is needed again after the cut: 0.009 is positive above but becomes 0.00 here,
  // while 10.999 goes on as 10.99.
  if (stored.is_zero()) throw AppError::validation("Suma trebuie să fie pozitivă.");
  // The description is measured after trimming, the three optional texts as received, so outer
  // spaces count toward their limits.
  text::check_max_chars(description, text::kMaxDescription, "Descriere");
  text::check_max_chars(in.probability, text::kMaxName, "Probabilitate");
  text::check_max_chars(in.expected_settlement, text::kMaxName, "Data estimată a decontării");
  text::check_max_chars(in.notes, text::kMaxNote, "Note");

  Provision p;
  p.id = new_id();
  p.company_id = in.company_id;
  p.account_15x = account;
  p.description = description;
  p.amount = ledger::gl_amount_text(stored);
  p.probability = trimmed(in.probability);
  p.expected_settlement = trimmed(in.expected_settlement);
  p.deductible = in.deductible;
  p.created_period = in.created_period;
  p.notes = trimmed(in.notes);
  p.created_at = now_unix();
  // The register row and its journal are written in the same transaction, so neither is committed
  // without the other.
  return db::with_transaction(pool, [&](db::Connection& c) {
    store::insert_provision(c, p);
    test_hooks::pause_point("provisions.create.after_row");
    // Each entry reads debit, credit, amount: 1500.509 on account 1512 debits 6812 and credits
    // 1512 with 1500.50.
    ledger::replace_source_journal(c, p.company_id, "DIVERSE", kCreate, p.id, date,
                                   "Constituire provizion (" + account + "): " + description,
                                   {{"6812", account, stored}});
    // The answer is the stored row, not p: p.status is still empty, and the INSERT itself sets the
    // status and updated_at.
    auto back = store::load_provision(c, p.id, p.company_id);
    if (!back) throw db::Error("the provision " + p.id + " cannot be read back");
    return *back;
  });
}

Provision reverse_provision(db::Pool& pool, std::string_view id, std::string_view company_id, std::string_view period) {
  const std::string date = ledger::period_last_day(period, "Perioada trebuie în format AAAA-LL.");
  return db::with_transaction(pool, [&](db::Connection& c) {
    auto p = store::load_provision(c, id, company_id);
    if (!p) throw AppError::not_found();
    if (p->status == "reversed") throw AppError::validation("Provizionul este deja reluat.");
    // Text comparison gives calendar order because both periods are year first with a two-digit
    // month: "2024-09" sorts before "2024-10". Reversing in the month of creation is allowed.
    if (std::string_view(period) < std::string_view(p->created_period))
      throw AppError::validation("Perioada reluării nu poate fi anterioară lunii constituirii (" + p->created_period +
                                 ").");
    // The amount comes from the stored row and the caller passes none, so a reversal covers the
    // whole provision.
    const Decimal amount = support::parse_decimal_or_zero(p->amount);
    // The mirror of the creation entry: the provision account is now the debit side. It has its
    // own source type, so the creation journal stays in place beside it.
    ledger::replace_source_journal(c, company_id, "DIVERSE", kReverse, p->id, date,
                                   "Reluare provizion (" + p->account_15x + "): " + p->description,
                                   {{p->account_15x, "7812", amount}});
    // The UPDATE matches active rows only, so a status that is neither active nor reversed passes
    // the earlier check and is stopped here.
    if (!store::mark_reversed(c, id, company_id, period, now_unix()))
      throw AppError::validation("Provizionul este deja reluat.");
    auto back = store::load_provision(c, id, company_id);
    if (!back) throw db::Error("the provision cannot be read back");
    return *back;
  });
}

void delete_provision(db::Pool& pool, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) {
    // Both journals are checked before anything is removed, so a lock on either the creation or
    // the reversal month blocks the whole deletion. A provision not yet reversed has no reversal
    // journal, and that type is skipped.
    for (const char* type : {kCreate, kReverse}) {
      const auto date = ledger::source_journal_date(c, company_id, type, id);
      if (!date) continue;
      if (auto month = dates::month_of(*date); month && db::period_lock_exists(c, company_id, *month))
        throw AppError::validation(ledger::locked_period_text(c, company_id, *month, "provizionul nu poate fi șters"));
    }
    // The row goes first: a count of zero means the id does not belong to this company, and the
    // error leaves before either journal is deleted.
    if (store::delete_provision(c, id, company_id) == 0) throw AppError::not_found();
    for (const char* type : {kCreate, kReverse}) ledger::delete_source_journal(c, company_id, type, id);
  });
}

std::vector<Provision> list_provisions(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  return store::list_provisions(*c, company_id);
}

// Absent optionals are written as null, so every key is present in every answer. Json is an
// ordered type, so the assignment order below is the key order of the output; the amount stays
// text and meets no floating-point rounding.
Json provision_json(const Provision& p) {
  auto opt = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
  Json j = Json::object();
  j["id"] = p.id;
  j["companyId"] = p.company_id;
  j["account15x"] = p.account_15x;
  j["description"] = p.description;
  j["amount"] = p.amount;
  j["probability"] = opt(p.probability);
  j["expectedSettlement"] = opt(p.expected_settlement);
  j["deductible"] = p.deductible;
  j["status"] = p.status;
  j["createdPeriod"] = p.created_period;
  j["reversedPeriod"] = opt(p.reversed_period);
  j["notes"] = opt(p.notes);
  j["createdAt"] = p.created_at;
  j["updatedAt"] = p.updated_at;
  return j;
}

}  // namespace tavorin::provisions
