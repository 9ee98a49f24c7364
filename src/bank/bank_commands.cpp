// The commands of bank statements: accounts, statements, the import of a file,
// the lines with their suggestions, and matching, unmatching and ignoring.
#include <cstdint>

#include "bank/bank.h"
#include "commands/families.h"

namespace tavorin::cmd {

namespace {

Json create_bank_account(Ctx&, AppState& state, bank::CreateBankAccountArgs args) {
  return bank::create_account(*state.pool, args);
}

Json list_bank_accounts(Ctx&, AppState& state, std::string company_id) {
  return bank::list_accounts(*state.pool, company_id);
}

// Answers null on success; a failure reaches the caller as the exception thrown by the bank
// function. The other commands without a result do the same.
Json delete_bank_account(Ctx&, AppState& state, std::string id, std::string company_id) {
  bank::delete_account(*state.pool, id, company_id);
  return nullptr;
}

Json list_bank_statements(Ctx&, AppState& state, std::string company_id) {
  return bank::list_statements(*state.pool, company_id);
}

Json import_bank_statement(Ctx&, AppState& state, std::string company_id, std::string source_format,
                           std::vector<std::uint8_t> file_bytes, std::optional<std::string> bank_account_id) {
  // A view of the bytes, not a copy. It holds for the whole import because file_bytes lives until
  // this function returns. The parsers take characters, hence the cast.
  const std::string_view bytes(reinterpret_cast<const char*>(file_bytes.data()), file_bytes.size());
  return bank::import_statement(*state.pool, company_id, source_format, bytes, bank_account_id);
}

Json list_bank_transactions(Ctx&, AppState& state, std::string statement_id, std::string company_id) {
  return bank::list_transactions(*state.pool, statement_id, company_id);
}

// The direction and the amounts are checked in bank::match_txn; this wrapper only passes the
// decoded arguments on.
Json match_bank_txn(Ctx&, AppState& state, bank::MatchBankTxnArgs args) {
  bank::match_txn(*state.pool, args);
  return nullptr;
}

Json unmatch_bank_txn(Ctx&, AppState& state, std::string txn_id, std::string company_id) {
  bank::unmatch_txn(*state.pool, txn_id, company_id);
  return nullptr;
}

Json ignore_bank_txn(Ctx&, AppState& state, std::string txn_id, std::string company_id) {
  bank::ignore_txn(*state.pool, txn_id, company_id);
  return nullptr;
}

// The names follow the handler's parameters after Ctx, in the same order, so a parameter added,
// removed or moved in a handler needs the same change here. They are the camelCase names of the
// call, such as companyId for company_id.
void register_bank_commands(CommandTable& t) {
  t.add("create_bank_account", Mode::Async, create_bank_account, {"state", "args"});
  t.add("list_bank_accounts", Mode::Async, list_bank_accounts, {"state", "companyId"});
  t.add("delete_bank_account", Mode::Async, delete_bank_account, {"state", "id", "companyId"});
  t.add("list_bank_statements", Mode::Async, list_bank_statements, {"state", "companyId"});
  t.add("import_bank_statement", Mode::Async, import_bank_statement,
        {"state", "companyId", "sourceFormat", "fileBytes", "bankAccountId"});
  t.add("list_bank_transactions", Mode::Async, list_bank_transactions, {"state", "statementId", "companyId"});
  t.add("match_bank_txn", Mode::Async, match_bank_txn, {"state", "args"});
  t.add("unmatch_bank_txn", Mode::Async, unmatch_bank_txn, {"state", "txnId", "companyId"});
  t.add("ignore_bank_txn", Mode::Async, ignore_bank_txn, {"state", "txnId", "companyId"});
}

}  // namespace

// The family is registered by constructing this object, so register_bank_commands needs no direct
// call in this file.
const FamilyRegistrar kBankFamily("bank", register_bank_commands);

}  // namespace tavorin::cmd
