#pragma once
#include <optional>
#include <string>
#include <vector>

#include "companies/companies.h"
#include "contacts/contacts.h"
#include "invoices/invoices.h"
#include "db/pool.h"
#include "support/decimal.h"
#include "ubl/primitives.h"

namespace tavorin::ubl {

// Everything the invoice document is written from. The writer reads nothing
// else: the credit-note reference is looked up beforehand.
struct InvoiceXmlInput {
  db::Invoice invoice;
  db::Contact contact;                      // the customer
  std::vector<db::InvoiceLineItem> lines;   // by position
  db::Company company;                      // the supplier
  std::optional<std::string> billing_reference;  // number of the credited invoice
};

// The UBL 2.1 CIUS-RO invoice document: U+FEFF, the XML declaration and the
// root, with no indentation. AppError Xml when the result is not UTF-8.
std::string build_invoice_xml(const InvoiceXmlInput& in);

// The number of the invoice a credit note corrects: the full number of its
// storno_of_invoice_id invoice of the same company, else the "STORNO_OF:"
// marker of the notes. Database errors other than a missing invoice propagate.
std::optional<std::string> storno_billing_reference(db::Pool& pool, const db::Invoice& invoice);
// The notes rule alone: the text after "STORNO_OF:" up to the first "|".
std::optional<std::string> storno_reference_from_notes(const std::optional<std::string>& notes);

// The pieces of the document, in the order build_invoice_xml writes them.
void write_supplier_party(XmlOut& w, const db::Company& company, bool has_outside_scope);
void write_customer_party(XmlOut& w, const db::Contact& contact, bool has_outside_scope, bool has_intra_community);
// Writes the VAT breakdown; answers the document's VAT total (the stored one).
support::Decimal write_tax_total(XmlOut& w, const std::vector<db::InvoiceLineItem>& lines,
                                 std::string_view vat_amount, std::string_view currency);
void write_invoice_line(XmlOut& w, const db::InvoiceLineItem& line, std::string_view currency);

// The customer's VAT identifier as written in its PartyTaxScheme.
std::string customer_vat_identifier(const db::Contact& contact);
// The quantity as written: six decimals, half away from zero.
std::string quantity_text(std::string_view stored);

}  // namespace tavorin::ubl
