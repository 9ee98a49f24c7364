#pragma once
// The month-end revaluation of foreign-currency items: the open issued
// invoices (4111) and received invoices (401) and the currency balances of
// bank (5124) and cash (5314), at the BNR rate of the month's last banking
// day, with the differences on 665 (losses) and 765 (gains) in one ledger note
// per company and month ("RV", source FX_REVAL "FX_REVAL-{period}") and one
// register row per revalued item.
//
// A run takes its rates first, outside any transaction (the feed is on the
// network), then reads, checks the lock, replaces the note and the registers
// in one BEGIN IMMEDIATE transaction, so a run is all or nothing and two runs
// of the same month follow each other.
//
// The months chain: an invoice's prior rate is the month-end rate of its
// latest earlier revaluation, else its booking rate; a bank or cash balance's
// prior lei value is what the ledger holds on the account in that currency at
// the month end without this month's note (the notes of earlier months carry
// the currency on their 5124/5314 lines), so a movement between two month
// ends is never taken for an exchange difference.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"
#include "fx/bnr.h"
#include "support/decimal.h"

namespace tavorin::fx {

using support::Decimal;

struct FxInvoiceRevaluation {
  std::string invoice_id;
  std::string currency;
  std::optional<std::string> partner_cui;
  std::string invoice_kind;  // "ISSUED" or "RECEIVED"
  Decimal foreign_outstanding, month_end_rate, prior_rate, revalued_lei, prior_lei, diff_lei;
};

struct FxTreasuryRevaluation {
  std::string account_ref;  // the GL account of the balance ("5124", "5314")
  std::string currency;
  std::string treasury_kind;  // "BANK" or "CASH"
  std::string gl_account;
  Decimal foreign_balance, month_end_rate, prior_lei, revalued_lei, diff_lei;
};

struct FxRevaluationResult {
  std::string period;
  std::size_t rows_posted = 0;
  Decimal total_favorable, total_unfavorable, net_diff;
  std::string gl_source_id;
  std::string month_end_date;
  std::size_t treasury_rows_posted = 0;
  Decimal treasury_favorable, treasury_unfavorable;
  // Items left out because BNR publishes no rate for their currency, and the
  // journals whose 5124/5314 lines carry no currency.
  std::vector<std::string> skipped_no_rate;
  std::vector<std::string> treasury_no_currency;
  Json to_json() const;
};

// "Perioadă invalidă «{}» — formatul așteptat este YYYY-MM." unless the text
// is exactly 7 bytes of ASCII digits and "-".
void check_period_form(std::string_view period);

// The last Monday-to-Friday of the month "YYYY-MM" as "YYYY-MM-DD". Refuses
// with the period texts: two parts separated by "-", the year and the month
// whole numbers, 1900-2100 and 1-12, then the strict form "YYYY-MM".
std::string month_end_banking_day(std::string_view period);

// The rate source of a run: the rate of a currency on a date with the date
// of its publication, none when BNR publishes none; a failure throws.
using RateSource = std::function<std::optional<BnrRate>(std::string_view currency, std::string_view date)>;
RateSource bnr_rate_source(const BnrSource& src);

// The month-end rate the registers stored for the month nearest to `date`
// ("YYYY-MM-DD"; of two as near, the earlier) within twelve months either
// side, of any company: the BNR rate the books last took for the currency
// near that day. None for RON, a date that is no date, or a currency not
// revalued in that window.
struct StoredRate {
  std::string period;     // "YYYY-MM"
  std::string month_end;  // its last banking day, "YYYY-MM-DD"
  Decimal rate;
  int days_apart = 0;  // calendar days from `date` to the month end
};
std::optional<StoredRate> nearest_stored_rate(db::Connection& conn, std::string_view currency, std::string_view date);

// A rate from the feed against what the books already hold for the currency:
// it must be a plausible move (bnr_move_plausible) from the nearest stored
// rate over the days between them. A currency with nothing stored is held to
// its band (support/plausible.h), if it has one; RON is never checked.
// AppError Other "Cursul BNR pentru {} la {} ({}) nu este plauzibil față de
// cursul din {} ({})." otherwise.
void check_rate_against_books(db::Connection& conn, std::string_view currency, std::string_view date,
                              const Decimal& rate);

// One run for a company and month ("YYYY-MM"). Each rate is checked against
// the books (check_rate_against_books) before anything is read for the run.
FxRevaluationResult revalue_fx_period(db::Pool& pool, const RateSource& rates, std::string_view company_id,
                                      std::string_view period);

// The lines of the note, in posting order: the invoice rows (4111/401 with
// their partner), the treasury rows (5124/5314 with their currency), then
// 665 with the losses and 765 with the gains.
struct FxNoteLine {
  std::string account_code;
  Decimal debit, credit;
  std::optional<std::string> partner_cui;
  std::optional<std::string> currency;
};
std::vector<FxNoteLine> fx_note_lines(const std::vector<FxInvoiceRevaluation>& invoices,
                                      const std::vector<FxTreasuryRevaluation>& treasury);

// The register rows of a company and period as the list commands send them.
Json list_fx_revaluations(db::Pool& pool, std::string_view company_id, std::string_view period);
Json list_fx_treasury_revaluations(db::Pool& pool, std::string_view company_id, std::string_view period);

}  // namespace tavorin::fx
