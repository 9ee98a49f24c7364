// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

const Rows kRows({
    {"create_bank_account", "args.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_bank_accounts", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"delete_bank_account", "id", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"delete_bank_account", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"list_bank_statements", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"import_bank_statement", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"import_bank_statement", "bankAccountId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"list_bank_transactions", "statementId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"list_bank_transactions", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"match_bank_txn", "args.txnId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"match_bank_txn", "args.companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"match_bank_txn", "args.invoiceId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"match_bank_txn", "args.paidAt", Kind::Free, nullptr, "a date its handler reads strictly"},
    {"unmatch_bank_txn", "txnId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"unmatch_bank_txn", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
    {"ignore_bank_txn", "txnId", Kind::Free, nullptr, "an id its handler looks up in the company"},
    {"ignore_bank_txn", "companyId", Kind::Free, nullptr, "the company, which its handler looks up"},
});

}  // namespace
}  // namespace tavorin::cmd::door
