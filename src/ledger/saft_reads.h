#pragma once
// The ledger as the D406 audit file reads it: the active chart with its
// classes, the partners' nets, and every line of the period's notes with its
// partner and tax columns, streamed in the file's order. Each is one
// statement on the caller's connection (its read transaction holds the
// moment); amounts are summed exactly from the stored texts. db::Error on a
// failing statement.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/sqlite.h"
#include "support/decimal.h"

namespace tavorin::ledger {

struct SaftAccount {
  std::string code, name;
  std::optional<std::int64_t> account_class;
};
// The company's active accounts by code.
std::vector<SaftAccount> saft_active_accounts(db::Connection& c, std::string_view company_id);

// Per account code, the net (debit minus credit) before `first` and up to
// `last`, over the company's journals of every kind.
struct AccountNets {
  support::Decimal opening, closing;
};
std::unordered_map<std::string, AccountNets> saft_account_nets(db::Connection& c, std::string_view company_id,
                                                              std::string_view first, std::string_view last);

struct PartnerNets {
  support::Decimal opening, closing;  // debit minus credit before `first`, and up to `last`
};
// Per partner id stored on the lines (customer side, or supplier side), the
// nets over the whole history; empty ids left out.
std::unordered_map<std::string, PartnerNets> saft_partner_nets(db::Connection& c, std::string_view company_id,
                                                              std::string_view first, std::string_view last,
                                                              bool supplier_side);

// One row of the period's notes: the note, and one of its lines (none for a
// note without lines). Valid during the callback only.
struct SaftLedgerRow {
  std::string_view journal_pk, journal_code, journal_type, transaction_id, date, description, customer_id,
      supplier_id;
  bool has_line = false;
  std::int64_t record_id = 0;
  std::string_view account_code, debit, credit, line_customer, line_supplier, tax_type, tax_code;
  std::optional<std::string_view> tax_percentage, tax_base, tax_amount;
};
// Notes dated in [first, last] by journal code, date, note number and id,
// each note's lines by line number.
void for_each_saft_ledger_row(db::Connection& c, std::string_view company_id, std::string_view first,
                              std::string_view last, const std::function<void(const SaftLedgerRow&)>& f);

}  // namespace tavorin::ledger
