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
#include <chrono>
#include <memory>
#include <string>

#include "db/pool.h"
#include "db/sqlite.h"
#include "error/app_error.h"
#include "reports/aging.h"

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

// A second connection of the pool for one overview, asked for before the
// call's read transaction takes its first read. With this connection in
// hand, the ledger's figures are read on it while the call's own connection
// reads the receivables' ages (for an aged balance at a text that is no day,
// their payments while the call steps every invoice). It reads only when its read transaction
// sees the very books the call's does: its data version, read before the
// call's first read and again as its own transaction begins after it, is
// unchanged, so no other connection committed between the two (a checkpoint
// that moved the log may make it look changed: then it is not used, which
// costs only the time). When the pool gives none within a few milliseconds,
// or another overview is using one, or a commit came between, the call reads
// everything on its own connection. One overview (or aged balance of the
// receivables, which reads its payments there the same way) at a time uses one.
class SameBooksBeside {
 public:
  // `wait`: how long the call waits for the pool's connection before its
  // first read (an idle one comes in well under a millisecond, a new one
  // opened in a few).
  explicit SameBooksBeside(db::Pool& pool, std::chrono::milliseconds wait = std::chrono::milliseconds(5));
  ~SameBooksBeside();
  SameBooksBeside(const SameBooksBeside&) = delete;
  SameBooksBeside& operator=(const SameBooksBeside&) = delete;

  // Inside the call's read transaction on `call`: its snapshot taken (by a
  // read, if none was made yet), then this connection's own read transaction
  // begun, when it sees the same books; else none (and from then on none).
  db::Connection* begin(db::Connection& call);
  // Whether begin() gave the connection (for the tests).
  bool used() const { return used_; }

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::unique_ptr<db::Transaction> tx_;
  bool used_ = false;
};

// The receivables' aged balance (compute_aging, or compute_aging_totals
// without `with_rows`) in the call's read transaction on `conn`. At a day it
// steps only the invoices that may be open then; at a text that is no day the
// payments are read meanwhile on `beside`'s connection when it sees the same books.
AgingReport receivables_aging(db::Connection& conn, SameBooksBeside& beside, const std::string& company_id,
                              const std::string& as_of, bool with_rows);

// The figures with `beside`'s connection reading what it may (see
// SameBooksBeside) and the payables beside as the form above reads them.
Json dashboard_figures(db::Connection& conn, db::Pool& pool, const DashboardRequest& req, SameBooksBeside& beside);

}  // namespace tavorin::reports
