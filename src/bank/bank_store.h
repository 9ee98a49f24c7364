#pragma once
// The statements of the bank tables: the company's own accounts, the imported
// statements and their lines, and the candidates the suggestions read. All run
// on the caller's connection; the writes on the caller's open transaction
// where several of them belong together.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::bank {

struct AccountRow {
  std::string id, company_id, iban, bank_name, currency, gl_account;
  std::int64_t created_at = 0;
};

struct StatementRow {
  std::string id, company_id;
  std::optional<std::string> bank_account_id;
  std::string source_format, statement_ref, opening_balance, closing_balance, statement_date, content_hash;
  std::int64_t created_at = 0;
  std::string currency;
  std::string account_key, period_from, period_to;  // the account's IBAN (one form), the days the lines cover
};

struct TxnRow {
  std::string id, statement_id, company_id, booking_date;
  std::optional<std::string> value_date;
  std::string amount, currency;
  std::optional<std::string> counterparty_name, counterparty_iban, counterparty_cui, reference;
  std::string txn_hash, status;
  std::optional<std::string> matched_invoice_id, matched_payment_id;
};

// ---- accounts ----------------------------------------------------------------

void insert_account(db::Connection& c, const AccountRow& a);
std::optional<AccountRow> find_account(db::Connection& c, std::string_view id);
// The account's currency among the company's own accounts; none when the
// company has no such account.
std::optional<std::string> company_account_currency(db::Connection& c, std::string_view id,
                                                    std::string_view company_id);
std::vector<AccountRow> list_accounts(db::Connection& c, std::string_view company_id);
bool delete_account(db::Connection& c, std::string_view id, std::string_view company_id);

// ---- statements ----------------------------------------------------------------

std::optional<StatementRow> find_statement(db::Connection& c, std::string_view id);
std::optional<StatementRow> find_statement_by_hash(db::Connection& c, std::string_view company_id,
                                                   std::string_view content_hash);
std::vector<StatementRow> list_statements(db::Connection& c, std::string_view company_id);
// The company's statements of that account covering exactly those days.
std::vector<StatementRow> statements_of_period(db::Connection& c, std::string_view company_id,
                                               std::string_view account_key, std::string_view from,
                                               std::string_view to);
void insert_statement(db::Connection& c, const StatementRow& s);
void insert_txn(db::Connection& c, const TxnRow& t);

// The fields of the company's stored lines booked between two dates that tell
// whether a file's lines were imported before.
struct StoredLineKey {
  std::string statement_id, booking_date, amount, currency;
  std::optional<std::string> reference;
};
// Only lines of statements of that account (account_key) are read.
std::vector<StoredLineKey> lines_booked_between(db::Connection& c, std::string_view company_id,
                                                std::string_view account_key, std::string_view from,
                                                std::string_view to);

// ---- lines -----------------------------------------------------------------------

// The statement's lines in booking order, tolerant of unreadable columns
// (each takes its default instead of failing the listing).
std::vector<TxnRow> list_txns(db::Connection& c, std::string_view statement_id, std::string_view company_id);

struct LineState {
  std::string amount, currency, booking_date, status;
  std::optional<std::string> matched_payment_id;
};
std::optional<LineState> find_line_state(db::Connection& c, std::string_view txn_id, std::string_view company_id);

// Conditional status changes; each answers whether the line changed.
bool mark_matched(db::Connection& c, std::string_view txn_id, std::string_view company_id,
                  std::string_view invoice_id, std::string_view payment_id);
bool reset_matched(db::Connection& c, std::string_view txn_id, std::string_view company_id,
                   const std::optional<std::string>& payment_id);
bool mark_ignored(db::Connection& c, std::string_view txn_id, std::string_view company_id);
bool restore_ignored(db::Connection& c, std::string_view txn_id, std::string_view company_id);

// ---- suggestion candidates ----------------------------------------------------------

// An open invoice a line may pay, with its partner (bank/matching.h reads
// them from the invoices, the partners and the payments).
struct Candidate {
  std::string id;
  std::optional<std::string> full_number;
  std::string total_amount, currency, partner_name, partner_cui;
};

}  // namespace tavorin::bank
