// What the commands of this family take, as the door checks it.
#include "commands/door.h"

namespace tavorin::cmd::door {
namespace {

// Declares, as one table built at program start, the arguments accepted by the commands for bank
// accounts, statements and transaction matching. Each row pairs a command and an argument path
// with a kind, and the kind decides how the fifth field reads: a table name for an Id, a reason
// for a Free value. Nothing below reads kRows, so its constructor is the one place where the rows
// can take effect. Paths copy the shape of the call, so args.txnId sits inside a struct while
// txnId stands alone. Renaming a parameter means renaming its row. The 34 on the IBAN is the
// longest length that standard permits.
const Rows kRows({
    {"create_bank_account", "args.companyId", Kind::Company},
    {"create_bank_account", "args.iban", Kind::Text, "IBAN", nullptr, nullptr, "34"},
    {"create_bank_account", "args.bankName", Kind::Text, "Bancă", nullptr, nullptr, "200"},
    {"create_bank_account", "args.currency", Kind::Text, "Moneda", nullptr, nullptr, "20"},
    {"create_bank_account", "args.glAccount", Kind::Text, "Cont contabil", nullptr, nullptr, "20"},
    {"list_bank_accounts", "companyId", Kind::Company},
    {"delete_bank_account", "id", Kind::Id, nullptr, "bank_accounts"},
    {"delete_bank_account", "companyId", Kind::Company},
    {"list_bank_statements", "companyId", Kind::Company},
    {"import_bank_statement", "companyId", Kind::Company},
    {"import_bank_statement", "bankAccountId", Kind::Id, "Extrasul nu a fost importat: contul bancar ales nu aparține companiei.", "bank_accounts"},
    {"import_bank_statement", "sourceFormat", Kind::Text, "Formatul extrasului", nullptr, nullptr, "20"},
    {"import_bank_statement", "fileBytes[]", Kind::Free, nullptr, "file: the bytes of the chosen file, read by the statement's own reader"},
    {"list_bank_transactions", "statementId", Kind::Id, nullptr, "bank_statements"},
    {"list_bank_transactions", "companyId", Kind::Company},
    {"match_bank_txn", "args.txnId", Kind::Id, nullptr, "bank_transactions"},
    {"match_bank_txn", "args.companyId", Kind::Company},
    {"match_bank_txn", "args.invoiceId", Kind::Id, nullptr, "invoices"},
    {"match_bank_txn", "args.paidAt", Kind::Date, "Data plății"},
    {"match_bank_txn", "args.direction", Kind::Text, "Direcție", nullptr, nullptr, "20"},
    {"match_bank_txn", "args.confirmOverpayment", Kind::Free, "Confirmarea plății peste rest", kFlag},
    {"unmatch_bank_txn", "txnId", Kind::Id, nullptr, "bank_transactions"},
    {"unmatch_bank_txn", "companyId", Kind::Company},
    {"ignore_bank_txn", "txnId", Kind::Id, nullptr, "bank_transactions"},
    {"ignore_bank_txn", "companyId", Kind::Company},
});

}  // namespace
}  // namespace tavorin::cmd::door
