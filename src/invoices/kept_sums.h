#pragma once
// What an invoice keeps of its payments, made again from them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::invoicing {

// Every issued and received invoice's kept reading of its payments (what is
// paid in bani, the day it was settled, the last payment's day) made again
// from the payments, inside the caller's write transaction: for books whose
// kept figures cannot be trusted (a restored backup), and the owed invoices'
// sums by due day after them. Answers the invoices written; a database older
// than those figures is left as it is.
std::int64_t remake_paid_state(db::Connection& c);

// An issued invoice whose stored totals are not those its lines make: the
// stored figures, the ones of its lines, and what it was sent to ANAF with.
struct TotalsAgainstLines {
  std::string id, company_id, full_number;
  std::string subtotal, vat, total;                   // as stored
  std::string line_subtotal, line_vat, line_total;    // as its lines make them, as the save stores them
  // An upload was started, or ANAF gave it an index: ANAF holds its XML.
  bool sent = false;
  std::optional<std::string> xml_path;  // the XML the invoice keeps as sent
};

// Every issued invoice with lines whose stored totals differ from those its
// lines make, read inside the caller's transaction. The lines make the totals
// the save makes of them: the program's arithmetic of quantity, price and
// rate when the stored lines hold it, else the sums of the amounts the lines
// keep (those of an order or of another program the user kept, a credit
// note's), net of the advances the invoice states on its face (a credit note:
// with those of the invoice it credits given back). A total that is not a
// number differs from any figure.
std::vector<TotalsAgainstLines> invoices_disagreeing_with_lines(db::Connection& c);

// Stores the totals the lines make (the invoice's paid state follows its new
// total), inside the caller's write transaction.
void put_totals_of_lines(db::Connection& c, const TotalsAgainstLines& t);

// Whether an invoice's XML states these totals: its TaxExclusiveAmount, its
// tax total in the invoice's currency and its PayableAmount, compared as
// amounts. An XML that cannot be read states none.
bool xml_states_totals(std::string_view xml, std::string_view subtotal, std::string_view vat,
                       std::string_view total);

}  // namespace tavorin::invoicing
