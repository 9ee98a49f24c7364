#pragma once
// The one place where the VAT re-reading of received invoices reads a stored
// XML file: everything else works on the breakdown it answers.
#include <string_view>

#include "invoices/received_invoices.h"

namespace tavorin::invoicing {

// The net amount, the VAT total and the VAT lines of a received UBL invoice.
// Never fails: a document that cannot be read gives no amounts and no lines.
db::ReceivedVatBreakdown read_received_vat_breakdown(std::string_view xml_bytes);

}  // namespace tavorin::invoicing
