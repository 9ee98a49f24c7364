#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/decimal.h"
#include "ubl/primitives.h"

namespace tavorin::ubl {

// What the document says of its parties, header and lines, filled by whoever
// keeps the records (invoices/invoice_xml.h for the issued invoices). Texts and
// amounts are taken as stored: amounts are their decimal text, never parsed
// before the writer or the checker reads them.

// The seller.
struct Supplier {
  std::string cui;
  std::string legal_name;
  bool vat_payer = true;
  bool cash_vat = false;
  std::string address;
  std::string city;
  std::string county;
  std::string country;
  std::optional<std::string> postal_code;
  std::optional<std::string> iban;
};

// The buyer.
struct Customer {
  std::optional<std::string> cui;
  std::string legal_name;
  bool vat_payer = false;
  bool is_individual = false;
  std::optional<std::string> address;
  std::optional<std::string> city;
  std::optional<std::string> county;
  std::optional<std::string> postal_code;
  std::string country;
};

// The document's own figures.
struct Document {
  std::string series;
  std::int64_t number = 0;
  std::string full_number;
  std::string issue_date;
  std::string due_date;
  std::string currency;
  std::optional<double> exchange_rate;
  std::string subtotal_amount;
  std::string vat_amount;
  std::string total_amount;
  std::string payment_means_code;
};

struct Line {
  std::int64_t position = 0;
  std::string name;
  std::optional<std::string> description;
  std::string quantity;
  std::string unit;
  std::string unit_price;
  std::string vat_rate;
  std::string vat_category;
  std::string subtotal_amount;
  std::string vat_amount;
  // The advance a final invoice deducted, stated back by its credit note: the
  // one line of a credit note that comes with a positive quantity.
  bool advance_given_back = false;
};

// An earlier invoice the document refers to (BG-3): an advance invoice whose
// advance a final invoice deducts.
struct PrecedingInvoice {
  std::string number;
  std::string issue_date;  // "YYYY-MM-DD", or empty when not known
};

// Everything the invoice document is written from. The writer reads nothing
// else: the credit-note reference is looked up beforehand.
struct InvoiceXmlInput {
  Document invoice;
  Customer customer;
  std::vector<Line> lines;  // by position
  Supplier supplier;
  std::optional<std::string> billing_reference;  // number of the credited invoice
  std::vector<PrecedingInvoice> preceding_invoices;  // after the credited one, in this order
};

// The UBL 2.1 CIUS-RO invoice document: U+FEFF, the XML declaration and the
// root, with no indentation. AppError Xml when the result is not UTF-8.
std::string build_invoice_xml(const InvoiceXmlInput& in);

// The pieces of the document, in the order build_invoice_xml writes them.
void write_supplier_party(XmlOut& w, const Supplier& supplier, bool has_outside_scope);
void write_customer_party(XmlOut& w, const Customer& customer, bool has_outside_scope, bool has_intra_community);
// Writes the VAT breakdown; answers the document's VAT total (the stored one).
support::Decimal write_tax_total(XmlOut& w, const std::vector<Line>& lines,
                                 std::string_view vat_amount, std::string_view currency);
void write_invoice_line(XmlOut& w, const Line& line, std::string_view currency);

// The customer's VAT identifier as written in its PartyTaxScheme.
std::string customer_vat_identifier(const Customer& customer);
// The quantity as written: six decimals, half away from zero.
std::string quantity_text(std::string_view stored);

}  // namespace tavorin::ubl
