#pragma once
// Settlements of advance invoices: a final invoice settles (part of) an
// advance, whose base and VAT the ledger generation reverses at the advance's
// own rate. Creating one writes no journal; removing one removes the reversal
// journal that the generation made for it.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "advances/advances_store.h"
#include "db/pool.h"
#include "support/decimal.h"

namespace tavorin::advances {

using Json = nlohmann::ordered_json;
using support::Decimal;

struct CreateInput {
  std::string company_id, final_id, advance_id;
  std::string advance_base, advance_vat, advance_vat_rate;
};

struct CreateAdvanceSettlementInput : CreateInput {
  static CreateAdvanceSettlementInput decode(const Json& v);
};
struct CreateAdvanceReceivedSettlementInput : CreateInput {
  static CreateAdvanceReceivedSettlementInput decode(const Json& v);
};

// The source type of the reversal journal of a settlement (its source id is
// the settlement's id).
const char* storno_source_type(Side side);

// A typed amount: an optional sign, digits and an optional point, nothing
// around it. None for anything else.
std::optional<Decimal> read_amount(std::string_view text);
// Stored decimal texts, trimmed; the unreadable ones are left out.
Decimal sum_decimal_texts(const std::vector<std::string>& texts);
// The base against which the settlements of a received advance are capped.
Decimal received_advance_base(const ReceivedInvoiceFacts& advance, const std::vector<std::string>& vat_line_bases);
// The currency as the settlement compares it: trimmed, upper case, RON when empty.
std::string settlement_currency(const std::optional<std::string>& stored);

// Each runs in one BEGIN IMMEDIATE transaction of its own.
SettlementRow create_settlement(db::Pool& pool, Side side, const CreateInput& in);
void delete_settlement(db::Pool& pool, Side side, std::string_view id, std::string_view company_id);
SettlementRow get_settlement(db::Pool& pool, Side side, std::string_view id, std::string_view company_id);
std::vector<SettlementRow> list_settlements(db::Pool& pool, Side side, std::string_view company_id,
                                            std::string_view final_id);

// On the caller's transaction, for an issued invoice leaving the books
// (devalidated, or deleted with `or_advance`): removes the reversal journals
// of the settlements that name it, after checking that none of their months
// is locked. Settlements whose final invoice is devalidated stay; they post
// again once the invoice is validated and the ledger generated.
void remove_storno_journals_of_invoice(db::Connection& c, std::string_view company_id, std::string_view invoice_id,
                                       bool or_advance);

Json settlement_json(const SettlementRow& r, Side side);
Json settlements_json(const std::vector<SettlementRow>& rows, Side side);

}  // namespace tavorin::advances
