#pragma once
// Bank statements: the company's accounts, the import of a statement file, the
// lines with their match suggestions, and matching, unmatching and ignoring a
// line. The SQL is in bank_store.cpp, the suggestions in matching.cpp, the
// file readers in the statement reader files.
//
// Every write that spans several statements runs in one BEGIN IMMEDIATE
// transaction: a statement is stored with all its lines or not at all, and a
// match stores its payment and marks its line together.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "support/json_args.h"

namespace tavorin::bank {

using Json = nlohmann::ordered_json;

struct CreateBankAccountArgs {
  std::string company_id, iban, bank_name, currency;
  std::optional<std::string> gl_account;
  static CreateBankAccountArgs decode(const Json& v);
};

struct MatchBankTxnArgs {
  std::string txn_id, company_id, invoice_id, direction;
  std::optional<std::string> paid_at;
  bool confirm_overpayment = false;  // the user confirmed paying beyond the open balance
  static MatchBankTxnArgs decode(const Json& v);
};

// The texts of the refusals and replies the screens and the tests share.
inline constexpr const char* kDuplicateWarning = "Extrasul a fost deja importat (fișier identic).";
inline constexpr const char* kSameLinesWarning =
    "Extrasul a fost deja importat (fiecare tranzacție apare într-un extras anterior).";
inline constexpr const char* kSameStatementWarning =
    "Extrasul a fost deja importat (același cont, aceeași perioadă și aceleași solduri).";
inline constexpr const char* kAlreadyMatched = "Tranzacția este deja potrivită.";
inline constexpr const char* kIgnoredLine =
    "Tranzacția este ignorată — restaurați-o (Anulează) înainte de a o potrivi.";
inline constexpr const char* kNotMatched = "Tranzacția nu este potrivită — nu se poate anula potrivirea.";
inline constexpr const char* kNotUnmatched = "Tranzacția nu a fost găsită sau nu este în starea UNMATCHED.";

Json create_account(db::Pool& pool, const CreateBankAccountArgs& args);
Json list_accounts(db::Pool& pool, std::string_view company_id);
void delete_account(db::Pool& pool, std::string_view id, std::string_view company_id);
Json list_statements(db::Pool& pool, std::string_view company_id);

// Imports one statement file (the StatementImportResult as JSON).
Json import_statement(db::Pool& pool, std::string_view company_id, std::string_view source_format,
                      std::string_view bytes, const std::optional<std::string>& bank_account_id);

// The statement's lines with the suggestions of the unmatched ones.
Json list_transactions(db::Pool& pool, std::string_view statement_id, std::string_view company_id);

void match_txn(db::Pool& pool, const MatchBankTxnArgs& args);
// Unmatches a matched line (its payment removed), or restores an ignored one.
void unmatch_txn(db::Pool& pool, std::string_view txn_id, std::string_view company_id);
void ignore_txn(db::Pool& pool, std::string_view txn_id, std::string_view company_id);

}  // namespace tavorin::bank
