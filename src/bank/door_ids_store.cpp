// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kBankAccounts("bank_accounts", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM bank_accounts WHERE id = ?1", id);
});
const cmd::door::IdKind kBankStatements("bank_statements", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM bank_statements WHERE id = ?1", id);
});
const cmd::door::IdKind kBankTransactions("bank_transactions", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM bank_transactions WHERE id = ?1", id);
});
}  // namespace
}  // namespace tavorin
