// The pair-line notes of the period documents, on top of the ledger's whole
// journal replacement.
#include "ledger/source_journals.h"

#include "ledger/posting.h"
#include "support/dates.h"
#include "support/ids.h"

namespace tavorin::ledger {

namespace {

constexpr std::string_view kPostWhat = "nota contabilă nu poate fi postată";

}  // namespace

SourceJournalResult replace_source_journal(db::Connection& conn, std::string_view company_id,
                                           std::string_view journal_code, std::string_view source_type,
                                           std::string_view source_id, std::string_view date,
                                           std::string_view description, const std::vector<JournalPairLine>& lines) {
  db::require_transaction(conn, "replace_source_journal");
  // The month of the new note first: a locked month refuses even a run that
  // finds nothing to post, since it would still remove that month's note.
  ensure_period_unlocked(conn, company_id, date, kPostWhat);

  Decimal total;
  std::vector<GlEntry> entries;
  std::int64_t number = 1;
  for (const auto& l : lines) {
    total += l.amount;
    // A line that stores as zero would only be two lines of 0.00.
    if (gl_stored_amount(l.amount).is_zero()) continue;
    entries.push_back(plain_gl_entry(number, l.debit_account, l.amount, Decimal{}));
    entries.push_back(plain_gl_entry(number + 1, l.credit_account, Decimal{}, l.amount));
    number += 2;
  }

  SourceJournalResult result;
  result.entry_date = std::string(date);
  if (entries.empty() || gl_stored_amount(total).is_zero()) {
    if (auto old = source_journal_date(conn, company_id, source_type, source_id))
      ensure_period_unlocked(conn, company_id, *old, kPostWhat);
    delete_source_journal(conn, company_id, source_type, source_id);
    result.total = "0.00";
    result.posted = false;
    return result;
  }

  GlJournal j;
  j.id = new_id();
  j.company_id = std::string(company_id);
  j.journal_id = std::string(journal_code);
  j.journal_type = std::string(source_type);
  j.transaction_id = std::string(source_type) + "-" + std::string(source_id);
  j.transaction_date = std::string(date);
  j.description = std::string(description);
  j.source_type = std::string(source_type);
  j.source_id = std::string(source_id);
  replace_gl_journal(conn, std::move(j), std::move(entries), kPostWhat);
  result.total = gl_amount_text(total);
  result.posted = true;
  return result;
}

std::string period_last_day(std::string_view period, std::string_view refusal) {
  return dates::to_text(dates::month_bounds(dates::read_month(period, refusal)).last);
}

}  // namespace tavorin::ledger
