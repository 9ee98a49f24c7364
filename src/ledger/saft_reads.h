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
  bool active = true;
};
// The company's chart by code, its inactive accounts included; a company
// whose chart was never seeded reads the standard chart it would be seeded
// with (the program's own accounts included), as the reports do.
std::vector<SaftAccount> saft_chart_accounts(db::Connection& c, std::string_view company_id);

// The name of an account of the plan of accounts the program knows (the
// standard chart and the program's own accounts), else of the nearest
// synthetic account its code begins with; none for a code outside both.
std::optional<std::string> plan_account_name(std::string_view code);

// Per account code, the net (debit minus credit) before `first` and up to
// `last`, over the company's journals of every kind, and the debit, credit
// and number of its lines dated in [first, last]: from the stored monthly
// sums of the months before and inside the range, and the lines only of a
// month the range cuts through (or of every day, where a stored sum cannot
// stand for its lines), so the audit file states its ledger's totals without
// reading the period's lines a second time.
struct AccountNets {
  support::Decimal opening, closing;
  support::Decimal debit, credit;
  std::int64_t lines = 0;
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

// The treasury account (class 5) a source's journal moved: the account of its
// first line, by line number, on a code beginning with 5; none when the source
// has no journal or no such line.
std::optional<std::string> saft_treasury_account(db::Connection& c, std::string_view company_id,
                                                 std::string_view source_type, std::string_view source_id);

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
