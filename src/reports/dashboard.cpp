#include "reports/dashboard.h"

#include <vector>

#include "financial_statements/bilant_rows.h"
#include "ledger/posting.h"
#include "ledger/reports.h"
#include "reports/aging.h"
#include "support/dates.h"

namespace tavorin::reports {

namespace {

struct MonthRange {
  std::string month, first, last;
};

MonthRange range_of(const dates::Month& m) {
  const auto b = dates::month_bounds(m);
  return {dates::to_text(m), dates::to_text(b.first), dates::to_text(b.last)};
}

// The cash the balance sheet shows at the end of a month: only the closing
// balances count, so the month's own start is irrelevant and the opening comes
// from the stored monthly sums.
Json cash_of(const ledger::TrialBalance& tb, const MonthRange& m) {
  return ledger::gl_amount_text(bilant::summarize_bilant(tb.rows, m.last).cash_bank);
}

Json pnl(db::Connection& conn, const DashboardRequest& req, const MonthRange& m) {
  return ledger::compute_profit_and_loss(conn, req.company_id, req.tax_regime, m.first, m.last).to_json();
}

Json aging_totals(db::Connection& conn, const std::string& company_id, const std::string& as_of, AgingDirection d) {
  const auto report = compute_aging_totals(conn, company_id, as_of, d);
  Json j = aging_json(report);
  Json out = Json::object();
  out["asOf"] = j["asOf"];
  out["direction"] = j["direction"];
  out["totals"] = j["totals"];
  out["unconverted"] = j["unconverted"];
  return out;
}

}  // namespace

Json dashboard_figures(db::Connection& conn, const DashboardRequest& req) {
  const auto selected_month = dates::read_month(req.month, "Luna aleasă nu este validă (aaaa-ll).");
  const auto trend_end = dates::read_month(req.trend_to, "Luna de final a tendinței nu este validă (aaaa-ll).");
  const MonthRange selected = range_of(selected_month);
  const MonthRange previous = range_of(dates::previous_month(selected_month));

  std::vector<MonthRange> trend;
  {
    std::vector<dates::Month> months{trend_end};
    for (int i = 1; i < req.trend_months; ++i) months.push_back(dates::previous_month(months.back()));
    for (auto it = months.rbegin(); it != months.rend(); ++it) trend.push_back(range_of(*it));
  }

  // The selected month and every month of the trend, their trial balances read together: each opening
  // sums the whole stored history, which one read then does for all of them.
  // The last one is the month's VAT as the trial balance without the VAT closings holds it.
  std::vector<ledger::TurnoverRange> ranges{{selected.first, selected.last}};
  for (const auto& m : trend)
    if (m.month != selected.month) ranges.push_back({m.first, m.last});
  ranges.push_back({selected.first, selected.last, {std::string(ledger::kVatCloseSource)}});
  const auto cash_balances = ledger::trial_balances_rows(conn, req.company_id, ranges);

  Json j = Json::object();
  j["month"] = selected.month;
  j["cashBank"] = cash_of(cash_balances[0], selected);
  Json cash_trend = Json::array();
  std::size_t next = 1;
  for (const auto& m : trend) {
    Json e = Json::object();
    e["month"] = m.month;
    e["cashBank"] = m.month == selected.month ? j["cashBank"] : cash_of(cash_balances[next++], m);
    cash_trend.push_back(std::move(e));
  }
  j["cashTrend"] = std::move(cash_trend);

  Json vat_rows = Json::array();
  for (const auto& row : cash_balances.back().rows)
    if (row.account_code == "4426" || row.account_code == "4427") vat_rows.push_back(row.to_json());
  j["vatRows"] = std::move(vat_rows);

  j["profitAndLoss"] = pnl(conn, req, selected);
  j["previousProfitAndLoss"] = pnl(conn, req, previous);
  Json pnl_trend = Json::array();
  for (const auto& m : trend)
    pnl_trend.push_back(m.month == selected.month   ? j["profitAndLoss"]
                        : m.month == previous.month ? j["previousProfitAndLoss"]
                                                    : pnl(conn, req, m));
  j["profitAndLossTrend"] = std::move(pnl_trend);

  j["receivables"] = aging_totals(conn, req.company_id, selected.last, AgingDirection::Receivable);
  j["payables"] = aging_totals(conn, req.company_id, selected.last, AgingDirection::Payable);
  return j;
}

}  // namespace tavorin::reports
