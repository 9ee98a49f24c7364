#pragma once
// The ledger notes of the period documents (capital-good VAT adjustments,
// provisions, accruals): one note per source, made of debit/credit pairs.
// Every form runs on the caller's open transaction, so a document, its note
// and its status change commit or roll back together.
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "support/decimal.h"

namespace tavorin::ledger {

// One line of a source note: it becomes a debit entry and a credit entry of
// the same amount.
struct JournalPairLine {
  std::string debit_account;
  std::string credit_account;
  support::Decimal amount;
};

struct SourceJournalResult {
  std::string total;  // the sum of the lines, two decimals cut ("0.00" when nothing was posted)
  bool posted = false;
  std::string entry_date;
};

// Replaces the note of (company, source type, source id): the month of the
// note's date is checked first ("Perioada {} este blocată (declarație
// depusă) — nota contabilă nu poate fi postată. ..."), then the month of the
// note it replaces. Lines of amount zero are skipped; the entries are
// numbered in pairs (1 and 2, 3 and 4, ...). When nothing is left to post the
// old note is only removed. The note's journal type is the source type and
// its number the source type, "-" and the source id.
SourceJournalResult replace_source_journal(db::Connection& conn, std::string_view company_id,
                                           std::string_view journal_code, std::string_view source_type,
                                           std::string_view source_id, std::string_view date,
                                           std::string_view description, const std::vector<JournalPairLine>& lines);

// The source ids of the company's notes of one source type.
std::vector<std::string> source_journal_ids(db::Connection& conn, std::string_view company_id,
                                            std::string_view source_type);

// The last day "YYYY-MM-DD" of a month "YYYY-MM" (01 to 12, nothing trimmed);
// AppError Validation with `refusal` for any other text.
std::string period_last_day(std::string_view period, std::string_view refusal);

}  // namespace tavorin::ledger
