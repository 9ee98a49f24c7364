#pragma once
// The reads of the settlement rows the settlement journals are built from
// (advances settled on a final invoice, issued and received), on the
// generation's snapshot, read leniently like the invoice ones. The invoices'
// side (dates, currencies, rates, partners) is put in by
// advances/settlement_journals.cpp from the invoices' and the partners' read
// functions.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "ledger/gl_journals.h"

namespace tavorin::advances::settlement_journal_store {

struct AdvanceSettlementRow {
  ledger::AdvanceSettlementValues values;
  std::string advance_invoice_id, final_invoice_id, advance_ref, advance_currency, final_currency;
  std::optional<double> advance_rate, final_rate;
  std::string final_status;
  bool final_is_credit_note = false;
};
// The company's settlements of issued advances, with their own columns (id,
// advance, final invoice, base, VAT, rate).
std::vector<AdvanceSettlementRow> select_advance_settlements(db::Connection& read, std::string_view company_id);

struct ReceivedSettlementRow {
  ledger::ReceivedAdvanceSettlementValues values;
  std::string advance_received_id, final_received_id, advance_ref, advance_currency, final_currency;
  std::optional<double> advance_rate, final_rate;
  bool advance_is_reverse_charge = false;
  bool final_is_advance = false;
};
// The same for the settlements of received advances.
std::vector<ReceivedSettlementRow> select_received_settlements(db::Connection& read, std::string_view company_id);

}  // namespace tavorin::advances::settlement_journal_store
