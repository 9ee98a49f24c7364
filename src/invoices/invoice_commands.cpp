// Issued invoices: reading one, the paged list, draft creation and editing,
// status moves, deletion, credit notes, duplicates and devalidation.
#include "commands/families.h"
#include "contacts/partner_reads.h"
#include "db/audit.h"
#include "invoices/invoices.h"
#include "fx/document_rate.h"
#include "invoices/issued.h"
#include "payments/payments.h"
#include "support/dates.h"
#include "support/search_text.h"
#include "support/test_hooks.h"
#include "support/text.h"

#include <map>

namespace tavorin::cmd {

namespace {

constexpr const char* kSelectCompany = "Selectați o companie activă.";

// One of the six stored status texts exactly, in upper case.
struct InvoiceStatusArg {
  std::string value;
  static InvoiceStatusArg decode(const Json& v) {
    if (!v.is_string()) args::wrong_type(v, "a string");
    const auto& w = v.get_ref<const std::string&>();
    for (auto s : db::kInvoiceStatuses)
      if (w == s) return {w};
    throw args::DecodeError("unknown variant `" + w +
                            "`, expected one of `DRAFT`, `QUEUED`, `SUBMITTED`, `VALIDATED`, `REJECTED`, `STORNED`");
  }
};

struct InvoicePageArg {
  std::int64_t offset = 0;
  std::int64_t limit = 0;
  static InvoicePageArg decode(const Json& v) {
    args::expect_object(v, "Page");
    return {args::field<std::int64_t>(v, "offset"), args::field<std::int64_t>(v, "limit")};
  }
};

struct InvoiceFilterArg {
  std::optional<std::string> company_id;
  std::optional<std::vector<InvoiceStatusArg>> statuses;
  std::optional<std::string> date_from, date_to, query;
  std::optional<InvoicePageArg> page;
  // The rows as the working list draws, filters and searches them, without
  // the columns only the invoice's own page reads.
  bool brief = false;
  static InvoiceFilterArg decode(const Json& v) {
    args::expect_object(v, "InvoiceFilter");
    InvoiceFilterArg f;
    f.company_id = args::field<std::optional<std::string>>(v, "companyId");
    f.statuses = args::field<std::optional<std::vector<InvoiceStatusArg>>>(v, "statuses");
    f.date_from = args::field<std::optional<std::string>>(v, "dateFrom");
    f.date_to = args::field<std::optional<std::string>>(v, "dateTo");
    f.query = args::field<std::optional<std::string>>(v, "query");
    f.page = args::field<std::optional<InvoicePageArg>>(v, "page");
    f.brief = args::field<std::optional<bool>>(v, "brief").value_or(false);
    return f;
  }
};

void check_filter_date(const std::optional<std::string>& value, const char* label) {
  if (!value || value->empty()) return;
  const std::string trimmed = text::trim(*value);
  if (trimmed.empty() || dates::parse_date_short_parts(trimmed)) return;
  throw AppError::validation(std::string(label) + " invalidă: '" + *value +
                             "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");
}

Json get_invoice(Ctx&, AppState& state, std::string id, std::string company_id) {
  auto w = db::load_invoice_with_lines_by_id(*state.pool, id);
  if (w.invoice.company_id != company_id) throw AppError::not_found();
  return db::write_invoice_with_lines_json(w);
}

// A brief row: what the working list shows in its columns, counts in its tabs
// and months, sums in its footer, searches (with the client's name and code
// added below) and needs for its row menu. A full row is about two and a half
// times as long, mostly ids, paths and times no list reads.
Json brief_invoice_row_json(const db::Invoice& v) {
  Json j = Json::object();
  j["id"] = v.id;
  j["fullNumber"] = v.full_number;
  j["issueDate"] = v.issue_date;
  j["currency"] = v.currency;
  j["subtotalAmount"] = v.subtotal_amount;
  j["vatAmount"] = v.vat_amount;
  j["totalAmount"] = v.total_amount;
  j["status"] = v.status;
  j["anafUploadId"] = db::json_or_null(v.anaf_upload_id);
  return j;
}

Json list_invoices(Ctx&, AppState& state, std::optional<InvoiceFilterArg> filter) {
  InvoiceFilterArg f = filter.value_or(InvoiceFilterArg{});
  if (!f.company_id || f.company_id->empty()) throw AppError::validation(kSelectCompany);
  check_filter_date(f.date_from, "Data de început");
  check_filter_date(f.date_to, "Data de sfârșit");
  support::check_search_text(f.query);
  db::InvoiceFilter q;
  q.company_id = f.company_id;
  if (f.statuses)
    for (auto& s : *f.statuses) q.statuses.push_back(s.value);
  q.date_from = f.date_from;
  q.date_to = f.date_to;
  q.query = f.query;
  if (f.page) {
    q.offset = f.page->offset;
    q.limit = f.page->limit;
  }
  const db::InvoicePage page = db::query_invoices(*state.pool, q);
  Json out = db::write_invoice_page_json(page, f.brief ? brief_invoice_row_json : db::write_invoice_json);
  // Each row's payment status, so that a list colours its rows from this one
  // answer instead of asking for their summaries after it.
  std::vector<std::string> ids;
  ids.reserve(page.items.size());
  for (const auto& inv : page.items) ids.push_back(inv.id);
  const auto statuses = payments::payment_statuses(*state.pool, *f.company_id, ids);
  // And each row's client as the partner is named now, with its fiscal code:
  // the lists show and search the rows by them without reading every partner
  // of the company. Each partner is read once, however many rows name it.
  std::map<std::string, contacts::PartnerNameCode, std::less<>> partners;
  {
    auto c = state.pool->acquire();
    for (const auto& inv : page.items)
      if (!partners.contains(inv.contact_id)) partners.emplace(inv.contact_id, contacts::partner_name_code(*c, inv.contact_id));
  }
  auto& items = out["items"];
  for (std::size_t i = 0; i < page.items.size(); ++i) {
    auto& item = items[i];
    auto it = statuses.find(page.items[i].id);
    item["paymentStatus"] = it == statuses.end() ? Json(nullptr) : Json(it->second);
    const auto& partner = partners.find(page.items[i].contact_id)->second;
    item["contactName"] = partner.legal_name;
    item["contactCui"] = partner.cui;
  }
  return out;
}

// A rate typed on the form, against the BNR rate of the issue day, before
// anything is written. True when the user confirmed a rate asked about: the
// draft keeps the confirmation.
bool check_draft_rate(AppState& state, const invoicing::CreateInvoiceInput& in, std::optional<bool> confirm_rate) {
  if (!in.exchange_rate) return false;
  return fx::check_typed_rate(*state.pool, fx::kTypedRateField, in.currency.value_or("RON"), text::trim(in.issue_date),
                              *in.exchange_rate, fx::TypedRate::Document, confirm_rate.value_or(false)) ==
         fx::RateVerdict::Outcome::Confirm;
}

void keep_confirmation(db::Connection& c, const db::Invoice& inv, const invoicing::CreateInvoiceInput& in) {
  fx::keep_invoice_rate_confirmation(c, inv.id, in.currency.value_or("RON"), in.issue_date, *in.exchange_rate);
}

Json create_invoice_draft(Ctx&, AppState& state, invoicing::CreateInvoiceInput input, std::optional<bool> confirm_rate) {
  const bool confirmed = check_draft_rate(state, input, confirm_rate);
  if (!confirmed) return db::write_invoice_json(invoicing::insert_invoice_draft(*state.pool, input, /*record_audit=*/true));
  // The draft and the user's yes to its rate, together.
  auto c = state.pool->acquire();
  test_hooks::pause_point("invoice.create.before_transaction");
  db::Transaction tx(*c);
  const db::Invoice inv = invoicing::insert_invoice_draft(*c, input, /*record_audit=*/true);
  keep_confirmation(*c, inv, input);
  tx.commit();
  return db::write_invoice_json(inv);
}

Json update_invoice_draft(Ctx&, AppState& state, std::string id, std::string company_id,
                          invoicing::CreateInvoiceInput input, std::optional<bool> confirm_rate) {
  // A draft saved again with the rate, currency and day the user already
  // confirmed on it is not asked about again; any other is checked, one
  // saved before its rate was held to the BNR's too.
  bool kept = false;
  if (input.exchange_rate) {
    auto c = state.pool->acquire();
    kept = fx::invoice_rate_confirmed(*c, id, input.currency.value_or("RON"), input.issue_date, *input.exchange_rate);
  }
  const bool confirmed = !kept && check_draft_rate(state, input, confirm_rate);
  db::Invoice inv;
  if (!confirmed) {
    inv = invoicing::update_invoice_draft(*state.pool, id, company_id, input);
  } else {
    auto c = state.pool->acquire();
    test_hooks::pause_point("invoice.edit.before_transaction");
    db::Transaction tx(*c);
    inv = invoicing::update_invoice_draft(*c, id, company_id, input);
    keep_confirmation(*c, inv, input);
    tx.commit();
  }
  db::insert_audit_log(*state.pool, "invoice_updated", "invoice", id, company_id, std::nullopt);
  return db::write_invoice_json(inv);
}

Json set_invoice_status(Ctx&, AppState& state, std::string id, std::string company_id, InvoiceStatusArg status,
                        std::optional<std::string> message) {
  invoicing::set_invoice_status(*state.pool, id, company_id, status.value, message);
  return nullptr;
}

Json delete_invoice(Ctx&, AppState& state, std::string id, std::string company_id) {
  invoicing::delete_invoice_draft(*state.pool, id, company_id);
  db::insert_audit_log(*state.pool, "invoice_deleted", "invoice", id, company_id, std::nullopt);
  return nullptr;
}

Json storno_invoice(Ctx&, AppState& state, std::string invoice_id, std::string company_id, std::string reason,
                    std::optional<std::string> due_date) {
  const db::Invoice note = invoicing::storno_invoice(*state.pool, invoice_id, company_id, reason, due_date);
  const std::string credited = db::load_invoice_by_id(*state.pool, invoice_id).full_number;
  db::insert_audit_log(*state.pool, "invoice_stornoed", "invoice", note.id, company_id, credited);
  return db::write_invoice_json(note);
}

Json duplicate_invoice(Ctx&, AppState& state, std::string invoice_id, std::string company_id) {
  const std::string id = invoicing::duplicate_invoice(*state.pool, invoice_id, company_id);
  const db::Invoice src = db::load_invoice_by_id(*state.pool, invoice_id);
  db::insert_audit_log(*state.pool, "invoice_duplicated", "invoice", id, company_id, src.full_number);
  return id;
}

Json devalidate_invoice(Ctx&, AppState& state, std::string invoice_id, std::string company_id) {
  const db::Invoice inv = invoicing::devalidate_invoice(*state.pool, invoice_id, company_id);
  db::insert_audit_log(*state.pool, "invoice_devalidated", "invoice", invoice_id, company_id, inv.full_number);
  return db::write_invoice_json(inv);
}

}  // namespace

static void register_invoice_commands(CommandTable& t) {
  t.add("get_invoice", Mode::Async, get_invoice, {"state", "id", "companyId"});
  t.add("list_invoices", Mode::Async, list_invoices, {"state", "filter"});
  t.add("create_invoice_draft", Mode::Async, create_invoice_draft, {"state", "input", "confirmRate"});
  t.add("update_invoice_draft", Mode::Async, update_invoice_draft,
        {"state", "id", "companyId", "input", "confirmRate"});
  t.add("set_invoice_status", Mode::Async, set_invoice_status, {"state", "id", "companyId", "status", "message"});
  t.add("delete_invoice", Mode::Async, delete_invoice, {"state", "id", "companyId"});
  t.add("storno_invoice", Mode::Async, storno_invoice, {"state", "invoiceId", "companyId", "reason", "dueDate"});
  t.add("duplicate_invoice", Mode::Async, duplicate_invoice, {"state", "invoiceId", "companyId"});
  t.add("devalidate_invoice", Mode::Async, devalidate_invoice, {"state", "invoiceId", "companyId"});
}

const FamilyRegistrar kFamily("invoices", register_invoice_commands);

}  // namespace tavorin::cmd
