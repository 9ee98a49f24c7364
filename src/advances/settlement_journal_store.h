#pragma once
// The reads of the settlement journals of a range of days (advances settled
// on a final invoice, issued and received), on the generation's snapshot,
// read leniently like the invoice ones.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "ledger/gl_journals.h"

namespace tavorin::advances::settlement_journal_store {

struct AdvanceSettlementRow {
  ledger::AdvanceSettlementValues values;
  std::string advance_invoice_id, advance_ref, advance_currency, final_currency;
  std::optional<double> advance_rate, final_rate;
  std::string final_status;
  bool final_is_credit_note = false;
};
// The settlements whose final invoice is issued in the range and VALIDATED or STORNED.
std::vector<AdvanceSettlementRow> select_advance_settlements(db::Connection& read, std::string_view company_id,
                                                             std::string_view from, std::string_view to);

struct ReceivedSettlementRow {
  ledger::ReceivedAdvanceSettlementValues values;
  std::string advance_received_id, advance_ref, advance_currency, final_currency;
  std::optional<double> advance_rate, final_rate;
  bool advance_is_reverse_charge = false;
  bool final_is_advance = false;
};
// The settlements whose received final invoice is dated in the range and not rejected.
std::vector<ReceivedSettlementRow> select_received_settlements(db::Connection& read, std::string_view company_id,
                                                               std::string_view from, std::string_view to);

}  // namespace tavorin::advances::settlement_journal_store
