#pragma once
// How the ledger's readers use the stored monthly sums (balances.h): a range
// of dates is read from the sums of its whole months and of the months before
// it, and only a month the range cuts through is read from its lines. Dates
// are compared as the stored texts, as every ledger read compares them, and a
// stored sum stands for exactly the lines whose date begins with its month.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "db/sqlite.h"
#include "ledger/posting.h"

namespace tavorin::ledger::balances {

// A real month "YYYY-MM" and the month after it.
struct Month {
  std::string text, next;
};
// The month a date text begins with; none when its first seven characters are
// not a real month.
std::optional<Month> month_of(std::string_view date);

// True when the company has a journal dated from `from` (included) to `to`
// (excluded); `after` makes the lower bound excluded.
bool journal_dated_between(db::Connection& c, std::string_view company_id, std::string_view from,
                           std::string_view to, bool after = false);

// Where the stored sum of a month falls for a range [first, last].
enum class Place {
  Before,  // every line of it is dated before `first`
  Inside,  // every line of it is dated within the range
  Lines,   // the range cuts through it: its lines are read instead
  After    // every line of it is dated after `last`
};

struct RangePlan {
  Month first_month, last_month;
  bool first_whole = false, last_whole = false;  // the boundary month lies wholly within the range
  Place place(std::string_view period) const;
  bool one_month() const { return first_month.text == last_month.text; }
};

// The plan of [first, last] for a company: a boundary month is whole when no
// journal of it is dated outside the range. None when a date does not begin
// with a real month or `first` is after `last`; the caller then sums the lines.
std::optional<RangePlan> plan_range(db::Connection& c, std::string_view company_id, std::string_view first,
                                    std::string_view last);

// What journals about to be inserted add to the stored sums and to the count
// of writes to each month's journals, summed before the write (the month's
// generation sums its plan while it reads, without the write lock) and handed
// to a Batch whole. Journals are counted as the posting stores them (the
// amounts' two-decimal texts, as gl_entry_texts makes them).
class Turnover {
 public:
  struct Sums {
    std::int64_t debit = 0, credit = 0, irregular = 0, lines = 0;
  };
  using AccountKey = std::tuple<std::string, std::string, std::string>;  // company, period, account
  // company, partner key, customer, supplier, period, account
  using PartnerKey = std::tuple<std::string, std::string, std::string, std::string, std::string, std::string>;
  using MonthKey = std::pair<std::string, std::string>;  // company, period

  // A journal with these lines and their texts (one each, in order).
  void add(const GlJournal& journal, const std::vector<GlEntry>& entries, const std::vector<GlEntryTexts>& texts);

 private:
  friend class Batch;
  std::map<AccountKey, Sums> sums_;
  std::map<PartnerKey, Sums> partners_;
  std::map<MonthKey, std::int64_t> journals_;
};

// The stored sums of a transaction that writes many journals (the month's
// generation, from JournalRun::large_write up), kept in memory and written once at its end, with the count of
// writes to each month's journals (gl_journal_changes): while the batch is
// open the connection's triggers are set aside (db::TriggersAside), so its
// writer writes only journals and lines, counted here, and rows of tables
// that have no trigger. It is opened on the caller's write transaction and
// `finish` writes the sums and counts and closes it; it must come before the
// commit, which the database refuses while a batch is open.
class Batch {
 public:
  explicit Batch(db::Connection& tx);
  Batch(const Batch&) = delete;
  Batch& operator=(const Batch&) = delete;

  // Journals inserted (or about to be) on the batch's transaction.
  void add(const Turnover& inserted);
  // A stored journal about to be deleted: its lines as stored.
  void remove(std::string_view journal_pk);
  // A journal of the company dated `date` deleted.
  void removed(std::string_view company_id, std::string_view date);
  void finish();

  using Sums = Turnover::Sums;
  using AccountKey = Turnover::AccountKey;
  using PartnerKey = Turnover::PartnerKey;

 private:
  db::Connection& tx_;
  db::TriggersAside aside_;
  const bool has_years_;  // the books keep yearly sums beside the monthly ones
  Turnover t_;
  bool open_ = true;
};

}  // namespace tavorin::ledger::balances
