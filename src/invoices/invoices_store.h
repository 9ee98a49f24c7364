#pragma once
// The SQL of issued invoices. The reads are declared with the records in
// invoices.h; here are the writes of an invoice's life (drafts, status moves,
// credit notes, devalidation, the files made from it). Every write runs on
// the caller's open transaction (db::require_transaction), so a caller can
// put a document, its journal and its status change in one commit; the
// answers are the numbers of rows changed, for the caller's own checks.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "invoices/invoices.h"

namespace tavorin::db {

// Raises the company's one invoice counter and answers the new value; none
// when the counter is at the largest integer (SQLite would turn the sum into a
// floating-point value, so it is not raised). db::Error when the company does
// not exist.
std::optional<std::int64_t> take_invoice_number(Connection& c, std::string_view company_id);

// A new invoice row, always a DRAFT.
struct NewInvoiceRow {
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
  std::optional<std::string> notes;
  std::string payment_means_code;
  std::string invoice_kind = "standard";
  std::optional<std::string> storno_of_invoice_id;
  std::int64_t created_at = 0;  // also the update time
  std::optional<std::string> imported_batch_id;  // a draft brought over from another program
};
void insert_invoice_row(Connection& c, const NewInvoiceRow& row);

// Rewrites the content of the row (contact, number, dates, currency and rate,
// notes, amounts, payment means; created_at and storno are not read) while it
// is a DRAFT of that company. Answers the rows changed (0 or 1).
int rewrite_draft_invoice_row(Connection& c, const NewInvoiceRow& row);
// Removes the lines of a draft of that company (none of another invoice).
// A draft's stored totals alone; answers the rows changed (0 once it is no draft).
int set_draft_invoice_totals(Connection& c, std::string_view invoice_id, std::string_view company_id,
                             const std::string& subtotal, const std::string& vat, const std::string& total);
void delete_draft_invoice_lines(Connection& c, std::string_view invoice_id, std::string_view company_id);

void insert_invoice_line(Connection& c, const InvoiceLineItem& line);
// The drafts of a batch brought over from another program, kept on the
// connection (temporary tables, which take no lock of the books) between
// their preparation and their writing: begin_given_number_drafts empties
// them, keep_given_number_draft adds one with its lines (its partner named by
// `contact_key`), write_given_number_drafts writes them all at once into the
// invoices, their lines and their creation events, each with the partner
// `given_number_contacts` holds for its key, and answers how many invoices it
// wrote; end_given_number_drafts empties them (the connection keeps the
// tables: fresh_temp_table).
void begin_given_number_drafts(Connection& c);
void keep_given_number_draft(Connection& c, const NewInvoiceRow& row, const std::vector<InvoiceLineItem>& lines,
                             std::string_view contact_key, std::string_view event_id);
void add_given_number_contact(Connection& c, std::string_view contact_key, std::string_view contact_id);
std::int64_t write_given_number_drafts(Connection& c, std::int64_t at, std::string_view imported_batch_id);
// The search rows of the drafts written, which write_given_number_drafts
// leaves for transactions of their own after its commit, naming the batch as
// still wanting them (invoice_search_pending): given_number_drafts_kept
// answers the last draft's place, write_given_number_search_rows writes the
// search rows of the drafts after place `after` up to `upto` (answering how
// many: a draft deleted meanwhile gets none), and
// given_number_search_rows_written clears the batch's name.
std::int64_t given_number_drafts_kept(Connection& c);
std::int64_t write_given_number_search_rows(Connection& c, std::int64_t after, std::int64_t upto);
void given_number_search_rows_written(Connection& c, std::string_view imported_batch_id);
void end_given_number_drafts(Connection& c);

// The search rows of every batch still named as wanting them (the program
// stopped between an import's two transactions), made on the caller's
// transaction; the pool form takes no write lock when none is named. Answers
// how many it wrote.
std::int64_t mend_invoice_search(Connection& c);
std::int64_t mend_invoice_search(Pool& pool);

// Every invoice of the company's series as one text (number, id, day, status,
// total, full number of each, in number order): the same text while none of
// them changes.
std::string issued_series_state(Connection& c, std::string_view company_id, std::string_view series);
void insert_invoice_event(Connection& c, std::string_view invoice_id, std::string_view type,
                          std::string_view message, std::int64_t at);

// The status of the row now; none when the company has no such invoice.
std::optional<std::string> invoice_status(Connection& c, std::string_view invoice_id, std::string_view company_id);

// Moves the row from `expected` to `status`; answers the rows changed.
int update_invoice_status(Connection& c, std::string_view invoice_id, std::string_view company_id,
                          std::string_view expected, std::string_view status, std::int64_t at);
// Deletes the row while it is a DRAFT of that company; answers the rows deleted.
int delete_draft_invoice(Connection& c, std::string_view invoice_id, std::string_view company_id);


// The status moves of ANAF's answers (see mark_validated in invoices.h), on the
// caller's transaction: the same rule and the same warning when nothing moved.
bool mark_validated(Connection& c, std::string_view invoice_id, const std::optional<std::string>& anaf_index,
                    std::string_view company_id);
bool mark_rejected(Connection& c, std::string_view invoice_id, const std::optional<std::string>& reason,
                   const std::optional<std::string>& code, std::string_view company_id);

// A file made from an invoice: its path and fingerprint (none when the file
// could not be read back).
struct InvoiceFile {
  std::optional<std::string> path;
  std::optional<std::string> sha256;
  std::optional<std::int64_t> size;
};
// Records the generated XML / PDF of the invoice of that company; answers the
// rows changed (0: no such invoice). The pool forms run in a transaction of
// their own.
int record_invoice_xml(Connection& c, std::string_view invoice_id, std::string_view company_id,
                       const InvoiceFile& file, std::int64_t at);
int record_invoice_pdf(Connection& c, std::string_view invoice_id, std::string_view company_id,
                       const InvoiceFile& file, std::int64_t at);
int record_invoice_xml(Pool& pool, std::string_view invoice_id, std::string_view company_id,
                       const InvoiceFile& file, std::int64_t at);
int record_invoice_pdf(Pool& pool, std::string_view invoice_id, std::string_view company_id,
                       const InvoiceFile& file, std::int64_t at);

// The recorded files of the invoice of that company; db::Error when there is
// no such row.
struct InvoiceFiles {
  InvoiceFile xml;
  InvoiceFile pdf;
};
InvoiceFiles load_invoice_files(Pool& pool, std::string_view invoice_id, std::string_view company_id);

}  // namespace tavorin::db
