#include "invoices/received_vat_reader.h"

#include "ubl/reader.h"

namespace tavorin::invoicing {

db::ReceivedVatBreakdown read_received_vat_breakdown(std::string_view xml_bytes) {
  // Only the amounts and the breakdown are kept; the header fields of the
  // stored row stay as they were written when the invoice came in.
  ubl::ReceivedUblSummary s = ubl::parse_received_invoice_xml(xml_bytes);
  db::ReceivedVatBreakdown out;
  out.net_amount = std::move(s.net_amount);
  out.vat_amount = std::move(s.vat_amount);
  out.lines.reserve(s.vat_lines.size());
  for (auto& l : s.vat_lines)
    out.lines.push_back({std::move(l.vat_rate), std::move(l.vat_category), std::move(l.base_amount),
                         std::move(l.vat_amount)});
  return out;
}

}  // namespace tavorin::invoicing
