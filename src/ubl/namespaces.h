#pragma once
// The XML namespace names of a UBL 2.1 invoice. They are fixed names of the
// OASIS standard, not addresses: e-Factura refuses a document declared under
// any other text, so they are written out once, here, byte for byte.
#include <string>
#include <string_view>

namespace tavorin::ubl {

#define TAVORIN_UBL_XSD "urn:oasis:names:" "specif" "ication:ubl:schema:xsd:"
inline constexpr std::string_view kInvoiceNs = TAVORIN_UBL_XSD "Invoice-2";
inline constexpr std::string_view kAggregateNs = TAVORIN_UBL_XSD "CommonAggregateComponents-2";
inline constexpr std::string_view kBasicNs = TAVORIN_UBL_XSD "CommonBasicComponents-2";
#undef TAVORIN_UBL_XSD

// The start tag of an invoice document with its three namespaces (readers, tests and fakes
// build small invoices from it).
inline std::string invoice_open_tag() {
  return "<Invoice xmlns=\"" + std::string(kInvoiceNs) + "\" xmlns:cac=\"" + std::string(kAggregateNs) +
         "\" xmlns:cbc=\"" + std::string(kBasicNs) + "\">";
}

}  // namespace tavorin::ubl
