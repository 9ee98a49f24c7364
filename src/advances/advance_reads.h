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

// The VAT a settlement takes back in its final invoice's month, in lei, as its
// reversal journal books it on 4427 (issued) or 4426 (received): the advance's
// base and VAT at the advance's rate. A settlement whose VAT cash VAT defers
// to payment (its reversal goes to 4428) is left out, and so is a received
// reverse-charge advance, which books no reversal. A settlement undone by a
// credit note annulling its final invoice comes in the note's period with its
// amounts negated (it gives back what its reversal took). Implemented in
// settlement_journals.cpp.
struct SettledAdvanceVat {
  support::Decimal rate;       // percent, as the settlement states it
  support::Decimal base, vat;  // lei
};
struct SettledAdvancesOfPeriod {
  std::vector<SettledAdvanceVat> issued, received;
};
// The settlements whose final invoice is dated in [from, to], and those
// undone by a credit note dated in [from, to].
SettledAdvancesOfPeriod settled_advances_of_period(db::Connection& c, std::string_view company_id,
                                                   std::string_view from, std::string_view to);

}  // namespace tavorin::advances
