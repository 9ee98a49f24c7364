#pragma once
// The one record every bank statement reader returns, and the helpers the
// readers share. The readers are pure functions of a file's bytes: they never
// touch the database and hold no state between calls. What a reader cannot
// read without losing or falsifying a movement (an unreadable amount or date,
// a day that is not on the calendar, broken XML, balances that do not add up)
// refuses the whole file with AppError Validation "Extrasul nu a fost
// importat: {motiv}"; what loses nothing (a name not found, a preamble line,
// a total row without a date) becomes one of the statement's warnings.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/decimal.h"

namespace tavorin::bank {

// One transaction line.
struct ParsedTransaction {
  std::string booking_date;               // "YYYY-MM-DD", always a calendar day
  std::optional<std::string> value_date;  // "YYYY-MM-DD"
  support::Decimal amount;                // signed: positive is money in
  std::string currency;                   // empty when the file names none
  std::optional<std::string> counterparty_name;
  std::optional<std::string> counterparty_iban;
  std::optional<std::string> counterparty_cui;
  std::optional<std::string> reference;   // the line's free text
  std::string txn_hash;                   // txn_line_hash(booking_date, amount, reference)
};

// One statement, as read from one file. A file that holds several daily
// statements of one account gives one record: the first opening balance, the
// last closing balance and all lines in file order.
struct ParsedStatement {
  std::string account;          // the account the file names (account_key form), empty when none
  std::string issuer;           // the bank whose export layout was read (CSV profiles), else empty
  std::string statement_ref;    // empty when the file has none
  std::string statement_date;   // "YYYY-MM-DD" or empty
  std::string currency;         // the statement's currency ("RON" when the file names none)
  support::Decimal opening_balance;  // zero when the file has none
  support::Decimal closing_balance;  // zero when the file has none
  std::vector<ParsedTransaction> transactions;
  std::vector<std::string> warnings;
  std::optional<bool> integrity_ok;  // absent when no balance check was made
};

// The largest statement file any reader takes (and the import accepts): 10 MiB.
inline constexpr std::size_t kMaxStatementBytes = 10u * 1024u * 1024u;

// AppError Validation "Extrasul nu a fost importat: {reason}" (the reason
// without a final point; the text gets one).
[[noreturn]] void refuse_statement(std::string_view reason);
// Refuses a file larger than kMaxStatementBytes, before anything is read.
void check_statement_size(std::size_t byte_count);

// 16 lowercase hex digits of SipHash-1-3 (keys zero) over the booking date,
// 0xFF, the amount's decimal text, 0xFF, the reference (nothing when absent),
// 0xFF.
std::string txn_line_hash(std::string_view booking_date, const support::Decimal& amount,
                          const std::optional<std::string>& reference);

// An account as files write it, in one form for comparing: blanks dropped,
// upper case, and of "BIC/IBAN" or "BANKCODE/ACCOUNT" the part after the last
// slash. Empty for an empty text.
std::string account_key(std::string_view account);

// The refusal of a file holding statements of more than one account.
inline constexpr const char* kSeveralAccounts = "Fișierul conține extrase pentru mai multe conturi";
[[noreturn]] void refuse_several_accounts(std::string_view first, std::string_view second);

// Absent when opening and closing are both zero; otherwise whether
// opening + sum(lines) equals closing exactly (a bank balance is exact to the ban).
std::optional<bool> statement_integrity_check(const support::Decimal& opening, const support::Decimal& closing,
                                              const std::vector<ParsedTransaction>& lines);
// "Verificarea soldurilor: sold inițial .. + rulaj .. ≠ sold final ..", the warning of a
// failed check; the readers that refuse on it quote it as their reason.
std::string integrity_warning(const support::Decimal& opening, const support::Decimal& closing,
                              const std::vector<ParsedTransaction>& lines);

// A statement file's bytes as UTF-8 text: a UTF-8 byte order mark dropped;
// valid UTF-8 unchanged; else UTF-16 by its byte order mark, else
// Windows-1250, malformed sequences becoming U+FFFD. Never fails.
std::string decode_statement_text(std::string_view bytes);
// The text split at LF, a CR before it dropped, blank lines left out; the
// kept lines are not trimmed.
std::vector<std::string> non_empty_lines(std::string_view text);

// The readers. Each takes the file's bytes, refuses a file over
// kMaxStatementBytes first, and answers the statement or throws the refusal.
ParsedStatement parse_mt940(std::string_view bytes);
ParsedStatement parse_camt053(std::string_view bytes);
ParsedStatement parse_bank_csv(std::string_view bytes);

// The CSV exports recognised by their own layout.
enum class BankProfile { Bt24, BcrGeorge, IngHomeBank };
struct ProfileMatch {
  std::size_t header_index = 0;  // position of the header among non_empty_lines
  char delimiter = ',';
  BankProfile profile = BankProfile::Bt24;
};
std::optional<ProfileMatch> detect_bank_profile(const std::vector<std::string>& lines);
ParsedStatement parse_bank_profile(std::string_view bytes, const ProfileMatch& match);

// The reader of a format already upper-cased: "MT940", "CAMT053" or "CSV"
// (a recognised bank export, else the generic CSV reader). Any other format:
// Validation "Format necunoscut: '{format}'. Acceptat: MT940, CAMT053, CSV.".
ParsedStatement parse_statement(std::string_view upper_format, std::string_view bytes);
// The format a statement file is written in, read from its content: "CAMT053" for
// an ISO 20022 XML statement, "MT940" for a SWIFT one (a `:20:` or `{1:` block with
// a `:60F:`/`:60M:` balance or `:61:` line), "CSV" for anything else.
std::string detect_statement_format(std::string_view bytes);

}  // namespace tavorin::bank
