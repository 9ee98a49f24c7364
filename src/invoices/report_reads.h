#pragma once
// The invoices' read functions for the management reports: the documents an
// ageing at a date weighs, the VAT summary of a period (headers and lines),
// and the invoice register streamed row by row for its workbook.
//
// Read leniently: a text column of another storage class is read as text by
// SQLite (CAST), NULL is none, an exchange rate that is not a number is none.
// The amounts stay the stored texts; the reports read them as money. A failing
// statement throws db::Error. Implemented in report_reads_store.cpp.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::invoicing {

// ---- the ageing ---------------------------------------------------------------

// An issued invoice that may still be owed: VALIDATED, SUBMITTED or QUEUED.
// The texts point into the statement's row and hold only during the call.
struct AgingIssuedInvoice {
  std::string_view id;
  std::optional<std::string_view> contact_id;
  std::optional<std::string_view> due_date;
  std::optional<std::string_view> total;  // the stored total text
  std::string_view currency;              // "RON" when unset
  std::optional<double> exchange_rate;
};
// Each of the company's invoices of those statuses issued on or before `as_of`
// (text comparison), in no particular order (the ageing sums them per partner,
// and a sort of every invoice of ten years cost it as much as the reading).
// Ten years hold some hundred thousand of them: they are handed over one by
// one from an index that holds every column read, never copied. Without
// `with_partner` the customer is not read (contact_id is none): the totals
// alone need only the amount, its currency and the due date.
void each_aging_issued_invoice(db::Connection& conn, std::string_view company_id, std::string_view as_of,
                               bool with_partner, const std::function<void(const AgingIssuedInvoice&)>& each);

// The same invoices, only those that may be open at the day `as_of`: all but
// those whose payments up to it had paid them off (the invoice's stored
// settled_on below `paid_bound`, which is payments::paid_through_bound of the
// day), each with what the invoice keeps of its payments: the sum of them all
// in whole bani (none when not known) and the latest paid_at (none when it
// has no payment). In no particular order, from an index that holds every
// column read.
struct OpenIssuedInvoice : AgingIssuedInvoice {
  std::optional<std::int64_t> paid_bani;
  std::optional<std::string_view> last_paid_at;
  bool last_paid_at_other = false;  // a latest paid_at that is neither none nor a text
};
void each_open_issued_invoice(db::Connection& conn, std::string_view company_id, std::string_view as_of,
                              std::string_view paid_bound, bool with_partner,
                              const std::function<void(const OpenIssuedInvoice&)>& each);

// The open invoices of each_open_issued_invoice issued on or before `as_of`
// summed without a row of them: those in lei without any payment whose total
// is a plain amount of more than one ban (at most thirteen digits, at most two
// decimals) and whose due date is a real day (YYYY-MM-DD), each open by its
// total, in whole bani by their due dates: on or after `edges[0]`, then before
// each edge and on or after the next, then before the last (text comparison,
// as days compare). Read from the sums the invoices' writes keep by due day
// and by company, whatever the number of invoices: only those issued after
// the day are read one by one. Every other open invoice is left to
// each_irregular_open_issued_invoice. None when a kept sum has left 64 bits.
struct OpenIssuedSums {
  std::int64_t bani[5] = {};
  std::int64_t invoices = 0;  // how many were summed
};
std::optional<OpenIssuedSums> open_issued_sums_by_due_date(db::Connection& conn, std::string_view company_id,
                                                           std::string_view as_of, const std::string (&edges)[4]);
// The open invoices of each_open_issued_invoice that open_issued_sums_by_due_date
// leaves out, handed over as that one hands them.
void each_irregular_open_issued_invoice(db::Connection& conn, std::string_view company_id, std::string_view as_of,
                                        std::string_view paid_bound,
                                        const std::function<void(const OpenIssuedInvoice&)>& each);

// The company's received invoices (whatever their review status) issued on or
// before `as_of` (text comparison), handed over one by one in no particular
// order from an index that holds every column read: the texts point into the
// statement's row and hold only during the call (the id, the fiscal code and
// the issue date "" and the currency "RON" when not a text).
struct AgingReceivedAmount {
  std::string_view id, issuer_cui;
  std::optional<std::string_view> total;
  std::string_view issue_date;
  std::string_view currency;
  std::optional<double> exchange_rate;
};
void each_aging_received_amount(db::Connection& conn, std::string_view company_id, std::string_view as_of,
                                const std::function<void(const AgingReceivedAmount&)>& each);

// The same received invoices, only those that may be open at the day `as_of`,
// as each_open_issued_invoice gives the issued ones (`paid_bound` is
// payments::paid_through_bound of the day), each with what it keeps of its
// payments.
struct OpenReceivedAmount : AgingReceivedAmount {
  std::optional<std::int64_t> paid_bani;
  std::optional<std::string_view> last_paid_at;
  bool last_paid_at_other = false;  // a latest paid_at that is neither none nor a text
};
void each_open_received_amount(db::Connection& conn, std::string_view company_id, std::string_view as_of,
                               std::string_view paid_bound, const std::function<void(const OpenReceivedAmount&)>& each);

// The issuer's name as each of the company's received invoices `ids` writes
// it, in their order ("" when not a text, or for an id that is none of the
// company's): the aged balance names a supplier's line after one of its
// invoices.
std::vector<std::string> received_issuer_names(db::Connection& conn, std::string_view company_id,
                                               const std::vector<std::string>& ids);

// ---- the VAT summary -------------------------------------------------------------

// An invoice the VAT return counts (QUEUED, SUBMITTED, VALIDATED or STORNED)
// issued in [from, to] (text comparison).
struct VatReportInvoice {
  std::string id;
  std::string ref;  // the full number; the id when empty
  std::optional<std::string> net, vat, gross;  // stored texts
  std::string currency;                       // "RON" when unset
  std::optional<double> exchange_rate;
};
struct VatReportLine {
  std::string invoice_id;
  std::optional<std::string> rate, category, net, vat;  // stored texts
};
struct VatReportRows {
  std::vector<VatReportInvoice> invoices;  // by issue date, then id
  std::vector<VatReportLine> lines;        // by invoice id, then position
};
VatReportRows vat_report_rows(db::Connection& conn, std::string_view company_id, std::string_view from,
                              std::string_view to);

// ---- the register ------------------------------------------------------------------

struct RegisterFilter {
  std::optional<std::string> company_id, date_from, date_to;  // none: not applied
};
// An invoice as the register lists it, whatever its status.
struct RegisterInvoice {
  std::string full_number, issue_date, due_date;  // "" when NULL
  std::optional<std::string> contact_id;
  std::string currency;  // "RON" when NULL
  std::optional<double> exchange_rate;
  std::string status;
  std::optional<std::string> net, vat, total;  // stored texts
};
// How many invoices the filter selects.
std::int64_t count_register_invoices(db::Connection& conn, const RegisterFilter& f);
// Each selected invoice handed to `row` in register order (latest issue date
// first, then the highest number), read one at a time from the cursor: the
// register is never held in memory. Call inside a read transaction so that
// the count and the rows agree.
void for_each_register_invoice(db::Connection& conn, const RegisterFilter& f,
                               const std::function<void(const RegisterInvoice&)>& row);

}  // namespace tavorin::invoicing
