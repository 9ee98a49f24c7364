#include "invoices/invoices.h"

#include <algorithm>
#include <cmath>

#include "app/log.h"
#include "error/app_error.h"
#include "support/clock.h"

namespace tavorin::db {

namespace {
constexpr std::string_view kLogTarget = "rovendra_desktop_lib::db::invoices";
}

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
  l.revenue_kind = r.text("revenue_kind");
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

Invoice load_invoice(Connection& conn, std::string_view invoice_id, std::string_view company_id) {
  auto st = conn.prepare(std::string(kInvoiceSelect) + " WHERE id = ?1 AND company_id = ?2");
  st.bind(1, invoice_id).bind(2, company_id);
  if (!st.step()) throw AppError::not_found();
  return read_invoice_row(NamedRow(st));
}

Invoice load_invoice(Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_invoice(*c, invoice_id, company_id);
}

std::vector<InvoiceLineItem> list_invoice_lines(Connection& conn, std::string_view invoice_id) {
  auto st = conn.prepare(std::string(kInvoiceLineSelect) + " WHERE invoice_id = ?1 ORDER BY position, id");
  st.bind(1, invoice_id);
  NamedRow row(st);
  std::vector<InvoiceLineItem> out;
  while (st.step()) out.push_back(read_invoice_line_row(row));
  return out;
}

std::vector<InvoiceLineItem> list_invoice_lines(Pool& pool, std::string_view invoice_id) {
  auto c = pool.acquire();
  return list_invoice_lines(*c, invoice_id);
}

std::vector<InvoiceEvent> list_invoice_events(Connection& conn, std::string_view invoice_id) {
  // created_at has a resolution of one second; the time-ordered id keeps the
  // events of one second in the order they were written.
  auto st = conn.prepare(std::string(kInvoiceEventSelect) + " WHERE invoice_id = ?1 ORDER BY created_at, id");
  st.bind(1, invoice_id);
  NamedRow row(st);
  std::vector<InvoiceEvent> out;
  while (st.step()) out.push_back(read_invoice_event_row(row));
  return out;
}

std::vector<InvoiceEvent> list_invoice_events(Pool& pool, std::string_view invoice_id) {
  auto c = pool.acquire();
  return list_invoice_events(*c, invoice_id);
}

InvoiceWithLines load_invoice_with_lines(Connection& conn, std::string_view invoice_id,
                                         std::string_view company_id) {
  // Three reads that must describe the same invoice: without a shared snapshot
  // a concurrent edit between them would pair the old totals with new lines.
  // A deferred transaction is a read snapshot in WAL mode and blocks no writer.
  std::optional<Transaction> tx;
  if (!conn.in_transaction()) tx.emplace(conn, Transaction::Mode::Deferred);
  InvoiceWithLines out;
  out.invoice = load_invoice(conn, invoice_id, company_id);
  out.lines = list_invoice_lines(conn, invoice_id);
  out.events = list_invoice_events(conn, invoice_id);
  if (tx) tx->commit();
  return out;
}

InvoiceWithLines load_invoice_with_lines(Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_invoice_with_lines(*c, invoice_id, company_id);
}

bool mark_validated(Pool& pool, std::string_view invoice_id, const std::optional<std::string>& anaf_index,
                    std::string_view company_id) {
  const std::int64_t now = now_unix();
  auto c = pool.acquire();
  const int changed = c->prepare(
                           "UPDATE invoices SET status = 'VALIDATED', anaf_index = ?2, anaf_validated_at = ?3, "
                           "updated_at = ?3 WHERE id = ?1 AND company_id = ?4 AND status IN ('SUBMITTED', 'QUEUED')")
                          .bind(1, invoice_id)
                          .bind(2, anaf_index)
                          .bind(3, now)
                          .bind(4, company_id)
                          .run();
  if (changed == 1) return true;
  log::warn(kLogTarget,
            "mark_validated: 0 rows (invoice not SUBMITTED/QUEUED for this company) — stale/duplicate ANAF "
            "callback or deleted row; status unchanged",
            {{"id", std::string(invoice_id)}});
  return false;
}

bool mark_rejected(Pool& pool, std::string_view invoice_id, const std::optional<std::string>& reason,
                   const std::optional<std::string>& code, std::string_view company_id) {
  const std::int64_t now = now_unix();
  auto c = pool.acquire();
  const int changed = c->prepare(
                           "UPDATE invoices SET status = 'REJECTED', rejection_reason = ?2, rejection_code = ?3, "
                           "anaf_rejected_at = ?4, updated_at = ?4 WHERE id = ?1 AND company_id = ?5 AND status IN "
                           "('SUBMITTED', 'QUEUED')")
                          .bind(1, invoice_id)
                          .bind(2, reason)
                          .bind(3, code)
                          .bind(4, now)
                          .bind(5, company_id)
                          .run();
  if (changed == 1) return true;
  log::warn(kLogTarget,
            "mark_rejected: 0 rows (invoice not SUBMITTED/QUEUED for this company) — stale/duplicate ANAF "
            "callback or deleted row; status unchanged",
            {{"id", std::string(invoice_id)}});
  return false;
}

}  // namespace tavorin::db

namespace tavorin::db {

Invoice load_invoice_by_id(Connection& conn, std::string_view invoice_id) {
  auto st = conn.cached(std::string(kInvoiceSelect) + " WHERE id = ?1");
  st.bind(1, invoice_id);
  if (!st.step()) throw AppError::not_found();
  return read_invoice_row(NamedRow(st));
}

Invoice load_invoice_by_id(Pool& pool, std::string_view invoice_id) {
  auto c = pool.acquire();
  return load_invoice_by_id(*c, invoice_id);
}

InvoiceWithLines load_invoice_with_lines_by_id(Pool& pool, std::string_view invoice_id) {
  auto c = pool.acquire();
  Transaction tx(*c, Transaction::Mode::Deferred);
  InvoiceWithLines out;
  out.invoice = load_invoice_by_id(*c, invoice_id);
  out.lines = list_invoice_lines(*c, invoice_id);
  out.events = list_invoice_events(*c, invoice_id);
  tx.commit();
  return out;
}

InvoiceDocument load_invoice_document(Connection& conn, std::string_view invoice_id, std::string_view company_id) {
  std::optional<Transaction> tx;
  if (!conn.in_transaction()) tx.emplace(conn, Transaction::Mode::Deferred);
  InvoiceDocument out;
  out.invoice = load_invoice(conn, invoice_id, company_id);
  out.lines = list_invoice_lines(conn, invoice_id);
  out.company = load_company(conn, out.invoice.company_id);
  out.contact = load_contact(conn, out.invoice.contact_id, out.invoice.company_id);
  if (tx) tx->commit();
  return out;
}

InvoiceDocument load_invoice_document(Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_invoice_document(*c, invoice_id, company_id);
}

namespace {
Json exchange_rate_json(const std::optional<double>& r) {
  if (!r || !std::isfinite(*r)) return nullptr;
  return *r;
}
}  // namespace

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

std::string invoice_full_number(std::string_view series, std::int64_t number) {
  std::string digits = std::to_string(number < 0 ? -number : number);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return std::string(series) + "-" + (number < 0 ? "-" : "") + digits;
}

InvoicePage query_invoices(Pool& pool, const InvoiceFilter& f) {
  auto given = [](const std::optional<std::string>& s) { return s && !s->empty(); };
  // Only the conditions that are switched on go into the statement: the
  // planner then picks an index for the company and the dates, which a
  // catch-all "?1 IS NULL OR ..." form would hide from it. The matches are
  // the same either way.
  std::string where = " WHERE 1";
  if (given(f.company_id)) where += " AND company_id = ?1";
  if (given(f.date_from)) where += " AND issue_date >= ?2";
  if (given(f.date_to)) where += " AND issue_date <= ?3";
  if (given(f.query)) where += " AND (full_number LIKE '%' || ?4 || '%' OR notes LIKE '%' || ?4 || '%')";
  std::vector<std::string_view> wanted;
  for (auto s : kInvoiceStatuses)
    if (std::find(f.statuses.begin(), f.statuses.end(), s) != f.statuses.end()) wanted.push_back(s);
  if (!f.statuses.empty()) {
    if (wanted.empty()) {
      where += " AND 0";
    } else {
      where += " AND status IN (";
      for (std::size_t i = 0; i < wanted.size(); ++i) where += (i ? ",'" : "'") + std::string(wanted[i]) + "'";
      where += ")";
    }
  }
  auto bind_all = [&](Statement& st) {
    if (given(f.company_id)) st.bind(1, *f.company_id);
    if (given(f.date_from)) st.bind(2, *f.date_from);
    if (given(f.date_to)) st.bind(3, *f.date_to);
    if (given(f.query)) st.bind(4, *f.query);
  };
  InvoicePage page;
  page.offset = f.offset && f.limit ? *f.offset : 0;
  page.limit = f.offset && f.limit ? *f.limit : 500;
  auto c = pool.acquire();
  {
    auto st = c->cached("SELECT COUNT(*) FROM invoices" + where);
    bind_all(st);
    st.step();
    page.total = st.get_int(0);
  }
  auto st = c->cached(std::string(kInvoiceSelect) + where +
                      " ORDER BY issue_date DESC, number DESC LIMIT ?12 OFFSET ?13");
  bind_all(st);
  st.bind(12, page.limit).bind(13, page.offset);
  NamedRow row(st);
  while (st.step()) page.items.push_back(read_invoice_row(row));
  return page;
}

Json write_invoice_page_json(const InvoicePage& page) {
  Json items = Json::array();
  for (const auto& v : page.items) items.push_back(write_invoice_json(v));
  Json j = Json::object();
  j["items"] = std::move(items);
  j["total"] = page.total;
  j["offset"] = page.offset;
  j["limit"] = page.limit;
  return j;
}

}  // namespace tavorin::db
