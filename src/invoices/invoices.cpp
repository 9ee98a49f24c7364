// The invoice records' row readers and JSON forms; their SQL is in
// invoices_store.cpp.
#include "invoices/invoices.h"

#include <cmath>

namespace tavorin::db {

// Columns are looked up by name, so the SELECT may list them in any order, but it must deliver
// each name used here. The store's kInvoiceSelect does, and the by-company, by-id and paged reads
// all share it.
Invoice read_invoice_row(const NamedRow& r) {
  Invoice v;
  v.id = r.text("id");
  v.company_id = r.text("company_id");
  v.contact_id = r.text("contact_id");
  v.series = r.text("series");
  v.number = r.integer("number");
  v.full_number = r.text("full_number");
  v.issue_date = r.text("issue_date");
  v.due_date = r.text("due_date");
  v.currency = r.text("currency");
  // The rate is the one decimal value read as a floating number; the three amounts stay text, so
  // no digit of them passes through a double.
  v.exchange_rate = r.opt_real("exchange_rate");
  v.subtotal_amount = r.text("subtotal_amount");
  v.vat_amount = r.text("vat_amount");
  v.total_amount = r.text("total_amount");
  v.status = r.text("status");
  v.anaf_upload_id = r.opt_text("anaf_upload_id");
  v.anaf_index = r.opt_text("anaf_index");
  v.anaf_submitted_at = r.opt_integer("anaf_submitted_at");
  v.anaf_validated_at = r.opt_integer("anaf_validated_at");
  v.anaf_rejected_at = r.opt_integer("anaf_rejected_at");
  v.xml_path = r.opt_text("xml_path");
  v.pdf_path = r.opt_text("pdf_path");
  v.signature_xml_path = r.opt_text("signature_xml_path");
  v.rejection_reason = r.opt_text("rejection_reason");
  v.rejection_code = r.opt_text("rejection_code");
  v.notes = r.opt_text("notes");
  v.payment_means_code = r.text("payment_means_code");
  v.invoice_kind = r.text("invoice_kind");
  v.storno_of_invoice_id = r.opt_text("storno_of_invoice_id");
  v.created_at = r.integer("created_at");
  v.updated_at = r.integer("updated_at");
  return v;
}

// Used for the lines of an invoice in the order the statement gives them; the position is only
// copied, never checked for gaps or repeats.
InvoiceLineItem read_invoice_line_row(const NamedRow& r) {
  InvoiceLineItem l;
  l.id = r.text("id");
  l.invoice_id = r.text("invoice_id");
  l.position = r.integer("position");
  l.name = r.text("name");
  l.description = r.opt_text("description");
  l.quantity = r.text("quantity");
  l.unit = r.text("unit");
  l.unit_price = r.text("unit_price");
  l.vat_rate = r.text("vat_rate");
  l.vat_category = r.text("vat_category");
  l.subtotal_amount = r.text("subtotal_amount");
  l.vat_amount = r.text("vat_amount");
  l.total_amount = r.text("total_amount");
  l.cpv_code = r.opt_text("cpv_code");
  l.art331_code = r.opt_text("art331_code");
  // Read as a plain text because kInvoiceLineSelect already replaces a NULL; another SELECT used
  // with this reader has to do the same.
  l.revenue_kind = r.text("revenue_kind");
  l.product_id = r.opt_text("product_id");
  return l;
}

InvoiceEvent read_invoice_event_row(const NamedRow& r) {
  InvoiceEvent e;
  e.id = r.text("id");
  e.invoice_id = r.text("invoice_id");
  e.event_type = r.text("event_type");
  e.message = r.text("message");
  e.metadata = r.opt_text("metadata");
  e.created_at = r.integer("created_at");
  return e;
}

namespace {
Json exchange_rate_json(const std::optional<double>& r) {
  // JSON has no form for NaN or infinity, so a rate that is not finite goes out as null, just like
  // an absent one.
  if (!r || !std::isfinite(*r)) return nullptr;
  return *r;
}
}  // namespace

// The key names are what readers of the JSON depend on, so renaming a struct field must leave them
// alone. It also serves as the default row writer of the invoice page.
Json write_invoice_json(const Invoice& v) {
  Json j = Json::object();
  j["id"] = v.id;
  j["companyId"] = v.company_id;
  j["contactId"] = v.contact_id;
  j["series"] = v.series;
  j["number"] = v.number;
  j["fullNumber"] = v.full_number;
  j["issueDate"] = v.issue_date;
  j["dueDate"] = v.due_date;
  j["currency"] = v.currency;
  // Goes through exchange_rate_json rather than json_or_null, since a present value may still be
  // one JSON cannot carry.
  j["exchangeRate"] = exchange_rate_json(v.exchange_rate);
  j["subtotalAmount"] = v.subtotal_amount;
  j["vatAmount"] = v.vat_amount;
  j["totalAmount"] = v.total_amount;
  j["status"] = v.status;
  j["anafUploadId"] = json_or_null(v.anaf_upload_id);
  j["anafIndex"] = json_or_null(v.anaf_index);
  j["anafSubmittedAt"] = json_or_null(v.anaf_submitted_at);
  j["anafValidatedAt"] = json_or_null(v.anaf_validated_at);
  j["anafRejectedAt"] = json_or_null(v.anaf_rejected_at);
  j["xmlPath"] = json_or_null(v.xml_path);
  j["pdfPath"] = json_or_null(v.pdf_path);
  j["signatureXmlPath"] = json_or_null(v.signature_xml_path);
  j["rejectionReason"] = json_or_null(v.rejection_reason);
  j["rejectionCode"] = json_or_null(v.rejection_code);
  j["notes"] = json_or_null(v.notes);
  j["paymentMeansCode"] = v.payment_means_code;
  j["invoiceKind"] = v.invoice_kind;
  j["stornoOfInvoiceId"] = json_or_null(v.storno_of_invoice_id);
  j["createdAt"] = v.created_at;
  j["updatedAt"] = v.updated_at;
  return j;
}

Json write_invoice_line_json(const InvoiceLineItem& l) {
  Json j = Json::object();
  j["id"] = l.id;
  j["invoiceId"] = l.invoice_id;
  j["position"] = l.position;
  j["name"] = l.name;
  j["description"] = json_or_null(l.description);
  j["quantity"] = l.quantity;
  j["unit"] = l.unit;
  j["unitPrice"] = l.unit_price;
  j["vatRate"] = l.vat_rate;
  j["vatCategory"] = l.vat_category;
  j["subtotalAmount"] = l.subtotal_amount;
  j["vatAmount"] = l.vat_amount;
  j["totalAmount"] = l.total_amount;
  j["cpvCode"] = json_or_null(l.cpv_code);
  j["art331Code"] = json_or_null(l.art331_code);
  j["revenueKind"] = l.revenue_kind;
  j["productId"] = json_or_null(l.product_id);
  return j;
}

Json write_invoice_event_json(const InvoiceEvent& e) {
  Json j = Json::object();
  j["id"] = e.id;
  j["invoiceId"] = e.invoice_id;
  j["eventType"] = e.event_type;
  j["message"] = e.message;
  j["metadata"] = json_or_null(e.metadata);
  j["createdAt"] = e.created_at;
  return j;
}

// Lines and events keep the order of their vectors. Both start as arrays, so an invoice without
// any gives [] and not null.
Json write_invoice_with_lines_json(const InvoiceWithLines& w) {
  Json lines = Json::array();
  for (const auto& l : w.lines) lines.push_back(write_invoice_line_json(l));
  Json events = Json::array();
  for (const auto& e : w.events) events.push_back(write_invoice_event_json(e));
  Json j = Json::object();
  j["invoice"] = write_invoice_json(w.invoice);
  j["lines"] = std::move(lines);
  j["events"] = std::move(events);
  return j;
}

// The sign is split off before padding and put back after the dash: in series F, 7 gives "F-0007",
// 12345 gives "F-12345" and -7 gives "F--0007". An empty series still leaves the dash in front.
std::string invoice_full_number(std::string_view series, std::int64_t number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  // The size test must come first: the subtraction is unsigned and would wrap to a huge count for
  // five digits or more.
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return std::string(series) + "-" + (number < 0 ? "-" : "") + digits;
}

Json write_invoice_page_json(const InvoicePage& page) { return write_invoice_page_json(page, write_invoice_json); }

// The row writer is a plain function pointer, so a lambda can be passed only when it captures
// nothing. The total counts all matches and may exceed the number of items, which hold one page.
Json write_invoice_page_json(const InvoicePage& page, Json (*row)(const Invoice&)) {
  Json items = Json::array();
  for (const auto& v : page.items) items.push_back(row(v));
  Json j = Json::object();
  j["items"] = std::move(items);
  j["total"] = page.total;
  j["offset"] = page.offset;
  j["limit"] = page.limit;
  return j;
}

}  // namespace tavorin::db
