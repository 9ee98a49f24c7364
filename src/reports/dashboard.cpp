#include "reports/dashboard.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "financial_statements/bilant_rows.h"
#include "ledger/posting.h"
#include "ledger/reports.h"
#include "payments/payment_reads.h"
#include "reports/aging.h"
#include "reports/books_version.h"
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

Json totals_json(const AgingReport& report) {
  Json j = aging_json(report);
  Json out = Json::object();
  out["asOf"] = j["asOf"];
  out["direction"] = j["direction"];
  out["totals"] = j["totals"];
  out["unconverted"] = j["unconverted"];
  return out;
}

Json aging_totals(db::Connection& conn, const std::string& company_id, const std::string& as_of, AgingDirection d) {
  return totals_json(compute_aging_totals(conn, company_id, as_of, d));
}

}  // namespace

namespace {

// The payables' ages read on a second connection of the pool, or by the call
// itself when it comes to them first (see dashboard_figures). The reading
// thread is left to end on its own: a call that read them itself never waits
// for a connection the pool has yet to give.
class PayablesBeside {
 public:
  PayablesBeside(db::Pool& pool, std::string company_id, std::string as_of)
      : shared_(std::make_shared<Shared>(std::move(company_id), std::move(as_of))) {
    // One overview at a time reads beside itself: every other one holds a
    // single connection, so that the pool's others are always given back.
    if (in_use().exchange(true)) return;
    try {
      std::thread([shared = shared_, pool = pool.shared_from_this()] {
        read(*shared, *pool);
        in_use() = false;
      }).detach();
    } catch (...) {
      in_use() = false;
    }
  }
  ~PayablesBeside() {
    // A call that failed before it came to them needs them no more.
    std::lock_guard lock(shared_->mu);
    shared_->claimed = true;
  }
  PayablesBeside(const PayablesBeside&) = delete;
  PayablesBeside& operator=(const PayablesBeside&) = delete;

  // The ages: those read beside once they are in, or read now on `conn`.
  Json take(db::Connection& conn) {
    Shared& s = *shared_;
    {
      std::unique_lock lock(s.mu);
      if (s.claimed) {
        s.done_cv.wait(lock, [&s] { return s.done; });
        if (s.failed) std::rethrow_exception(s.failed);
        return std::move(s.result);
      }
      s.claimed = true;
    }
    return aging_totals(conn, s.company_id, s.as_of, AgingDirection::Payable);
  }

 private:
  struct Shared {
    Shared(std::string c, std::string a) : company_id(std::move(c)), as_of(std::move(a)) {}
    const std::string company_id, as_of;
    std::mutex mu;
    std::condition_variable done_cv;
    bool claimed = false, done = false;  // claimed: by the reading thread or the call
    Json result;
    std::exception_ptr failed;
  };

  static std::atomic<bool>& in_use() {
    static std::atomic<bool> flag{false};
    return flag;
  }

  static void read(Shared& s, db::Pool& pool) {
    try {
      auto c = pool.acquire();
      {
        std::lock_guard lock(s.mu);
        if (s.claimed) return;
        s.claimed = true;
      }
      Json j;
      std::exception_ptr failed;
      try {
        db::Transaction tx(*c, db::Transaction::Mode::Deferred);
        j = aging_totals(*c, s.company_id, s.as_of, AgingDirection::Payable);
        tx.commit();
      } catch (...) {
        failed = std::current_exception();
      }
      std::lock_guard lock(s.mu);
      s.result = std::move(j);
      s.failed = failed;
      s.done = true;
      s.done_cv.notify_one();
    } catch (...) {
      // No connection to be had (the pool closed, or none within its wait):
      // unclaimed, the call reads them itself.
    }
  }

  std::shared_ptr<Shared> shared_;
};

Json figures(db::Connection& conn, const DashboardRequest& req, PayablesBeside* beside, SameBooksBeside* same);

}  // namespace

Json dashboard_figures(db::Connection& conn, const DashboardRequest& req) {
  return figures(conn, req, nullptr, nullptr);
}

Json dashboard_figures(db::Connection& conn, db::Pool& pool, const DashboardRequest& req) {
  const auto selected_month = dates::read_month(req.month, "Luna aleasă nu este validă (aaaa-ll).");
  PayablesBeside beside(pool, req.company_id, range_of(selected_month).last);
  return figures(conn, req, &beside, nullptr);
}

Json dashboard_figures(db::Connection& conn, db::Pool& pool, const DashboardRequest& req, SameBooksBeside& same) {
  const auto selected_month = dates::read_month(req.month, "Luna aleasă nu este validă (aaaa-ll).");
  PayablesBeside beside(pool, req.company_id, range_of(selected_month).last);
  return figures(conn, req, &beside, &same);
}

// ---- the connection that sees the same books ------------------------------------

struct SameBooksBeside::Shared {
  std::mutex mu;
  std::condition_variable cv;
  std::optional<db::PooledConnection> conn;
  std::int64_t version = 0;
  bool ready = false, abandoned = false;
};

namespace {

std::atomic<bool>& same_books_in_use() {
  static std::atomic<bool> flag{false};
  return flag;
}

}  // namespace

namespace {

// `beside` on a thread of its own while `here` runs on the caller's; both have
// ended when it returns, and a failure of either is thrown (this thread's
// first).
template <class Beside, class Here>
void side_by_side(Beside&& beside, Here&& here) {
  std::exception_ptr failed;
  std::thread reading([&] {
    try {
      beside();
    } catch (...) {
      failed = std::current_exception();
    }
  });
  try {
    here();
  } catch (...) {
    reading.join();
    throw;
  }
  reading.join();
  if (failed) std::rethrow_exception(failed);
}

}  // namespace

SameBooksBeside::SameBooksBeside(db::Pool& pool, std::chrono::milliseconds wait) : shared_(std::make_shared<Shared>()) {
  if (same_books_in_use().exchange(true)) {
    shared_.reset();
    return;
  }
  try {
    std::thread([shared = shared_, pool = pool.shared_from_this()] {
      try {
        auto c = pool->acquire();
        // Read outside a transaction: the books as they are now, before the call's first read.
        const std::int64_t v = books_version(*c);
        std::lock_guard lock(shared->mu);
        if (shared->abandoned) return;  // the connection goes back as it leaves
        shared->conn.emplace(std::move(c));
        shared->version = v;
        shared->ready = true;
        shared->cv.notify_one();
      } catch (...) {
        // No connection to be had: the call reads alone.
      }
    }).detach();
  } catch (...) {
    same_books_in_use() = false;
    shared_.reset();
    return;
  }
  std::unique_lock lock(shared_->mu);
  if (!shared_->cv.wait_for(lock, wait, [this] { return shared_->ready; })) {
    shared_->abandoned = true;
    lock.unlock();
    shared_.reset();
    same_books_in_use() = false;
  }
}

SameBooksBeside::~SameBooksBeside() {
  if (tx_) {
    try {
      tx_->commit();
    } catch (...) {
    }
    tx_.reset();
  }
  if (!shared_) return;
  {
    std::lock_guard lock(shared_->mu);
    shared_->abandoned = true;
    shared_->conn.reset();
  }
  same_books_in_use() = false;
}

db::Connection* SameBooksBeside::begin(db::Connection& call) {
  if (!shared_ || tx_ || used_) return nullptr;
  // The call's snapshot is taken by its first read: before the other's begins.
  books_version(call);
  db::Connection& c = **shared_->conn;
  try {
    tx_ = std::make_unique<db::Transaction>(c, db::Transaction::Mode::Deferred);
    // This read takes the transaction's snapshot: the same version, and no commit came since the first.
    if (books_version(c) == shared_->version) {
      used_ = true;
      return &c;
    }
  } catch (...) {
  }
  return nullptr;
}

AgingReport receivables_aging(db::Connection& conn, SameBooksBeside& beside, const std::string& company_id,
                              const std::string& as_of, bool with_rows) {
  // A day's receivables step only the invoices that may be open then: nothing is left to read beside.
  if (payments::paid_through_bound(as_of))
    return with_rows ? compute_aging(conn, company_id, as_of, AgingDirection::Receivable)
                     : compute_aging_totals(conn, company_id, as_of, AgingDirection::Receivable);
  db::Connection* other = beside.begin(conn);
  if (!other) return with_rows ? compute_aging(conn, company_id, as_of, AgingDirection::Receivable)
                               : compute_aging_totals(conn, company_id, as_of, AgingDirection::Receivable);
  ReceivablesInParts parts(company_id, as_of, with_rows);
  side_by_side([&] { parts.read_payments(*other); }, [&] { parts.read_invoices(conn); });
  return parts.report(conn);
}

namespace {

// The ledger's figures, in the order the answer gives them: the month's cash
// and its trend, the month's VAT, the profit and loss of the month, of the
// month before and of the trend.
Json ledger_figures(db::Connection& conn, const DashboardRequest& req) {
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
  return j;
}

Json figures(db::Connection& conn, const DashboardRequest& req, PayablesBeside* beside, SameBooksBeside* same) {
  const auto selected_month = dates::read_month(req.month, "Luna aleasă nu este validă (aaaa-ll).");
  dates::read_month(req.trend_to, "Luna de final a tendinței nu este validă (aaaa-ll).");
  const MonthRange selected = range_of(selected_month);

  Json j;
  db::Connection* other = same ? same->begin(conn) : nullptr;
  if (other) {
    // The ledger on the connection beside, the receivables here (the invoices that may be open at the
    // month's end), at once.
    AgingReport receivables;
    side_by_side([&] { j = ledger_figures(*other, req); },
                 [&] {
                   receivables = compute_aging_totals(conn, req.company_id, selected.last, AgingDirection::Receivable);
                 });
    j["receivables"] = totals_json(receivables);
  } else {
    j = ledger_figures(conn, req);
    j["receivables"] = aging_totals(conn, req.company_id, selected.last, AgingDirection::Receivable);
  }
  j["payables"] =
      beside ? beside->take(conn) : aging_totals(conn, req.company_id, selected.last, AgingDirection::Payable);
  return j;
}

}  // namespace

}  // namespace tavorin::reports
