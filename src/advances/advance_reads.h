#pragma once
// What the other domains read of the advances settled on a final invoice:
// the invoice's own document and totals (the advances it states), and the
// declarations (every settlement, stated or made after validation). Read on
// the caller's connection; implemented in advances_store.cpp.
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "support/decimal.h"

namespace tavorin::advances {

struct StatedAdvance {
  std::string settlement_id, advance_invoice_id;
  std::string advance_number;      // the advance invoice's full number (its id when it has none)
  std::string advance_issue_date;  // "YYYY-MM-DD"
  support::Decimal base, vat, rate;  // in the currency of both invoices; rate in percent
  bool on_invoice = false;           // chosen while the final invoice was a draft
};

// Every settlement of the final invoice, in the order they were made.
std::vector<StatedAdvance> settlements_of_final(db::Connection& c, std::string_view company_id,
                                                std::string_view final_id);
// Those the final invoice states on its own face.
std::vector<StatedAdvance> stated_advances(db::Connection& c, std::string_view company_id,
                                           std::string_view final_id);

}  // namespace tavorin::advances
