/*
 * Writes an invoice as UBL XML by appending elements in document order to a single XmlOut, which
 * every helper shares. The lines are scanned first, because their VAT categories decide what the
 * header and both parties may contain. The VAT breakdown is then written, and the total it returns
 * feeds the RON total of a foreign-currency invoice. UBL fixes the sequence of elements, so the
 * order of the calls is part of the format. Nothing is returned until the finished text has passed
 * a UTF-8 check.
 */
#include "ubl/writer.h"

#include <map>

#include "support/text.h"
#include "ubl/namespaces.h"
#include "support/fiscal_code.h"

namespace tavorin::ubl {

namespace {

bool any_category(const std::vector<Line>& lines, std::string_view cat) {
  for (const auto& l : lines)
    if (l.vat_category == cat) return true;
  return false;
}

void write_country(XmlOut& w, std::string_view code) {
  w.open("cac:Country");
  write_text_element(w, "cbc:IdentificationCode", code);
  w.close("cac:Country");
}

void write_tax_scheme(XmlOut& w) {
  w.open("cac:TaxScheme");
  write_text_element(w, "cbc:ID", "VAT");
  w.close("cac:TaxScheme");
}

// "RO" followed by the code without its own "RO" prefix (any case).
std::string supplier_vat_identifier(std::string_view cui) { return "RO" + fiscal::without_ro_prefix(cui); }

// Tests the ASCII ranges directly, so neither the locale nor a negative char value affects the
// answer.
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// A code that already starts with two letters keeps that prefix, upper-cased: "de123" becomes
// "DE123". Otherwise the buyer's country is put in front, with RO for an empty one: "123" gives
// "FR123" for country "fr" and "RO123" for none. An absent code would yield a bare prefix, so
// write_customer_party calls this only when a code is present.
std::string customer_vat_identifier(const Customer& contact) {
  const std::string c = text::trim(contact.cui.value_or(""));
  if (c.size() >= 2 && is_ascii_letter(c[0]) && is_ascii_letter(c[1]))
    return text::ascii_upper(c.substr(0, 2)) + c.substr(2);
  const std::string country = text::ascii_upper(text::trim(contact.country));
  if (country.empty() || country == "RO") return "RO" + c;
  return country + c;
}

// Pads or rounds to a fixed scale, so "2" is written as "2.000000".
std::string quantity_text(std::string_view stored) {
  return support::parse_money_or_zero("ubl.quantity", stored).to_fixed(6);
}

void write_supplier_party(XmlOut& w, const Supplier& c, bool has_outside_scope) {
  w.open("cac:AccountingSupplierParty");
  w.open("cac:Party");
  w.open("cac:PartyName");
  write_text_element(w, "cbc:Name", c.legal_name);
  w.close("cac:PartyName");
  // The county code is worked out once, since both the city name and the subdivision below depend
  // on it.
  const std::string code = county_code(c.county);
  w.open("cac:PostalAddress");
  write_text_element(w, "cbc:StreetName", c.address);
  write_text_element(w, "cbc:CityName", city_name_with_sector(c.county, c.city, c.address, code));
  // A blank postal code leaves the element out instead of writing it empty.
  if (c.postal_code && !text::trim(*c.postal_code).empty())
    write_text_element(w, "cbc:PostalZone", text::trim(*c.postal_code));
  write_text_element(w, "cbc:CountrySubentity", code);
  write_country(w, c.country);
  w.close("cac:PostalAddress");
  // One line of category "O" anywhere in the invoice removes the seller's VAT identifier, even for
  // a VAT payer. The legal entity below still carries the code as stored, so the seller stays
  // identified.
  if (!has_outside_scope && c.vat_payer) {
    w.open("cac:PartyTaxScheme");
    write_text_element(w, "cbc:CompanyID", supplier_vat_identifier(c.cui));
    write_tax_scheme(w);
    w.close("cac:PartyTaxScheme");
  }
  w.open("cac:PartyLegalEntity");
  write_text_element(w, "cbc:RegistrationName", c.legal_name);
  write_text_element(w, "cbc:CompanyID", c.cui);
  w.close("cac:PartyLegalEntity");
  w.close("cac:Party");
  w.close("cac:AccountingSupplierParty");
}

void write_customer_party(XmlOut& w, const Customer& c, bool has_outside_scope, bool has_intra_community) {
  w.open("cac:AccountingCustomerParty");
  w.open("cac:Party");
  w.open("cac:PartyName");
  write_text_element(w, "cbc:Name", c.legal_name);
  w.close("cac:PartyName");
  w.open("cac:PostalAddress");
  // The buyer's address parts are optional, and each absent one is skipped. The sector handling of
  // the city needs a county; without one the city is written as stored.
  if (c.address) write_text_element(w, "cbc:StreetName", *c.address);
  if (c.city) {
    if (c.county)
      write_text_element(w, "cbc:CityName",
                         city_name_with_sector(*c.county, *c.city, c.address.value_or(""), county_code(*c.county)));
    else
      write_text_element(w, "cbc:CityName", *c.city);
  }
  if (c.postal_code && !text::trim(*c.postal_code).empty())
    write_text_element(w, "cbc:PostalZone", text::trim(*c.postal_code));
  if (c.county) write_text_element(w, "cbc:CountrySubentity", county_code(*c.county));
  write_country(w, c.country);
  w.close("cac:PostalAddress");
  // An intra-community line (category "K") brings in the buyer's VAT identifier even when the
  // buyer is not marked as a VAT payer. A line of category "O" overrides that and suppresses it.
  if (!has_outside_scope && c.cui && (has_intra_community || c.vat_payer)) {
    w.open("cac:PartyTaxScheme");
    write_text_element(w, "cbc:CompanyID", customer_vat_identifier(c));
    write_tax_scheme(w);
    w.close("cac:PartyTaxScheme");
  }
  w.open("cac:PartyLegalEntity");
  write_text_element(w, "cbc:RegistrationName", c.legal_name);
  // A code on record wins even for an individual. Without one, an individual gets thirteen zeros,
  // and any other buyer gets no CompanyID at all.
  if (c.cui)
    write_text_element(w, "cbc:CompanyID", *c.cui);
  else if (c.is_individual)
    write_text_element(w, "cbc:CompanyID", "0000000000000");
  w.close("cac:PartyLegalEntity");
  w.close("cac:Party");
  w.close("cac:AccountingCustomerParty");
}

// Groups the lines by rate and category and writes one subtotal per group. Two "S" lines at the
// same rate, 100.00 with 19.00 VAT and 50.00 with 9.50, give one subtotal of 150.00 and 28.50. The
// rate is part of the key as text, so groups sort by characters, not by value: "19.00" comes
// before "9.00".
Decimal write_tax_total(XmlOut& w, const std::vector<Line>& lines, std::string_view vat_amount,
                        std::string_view currency) {
  // (rate text, category) -> (taxable, tax); the map keeps the byte order.
  std::map<std::pair<std::string, std::string>, std::pair<Decimal, Decimal>> groups;
  for (const auto& l : lines) {
    auto& g = groups[{money_text(l.vat_rate), l.vat_category}];
    g.first += money_value(l.subtotal_amount);
    g.second += money_value(l.vat_amount);
  }
  // The document total is the stored figure, not the sum of the groups, so the two agree only if
  // the caller's records do.
  const Decimal total = money_value(vat_amount);
  w.open("cac:TaxTotal");
  write_amount_element(w, "cbc:TaxAmount", total.to_fixed(2), currency);
  for (const auto& [key, sums] : groups) {
    const auto& [rate, category] = key;
    w.open("cac:TaxSubtotal");
    write_amount_element(w, "cbc:TaxableAmount", sums.first.to_fixed(2), currency);
    write_amount_element(w, "cbc:TaxAmount", sums.second.to_fixed(2), currency);
    w.open("cac:TaxCategory");
    write_text_element(w, "cbc:ID", category);
    // Category "O" is outside the scope of VAT and has no rate to state; the line writer makes the
    // same exception.
    if (category != "O") write_text_element(w, "cbc:Percent", rate);
    vat_exemption_reason(w, category);
    write_tax_scheme(w);
    w.close("cac:TaxCategory");
    w.close("cac:TaxSubtotal");
  }
  w.close("cac:TaxTotal");
  return total;
}

// Writes the stored line amount and unit price independently; the amount is not recomputed from
// quantity times price, so the caller must supply figures that agree.
void write_invoice_line(XmlOut& w, const Line& l, std::string_view currency) {
  w.open("cac:InvoiceLine");
  write_text_element(w, "cbc:ID", std::to_string(l.position));
  w.open("cbc:InvoicedQuantity", {{"unitCode", unit_code(l.unit)}});
  // The quantity goes into the buffer by hand because its element carries a unitCode attribute; it
  // must land between the open and close calls.
  append_escaped(w.buffer(), quantity_text(l.quantity));
  w.close("cbc:InvoicedQuantity");
  write_amount_element(w, "cbc:LineExtensionAmount", money_text(l.subtotal_amount), currency);
  w.open("cac:Item");
  // The name stands in for an absent description, so both elements are written for every line.
  write_text_element(w, "cbc:Description", l.description ? *l.description : l.name);
  write_text_element(w, "cbc:Name", l.name);
  w.open("cac:ClassifiedTaxCategory");
  write_text_element(w, "cbc:ID", l.vat_category);
  if (l.vat_category != "O") write_text_element(w, "cbc:Percent", money_text(l.vat_rate));
  vat_exemption_reason(w, l.vat_category);
  write_tax_scheme(w);
  w.close("cac:ClassifiedTaxCategory");
  w.close("cac:Item");
  w.open("cac:Price");
  write_amount_element(w, "cbc:PriceAmount", price_text(l.unit_price), currency);
  w.close("cac:Price");
  w.close("cac:InvoiceLine");
}

std::string build_invoice_xml(const InvoiceXmlInput& in) {
  const Document& inv = in.invoice;
  const bool has_outside_scope = any_category(in.lines, "O");
  const bool has_intra_community = any_category(in.lines, "K");
  // The cash-VAT note needs both a seller under that scheme and at least one line of category "S".
  bool needs_cash_vat_note = false;
  if (in.supplier.cash_vat)
    for (const auto& l : in.lines)
      if (text::trim(l.vat_category) == "S") needs_cash_vat_note = true;
  const bool foreign = !is_ron(inv.currency);

  XmlOut w;
  // A capacity estimate only: ten lines reserve 4096 + 9000 = 13096 bytes, and a longer document
  // still grows the buffer.
  w.buffer().reserve(4096 + in.lines.size() * 900);
  // The three leading bytes are U+FEFF in UTF-8 and must precede the XML declaration, so this has
  // to be the first write.
  w.raw("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  w.open("Invoice", {{"xmlns", kInvoiceNs}, {"xmlns:cac", kAggregateNs}, {"xmlns:cbc", kBasicNs}});
  write_text_element(w, "cbc:CustomizationID", kCustomizationId);
  write_text_element(w, "cbc:ProfileID", kProfileId);
  write_text_element(w, "cbc:ID", inv.full_number);
  write_text_element(w, "cbc:IssueDate", inv.issue_date);
  write_text_element(w, "cbc:DueDate", inv.due_date);
  w.open("cbc:InvoiceTypeCode", {{"listID", "UNCL1001"}});
  // A credit note is an Invoice document with negative quantities that names
  // the credited invoice: e-Factura refuses the credit-note code 381 in an
  // Invoice document (it belongs to the CreditNote document type).
  w.buffer() += "380";
  w.close("cbc:InvoiceTypeCode");
  if (needs_cash_vat_note) write_text_element(w, "cbc:Note", "TVA la încasare");
  write_text_element(w, "cbc:DocumentCurrencyCode", inv.currency);
  if (foreign) write_text_element(w, "cbc:TaxCurrencyCode", "RON");
  // The credited invoice comes before the earlier ones, each in a BillingReference of its own.
  // Only the earlier ones can carry a date, left out when it is not known.
  if (in.billing_reference) {
    w.open("cac:BillingReference");
    w.open("cac:InvoiceDocumentReference");
    write_text_element(w, "cbc:ID", *in.billing_reference);
    w.close("cac:InvoiceDocumentReference");
    w.close("cac:BillingReference");
  }
  for (const auto& p : in.preceding_invoices) {
    w.open("cac:BillingReference");
    w.open("cac:InvoiceDocumentReference");
    write_text_element(w, "cbc:ID", p.number);
    if (!p.issue_date.empty()) write_text_element(w, "cbc:IssueDate", p.issue_date);
    w.close("cac:InvoiceDocumentReference");
    w.close("cac:BillingReference");
  }
  write_supplier_party(w, in.supplier, has_outside_scope);
  write_customer_party(w, in.customer, has_outside_scope, has_intra_community);
  if (has_intra_community) {
    w.open("cac:Delivery");
    // The invoice's issue date serves as the delivery date; the input holds no separate one.
    write_text_element(w, "cbc:ActualDeliveryDate", inv.issue_date);
    // The official CIUS-RO rules refuse a delivery address without street,
    // city and subdivision, so the buyer's own address fills them; a buyer
    // without a county is placed by its country code.
    w.open("cac:DeliveryLocation");
    w.open("cac:Address");
    const Customer& k = in.customer;
    // Unlike in the buyer's party, street and city are written here even when absent, as empty
    // elements.
    write_text_element(w, "cbc:StreetName", k.address.value_or(""));
    // The city as the buyer's own address writes it: a Bucharest sector as SECTORn.
    const std::string city = k.city.value_or("");
    write_text_element(w, "cbc:CityName",
                       k.county ? city_name_with_sector(*k.county, city, k.address.value_or(""), county_code(*k.county))
                                : city);
    if (k.postal_code && !text::trim(*k.postal_code).empty())
      write_text_element(w, "cbc:PostalZone", text::trim(*k.postal_code));
    // A county that is present but blank is treated like a missing one, so the country code is
    // used in both cases.
    write_text_element(w, "cbc:CountrySubentity",
                       k.county && !text::trim(*k.county).empty() ? county_code(*k.county) : text::trim(k.country));
    write_country(w, k.country);
    w.close("cac:Address");
    w.close("cac:DeliveryLocation");
    w.close("cac:Delivery");
  }
  w.open("cac:PaymentMeans");
  w.escaped_element("cbc:PaymentMeansCode", inv.payment_means_code);
  if (in.supplier.iban && !in.supplier.iban->empty()) {
    w.open("cac:PayeeFinancialAccount");
    w.escaped_element("cbc:ID", *in.supplier.iban);
    w.close("cac:PayeeFinancialAccount");
  }
  w.close("cac:PaymentMeans");
  // The returned total is kept because the RON total below is converted from the same figure that
  // was just written.
  const Decimal total_vat = write_tax_total(w, in.lines, inv.vat_amount, inv.currency);
  // A foreign-currency invoice gets a second TaxTotal holding only the amount in RON. It has no
  // subtotals; the breakdown stays in the document currency above.
  if (foreign) {
    const Decimal ron = amount_in_ron(total_vat, inv.currency, positive_rate_decimal(inv.exchange_rate));
    w.open("cac:TaxTotal");
    write_amount_element(w, "cbc:TaxAmount", ron.to_fixed(2), "RON");
    w.close("cac:TaxTotal");
  }
  w.open("cac:LegalMonetaryTotal");
  // Two stored figures fill four elements: the line sum equals the total before VAT, and the
  // payable amount equals the total with VAT. No document-level discount or prepayment is
  // expressed here.
  const std::string subtotal = money_text(inv.subtotal_amount);
  const std::string total = money_text(inv.total_amount);
  write_amount_element(w, "cbc:LineExtensionAmount", subtotal, inv.currency);
  write_amount_element(w, "cbc:TaxExclusiveAmount", subtotal, inv.currency);
  write_amount_element(w, "cbc:TaxInclusiveAmount", total, inv.currency);
  write_amount_element(w, "cbc:PayableAmount", total, inv.currency);
  w.close("cac:LegalMonetaryTotal");
  // Lines follow the order of the vector and are not sorted by position, so the caller must pass
  // them already in order.
  for (const auto& l : in.lines) write_invoice_line(w, l, inv.currency);
  w.close("Invoice");
  std::string out = std::move(w.buffer());
  // Stored texts may hold bytes that are not UTF-8, so the whole result is checked once, and a bad
  // one throws instead of being returned.
  if (!text::valid_utf8(out)) throw ubl_utf8_error(out);
  return out;
}

}  // namespace tavorin::ubl
