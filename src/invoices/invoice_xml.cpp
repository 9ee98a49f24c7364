/*
 * Builds the XML writer's input from a stored invoice, its customer, lines and supplier.
 * load_xml_input reads the records, finds the invoice a credit note refers to, and has xml_input
 * copy the fields across. Only then are the advance lines appended, because their numbering
 * continues from the lines already present. Those lines are computed for each request and are not
 * among the invoice's stored lines.
 */
#include "invoices/invoice_xml.h"

#include <algorithm>
#include <utility>

#include "advances/advance_reads.h"
#include "error/app_error.h"
#include "support/dates.h"

namespace tavorin::invoicing {

namespace {

// One stored line as the XML writer takes it.
void add_xml_line(ubl::InvoiceXmlInput& in, const db::InvoiceLineItem& l) {
  ubl::Line& o = in.lines.emplace_back();
  o.position = l.position;
  o.name = l.name;
  o.description = l.description;
  o.quantity = l.quantity;
  o.unit = l.unit;
  o.unit_price = l.unit_price;
  o.vat_rate = l.vat_rate;
  o.vat_category = l.vat_category;
  o.subtotal_amount = l.subtotal_amount;
  o.vat_amount = l.vat_amount;
}

}  // namespace

// Does no reading or checking of its own: amounts and rates pass through as stored, and the caller
// supplies the reference of the credited invoice, if there is one.
ubl::InvoiceXmlInput xml_input(const db::Invoice& invoice, const db::Contact& customer,
                               const std::vector<db::InvoiceLineItem>& lines, const db::Company& supplier,
                               std::optional<std::string> billing_reference) {
  ubl::InvoiceXmlInput in;
  ubl::Document& d = in.invoice;
  d.series = invoice.series;
  d.number = invoice.number;
  d.full_number = invoice.full_number;
  d.issue_date = invoice.issue_date;
  d.due_date = invoice.due_date;
  d.currency = invoice.currency;
  d.exchange_rate = invoice.exchange_rate;
  d.subtotal_amount = invoice.subtotal_amount;
  d.vat_amount = invoice.vat_amount;
  d.total_amount = invoice.total_amount;
  d.payment_means_code = invoice.payment_means_code;

  ubl::Customer& c = in.customer;
  c.cui = customer.cui;
  c.legal_name = customer.legal_name;
  c.vat_payer = customer.vat_payer;
  c.is_individual = customer.is_individual;
  c.address = customer.address;
  c.city = customer.city;
  c.county = customer.county;
  c.postal_code = customer.postal_code;
  c.country = customer.country;

  in.lines.reserve(lines.size());
  for (const auto& l : lines) add_xml_line(in, l);

  ubl::Supplier& s = in.supplier;
  s.cui = supplier.cui;
  s.legal_name = supplier.legal_name;
  s.vat_payer = supplier.vat_payer;
  s.cash_vat = supplier.cash_vat;
  s.address = supplier.address;
  s.city = supplier.city;
  s.county = supplier.county;
  s.postal_code = supplier.postal_code;
  s.country = supplier.country;
  s.iban = supplier.iban;

  in.billing_reference = std::move(billing_reference);
  return in;
}

// Returned lines are numbered from last_position + 1. When preceding is given, it gains one entry
// per advance, in the same order; null means the caller wants only the lines.
std::vector<db::InvoiceLineItem> stated_advance_lines(db::Pool& pool, const db::Invoice& invoice,
                                                      std::int64_t last_position,
                                                      std::vector<ubl::PrecedingInvoice>* preceding) {
  // A credit note of a final invoice states back the advances that invoice
  // deducted: the same lines with their sign turned (a price is never
  // negative, the quantity is), as the note reverses the invoice as issued.
  const bool given_back = invoice.storno_of_invoice_id.has_value();
  std::vector<advances::StatedAdvance> stated;
  {
    // The block hands the connection back to the pool before the lines are built.
    auto c = pool.acquire();
    stated = advances::stated_advances(*c, invoice.company_id,
                                       given_back ? *invoice.storno_of_invoice_id : invoice.id);
  }
  std::vector<db::InvoiceLineItem> out;
  for (const auto& a : stated) {
    db::InvoiceLineItem& o = out.emplace_back();
    o.invoice_id = invoice.id;
    o.position = ++last_position;
    const std::string when =
        a.advance_issue_date.empty() ? "" : " din " + dates::iso_to_ro_date(a.advance_issue_date);
    // An advance of base 100 and VAT 19 becomes quantity -1 at price 100.00, with amounts -100.00,
    // -19.00 and -119.00, on the final invoice; on its credit note, the quantity and all three
    // amounts are positive. Quantity and sign must change together, or quantity times price would
    // no longer match the subtotal.
    const support::Decimal sign = support::Decimal::from_int(given_back ? 1 : -1);
    o.name = "Storno avans factura " + a.advance_number;
    o.description = given_back ? "Avans încasat cu factura " + a.advance_number + when +
                                     ", redevenit datorat clientului prin stornarea facturii finale"
                               : "Avans încasat cu factura " + a.advance_number + when + ", dedus din prezenta factură";
    o.quantity = given_back ? "1" : "-1";
    o.unit = "buc";
    o.unit_price = a.base.round_dp(2).to_fixed(2);
    o.vat_rate = a.rate.round_dp(2).to_fixed(2);
    o.vat_category = a.rate.is_zero() ? "Z" : "S";
    o.subtotal_amount = (sign * a.base).round_dp(2).to_fixed(2);
    o.vat_amount = (sign * a.vat).round_dp(2).to_fixed(2);
    o.total_amount = (sign * (a.base + a.vat)).round_dp(2).to_fixed(2);
    if (preceding) preceding->push_back({a.advance_number, a.advance_issue_date});
  }
  return out;
}

void add_stated_advances(db::Pool& pool, const db::Invoice& invoice, ubl::InvoiceXmlInput& in) {
  std::int64_t position = 0;
  for (const auto& l : in.lines) position = std::max(position, l.position);
  for (const auto& l : stated_advance_lines(pool, invoice, position, &in.preceding_invoices)) {
    add_xml_line(in, l);
    // back() is the line appended just above, so this must follow add_xml_line. The sign of the
    // subtotal tells the two cases apart; a zero advance is not marked.
    in.lines.back().advance_given_back = support::Decimal::parse_or_zero(l.subtotal_amount) > support::Decimal{};
  }
}

ubl::InvoiceXmlInput load_xml_input(db::Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  // The invoice is read first, as its own company and contact ids drive the two reads after it.
  const db::InvoiceWithLines w = db::load_invoice_with_lines(pool, invoice_id, company_id);
  const db::Company company = db::load_company(pool, w.invoice.company_id);
  const db::Contact contact = db::load_contact(pool, w.invoice.contact_id, w.invoice.company_id);
  ubl::InvoiceXmlInput in = xml_input(w.invoice, contact, w.lines, company, storno_billing_reference(pool, w.invoice));
  add_stated_advances(pool, w.invoice, in);
  return in;
}

// The marker must stand at the very start of the notes. "STORNO_OF:AB-7|retur" gives "AB-7", and
// without a bar everything after the marker is returned. A bare marker gives an empty text, not
// nullopt.
std::optional<std::string> storno_reference_from_notes(const std::optional<std::string>& notes) {
  static constexpr std::string_view kMarker = "STORNO_OF:";
  if (!notes || notes->size() < kMarker.size() || notes->compare(0, kMarker.size(), kMarker) != 0)
    return std::nullopt;
  std::string rest = notes->substr(kMarker.size());
  auto bar = rest.find('|');
  if (bar != std::string::npos) rest.resize(bar);
  return rest;
}

// The link by id takes precedence over the notes, as it yields the number the credited invoice has
// now. Only a missing invoice falls back to the marker; any other error is passed on, so that a
// failed read is not mistaken for an absent reference.
std::optional<std::string> storno_billing_reference(db::Pool& pool, const db::Invoice& invoice) {
  if (invoice.storno_of_invoice_id) {
    try {
      return db::load_invoice(pool, *invoice.storno_of_invoice_id, invoice.company_id).full_number;
    } catch (const AppError& e) {
      if (e.kind() != AppError::Kind::NotFound) throw;
    }
  }
  return storno_reference_from_notes(invoice.notes);
}

}  // namespace tavorin::invoicing
