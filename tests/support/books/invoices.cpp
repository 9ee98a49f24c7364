#include "support/books/invoices.h"

#include <map>
#include <stdexcept>

#include "fakes/anaf_fake.h"
#include "support/books/books.h"
#include "support/decimal.h"
#include "support/text.h"
#include "support/xml_writer.h"
#include "ubl/namespaces.h"

namespace tavorin::books {

namespace {

using support::Decimal;

Decimal dec(const std::string& text) {
  auto d = Decimal::parse(text);
  if (!d) throw std::runtime_error("not a decimal: '" + text + "'");
  return *d;
}

// A number the commands read as a JSON number, from its text.
Json number(const std::string& text) { return Json::parse(text); }

Line one_line(std::string name, std::string amount, std::string rate, std::string category) {
  Line l;
  l.name = std::move(name);
  l.unit_price = std::move(amount);
  l.vat_rate = std::move(rate);
  l.category = std::move(category);
  return l;
}

// VAT is charged only under the standard categories.
bool charges_vat(const std::string& category) { return category == "S" || category == "L" || category == "M"; }

}  // namespace

// ---- issued ---------------------------------------------------------------------------

InvoiceBuilder& InvoiceBuilder::line(std::string name, std::string amount, std::string rate, std::string category) {
  lines_.push_back(one_line(std::move(name), std::move(amount), std::move(rate), std::move(category)));
  return *this;
}

Json InvoiceBuilder::input() const {
  Json lines = Json::array();
  for (const auto& l : lines_.empty() ? std::vector<Line>{Line{}} : lines_) {
    Json j = {{"name", l.name},          {"quantity", number(l.quantity)},  {"unit", l.unit},
              {"unitPrice", number(l.unit_price)}, {"vatRate", number(l.vat_rate)}, {"vatCategory", l.category}};
    if (!l.revenue_kind.empty()) j["revenueKind"] = l.revenue_kind;
    lines.push_back(j);
  }
  Json in = {{"companyId", company_.empty() ? b_.co : company_},
             {"contactId", contact_.empty() ? b_.customer() : contact_},
             {"series", series_},
             {"issueDate", date_},
             {"dueDate", due_.empty() ? date_ : due_},
             {"currency", currency_},
             {"lines", lines}};
  if (!rate_.empty()) in["exchangeRate"] = number(rate_);
  if (kind_) in["invoiceKind"] = *kind_;
  if (notes_) in["notes"] = *notes_;
  if (means_) in["paymentMeansCode"] = *means_;
  for (auto& [k, v] : extra_.items()) in[k] = v;
  return in;
}

std::string InvoiceBuilder::draft() {
  return b_.ok("create_invoice_draft", {{"input", input()}})["id"];
}

std::string InvoiceBuilder::make() {
  const std::string id = draft();
  b_.validate(id, company_);
  return id;
}

void Books::validate(const std::string& invoice_id, const std::string& company_id) {
  const std::string company = company_id.empty() ? co : company_id;
  anaf();
  if (company != co && !signed_in_.count(company)) sign_in_anaf(company);
  const Json doc = {{"companyId", company}, {"invoiceId", invoice_id}, {"testMode", false}};
  ok("anaf_submit_invoice", doc);
  const Json state = ok("anaf_check_invoice_status", doc);
  if (state != "ok")
    throw std::runtime_error("anaf_check_invoice_status answered " + compact(state) + " for " + invoice_id);
}

std::string Books::storno(const std::string& invoice_id, const std::string& reason, bool by_anaf) {
  const std::string note =
      ok("storno_invoice", {{"invoiceId", invoice_id}, {"companyId", co}, {"reason", reason}})["id"];
  if (by_anaf) {
    validate(note);
  } else {
    mark_validated(note);
  }
  return note;
}

std::string Books::number_of(const std::string& invoice_id) {
  return ok("get_invoice", {{"id", invoice_id}, {"companyId", co}})["invoice"]["fullNumber"];
}

std::string InvoiceBuilder::marked() {
  const std::string id = draft();
  b_.mark_validated(id, company_);
  return id;
}

void Books::mark_validated(const std::string& invoice_id, const std::string& company_id) {
  const std::string company = company_id.empty() ? co : company_id;
  for (const char* status : {"QUEUED", "VALIDATED"})
    ok("set_invoice_status", {{"id", invoice_id}, {"companyId", company}, {"status", status}, {"message", nullptr}});
}

// ---- received -------------------------------------------------------------------------

ReceivedBuilder& ReceivedBuilder::line(std::string name, std::string amount, std::string rate, std::string category) {
  lines_.push_back(one_line(std::move(name), std::move(amount), std::move(rate), std::move(category)));
  return *this;
}

std::string ReceivedBuilder::xml() const {
  const std::vector<Line> lines = no_lines_ ? std::vector<Line>{} : lines_.empty() ? std::vector<Line>{Line{}} : lines_;
  const std::string cur = currency_;
  const std::string root = credit_ ? "CreditNote" : "Invoice";
  const std::string qty_tag = credit_ ? "CreditedQuantity" : "InvoicedQuantity";
  auto percent = [](const std::string& rate) {
    return rate.empty() ? std::string() : "<cbc:Percent>" + rate + "</cbc:Percent>";
  };
  auto money = [&](const Decimal& d, const std::string& c = "") {
    return " currencyID=\"" + (c.empty() ? cur : c) + "\">" + d.to_fixed(2);
  };
  std::map<std::pair<std::string, std::string>, Decimal> bases;
  Decimal net;
  std::string body;
  int n = 0;
  for (const auto& l : lines) {
    const Decimal amount = l.amount.empty() ? (dec(l.quantity) * dec(l.unit_price)).round_dp(2) : dec(l.amount);
    net += amount;
    bases[{l.category, l.vat_rate}] += amount;
    if (totals_only_) continue;
    body += "<cac:" + root + "Line><cbc:ID>" + std::to_string(++n) + "</cbc:ID><cbc:" + qty_tag + " unitCode=\"" +
            l.unit + "\">" + l.quantity + "</cbc:" + qty_tag + "><cbc:LineExtensionAmount" + money(amount) +
            "</cbc:LineExtensionAmount><cac:Item><cbc:Name>" + support::escape_xml_text(l.name) + "</cbc:Name>";
    if (!l.seller_code.empty())
      body += "<cac:SellersItemIdentification><cbc:ID>" + support::escape_xml_text(l.seller_code) +
              "</cbc:ID></cac:SellersItemIdentification>";
    body += "<cac:ClassifiedTaxCategory><cbc:ID>" + l.category + "</cbc:ID>" + percent(l.vat_rate) +
            "<cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:ClassifiedTaxCategory></cac:Item>";
    if (!l.unit_price.empty())
      body += "<cac:Price><cbc:PriceAmount currencyID=\"" + cur + "\">" + l.unit_price + "</cbc:PriceAmount></cac:Price>";
    body += "</cac:" + root + "Line>";
  }
  Decimal vat;
  std::string subtotals;
  for (const auto& [key, base] : bases) {
    const Decimal v = charges_vat(key.first) ? (base * dec(key.second) / Decimal::from_int(100)).round_dp(2) : Decimal();
    vat += v;
    subtotals += "<cac:TaxSubtotal><cbc:TaxableAmount" + money(base) + "</cbc:TaxableAmount><cbc:TaxAmount" + money(v) +
                 "</cbc:TaxAmount><cac:TaxCategory><cbc:ID>" + key.first + "</cbc:ID>" + percent(key.second) +
                 "<cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>";
  }
  const Decimal total = net + vat;
  const Decimal payable = payable_ ? dec(*payable_) : total;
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
  if (!credit_ && !due_.empty()) x += "<cbc:DueDate>" + due_ + "</cbc:DueDate>";
  x += std::string("<cbc:") + (credit_ ? "CreditNoteTypeCode>381</cbc:CreditNoteTypeCode>" : "InvoiceTypeCode>380</cbc:InvoiceTypeCode>");
  x += "<cbc:DocumentCurrencyCode>" + cur + "</cbc:DocumentCurrencyCode>";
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
  if (!no_lines_)
    x += "<cac:TaxTotal><cbc:TaxAmount" + money(vat) + "</cbc:TaxAmount>" + (no_breakdown_ ? "" : subtotals) +
         "</cac:TaxTotal>";
  if (cur != "RON" && !rate_.empty())
    x += "<cac:TaxTotal><cbc:TaxAmount" + money((vat * dec(rate_)).round_dp(2), "RON") + "</cbc:TaxAmount></cac:TaxTotal>";
  x += "<cac:LegalMonetaryTotal><cbc:LineExtensionAmount" + money(net) + "</cbc:LineExtensionAmount>";
  if (!no_net_) x += "<cbc:TaxExclusiveAmount" + money(net) + "</cbc:TaxExclusiveAmount>";
  x += "<cbc:TaxInclusiveAmount" + money(total) +
       "</cbc:TaxInclusiveAmount><cbc:PayableAmount" + money(payable) + "</cbc:PayableAmount></cac:LegalMonetaryTotal>";
  x += body + "</" + root + ">";
  return x;
}

std::string ReceivedBuilder::send() {
  if (number_.empty()) number_ = "FZ-" + std::to_string(++b_->received_seq_);
  if (number_ == "-") number_.clear();
  auto& anaf = b_->anaf();
  const std::string company = company_.empty() ? b_->co : company_;
  if (company != b_->co && !b_->signed_in_.count(company)) b_->sign_in_anaf(company);
  if (company != b_->co) {
    const Json buyer = b_->ok("get_company", {{"id", company}});
    buyer_cui_ = buyer["cui"].get<std::string>();
    buyer_name_ = buyer["legalName"].get<std::string>();
  }
  std::string digits;
  for (char c : company == b_->co ? b_->company_options.cui : buyer_cui_)
    if (c >= '0' && c <= '9') digits += c;
  return anaf.add_received(digits, xml());
}

std::string ReceivedBuilder::make() {
  const std::string message = send();
  const std::string company = company_.empty() ? b_->co : company_;
  const Json kept = b_->sync_received(company);
  try {
    return b_->received_id(message, company);
  } catch (const std::exception&) {
    throw std::runtime_error("the SPV message of " + number_ + " was not stored as a received invoice (anaf_sync_spv "
                             "answered " + compact(kept) + ")");
  }
}

Json Books::sync_received(const std::string& company_id) {
  return ok("anaf_sync_spv", {{"companyId", company_id.empty() ? co : company_id}, {"testMode", false}});
}

std::string Books::received_id(const std::string& message, const std::string& company_id) {
  return fixture::q_text(t, "SELECT id FROM received_invoices WHERE company_id = '" +
                                (company_id.empty() ? co : company_id) + "' AND anaf_download_id = '" + message + "'");
}

}  // namespace tavorin::books
