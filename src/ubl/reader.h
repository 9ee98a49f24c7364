#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin::ubl {

// One VAT breakdown row of a received invoice, as stored in
// received_invoice_vat_lines.
struct ReceivedUblVatLine {
  std::string vat_rate;      // whole number as text: "19", "0"
  std::string vat_category;  // "S", "AE", ...; "S" when the subtotal names none
  std::string base_amount;   // decimal text, at most two decimals
  std::string vat_amount;    // decimal text, at most two decimals; "0.00" when absent
};

// One line of a received invoice (an InvoiceLine or a CreditNoteLine), its
// figures as the exact decimal texts written in the document.
struct ReceivedUblLine {
  std::string name;                        // Item/Name; "" when absent
  std::optional<std::string> seller_code;  // Item/SellersItemIdentification/ID
  std::string quantity = "0";              // InvoicedQuantity / CreditedQuantity
  std::optional<std::string> unit_code;    // its unitCode
  std::optional<std::string> unit_price;   // Price/PriceAmount
  std::string line_amount = "0.00";        // LineExtensionAmount, two decimals
  std::optional<std::string> vat_rate;     // ClassifiedTaxCategory/Percent, whole number
  std::optional<std::string> vat_category; // ClassifiedTaxCategory/ID
};

// What the inbox of received invoices keeps of a supplier's UBL invoice.
// Every field has a usable value even for a document that could not be read.
struct ReceivedUblSummary {
  // The supplier's tax code: its PartyTaxScheme CompanyID, else the
  // PartyLegalEntity CompanyID (a supplier that is not a VAT payer has only
  // that one), else "NECUNOSCUT". A "RO" prefix is kept.
  std::string issuer_cui = "NECUNOSCUT";
  std::string issuer_name = "Necunoscut";
  // The invoice's own cbc:ID (a child of the root), and its split into series
  // and number: the number is the trailing run of digits, the series what
  // stands before it without trailing separators. An ID without trailing
  // digits is all number; an ID of digits only has no series.
  std::optional<std::string> invoice_id;
  std::optional<std::string> series;
  std::optional<std::string> number;
  std::string total_amount = "0.00";  // PayableAmount
  bool total_amount_valid = true;     // false once a PayableAmount was not a number
  // The trimmed text of the PayableAmount that was not a number.
  std::optional<std::string> invalid_total_text;
  // The customer's tax code as written: the first CompanyID of a
  // PartyTaxScheme of AccountingCustomerParty; absent when it names none.
  std::optional<std::string> customer_cui;
  // The invoice's own cbc:IssueDate (a child of the root; never the date of a
  // referenced invoice); the given "today" when the document has none.
  std::string issue_date;
  // The invoice's own cbc:DueDate, else the first PaymentMeans/PaymentDueDate
  // (a credit note carries it there); absent when the document names none.
  std::optional<std::string> due_date;
  std::string currency = "RON";  // DocumentCurrencyCode, upper-cased
  // CalculationRate of a TaxExchangeRate (else of the first PricingExchangeRate),
  // else the RON tax total divided by the document-currency tax total.
  std::optional<double> exchange_rate;
  std::optional<std::string> net_amount;  // TaxExclusiveAmount of LegalMonetaryTotal
  // The VAT total in the document currency: the TaxTotal whose TaxAmount is in
  // the document currency (the first TaxTotal when the amounts carry no currency).
  std::optional<std::string> vat_amount;
  // The VAT total in RON of a foreign-currency invoice (its second TaxTotal),
  // kept apart; absent for a RON invoice.
  std::optional<std::string> vat_amount_ron;
  std::vector<ReceivedUblVatLine> vat_lines;
  // The document's lines in their order; a line whose quantity or amount does
  // not read as a number keeps its default for that figure.
  std::vector<ReceivedUblLine> lines;
  // The document is a CreditNote: its amounts, written positive, reduce the
  // buyer's purchases, so every figure above is kept with the opposite sign.
  bool credit_note = false;
  // Why reading stopped early or was refused (malformed XML, a DOCTYPE, an
  // oversized document); absent when the whole document was read. The fields
  // above still hold what was read before.
  std::optional<std::string> read_error;
};

// Documents larger than this are not read at all (read_error says so).
inline constexpr std::size_t kMaxReceivedXmlBytes = 50u * 1024u * 1024u;

// Reads a received UBL invoice. Never fails: whatever cannot be read keeps its
// default. No DTD is processed and no entity is expanded beyond the five
// predefined ones and character references; a document with a DOCTYPE is
// refused whole. `today` ("%Y-%m-%d") is the issue date of a document without one.
ReceivedUblSummary parse_received_invoice_xml(std::string_view bytes, std::string_view today);
// The same with today's local date from the program clock.
ReceivedUblSummary parse_received_invoice_xml(std::string_view bytes);

}  // namespace tavorin::ubl
