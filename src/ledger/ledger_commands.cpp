// The commands of the general ledger core: period locks and manual journals.
#include "commands/families.h"
#include "db/audit.h"
#include "db/period_locks.h"
#include "db/row.h"
#include "ledger/balances.h"
#include "ledger/ledger_store.h"
#include "ledger/manual_journals.h"
#include "support/dates.h"
#include "support/text.h"
#include "support/text_limits.h"

namespace tavorin::cmd {

namespace {

// ---- period locks --------------------------------------------------------------

// The month a lock command names, trimmed; anything but a real month would
// match no date and lock (or unlock) nothing. Refused in the words the
// command's other month checks use.
std::string lock_month(const std::string& period) {
  // The trimmed text is what both lock commands store or delete, because ensure_period_unlocked
  // compares a lock with the bare first seven characters of a date. Given " 2024-03 ", the lock is
  // kept as "2024-03"; with its blanks it would match no journal. The refusal quotes the text as
  // it was typed.
  std::string month = text::trim(period);
  if (!dates::parse_month(month))
    throw AppError::validation("Perioadă invalidă: '" + period + "' — folosiți o lună reală (AAAA-LL).");
  return month;
}

Json lock_period(Ctx&, AppState& state, std::string company_id, std::string period,
                 std::optional<std::string> note) {
  // The note's length is checked before anything is written, so a refused note leaves no lock
  // behind.
  text::check_max_chars(note, text::kMaxNote, "Notă");
  // Locking a month that is already locked succeeds and changes nothing: the insert passes over
  // the conflict, and the first lock keeps its time, source and note. The month is checked while
  // the arguments are built, before the write transaction opens.
  ledger::insert_period_lock(*state.pool, company_id, lock_month(period), "manual", std::nullopt, note);
  return nullptr;
}

Json unlock_period(Ctx&, AppState& state, std::string company_id, std::string period) {
  const std::string month = lock_month(period);
  // The deletion's own answer tells whether there was a lock, so no separate lookup is needed that
  // another writer could overtake.
  const bool removed =
      db::with_transaction(*state.pool, [&](db::Connection& c) { return ledger::delete_period_lock(c, company_id, month); });
  if (!removed) throw AppError(AppError::Kind::NotFound, "Perioada " + dates::month_in_words(month) + " nu este blocată.");
  // Reached only when a lock was removed, so unlocking a month that was not locked leaves no audit
  // entry.
  db::insert_audit_log(*state.pool, "PERIOD_UNLOCK", "period_lock", month, company_id, std::nullopt);
  return nullptr;
}

Json is_period_locked(Ctx&, AppState& state, std::string company_id, std::string period) {
  return db::period_lock_exists(*state.pool, company_id, period);
}

Json list_period_locks(Ctx&, AppState& state, std::string company_id) {
  Json out = Json::array();
  for (const auto& l : ledger::list_period_locks(*state.pool, company_id)) out.push_back(l.to_json());
  return out;
}

// ---- manual journals -----------------------------------------------------------

Json create_manual_journal(Ctx&, AppState& state, std::string company_id, std::string date, std::string description,
                           std::vector<ledger::ManualLineInput> lines) {
  // Only the length of the description is checked here; the date and the lines are passed on as
  // received.
  text::check_max_chars(description, text::kMaxDescription, "Descriere");
  return ledger::create_manual_journal(*state.pool, company_id, date, description, lines);
}

Json list_manual_journals(Ctx&, AppState& state, std::string company_id, std::string period_from,
                          std::string period_to) {
  // Both ends are validated before the books are read, because the query compares dates as text:
  // only the padded form sorts by day, "2024-02-01" before "2024-10-01".
  const std::string from = ledger::validate_iso_date("Data de început", period_from);
  const std::string to = ledger::validate_iso_date("Data de sfârșit", period_to);
  Json out = Json::array();
  for (const auto& m : ledger::list_manual_journals(*state.pool, company_id, from, to)) {
    Json lines = Json::array();
    // Declared inside the loop over the notes, so each note starts again from zero. Lines of
    // 100.00 and 19.00 debit give a total debit of 119.00.
    support::Decimal debit, credit;
    for (const auto& l : m.lines) {
      Json line = Json::object();
      line["accountCode"] = l.account_code;
      line["accountName"] = db::json_or_null(l.account_name);
      line["debit"] = l.debit;
      line["credit"] = l.credit;
      lines.push_back(std::move(line));
      // A stored text that is not a number counts as zero in the total, while the line itself
      // still shows the text as stored.
      debit += support::Decimal::parse_or_zero(text::trim(l.debit));
      credit += support::Decimal::parse_or_zero(text::trim(l.credit));
    }
    Json j = Json::object();
    j["sourceId"] = m.source_id;
    j["journalId"] = m.journal_id;
    j["date"] = m.date;
    j["description"] = m.description;
    j["lines"] = std::move(lines);
    j["totalDebit"] = ledger::gl_amount_text(debit);
    j["totalCredit"] = ledger::gl_amount_text(credit);
    out.push_back(std::move(j));
  }
  return out;
}

Json delete_manual_journal(Ctx&, AppState& state, std::string company_id, std::string source_id) {
  return ledger::delete_manual_journal(*state.pool, company_id, source_id);
}

// ---- stored balances -------------------------------------------------------------

Json balance_difference_json(const ledger::BalanceDifference& d) {
  Json j = Json::object();
  j["table"] = d.table;
  j["period"] = d.period;
  j["accountCode"] = d.account_code;
  // Only differences in the partner table carry a partner. For the other table these keys are left
  // out altogether, not sent as null.
  if (d.table == "gl_partner_balance") {
    j["partnerKey"] = d.partner_key;
    j["customerId"] = d.customer_id;
    j["supplierId"] = d.supplier_id;
  }
  j["storedDebitCents"] = d.stored_debit;
  j["storedCreditCents"] = d.stored_credit;
  j["storedIrregular"] = d.stored_irregular;
  j["storedLines"] = d.stored_lines;
  j["linesDebitCents"] = d.lines_debit;
  j["linesCreditCents"] = d.lines_credit;
  j["linesIrregular"] = d.lines_irregular;
  j["lineCount"] = d.lines_count;
  return j;
}

// The company's stored monthly sums against what its lines give, read in one
// snapshot of the books.
Json check_gl_balances(Ctx&, AppState& state, std::string company_id) {
  auto c = state.pool->acquire();
  // Deferred, since the check needs one consistent view and not the write lock. The commit ends
  // the snapshot before the answer is built from the collected result.
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  const auto r = ledger::check_gl_balances(*c, company_id);
  tx.commit();
  Json j = Json::object();
  // Balanced: the stored sums equal the lines, and every journal's debits
  // equal its credits (a journal that does not balance leaves the trial
  // balance unbalanced whatever the sums say).
  j["balanced"] = r.differences == 0 && r.unbalanced.count == 0;
  j["sumsMatchLines"] = r.differences == 0;
  j["journalsBalanced"] = r.unbalanced.count == 0;
  j["unbalancedJournalCount"] = r.unbalanced.count;
  Json unbalanced = Json::array();
  for (const auto& u : r.unbalanced.first)
    unbalanced.push_back({{"journalId", u.journal_id},
                          {"date", u.date},
                          {"description", u.description},
                          {"debitCents", u.debit_cents},
                          {"creditCents", u.credit_cents}});
  j["unbalancedJournals"] = std::move(unbalanced);
  j["lines"] = r.lines;
  j["sums"] = r.sums;
  j["irregularLines"] = r.irregular;
  // The count has its own field and is not the size of the list sent below, which holds only what
  // first_differences carries.
  j["differenceCount"] = r.differences;
  Json list = Json::array();
  for (const auto& d : r.first_differences) list.push_back(balance_difference_json(d));
  j["differences"] = std::move(list);
  return j;
}

// The company's stored monthly sums made again from its lines, in one write.
Json repair_gl_balances(Ctx&, AppState& state, std::string company_id) {
  // The old sums stay in force if the rebuild throws, since the transaction is then not committed,
  // and no audit entry is written.
  const std::int64_t rows = db::with_transaction(
      *state.pool, [&](db::Connection& c) { return ledger::rebuild_gl_balances(c, company_id); });
  db::insert_audit_log(*state.pool, "GL_BALANCES_REBUILT", "gl_balance", company_id, company_id, std::nullopt);
  Json j = Json::object();
  j["rows"] = rows;
  return j;
}

void register_ledger_commands(CommandTable& t) {
  // The names stand in the order of the handler's parameters after Ctx. A parameter added, removed
  // or moved in a handler needs the same change in its list.
  t.add("lock_period", Mode::Async, lock_period, {"state", "companyId", "period", "note"});
  t.add("unlock_period", Mode::Async, unlock_period, {"state", "companyId", "period"});
  t.add("is_period_locked", Mode::Async, is_period_locked, {"state", "companyId", "period"});
  t.add("list_period_locks", Mode::Async, list_period_locks, {"state", "companyId"});
  t.add("create_manual_journal", Mode::Async, create_manual_journal,
        {"state", "companyId", "date", "description", "lines"});
  t.add("list_manual_journals", Mode::Async, list_manual_journals, {"state", "companyId", "periodFrom", "periodTo"});
  t.add("delete_manual_journal", Mode::Async, delete_manual_journal, {"state", "companyId", "sourceId"});
  t.add("check_gl_balances", Mode::Async, check_gl_balances, {"state", "companyId"});
  t.add("repair_gl_balances", Mode::Async, repair_gl_balances, {"state", "companyId"});
}

}  // namespace

// The constructor registers the family during static initialisation. The constant has internal
// linkage, so no other file can refer to it: the object file must be linked in for its own sake,
// or the commands are missing.
const FamilyRegistrar kLedgerFamily("ledger", register_ledger_commands);

}  // namespace tavorin::cmd
