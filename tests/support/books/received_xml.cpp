// The UBL document of a received invoice, apart from the builders that run
// commands: a bench that fills a fake SPV inbox with thousands of them links
// this file alone, without the test program's fixtures.
#include <map>
#include <stdexcept>

#include "support/books/books.h"
#include "support/books/invoices.h"
#include "support/decimal.h"
#include "support/text.h"
#include "support/xml_writer.h"
#include "ubl/namespaces.h"

namespace tavorin::books {

namespace {

using support::Decimal;

// Throws on text that does not parse, so a mistyped amount stops the caller with the text in the
// message instead of counting as zero.
Decimal received_dec(const std::string& text) {
  auto d = Decimal::parse(text);
  if (!d) throw std::runtime_error("not a decimal: '" + text + "'");
  return *d;
}

// VAT is charged only under the standard categories.
bool charges_vat(const std::string& category) { return category == "S" || category == "L" || category == "M"; }

}  // namespace


// The amount is stored as the unit price, not as the line's own amount; quantity, unit and seller
// code keep the defaults of Line.
ReceivedBuilder& ReceivedBuilder::line(std::string name, std::string amount, std::string rate, std::string category) {
  lines_.push_back(Line{.name = std::move(name), .unit_price = std::move(amount), .vat_rate = std::move(rate), .category = std::move(category)});
  return *this;
}

// Goes over the lines first, gathering their XML in body and their sums in bases, because the tax
// and money totals stand before the lines in the document and must be known by then.
std::string ReceivedBuilder::xml() const {
  // Three cases: no lines at all when asked for, one default line when none was added, otherwise
  // the added ones.
  const std::vector<Line> lines = no_lines_ ? std::vector<Line>{} : lines_.empty() ? std::vector<Line>{Line{}} : lines_;
  const std::string cur = currency_;
  const std::string root = credit_ ? "CreditNote" : "Invoice";
  const std::string qty_tag = credit_ ? "CreditedQuantity" : "InvoicedQuantity";
  auto percent = [](const std::string& rate) {
    return rate.empty() ? std::string() : "<cbc:Percent>" + rate + "</cbc:Percent>";
  };
  // Returns the rest of an opening tag and its value, so the caller writes the tag name without
  // its closing bracket. An amount of 210 in RON gives the currencyID attribute, the bracket and
  // 210.00.
  auto money = [&](const Decimal& d, const std::string& c = "") {
    return " currencyID=\"" + (c.empty() ? cur : c) + "\">" + d.to_fixed(2);
  };
  // One VAT group per category and rate. The rate is compared as text, so "21" and "21.00" form
  // two groups; the map's ordering keeps the subtotals in the same order whatever the order of the
  // lines.
  std::map<std::pair<std::string, std::string>, Decimal> bases;
  Decimal net;
  std::string body;
  int n = 0;
  for (const auto& l : lines) {
    // An explicit amount wins and need not equal quantity times price. Otherwise 3 at 10.50 gives
    // 31.50.
    const Decimal amount = l.amount.empty() ? (received_dec(l.quantity) * received_dec(l.unit_price)).round_dp(2) : received_dec(l.amount);
    net += amount;
    bases[{l.category, l.vat_rate}] += amount;
    // Skips only the line's XML: its amount is already in the net and in its VAT group, so the
    // totals still count it.
    if (totals_only_) continue;
    body += "<cac:" + root + "Line><cbc:ID>" + std::to_string(++n) + "</cbc:ID><cbc:" + qty_tag + " unitCode=\"" +
            l.unit + "\">" + l.quantity + "</cbc:" + qty_tag + "><cbc:LineExtensionAmount" + money(amount) +
            "</cbc:LineExtensionAmount><cac:Item><cbc:Name>" + support::escape_xml_text(l.name) + "</cbc:Name>";
    if (!l.seller_code.empty())
      body += "<cac:SellersItemIdentification><cbc:ID>" + support::escape_xml_text(l.seller_code) +
              "</cbc:ID></cac:SellersItemIdentification>";
    body += "<cac:ClassifiedTaxCategory><cbc:ID>" + l.category + "</cbc:ID>" + percent(l.vat_rate) +
            "<cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:ClassifiedTaxCategory></cac:Item>";
    // The price is written as it was given, not rounded to two decimals like the amounts.
    if (!l.unit_price.empty())
      body += "<cac:Price><cbc:PriceAmount currencyID=\"" + cur + "\">" + l.unit_price + "</cbc:PriceAmount></cac:Price>";
    body += "</cac:" + root + "Line>";
  }
  Decimal vat;
  std::string subtotals;
  for (const auto& [key, base] : bases) {
    // VAT is rounded once per group, not per line: two lines of 10.03 at 21 have a base of 20.06
    // and VAT of 4.21, where rounding each line would give 4.22. Other categories get zero and
    // their rate is not parsed, so it may be empty.
    const Decimal v = charges_vat(key.first) ? (base * received_dec(key.second) / Decimal::from_int(100)).round_dp(2) : Decimal();
    vat += v;
    subtotals += "<cac:TaxSubtotal><cbc:TaxableAmount" + money(base) + "</cbc:TaxableAmount><cbc:TaxAmount" + money(v) +
                 "</cbc:TaxAmount><cac:TaxCategory><cbc:ID>" + key.first + "</cbc:ID>" + percent(key.second) +
                 "<cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>";
  }
  const Decimal total = net + vat;
  // An override changes the payable amount alone; net, VAT and the total with VAT still come from
  // the lines.
  const Decimal payable = payable_ ? received_dec(*payable_) : total;
  // Without a Books the buyer is the default company, which lets the document be built with no
  // application behind it. A buyer name is used only together with a buyer CUI.
  CompanyOptions us = b_ ? b_->company_options : CompanyOptions{};
  if (!buyer_cui_.empty()) {
    us.cui = buyer_cui_;
    us.name = buyer_name_;
  }
  std::string party_us =
      "<cac:Party><cac:PostalAddress><cbc:StreetName>Str. Memorandumului 28</cbc:StreetName><cbc:CityName>Cluj-Napoca"
      "</cbc:CityName><cbc:CountrySubentity>RO-CJ</cbc:CountrySubentity><cac:Country><cbc:IdentificationCode>RO"
      "</cbc:IdentificationCode></cac:Country></cac:PostalAddress><cac:PartyTaxScheme><cbc:CompanyID>" + us.cui +
      "</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:PartyTaxScheme><cac:PartyLegalEntity>"
      "<cbc:RegistrationName>" + support::escape_xml_text(us.name) + "</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party>";
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  // The two document types have different root namespaces; the closing tag at the end uses root
  // and must match the one opened here.
  if (credit_) {
    x += "<CreditNote xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2\" xmlns:cac=\"" +
         std::string(ubl::kAggregateNs) + "\" xmlns:cbc=\"" + std::string(ubl::kBasicNs) + "\">";
  } else {
    x += ubl::invoice_open_tag();
  }
  x += "<cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:efactura.mfinante.ro:CIUS-RO:1.0.1"
       "</cbc:CustomizationID>";
  if (!number_.empty()) x += "<cbc:ID>" + support::escape_xml_text(number_) + "</cbc:ID>";
  x += "<cbc:IssueDate>" + date_ + "</cbc:IssueDate>";
  // A credit note drops its due date even when one was set, and the payment means below follow the
  // same condition.
  if (!credit_ && !due_.empty()) x += "<cbc:DueDate>" + due_ + "</cbc:DueDate>";
  x += std::string("<cbc:") + (credit_ ? "CreditNoteTypeCode>381</cbc:CreditNoteTypeCode>" : "InvoiceTypeCode>380</cbc:InvoiceTypeCode>");
  x += "<cbc:DocumentCurrencyCode>" + cur + "</cbc:DocumentCurrencyCode>";
  // RON is named as the tax currency for every foreign currency, but the exchange rate and the VAT
  // total in RON further down also need a rate.
  if (cur != "RON") x += "<cbc:TaxCurrencyCode>RON</cbc:TaxCurrencyCode>";
  x += "<cac:AccountingSupplierParty><cac:Party><cac:PostalAddress><cbc:StreetName>Str. Furnizorului 5</cbc:StreetName>"
       "<cbc:CityName>Brașov</cbc:CityName><cbc:CountrySubentity>RO-BV</cbc:CountrySubentity><cac:Country>"
       "<cbc:IdentificationCode>RO</cbc:IdentificationCode></cac:Country></cac:PostalAddress><cac:PartyTaxScheme>"
       "<cbc:CompanyID>" + support::escape_xml_text(cui_) + "</cbc:CompanyID><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme>"
       "</cac:PartyTaxScheme><cac:PartyLegalEntity><cbc:RegistrationName>" + support::escape_xml_text(name_) +
       "</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty>";
  x += "<cac:AccountingCustomerParty>" + party_us + "</cac:AccountingCustomerParty>";
  if (!due_.empty() && !credit_)
    x += "<cac:PaymentMeans><cbc:PaymentMeansCode>30</cbc:PaymentMeansCode><cac:PayeeFinancialAccount><cbc:ID>"
         "RO49AAAA1B31007593840000</cbc:ID></cac:PayeeFinancialAccount></cac:PaymentMeans>";
  if (cur != "RON" && !rate_.empty())
    x += "<cac:TaxExchangeRate><cbc:SourceCurrencyCode>" + cur + "</cbc:SourceCurrencyCode><cbc:TargetCurrencyCode>RON"
         "</cbc:TargetCurrencyCode><cbc:CalculationRate>" + rate_ + "</cbc:CalculationRate></cac:TaxExchangeRate>";
  // Without lines the whole element is left out; without a breakdown the VAT amount stays and only
  // the subtotals go.
  if (!no_lines_)
    x += "<cac:TaxTotal><cbc:TaxAmount" + money(vat) + "</cbc:TaxAmount>" + (no_breakdown_ ? "" : subtotals) +
         "</cac:TaxTotal>";
  // The second total restates the VAT in RON: 21.00 at a rate of 4.97 gives 104.37. The currency
  // is passed explicitly because money() otherwise writes the document's own.
  if (cur != "RON" && !rate_.empty())
    x += "<cac:TaxTotal><cbc:TaxAmount" + money((vat * received_dec(rate_)).round_dp(2), "RON") + "</cbc:TaxAmount></cac:TaxTotal>";
  x += "<cac:LegalMonetaryTotal><cbc:LineExtensionAmount" + money(net) + "</cbc:LineExtensionAmount>";
  // Only this element is dropped; the same net still stands in LineExtensionAmount.
  if (!no_net_) x += "<cbc:TaxExclusiveAmount" + money(net) + "</cbc:TaxExclusiveAmount>";
  x += "<cbc:TaxInclusiveAmount" + money(total) +
       "</cbc:TaxInclusiveAmount><cbc:PayableAmount" + money(payable) + "</cbc:PayableAmount></cac:LegalMonetaryTotal>";
  x += body + "</" + root + ">";
  return x;
}

}  // namespace tavorin::books
