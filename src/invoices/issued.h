#pragma once
// The life of an issued invoice: draft creation and editing, status moves,
// deletion, credit notes, duplicates and devalidation. Each operation checks
// first and then writes in one transaction; the answers are the stored rows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <map>
#include <set>

#include "invoices/invoices.h"
#include "db/pool.h"
#include "invoices/document_reads.h"
#include "db/sqlite.h"
#include "invoices/lines.h"

namespace tavorin::invoicing {

// What a draft holds besides its lines.
struct InvoiceDraftHeader {
  std::string company_id;
  std::string contact_id;
  std::string series;
  std::string issue_date;
  std::string due_date;
  std::optional<std::string> currency;        // none: "RON"
  std::optional<double> exchange_rate;        // none: NULL
  std::optional<std::string> notes;
  std::optional<std::string> payment_means_code;  // none: "30"
  std::optional<std::string> invoice_kind;        // none: "standard"
};

// A line's value and VAT as an earlier document states them.
struct SourceLineAmounts {
  Decimal subtotal, vat;
};

// The draft input shared by creation and editing (and by the conversion of
// orders and quotes into invoices).
struct CreateInvoiceInput : InvoiceDraftHeader {
  std::vector<CreateLineInput> lines;
  // One per line, the amounts of the order or quote the draft is made from,
  // in place of quantity × price: the invoice says what the customer
  // accepted. None: the program's arithmetic.
  std::optional<std::vector<SourceLineAmounts>> source_amounts;

  static CreateInvoiceInput decode(const Json& v);
};

// A draft brought over from another program or file under its own number: its
// lines are exact decimals from the source to the stored rows.
struct GivenNumberInvoiceInput : InvoiceDraftHeader {
  std::vector<DecimalLineInput> lines;
  // The full number as the source printed it ("FCT 2024/0015", "FV-15"); none:
  // the program's own form (FCT-0015).
  std::optional<std::string> full_number;
  // The number as the source wrote it ("0015", "2024/0015"): only a plain run
  // of digits in the company's own series continues its numbering.
  std::string number_text;
  // The lines' values and VAT as the source states them, one per line, when
  // the user chose to keep them over quantity × price; the document's totals
  // are then their sums. None: the program's arithmetic.
  using SourceAmounts = SourceLineAmounts;
  std::optional<std::vector<SourceAmounts>> source_amounts;
};

// The texts the commands answer when a concurrent change won.
inline constexpr const char* kNotDraftEdit = "Factura nu este schiță (status curent: ";
// The counter of a company's invoice numbers has reached the largest integer.
using db::kInvoiceNumbersExhausted;

// The writers below that take a connection run on the caller's open
// transaction (refused outside one, see db::require_transaction) and neither
// commit nor roll back: a conversion or a recurring run puts the draft, its
// other rows and its status changes in one commit. The pool forms open their
// own BEGIN IMMEDIATE transaction. Either way the period lock is read inside
// the write transaction, so a lock taken meanwhile is never missed.

// Stores a new draft with the company's next number; answers the stored row.
// With `record_audit` the "invoice_created" audit row goes into the same
// commit (one disk sync instead of two); its failure is only logged, as ever.
db::Invoice insert_invoice_draft(db::Pool& pool, const CreateInvoiceInput& in, bool record_audit = false);
db::Invoice insert_invoice_draft(db::Connection& conn, const CreateInvoiceInput& in, bool record_audit = false);

// Stores a new draft under the series and number the caller gives (invoices
// brought over from another program): the same line checks, payment means,
// currency and period-lock check as insert_invoice_draft, on the caller's
// transaction. The company's counter moves only for an invoice of its own
// series (the company's invoice series) whose number text is plain digits and
// continues it: raised to the number when lower, never lowered, and refused
// (kNumberBeyondContinuation) when the number lies more than
// kMaxImportedNumberGap beyond the counter, so an import can neither open a
// gap in a series the company reports nor push the counter to its end. Any
// other number leaves the counter alone. Validation when the number is below 1
// or the company has an invoice of that series and number already
// (kInvoiceNumberTaken).
db::Invoice insert_invoice_with_number(db::Connection& conn, const GivenNumberInvoiceInput& in,
                                       std::int64_t number);
// A batch of drafts brought over under their own numbers (the import of
// another program's invoices), made in two steps so the write lock is held
// only for the writing: each invoice is checked and computed first on a read
// of the books (insert_invoice_with_number's checks, in its order and with its
// texts), then the batch is written at once on the write transaction.
class GivenNumberBatch {
 public:
  // Starts an empty batch on the connection (a batch prepared on it before is
  // dropped).
  GivenNumberBatch(db::Connection& c, std::string company_id);

  // The company's invoice of that series and number: one of the books, or one
  // this batch prepared before.
  std::optional<IssuedByNumber> by_number(std::string_view series, std::int64_t number);
  // insert_invoice_with_number's checks and rows without writing the books,
  // against them and the invoices prepared before (their numbers taken, the
  // counter as they raise it). Validation with its texts; on success the
  // number is the batch's and the draft is kept on the connection (which
  // takes no lock of the books) with its partner named by `contact_key`.
  // Answers the draft's id.
  std::string add_draft(const GivenNumberInvoiceInput& in, std::int64_t number, std::string_view contact_key);
  // Another read of the series (the import's matching of its rows).
  void consulted_series(std::string_view series) { series_.emplace(series); }
  // What the preparation read that another writer could change meanwhile: the
  // company's counter and series, every invoice of the series read, the
  // period locks of the months read. The same text on the same books; on the
  // write transaction another text means the batch must be prepared again.
  std::string witness(db::Connection& c) const;

  // On the caller's write transaction, in a few statements: every prepared
  // draft with the partner `contacts` gives its key, its lines and its
  // creation event, marked as imported by `batch_id`, and the company's
  // counter raised to the highest number that continues it.
  void write(db::Connection& c, const std::map<std::string, std::string>& contacts, std::string_view batch_id);
  // After that transaction's commit, in a short write transaction of its own:
  // the search rows of the drafts written (the write names the batch as still
  // wanting them, so that a stop in between is mended when the books open).
  void write_search_rows(db::Connection& c, std::string_view batch_id) const;
  // How many drafts the batch keeps.
  std::int64_t prepared() const { return prepared_; }
  // Drops what the connection keeps of a batch.
  static void discard(db::Connection& c);

 private:
  bool period_locked(std::string_view period);
  db::Connection* c_;
  std::string company_id_, company_series_;
  std::int64_t last_ = 0, highest_continuing_ = 0, prepared_ = 0;
  std::set<std::string, std::less<>> series_;
  std::map<std::string, bool, std::less<>> locks_;
  std::map<std::pair<std::string, std::int64_t>, IssuedByNumber> taken_;
};

// The search rows an import's invoices still want because the program stopped
// between the import's commit and theirs, made when the books open (no write
// lock is taken when there are none). Answers how many it wrote.
std::int64_t mend_imported_invoice_search(db::Pool& pool);

// The draft came from an import of another accounting program (its batch):
// that program may have sent it to ANAF already, so the submission asks first.
void mark_invoice_imported(db::Connection& conn, std::string_view invoice_id, std::string_view batch_id);
bool invoice_imported_from_other_program(db::Pool& pool, std::string_view invoice_id);
inline constexpr const char* kImportedMaybeSent =
    "Factura a fost importată din alt program și poate fi deja transmisă la ANAF. Confirmați că nu a fost "
    "transmisă.";
inline constexpr const char* kInvoiceNumberTaken = "Există deja o factură cu această serie și acest număr.";
inline constexpr const char* kInvoiceNumberBelowOne = "Numărul facturii trebuie să fie cel puțin 1.";
inline constexpr std::int64_t kMaxImportedNumberGap = 100000;
// "{number}", "{series}", "{last}" filled in.
inline constexpr const char* kNumberBeyondContinuation =
    "Numărul {number} din seria {series} nu continuă numerotarea companiei (ultimul număr folosit: {last}; un "
    "import o poate continua cu cel mult 100000 de numere). Verificați numărul facturii.";

// Rewrites a draft of that company: row and lines in one transaction, and
// only while it is still a draft.
db::Invoice update_invoice_draft(db::Pool& pool, std::string_view id, std::string_view company_id,
                                 const CreateInvoiceInput& in);
db::Invoice update_invoice_draft(db::Connection& conn, std::string_view id, std::string_view company_id,
                                 const CreateInvoiceInput& in);

// A draft's stored totals again from its stored lines, net of the advances
// it states, on the caller's transaction: when an advance is chosen for it or
// taken off it. Validation when it is no draft any more, or when the advances
// exceed it.
void refresh_draft_totals(db::Connection& conn, std::string_view company_id, std::string_view invoice_id);

// Whether a requested status change may be made from the stored status.
bool can_transition(std::string_view from, std::string_view to);
// Invoices of a series are dated in the order of their numbers: before an
// invoice is sent to e-Factura, refuses (Validation naming both invoices) a
// date earlier than that of the previous number past its draft, or later than
// the next one's. Drafts keep their numbers while their dates are still being
// typed.
void check_series_date_order(db::Connection& conn, std::string_view company_id, std::string_view series,
                             std::int64_t number, std::string_view full_number, std::string_view issue_date);
void check_series_date_order(db::Connection& conn, const db::Invoice& inv);

void set_invoice_status(db::Pool& pool, std::string_view id, std::string_view company_id, std::string_view status,
                        const std::optional<std::string>& message);
// Whether this run of the program moved the invoice to QUEUED by hand: the
// start-up recovery, which runs once the program already answers, takes back
// only what an earlier run left queued.
bool queued_by_this_run(std::string_view id);

// Deletes a draft (its lines, events and cascading rows go with it). A draft
// credit note gives its credited invoice back its VALIDATED status.
void delete_invoice_draft(db::Pool& pool, std::string_view id, std::string_view company_id);

// The credit-note lines of the credited lines, by position; adds each line's
// subtotal and VAT to the running sums.
std::vector<db::InvoiceLineItem> build_storno_lines(const std::vector<db::InvoiceLineItem>& credited,
                                                    Decimal& running_subtotal, Decimal& running_vat);
db::Invoice storno_invoice(db::Pool& pool, std::string_view invoice_id, std::string_view company_id,
                           std::string_view reason, const std::optional<std::string>& due_date);
// Answers the new draft's id.
std::string duplicate_invoice(db::Pool& pool, std::string_view invoice_id, std::string_view company_id);
db::Invoice devalidate_invoice(db::Pool& pool, std::string_view invoice_id, std::string_view company_id);
db::Invoice devalidate_invoice(db::Connection& conn, std::string_view invoice_id, std::string_view company_id);

}  // namespace tavorin::invoicing
