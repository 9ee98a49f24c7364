#pragma once
// The e-invoice writer's input for an issued invoice: the stored invoice, its
// lines, its company and its customer put into the neutral records of
// ubl/writer.h, which knows nothing of the books.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "invoices/invoices.h"
#include "ubl/writer.h"

namespace tavorin::invoicing {

ubl::InvoiceXmlInput xml_input(const db::Invoice& invoice, const db::Contact& customer,
                               const std::vector<db::InvoiceLineItem>& lines, const db::Company& supplier,
                               std::optional<std::string> billing_reference);

// The advances a final invoice states, put into its document: for each, a
// line of quantity -1 at the advance's base, rate and category (the advance
// reversed) naming the advance invoice, after the invoice's own lines, and
// the advance invoice as a preceding invoice (BG-3). The stored totals are
// already net of them.
void add_stated_advances(db::Pool& pool, const db::Invoice& invoice, ubl::InvoiceXmlInput& in);
// The same lines as the invoice's printed form shows them, numbered after
// `last_position`; the advance invoices into `preceding` when given.
std::vector<db::InvoiceLineItem> stated_advance_lines(db::Pool& pool, const db::Invoice& invoice,
                                                      std::int64_t last_position,
                                                      std::vector<ubl::PrecedingInvoice>* preceding = nullptr);

// The input for a stored invoice of that company: its lines, company and
// customer, for a credit note the credited invoice's number, and the advances
// it states.
ubl::InvoiceXmlInput load_xml_input(db::Pool& pool, std::string_view invoice_id, std::string_view company_id);

// The number of the invoice a credit note corrects: the full number of its
// storno_of_invoice_id invoice of the same company, else the "STORNO_OF:"
// marker of the notes. Database errors other than a missing invoice propagate.
std::optional<std::string> storno_billing_reference(db::Pool& pool, const db::Invoice& invoice);
// The notes rule alone: the text after "STORNO_OF:" up to the first "|".
std::optional<std::string> storno_reference_from_notes(const std::optional<std::string>& notes);

}  // namespace tavorin::invoicing
