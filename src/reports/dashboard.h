#pragma once
// The overview's figures in one answer: what its cards share, read on one
// connection in one read transaction, so every card shows the books at the
// same moment and the page asks once instead of for a dozen reports.
//
// Each figure is the one its own report gives: the cash of the balance sheet
// (classes 51-58 on their debit side) at the end of each month, the month's
// VAT turnover on 4427 and 4426 without the VAT closings, the profit and loss
// of the month, of the month before and of each month of the trend, and the
// totals of the aged receivables and payables at the month's last day.
#include <string>

#include "db/pool.h"
#include "db/sqlite.h"
#include "error/app_error.h"

namespace tavorin::reports {

struct DashboardRequest {
  std::string company_id, tax_regime;
  std::string month;     // "YYYY-MM", the month the cards show
  std::string trend_to;  // "YYYY-MM", the last month of the trend
  int trend_months = 6;  // the trend's months, ending with trend_to
};

// The answer: {month, cashBank, cashTrend: [{month, cashBank}], vatRows,
// profitAndLoss, previousProfitAndLoss, profitAndLossTrend: [...],
// receivables, payables} (the two ages as the aged balance's totals row with
// its count of unconverted documents). Throws db::Error.
Json dashboard_figures(db::Connection& conn, const DashboardRequest& req);

// The same, with the payables' ages read meanwhile on a second connection of
// `pool` in a read transaction of its own, begun as the call begins: the
// receivables' ages, the longest part, and the payables' then take as long as
// the longer of them instead of both. The payables are their own tables
// (received invoices and the payments made on them), so their ages are whole
// at the moment their read began, a moment apart from the rest's. When the
// second connection is not in hand by the time the rest is done (the pool's
// connections all busy), or another overview is using one, they are read on
// `conn` after the rest, as the form above reads them.
Json dashboard_figures(db::Connection& conn, db::Pool& pool, const DashboardRequest& req);

}  // namespace tavorin::reports
