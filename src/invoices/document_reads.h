#pragma once
// The invoices' read functions for the other domains' journals and checks: an
// issued or received invoice as its payments and its advance settlements are
// booked, the open invoices a bank line may pay, and the count of a partner's
// invoices. Each reads one invoice by id, or the company's rows, on the
// caller's connection (the generation's snapshot for the journals); the caller
// puts them together with its own rows.
//
// Read leniently, as the journals read: a text column of another storage
// class (NULL included) is none or empty, an exchange rate that is not a number
// is none, amounts are the stored texts (none when not text). A failing
// statement throws db::Error. Implemented in document_reads_store.cpp.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::invoicing {

// ---- the invoice a payment pays ------------------------------------------------------

struct PaidIssuedInvoice {
  std::string currency;                   // "RON" when unset
  std::optional<std::string> contact_id;  // as stored
  std::optional<double> exchange_rate;
  std::optional<std::string> total;  // the stored total text
  std::string issue_date;
  // As it stood at the end of its month: a STORNED invoice whose credit notes
  // are all of a later month is VALIDATED here.
  std::string status_at_month_end;
  std::optional<std::string> storno_of;
  std::string invoice_kind;  // "standard" when unset
  std::string ref;           // the full number; the id when empty
};
// The issued invoice, unless it is DRAFT or REJECTED (or has no status).
std::optional<PaidIssuedInvoice> issued_invoice_in_books(db::Connection& conn, std::string_view invoice_id);

struct PaidReceivedInvoice {
  std::string issuer_cui, issue_date;
  std::optional<double> exchange_rate;
  std::optional<std::string> total;  // the stored total text
  bool is_advance = false;
  std::string currency;  // "RON" when unset
  std::string ref;       // series and number; the id when both are empty
  // Held back for review (see received_held_for_review): not in the books yet,
  // so none of its VAT is on 4428 for a payment to move.
  bool held_for_review = false;
};
// The received invoice, unless it is REJECTED (or has no status).
std::optional<PaidReceivedInvoice> received_invoice_in_books(db::Connection& conn, std::string_view received_id);

// ---- the invoices of an advance settlement -------------------------------------------------

struct SettlingInvoice {
  std::string issue_date;
  // Issued: the partner's id; received: the issuer's fiscal code. As stored.
  std::optional<std::string> party;
  std::string currency;  // "RON" when unset
  std::optional<double> exchange_rate;
  std::string status;         // issued
  bool credit_note = false;   // issued: it cancels another invoice
  bool is_advance = false;    // received
};
// The final invoice of a settlement when it is issued in [from, to] (days) and
// issued (QUEUED, SUBMITTED, VALIDATED or STORNED); the received one when it is dated in [from, to] and
// not REJECTED.
std::optional<SettlingInvoice> settling_issued_invoice(db::Connection& conn, std::string_view invoice_id,
                                                       std::string_view from, std::string_view to);
std::optional<SettlingInvoice> settling_received_invoice(db::Connection& conn, std::string_view received_id,
                                                         std::string_view from, std::string_view to);

// The day a fully cancelled (STORNED) issued invoice was cancelled: the
// latest issue date of the issued credit notes cancelling it; none for an
// invoice in force or not found.
std::optional<std::string> issued_invoice_cancelled_on(db::Connection& conn, std::string_view invoice_id);

struct SettledAdvance {
  std::string currency = "RON";  // "RON" when unset or the advance is not found
  std::optional<double> exchange_rate;
  std::string ref;               // its number; `fallback_ref` when empty or not found
  bool reverse_charge = false;   // received: a VAT line of category AE or K
};
// The advance invoice a settlement settles, found or not.
SettledAdvance settled_issued_advance(db::Connection& conn, std::string_view invoice_id,
                                      std::string_view fallback_ref);
SettledAdvance settled_received_advance(db::Connection& conn, std::string_view received_id,
                                        std::string_view fallback_ref);

// ---- open invoices a bank line may pay -------------------------------------------------

struct OpenInvoice {
  std::string id;
  std::optional<std::string> full_number;  // received: series and number
  std::string total_amount;                // "0" when not text
  std::string currency;                    // trimmed; "RON" when blank or not text
  std::optional<std::string> contact_id;   // issued
  std::string issuer_name, issuer_cui;     // received ("" when not text)
};
// The newest 500 issued invoices of the company that may still be paid
// (VALIDATED, SUBMITTED, QUEUED), and the newest 500 received ones (APPROVED,
// REVIEWED, NEW), latest issue date first.
std::vector<OpenInvoice> open_issued_invoices(db::Connection& conn, std::string_view company_id);
std::vector<OpenInvoice> open_received_invoices(db::Connection& conn, std::string_view company_id);

// ---- the document a journal stands for -------------------------------------------------

// An invoice as a register names it: its number as the document bears it, its
// day and its partner.
struct InvoiceReference {
  std::string number;      // issued: the full number; received: series and number as the supplier wrote them
  std::string issue_date;  // "" when not text
  std::optional<std::string> contact_id;  // issued: the client, as stored
  std::string partner_name;               // received: the supplier's name ("" when not text)
};
// The company's invoice of that id, whatever its status; none when there is none.
std::optional<InvoiceReference> issued_invoice_reference(db::Connection& conn, std::string_view company_id,
                                                         std::string_view invoice_id);
std::optional<InvoiceReference> received_invoice_reference(db::Connection& conn, std::string_view company_id,
                                                           std::string_view received_id);

// The company's issued invoice of that series and number (any status), with
// its day and its total as stored; none when there is none. For the import
// from other programs, which must not book an invoice twice.
struct IssuedByNumber {
  std::string id, full_number, issue_date, total_amount;
};
std::optional<IssuedByNumber> issued_invoice_by_number(db::Connection& conn, std::string_view company_id,
                                                       std::string_view series, std::int64_t number);

// ---- partners ---------------------------------------------------------------------------

// How many of the company's issued invoices name the partner.
std::int64_t partner_invoice_count(db::Connection& conn, std::string_view contact_id, std::string_view company_id);

}  // namespace tavorin::invoicing
