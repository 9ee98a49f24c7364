// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kBankAccounts("bank_accounts", "bank_accounts");
const cmd::door::IdKind kBankStatements("bank_statements", "bank_statements");
const cmd::door::IdKind kBankTransactions("bank_transactions", "bank_transactions");
}  // namespace
}  // namespace tavorin
