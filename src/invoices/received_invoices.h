#pragma once
// The inbox of received supplier invoices: the row record, its JSON form, the
// review marks and the reads and writes of the inbox commands. Rows are
// inserted elsewhere (SPV synchronisation, imports); nothing here inserts or
// deletes a received invoice.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "db/row.h"
#include "db/pool.h"
#include "error/app_error.h"
#include "support/json_args.h"
#include "ubl/reader.h"

namespace tavorin::db {

// One row of `received_invoices`. Amounts are the stored decimal texts, passed
// on exactly; status and kind are passed on unchecked.
struct ReceivedInvoice {
  std::string id;
  std::string company_id;
  std::string anaf_download_id;
  std::optional<std::string> anaf_index;
  std::string issuer_cui;
  std::string issuer_name;
  std::optional<std::string> series;
  std::optional<std::string> number;
  // The number as the supplier's document wrote it (its cbc:ID); none for a
  // row taken in before it was kept, or whose XML names none.
  std::optional<std::string> document_number;
  std::string total_amount;
  std::optional<std::string> net_amount;
  std::optional<std::string> vat_amount;
  std::string currency;
  std::optional<double> exchange_rate;
  std::string issue_date;
  std::optional<std::string> due_date;
  std::string xml_path;
  std::optional<std::string> pdf_path;
  std::string status;
  std::string intra_eu_kind;
  bool is_advance = false;
  std::int64_t downloaded_at = 0;
  std::int64_t created_at = 0;
  // The day it is booked and declared on: its issue date, or the first day of
  // the first open month when its own month was declared before it came.
  std::string booked_on;

  // All 23 keys in field order; absent optionals as null, a rate that is not
  // finite as null.
  Json to_json() const;
};

// Reads one row of the store's whole-row select by column name. A missing column, or a value
// that does not fit its field (NULL where text is required, text where a number
// is), throws db::Error: no partial record.
ReceivedInvoice read_received_invoice_row(const Statement& st);

// A JSON array of the records in list order.
Json write_received_invoice_json(const std::vector<ReceivedInvoice>& list);

// The local review mark of a received invoice.
struct ReceivedInvoiceStatus {
  enum Value { New, Reviewed, Approved, Rejected, Archived };
  Value value = New;
  static constexpr std::array<std::string_view, 5> kNames = {"NEW", "REVIEWED", "APPROVED", "REJECTED",
                                                             "ARCHIVED"};
  std::string_view name() const { return kNames[value]; }
  // Exactly one of the five names, upper case; anything else is a decoding error.
  static ReceivedInvoiceStatus decode(const Json& v);
};

// The kinds of an intra-community acquisition, as stored.
inline constexpr std::string_view kIntraEuGoods = "goods";
inline constexpr std::string_view kIntraEuServices = "services";

struct ReceivedPagedList {
  std::vector<ReceivedInvoice> items;
  std::int64_t total = 0;
  std::int64_t offset = 0;
  std::int64_t limit = 0;
  Json to_json() const;  // items, total, offset, limit
};

// The company's inbox (all companies for none), newest issue date first. An
// empty status list lists every status. Offset and limit are bound as given
// (SQLite: a negative limit is no limit, a negative offset counts as 0). With
// the days given, only the invoices issued between them (both included); the
// total counts those.
ReceivedPagedList query_received_invoices(Pool& pool, const std::optional<std::string>& company_id,
                                          const std::vector<ReceivedInvoiceStatus>& statuses, std::int64_t offset,
                                          std::int64_t limit, const std::optional<std::string>& issued_from = {},
                                          const std::optional<std::string>& issued_to = {});

// The received invoice of that company; AppError NotFound when there is none.
ReceivedInvoice load_received_invoice(Pool& pool, std::string_view id, std::string_view company_id);
// On the caller's connection: the company's received invoices issued in
// [from, to] (texts compared) that are not REJECTED, oldest first.
std::vector<ReceivedInvoice> received_invoices_in_books_between(Connection& c, std::string_view company_id,
                                                                std::string_view from, std::string_view to);

// Approved received advances of the supplier (CUI compared exactly) that the
// final invoice `exclude_id` may still settle: no reverse-charge VAT line, and
// the part already settled below the advance's base, both as exact decimals.
// Newest issue date first.
std::vector<ReceivedInvoice> list_received_advance_candidates(Pool& pool, std::string_view company_id,
                                                              std::string_view issuer_cui,
                                                              std::string_view exclude_id);

// The advance base of a received advance: its net when above zero, else the sum
// of its VAT-line bases when above zero, else total less VAT when the VAT is
// above zero, else the total. Texts that do not read as decimals count as zero.
// Answered as the exact decimal text of the result.
std::string received_advance_base(const std::optional<std::string>& net_amount,
                                  const std::vector<std::string>& line_bases, const std::string& total_amount,
                                  const std::optional<std::string>& vat_amount);
// Whether the settled bases add up to less than the advance base.
bool received_advance_still_open(const std::vector<std::string>& settled_bases, const std::string& advance_base);

// Single-column updates of one row of the company; each answers the number of
// rows changed (0: no such invoice in that company).
int set_received_status(Pool& pool, std::string_view id, std::string_view company_id, ReceivedInvoiceStatus s);
int set_received_status(Connection& c, std::string_view id, std::string_view company_id, ReceivedInvoiceStatus s);
int set_received_intra_eu_kind(Connection& c, std::string_view id, std::string_view company_id,
                               std::string_view kind);
int set_received_intra_eu_kind(Pool& pool, std::string_view id, std::string_view company_id,
                               std::string_view kind);

// Sets or removes the advance flag. Removing it is refused (AppError
// Validation) while a settlement uses the invoice as its advance; the check and
// the write share one write transaction, so a settlement recorded meanwhile
// cannot be left pointing at an invoice that is no longer an advance.
// Answers the number of rows changed.
int set_received_advance_flag(Pool& pool, std::string_view id, std::string_view company_id, bool is_advance);
int set_received_advance_flag(Connection& c, std::string_view id, std::string_view company_id, bool is_advance);
inline constexpr const char* kAdvanceInSettlement =
    "Factura este referită ca avans într-o regularizare — nu poate fi demarcată.";

// One row of the invoice's VAT breakdown, with the buyer's own VAT on a
// reverse-charge line (`self_assessed`) in its rate and VAT.
struct ReceivedVatLineRow {
  std::string id;
  std::string vat_category;
  std::string vat_rate;
  std::string base_amount;
  std::string vat_amount;
  bool self_assessed = false;
  Json to_json() const;  // {"id", "vatCategory", "vatRate", "baseAmount", "vatAmount", "selfAssessed"}
};
// The VAT lines of the company's invoice in their stored order; AppError
// NotFound when the company has no such invoice.
std::vector<ReceivedVatLineRow> list_received_vat_lines(Pool& pool, std::string_view id, std::string_view company_id);

// On the caller's write transaction: the buyer's VAT of one reverse-charge
// line (category AE or K) of the company's invoice computed again at
// `percent` (0 for an exempt acquisition), the line marked self-assessed.
// AppError NotFound for no such line; Validation kNotReverseCharge for a line
// of another category, and for a percent not in force on the invoice's date.
void set_received_reverse_charge_rate(Connection& c, std::string_view company_id, std::string_view received_id,
                                      std::string_view line_id, int percent);
inline constexpr const char* kNotReverseCharge =
    "Doar liniile cu taxare inversă (AE sau K) au TVA calculată de cumpărător.";

// On the caller's write transaction: the exchange rate of the company's
// invoice. AppError NotFound for no such invoice, Validation for an invoice in
// lei or a rate that is not a number above 0.
void set_received_exchange_rate(Connection& c, std::string_view company_id, std::string_view id, double rate);
inline constexpr const char* kRateOfLeiInvoice = "Factura este în lei — nu are curs de schimb.";
inline constexpr const char* kRateNotPositive = "Cursul de schimb trebuie să fie un număr mai mare decât 0.";

// The issue date of the company's invoice; AppError NotFound when there is none.
std::string received_issue_date(Connection& c, std::string_view company_id, std::string_view id);

// An invoice whose VAT breakdown has not been read from its XML yet.
struct ReceivedToReparse {
  std::string id;
  std::string xml_path;
};
// Every invoice with a NULL net amount (of the company, or of all companies),
// except those whose XML file was found too large to read.
std::vector<ReceivedToReparse> list_received_without_net(Pool& pool, const std::optional<std::string>& company_id);
// Records that the invoice's XML file has `size` bytes, more than the reader
// accepts, so that it is not opened again.
void mark_received_xml_oversize(Pool& pool, const std::string& id, std::int64_t size);
void mark_received_xml_oversize(Connection& c, const std::string& id, std::int64_t size);

struct ReceivedVatLine {
  std::string vat_rate;
  std::string vat_category;
  std::string base_amount;
  std::string vat_amount;
};

// What a new reading of an invoice's XML gave.
struct ReceivedVatBreakdown {
  std::optional<std::string> net_amount;
  std::optional<std::string> vat_amount;
  std::vector<ReceivedVatLine> lines;
};

// Writes the net and VAT amounts and replaces the invoice's VAT lines, all in
// one write transaction, so two readings of one invoice at the same time never
// leave the lines of both. False (warning logged, nothing changed) when the
// amounts cannot be written; a VAT line that cannot be inserted is logged and
// the others still go in.
bool store_received_vat_breakdown(Pool& pool, const std::string& id, const ReceivedVatBreakdown& b);
// The same on the caller's transaction; a failure of the amounts' update is
// thrown (db::Error), one of a line is logged and passed over.
void store_received_vat_breakdown(Connection& c, const std::string& id, const ReceivedVatBreakdown& b);

// The columns of the CSV export, read as text (a value that is not text counts
// as the empty text).
struct ReceivedCsvRow {
  std::string id, issuer_name, issuer_cui, series, number, issue_date, net_amount, vat_amount, total_amount,
      currency, status;
};
// The company's rows whose id is in the set, oldest issue date first.
std::vector<ReceivedCsvRow> list_received_for_export(Pool& pool, std::string_view company_id,
                                                     const std::unordered_set<std::string>& ids);

// --- The received invoices the SPV intake stores --------------------------------------
struct ReceivedIntake {
  std::string company_id;
  // The new row's id when the caller has chosen it (its archive folder is
  // named by it); a new time-ordered id when empty.
  std::string id;
  std::string anaf_download_id;
  std::optional<std::string> anaf_index;
  std::string xml_path;
  const ubl::ReceivedUblSummary* summary = nullptr;
  std::int64_t now = 0;
  // The fingerprint of the XML file written at xml_path (SHA-256 hex, bytes),
  // for the archive check; none when the file is not written by this intake.
  std::optional<std::string> xml_sha256;
  std::optional<std::int64_t> xml_size;
};
bool received_invoice_exists(Pool& pool, const std::string& anaf_download_id);
// Whether the company has a row with this download id (an SPV message id or a
// manual import's key).
bool received_download_id_in_company(Connection& c, std::string_view company_id, std::string_view anaf_download_id);
// The id of the company's row with this download id, if any.
std::optional<std::string> received_id_by_download_id(Connection& c, std::string_view company_id,
                                                      std::string_view anaf_download_id);
// The company's received invoice of the same supplier (fiscal codes compared
// by their match key), series, number and issue date, whichever road brought
// it in (the SPV or a file); none when there is none.
std::optional<std::string> find_same_received_invoice(Connection& c, std::string_view company_id,
                                                      std::string_view issuer_cui,
                                                      const std::optional<std::string>& series,
                                                      const std::optional<std::string>& number,
                                                      std::string_view issue_date);
// The day a received invoice issued on `issue_date` is booked and declared
// on: that day, unless its month is locked (declared) for the company; then
// the first day of the first month after it that is not.
std::string received_booking_date(Connection& c, std::string_view company_id, std::string_view issue_date);
// The notice of an invoice booked in a later month than its own, none for
// one booked in its month.
struct ReceivedBookedLater {
  std::string title, body;
  std::string company_id;  // the invoice's company, whose notice it is
};
std::optional<ReceivedBookedLater> received_booked_later(Pool& pool, std::string_view id);
// That notice as an in-app notification (type "received_booked_later", data
// "received_booked_later:<id>"), once; nothing for an invoice booked in its
// month. A failure is logged, never thrown: the invoice is stored already.
void notify_received_booked_later(Pool& pool, std::string_view id);
// On the caller's transaction: the NEW row (ignored when the message is
// stored already), booked on received_booking_date; its id, none for a
// duplicate.
std::optional<std::string> insert_received_invoice(Connection& c, const ReceivedIntake& r);
void insert_received_vat_lines(Connection& c, const std::string& received_id,
                               const std::vector<ubl::ReceivedUblVatLine>& lines);
// On the caller's transaction: the document lines, numbered from 1 in order.
void insert_received_lines(Connection& c, const std::string& received_id,
                           const std::vector<ubl::ReceivedUblLine>& lines);

// One stored document line of a received invoice.
struct ReceivedLine {
  std::int64_t position = 0;
  std::string name;
  std::optional<std::string> seller_code;
  std::string quantity;
  std::optional<std::string> unit_code;
  std::optional<std::string> unit_price;
  std::string line_amount;
  std::optional<std::string> vat_rate;
  std::optional<std::string> vat_category;
  std::optional<std::string> product_id;       // the company's product the user matched it to
  std::optional<std::string> expense_account;  // the account the user chose for it
  Json to_json() const;
};
// The lines of the company's invoice in their order; AppError NotFound when
// the company has no such invoice.
std::vector<ReceivedLine> list_received_lines(Pool& pool, std::string_view id, std::string_view company_id);
// Whether the company has that received invoice.
bool received_invoice_of_company(Connection& c, std::string_view id, std::string_view company_id);
// The same on the caller's connection, without the company check.
std::vector<ReceivedLine> list_received_lines(Connection& c, std::string_view id);
// The user's product and account of one line (none clears them); answers
// whether the invoice of the company has that line.
bool set_received_line_choice(Connection& c, std::string_view id, std::string_view company_id, std::int64_t position,
                              const std::optional<std::string>& product_id,
                              const std::optional<std::string>& expense_account);

// The company's invoices whose supplier details were not read from their XML
// yet (stored before the intake read them), except those whose file was found
// too large to read.
std::vector<ReceivedToReparse> list_received_details_unread(Pool& pool, const std::string& company_id);
// The company's invoices taken in before their supplier's number was kept
// (document_number NULL), whose XML can be read again; the imported rows of
// other programs have none and are not listed.
std::vector<ReceivedToReparse> list_received_without_document_number(Pool& pool, const std::string& company_id);
// Keeps the supplier's number read from the XML (the empty text when it names none).
void store_received_document_number(Pool& pool, const std::string& id, const std::optional<std::string>& number);

// The number a statement names a received invoice by, over the table's alias:
// the supplier's own, else (rows taken in before it was kept) series and number joined.
std::string received_number_sql(std::string_view alias);

// Takes the series, number and due date the row lacks and the document lines
// from a reading of its XML, and marks the row read; all in one write
// transaction. A series or number already stored is kept.
void store_received_details(Pool& pool, const std::string& id, const ubl::ReceivedUblSummary& s);

}  // namespace tavorin::db
