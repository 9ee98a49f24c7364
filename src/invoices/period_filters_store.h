#pragma once

// Which invoices a period counts, as the declarations, the journals and the
// VAT reads filter them; each binds ?1 company, ?2 first day, ?3 last day and
// follows a WHERE (or an AND).
namespace tavorin::invoicing {

// Issued invoices (as `i`): queued, sent, validated or storned, by their
// issue date.
inline constexpr const char* kIssuedOfPeriod =
    " i.company_id = ?1 AND i.status IN ('QUEUED','SUBMITTED','VALIDATED','STORNED') AND i.issue_date >= ?2 AND "
    "i.issue_date <= ?3";
// Received invoices (as `ri`) not rejected, by the day they are booked and
// declared on (their issue date, unless that month was already declared when
// they came).
inline constexpr const char* kReceivedOfPeriod =
    " ri.company_id = ?1 AND COALESCE(ri.booked_on, ri.issue_date) >= ?2 AND COALESCE(ri.booked_on, ri.issue_date) "
    "<= ?3 AND ri.status != 'REJECTED'";

// Received invoices (as `ri`) whose total the intake found at odds with their
// lines and that still wait for the user's review: the books hold them back.
inline constexpr const char* kReceivedHeldForReview = " (ri.total_check IS NOT NULL AND ri.status = 'NEW')";

}  // namespace tavorin::invoicing
