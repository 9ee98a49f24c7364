#pragma once
// The exchange rate a received foreign-currency document takes when it states
// none itself: the BNR rate of its issue date, the rate an issued invoice's
// form takes for its own issue date (the latest publication on or before it);
// and how far from that rate a rate typed by a person may lie.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "db/pool.h"
#include "support/decimal.h"

namespace tavorin::fx {

using support::Decimal;

// The intake waits at most this long for each answer of the feed: a message
// taken in from SPV must not wait on a slow feed.
inline constexpr std::chrono::milliseconds kDocumentRateTimeLimit{4000};

// The BNR rate of `currency` on `date`, or none when the document is in lei,
// its date is no date, or the feed cannot give a usable rate (offline, an
// error, no publication, a rate outside its bounds or implausible against the
// books). Never throws: a failure is logged and the document is stored
// without a rate, for the pre-filing checks to name and its page to set.
std::optional<double> received_document_rate(db::Pool& pool, std::string_view currency, std::string_view date);

// ---- typed rates ---------------------------------------------------------------------
//
// A rate a person types is held to the BNR rate of its day, which the law
// values a foreign-currency operation at (Cod fiscal art. 290): ten times it,
// or a tenth, is no rate any bank gives. A document's rate (an invoice,
// issued or received, an order, a quote, a delivery note) may differ from
// it by the day between the publication before the document and that of its
// day, or by the rate of the bank the parties settle through (art. 290 lets
// them use it); a payment's rate is the bank's own and differs by its spread.

// Whose rate it is.
enum class TypedRate { Document, Payment };

// How far from the BNR rate a typed rate is taken as it is, and how far it
// can be at all, in percent of the BNR rate:
//  - a document: within 3 % is the bank's rate or the day before (the leu's
//    move against the euro from one publication to the next stays under 1 %,
//    a bank's rate for transfers lies within 1–2.5 % of the BNR's); beyond
//    20 % no bank and no day gave it (the largest move between two
//    publications of a currency the books hold was the franc's 18.6 % on 15
//    January 2015);
//  - a payment: the bank's rate of the day, within 5 % for a transfer or
//    cash at a bank's counter; beyond 30 % no bank's spread reaches, even a
//    card's conversion of a currency the bank does not trade.
// Held to a stored month-end rate instead (the feed not answering), each
// bound widens by 1 and 5 points for every whole 30 days between the two days.
struct RateLimits {
  int ask_percent, refuse_percent;
};
inline constexpr RateLimits kDocumentRateLimits{3, 20};
inline constexpr RateLimits kPaymentRateLimits{5, 30};

// The closing sentence of a rate the page asks the user to confirm; the page
// resends the call with `confirmRate` true when the user does.
inline constexpr const char* kRateConfirmText = "Confirmați cursul dacă este cel corect.";

// The BNR rate a typed rate is held to.
struct RateReference {
  Decimal rate;
  std::string date;     // the publication's, or the stored month end's
  bool stored = false;  // the nearest rate of the books, the feed not answering
  int days_apart = 0;   // between the typed rate's day and a stored month end
};

struct RateVerdict {
  enum class Outcome { Ok, Confirm, Refuse };
  Outcome outcome = Outcome::Ok;
  std::string reason;  // Romanian, naming the field and the BNR rate used; empty when Ok
};

// The verdict on `rate` (lei for one unit) typed in `field` for `currency`,
// against `ref`. RON (or no currency) is always Ok. Without a reference a
// currency with a band (support/plausible.h) is refused outside it and taken
// inside it; any other is taken (the door already holds every rate to the
// range a rate of any currency has). Pure.
RateVerdict judge_typed_rate(std::string_view field, std::string_view currency, const Decimal& rate, TypedRate kind,
                             const std::optional<RateReference>& ref);

// The BNR rate of `currency` on `date` ("YYYY-MM-DD"): the month-end rate the
// books revalued at when `date` is that month end; else the feed's (the
// latest publication on or before it, kDocumentRateTimeLimit per answer,
// through what it answered before: kept_bnr_rate), checked against the books
// (check_rate_against_books); when the feed gives no usable one, the nearest
// month-end rate the books stored within twelve months; else none. Never
// throws for the feed: its failure is logged.
std::optional<RateReference> rate_reference(db::Pool& pool, std::string_view currency, std::string_view date);

// The verdict on a typed rate of `currency` on `date`: judge_typed_rate
// against rate_reference. Company-independent: BNR rates are the same for all.
RateVerdict typed_rate_verdict(db::Pool& pool, std::string_view field, std::string_view currency,
                               std::string_view date, const Decimal& rate, TypedRate kind);

// A command's check of a typed rate, before anything is written: Refuse
// throws AppError Validation with the reason; Confirm throws it too unless
// the user `confirmed` the rate (the call's `confirmRate`). Answers the
// verdict it let through: Ok, or Confirm for a rate the user confirmed.
RateVerdict::Outcome check_typed_rate(db::Pool& pool, std::string_view field, std::string_view currency,
                                      std::string_view date, const Decimal& rate, TypedRate kind, bool confirmed);
// The same for a rate that came as a JSON number: one that is not finite is refused.
RateVerdict::Outcome check_typed_rate(db::Pool& pool, std::string_view field, std::string_view currency,
                                      std::string_view date, double rate, TypedRate kind, bool confirmed);

// ---- an invoice draft's rate ---------------------------------------------------------
//
// A draft keeps the user's yes to its rate, so that neither a later save nor
// its leaving the draft asks again while it holds the same rate, currency and
// day; and a draft saved before its rate was held to the BNR's (49.77 lei for
// a euro) is refused when it leaves the draft, as its save would be now.

inline constexpr const char* kTypedRateField = "Cursul de schimb";
// The closing sentence of a rate asked about when the draft leaves it: the
// question is put when the draft is saved.
inline constexpr const char* kDraftRateConfirmText = "Salvați din nou ciorna și confirmați cursul dacă este cel corect.";

// The user's yes to `rate` of `currency` on `date` for the draft, on the
// caller's transaction (the draft's own).
void keep_invoice_rate_confirmation(db::Connection& conn, std::string_view invoice_id, std::string_view currency,
                                    std::string_view date, double rate);
// Whether the user said yes to this rate of this currency on this day for the draft.
bool invoice_rate_confirmed(db::Connection& conn, std::string_view invoice_id, std::string_view currency,
                            std::string_view date, double rate);

// What holds an invoice's rate back from leaving the draft, or none: the
// save's refusal as it stands (the field named, the BNR rate of the issue
// day), or its question when the user has not confirmed this rate on the
// draft, closed by kDraftRateConfirmText. None for lei or no rate, and for
// a credit note: it reverses its invoice at the invoice's own rate, whatever
// the BNR's of its own day.
std::optional<std::string> invoice_rate_finding(db::Pool& pool, std::string_view invoice_id,
                                                std::string_view currency, std::string_view issue_date,
                                                std::optional<double> rate, bool credit_note);
// The same as a refusal: AppError Validation with the finding.
void check_invoice_rate(db::Pool& pool, std::string_view invoice_id, std::string_view currency,
                        std::string_view issue_date, std::optional<double> rate, bool credit_note);

}  // namespace tavorin::fx
