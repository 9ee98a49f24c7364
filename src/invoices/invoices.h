#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "companies/companies.h"
#include "contacts/contacts.h"
#include "db/pool.h"

namespace tavorin::db {

// An issued invoice as stored. Amounts are the decimal text of the row, kept
// exactly as written (never parsed or normalised here).
struct Invoice {
  std::string id;
  std::string company_id;
  std::string contact_id;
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
  std::string status;  // DRAFT, QUEUED, SUBMITTED, VALIDATED, REJECTED, STORNED
  std::optional<std::string> anaf_upload_id;
  std::optional<std::string> anaf_index;
  std::optional<std::int64_t> anaf_submitted_at;
  std::optional<std::int64_t> anaf_validated_at;
  std::optional<std::int64_t> anaf_rejected_at;
  std::optional<std::string> xml_path;
  std::optional<std::string> pdf_path;
  std::optional<std::string> signature_xml_path;
  std::optional<std::string> rejection_reason;
  std::optional<std::string> rejection_code;
  std::optional<std::string> notes;
  std::string payment_means_code;
  std::string invoice_kind;  // "standard" or "advance"
  std::optional<std::string> storno_of_invoice_id;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

struct InvoiceLineItem {
  std::string id;
  std::string invoice_id;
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
  std::string total_amount;
  std::optional<std::string> cpv_code;
  std::optional<std::string> art331_code;
  std::string revenue_kind;  // "goods" when the column is NULL
  std::optional<std::string> product_id;  // the catalogue product the line sells
};

struct InvoiceEvent {
  std::string id;
  std::string invoice_id;
  std::string event_type;
  std::string message;
  std::optional<std::string> metadata;
  std::int64_t created_at = 0;
};

struct InvoiceWithLines {
  Invoice invoice;
  std::vector<InvoiceLineItem> lines;  // by position
  std::vector<InvoiceEvent> events;    // oldest first
};

Invoice read_invoice_row(const NamedRow& row);
InvoiceLineItem read_invoice_line_row(const NamedRow& row);
InvoiceEvent read_invoice_event_row(const NamedRow& row);

// The reads below are the invoice store's (invoices_store.cpp, which also
// holds the writes of the invoice life, in invoices_store.h).

// The invoice of that company; AppError NotFound when there is none under it,
// db::Error on a failure of the read.
Invoice load_invoice(Pool& pool, std::string_view invoice_id, std::string_view company_id);
Invoice load_invoice(Connection& conn, std::string_view invoice_id, std::string_view company_id);

// The lines by position (then id); empty for an invoice without lines or one
// that does not exist. The caller has matched the invoice to its company.
std::vector<InvoiceLineItem> list_invoice_lines(Pool& pool, std::string_view invoice_id);
std::vector<InvoiceLineItem> list_invoice_lines(Connection& conn, std::string_view invoice_id);
// The company's validated invoices dated up to `up_to` (none: any day) with a
// line naming a catalogue product, neither credit notes nor made from a
// delivery note: their ids by day and number.
std::vector<std::string> validated_invoices_selling_products(Connection& conn, std::string_view company_id,
                                                             std::string_view up_to);

// The history, oldest first; events of the same second in the order of their
// time-ordered ids, i.e. as they were written.
std::vector<InvoiceEvent> list_invoice_events(Pool& pool, std::string_view invoice_id);
std::vector<InvoiceEvent> list_invoice_events(Connection& conn, std::string_view invoice_id);

// The invoice with its lines and events, read from one snapshot of the
// database, so totals, lines and history always belong together. On a
// connection that is already inside a transaction it reads within that one.
InvoiceWithLines load_invoice_with_lines(Pool& pool, std::string_view invoice_id, std::string_view company_id);
InvoiceWithLines load_invoice_with_lines(Connection& conn, std::string_view invoice_id,
                                         std::string_view company_id);

// ANAF's final answer for an uploaded invoice. Only an invoice of that company
// that is still SUBMITTED or QUEUED moves; a late, repeated or crossing answer
// changes nothing and is logged as a warning. Either way the call succeeds:
// the answer tells whether the row changed, so a caller announces only a
// change that happened. db::Error on a failure of the statement.
bool mark_validated(Pool& pool, std::string_view invoice_id, const std::optional<std::string>& anaf_index,
                    std::string_view company_id);
bool mark_rejected(Pool& pool, std::string_view invoice_id, const std::optional<std::string>& reason,
                   const std::optional<std::string>& code, std::string_view company_id);

// ---- whole documents, JSON forms and reads by id ---------------------------

// Everything an invoice document (XML, PDF) is made from, read from one
// snapshot: the invoice, its lines by position, the supplier and the customer.
struct InvoiceDocument {
  Invoice invoice;
  std::vector<InvoiceLineItem> lines;
  Company company;  // the supplier: the invoice's company
  Contact contact;  // the customer
};

// The invoice of that company with its lines, company and customer; AppError
// NotFound when the invoice is not under that company or its customer is gone.
InvoiceDocument load_invoice_document(Pool& pool, std::string_view invoice_id, std::string_view company_id);
InvoiceDocument load_invoice_document(Connection& conn, std::string_view invoice_id, std::string_view company_id);

// The row by id alone; the caller compares company_id itself. NotFound when
// there is no such row.
Invoice load_invoice_by_id(Pool& pool, std::string_view invoice_id);
Invoice load_invoice_by_id(Connection& conn, std::string_view invoice_id);
// The same with its lines and events (one snapshot).
InvoiceWithLines load_invoice_with_lines_by_id(Pool& pool, std::string_view invoice_id);

// camelCase keys in field order, decimal texts as strings, absent values null.
Json write_invoice_json(const Invoice& v);
Json write_invoice_line_json(const InvoiceLineItem& l);
Json write_invoice_event_json(const InvoiceEvent& e);
Json write_invoice_with_lines_json(const InvoiceWithLines& w);

// The invoice of the series past its draft numbered just before (`before`)
// or just after `number`: its full number and issue date as stored.
struct SeriesNeighbour {
  std::string full_number, issue_date;
};
std::optional<SeriesNeighbour> series_neighbour(Connection& conn, std::string_view company_id,
                                                std::string_view series, std::int64_t number, bool before);

// Whether the company has an invoice of that series and number (any status).
bool invoice_number_in_use(Connection& conn, std::string_view company_id, std::string_view series,
                           std::int64_t number);

// The highest number the company's invoices of the series hold (any status,
// letter case of the series aside); 0 when there is none.
std::int64_t highest_invoice_number(Connection& conn, std::string_view company_id, std::string_view series);

// Series, "-" and the number padded with zeros to at least four digits.
std::string invoice_full_number(std::string_view series, std::int64_t number);

// ---- the filtered, paged list ---------------------------------------------

inline constexpr std::string_view kInvoiceStatuses[] = {"DRAFT", "QUEUED", "SUBMITTED",
                                                        "VALIDATED", "REJECTED", "STORNED"};

// Every field optional; an empty text is the same as none. Texts are matched
// exactly as given (no trimming).
struct InvoiceFilter {
  std::optional<std::string> company_id;
  std::vector<std::string> statuses;  // empty: any status
  std::optional<std::string> date_from, date_to;  // issue date, both inclusive
  std::optional<std::string> query;               // inside full number or notes (LIKE)
  std::optional<std::int64_t> offset, limit;      // both or none; none: 0 and 500
};

struct InvoicePage {
  std::vector<Invoice> items;  // newest issue date first, then higher number first
  std::int64_t total = 0;      // every match, whatever the page
  std::int64_t offset = 0;
  std::int64_t limit = 0;
};

InvoicePage query_invoices(Pool& pool, const InvoiceFilter& filter);
Json write_invoice_page_json(const InvoicePage& page);
// The page's envelope (items, total, offset, limit) with each row written by `row`.
Json write_invoice_page_json(const InvoicePage& page, Json (*row)(const Invoice&));

// ---- read by other domains (invoices_store.cpp) ----

// For the companies' turnover checks: the subtotal and rate of a company's
// issued invoices dated between the two days (both included), as stored: the
// subtotal as text, or as a number when a number was stored (neither for
// anything else); the rate when not NULL.
enum class TurnoverInvoices {
  ValidatedOrStorned,  // VALIDATED and STORNED invoices
  ValidatedOriginals,  // VALIDATED invoices that are not credit notes
};
struct StoredInvoiceAmount {
  std::optional<std::string> subtotal_text;
  std::optional<double> subtotal_number;
  std::optional<double> exchange_rate;
};
std::vector<StoredInvoiceAmount> list_invoice_amounts(Pool& pool, TurnoverInvoices which,
                                                      std::string_view company_id, std::string_view first_day,
                                                      std::string_view last_day);


// For the payment summaries: every issued invoice of the company, by id, with
// its total ("0" when the stored value is not text).
struct InvoiceTotal {
  std::string id;
  std::string total;
};
std::vector<InvoiceTotal> company_invoice_totals(Connection& conn, std::string_view company_id);
// The same for the invoices of the company among `ids` (a page of a list), by id.
std::vector<InvoiceTotal> company_invoice_totals(Connection& conn, std::string_view company_id,
                                                 const std::vector<std::string>& ids);

}  // namespace tavorin::db
