#include "reports/aging.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <initializer_list>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "contacts/partner_reads.h"
#include "invoices/report_reads.h"
#include "ledger/fx_vat.h"
#include "ledger/posting.h"
#include "payments/payment_reads.h"
#include "support/csv.h"
#include "support/dates.h"
#include "support/decimal.h"
#include "support/text.h"
#include "support/fiscal_code.h"

namespace tavorin::reports {

using support::Decimal;

namespace {

const Decimal kOneBan = Decimal::parse_or_zero("0.01");

// A line's running sums: the total and the five buckets, each as the exact
// sum of the amounts added as Decimal and of those added in whole bani (a lei
// invoice without payments, the common case: ten years hold some hundred
// thousand of them, and whole numbers add at the speed of the reading).
struct Sums {
  Decimal total;
  Decimal bucket[5];
  std::int64_t total_bani = 0;
  std::int64_t bucket_bani[5] = {};
};

Decimal bani(std::int64_t n) { return Decimal::divide(Decimal::from_int(n), Decimal::from_int(100), 2); }

Decimal total_of(const Sums& s) { return s.total + bani(s.total_bani); }
Decimal bucket_of(const Sums& s, int i) { return s.bucket[i] + bani(s.bucket_bani[i]); }

// The bani of a stored total written with at most two decimals and fifteen
// digits ("1190", "1190.5", "-3.25"): none for any other text, which is then
// read as money.
std::optional<std::int64_t> plain_bani(std::string_view t) {
  bool negative = false;
  if (!t.empty() && t.front() == '-') {
    negative = true;
    t.remove_prefix(1);
  }
  std::int64_t whole = 0;
  int digits = 0, decimals = -1;
  for (char ch : t) {
    if (ch == '.') {
      if (decimals >= 0 || digits == 0) return std::nullopt;
      decimals = 0;
      continue;
    }
    if (ch < '0' || ch > '9') return std::nullopt;
    if (++digits > 15) return std::nullopt;
    if (decimals >= 0 && ++decimals > 2) return std::nullopt;
    whole = whole * 10 + (ch - '0');
  }
  if (digits == 0 || decimals == 0) return std::nullopt;
  for (int d = decimals < 0 ? 0 : decimals; d < 2; ++d) whole *= 10;
  return negative ? -whole : whole;
}

struct Line {
  std::string cui, name;
  Sums sums;
};

std::optional<std::int64_t> day_number(std::string_view text) {
  auto d = dates::parse_date(text);
  if (!d) return std::nullopt;
  return std::chrono::sys_days(*d).time_since_epoch().count();
}

// The years a calendar date can hold; a due date beyond them (an absurd
// payment term) is taken as not yet due rather than failing the report.
constexpr std::int64_t kMinDay = -11'000'000, kMaxDay = 11'000'000;


// The open amount in lei of a document still open by more than one ban, or
// none when it adds nothing: paid off (or a credit), or foreign without a
// usable rate (counted in `unconverted`).
std::optional<Decimal> open_in_ron(const std::optional<std::string>& total_text, const Decimal& paid,
                                   std::string_view total_context, const std::string& currency,
                                   std::optional<double> stored_rate, std::int64_t& unconverted) {
  const Decimal total = support::parse_money_or_zero(total_context, total_text.value_or("")).round_dp(2);
  const Decimal open = total - paid.round_dp(2);
  if (open <= kOneBan) return std::nullopt;
  const auto rate = ledger::usable_rate(stored_rate);
  if (ledger::lacks_usable_rate(currency, rate)) {
    ++unconverted;
    return std::nullopt;
  }
  return ledger::amount_in_ron(open, currency, rate);
}

void add(Sums& s, const Decimal& open, std::int64_t days) {
  s.total += open;
  s.bucket[aging_bucket(days)] += open;
}

void add_bani(Sums& s, std::int64_t open, std::int64_t days) {
  s.total_bani += open;
  s.bucket_bani[aging_bucket(days)] += open;
}

AgingRow row_of(std::string cui, std::string name, const Sums& s) {
  using support::two_decimals;
  return AgingRow{std::move(cui),
                  std::move(name),
                  two_decimals(total_of(s)),
                  two_decimals(bucket_of(s, 0)),
                  two_decimals(bucket_of(s, 1)),
                  two_decimals(bucket_of(s, 2)),
                  two_decimals(bucket_of(s, 3)),
                  two_decimals(bucket_of(s, 4))};
}

const char* kTotalsContexts[6] = {"aging.totals.total",  "aging.totals.current", "aging.totals.d1_30",
                                  "aging.totals.d31_60", "aging.totals.d61_90",  "aging.totals.over_90"};

void finish_lines(AgingReport& r, std::vector<Line> lines) {
  for (auto& l : lines) r.rows.push_back(row_of(std::move(l.cui), std::move(l.name), l.sums));
  std::stable_sort(r.rows.begin(), r.rows.end(),
                   [](const AgingRow& a, const AgingRow& b) { return a.partner_name < b.partner_name; });
  // The totals are the sums of the written lines, so the file adds up as read.
  Decimal t[6];
  for (const auto& row : r.rows) {
    const std::string* cells[6] = {&row.total, &row.current, &row.d1_30, &row.d31_60, &row.d61_90, &row.over_90};
    for (int i = 0; i < 6; ++i) t[i] += support::parse_money_or_zero(kTotalsContexts[i], *cells[i]);
  }
  r.totals = AgingRow{"", "", support::two_decimals(t[0]), support::two_decimals(t[1]), support::two_decimals(t[2]), support::two_decimals(t[3]), support::two_decimals(t[4]), support::two_decimals(t[5])};
}

// Rows of texts handed from the thread that steps a statement to a thread
// that sums them. Of the ageing of ten years of paid invoices, stepping the
// invoices and payments is some three quarters, the sums' look-ups at random
// places in memory the rest: on one connection, in one read transaction, the
// two run side by side instead of one after the other. The rows go over in
// chunks whose texts are copied into one buffer, so that a row costs no
// allocation and a handing over is one lock per few thousand rows.
class Handoff {
 public:
  struct Chunk {
    std::string bytes;
    std::vector<std::int32_t> spans;  // per field of each row: offset and length (-1 for none)
    std::vector<std::optional<double>> reals;
    std::size_t rows = 0;
  };

  explicit Handoff(int fields) : fields_(fields) { fresh(); }

  // One row of `fields` texts (each may be none) and one real, on the stepping thread.
  void push(std::initializer_list<std::optional<std::string_view>> texts, std::optional<double> real = std::nullopt) {
    Chunk& c = *filling_;
    for (const auto& t : texts) {
      if (!t) {
        c.spans.push_back(0);
        c.spans.push_back(-1);
        continue;
      }
      c.spans.push_back(static_cast<std::int32_t>(c.bytes.size()));
      c.spans.push_back(static_cast<std::int32_t>(t->size()));
      c.bytes.append(*t);
    }
    c.reals.push_back(real);
    if (++c.rows == limit_ || c.bytes.size() > kBytes) send();
  }

  // No more rows: the summing thread takes what is left and then stops waiting.
  void close() {
    send();
    std::lock_guard lock(mu_);
    closed_ = true;
    cv_.notify_one();
  }

  // The summing thread failed: what is still sent is dropped.
  void abandon() {
    std::lock_guard lock(mu_);
    abandoned_ = true;
    ready_.clear();
  }

  // The next chunk on the summing thread, or none once closed and every chunk taken.
  std::unique_ptr<Chunk> next() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [this] { return !ready_.empty() || closed_; });
    if (ready_.empty()) return nullptr;
    auto c = std::move(ready_.front());
    ready_.pop_front();
    return c;
  }

  // A chunk whose rows are summed, on the summing thread: its buffers are
  // filled again instead of new ones, whose first touch of each page costs a
  // fault of the stepping thread.
  void recycle(std::unique_ptr<Chunk> c) {
    c->bytes.clear();
    c->spans.clear();
    c->reals.clear();
    c->rows = 0;
    std::lock_guard lock(mu_);
    spare_.push_back(std::move(c));
  }

  std::optional<std::string_view> text(const Chunk& c, std::size_t row, int field) const {
    const std::size_t at = (row * static_cast<std::size_t>(fields_) + static_cast<std::size_t>(field)) * 2;
    if (c.spans[at + 1] < 0) return std::nullopt;
    return std::string_view(c.bytes).substr(static_cast<std::size_t>(c.spans[at]),
                                            static_cast<std::size_t>(c.spans[at + 1]));
  }

 private:
  // The first chunk is small, so that the summing starts soon; each next one
  // twice as large, up to a few thousand rows.
  static constexpr std::size_t kFirstRows = 16, kMaxRows = 4096;
  static constexpr std::size_t kBytes = 1u << 20;

  void fresh() {
    filling_.reset();  // sent, or dropped once the summing failed
    {
      std::lock_guard lock(mu_);
      if (!spare_.empty()) {
        filling_ = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    if (!filling_) filling_ = std::make_unique<Chunk>();
    filling_->bytes.reserve(limit_ * 48);
    filling_->spans.reserve(limit_ * static_cast<std::size_t>(fields_) * 2);
    filling_->reals.reserve(limit_);
  }

  void send() {
    if (filling_->rows == 0) return;
    {
      std::lock_guard lock(mu_);
      if (!abandoned_) ready_.push_back(std::move(filling_));
      cv_.notify_one();
    }
    limit_ = std::min(limit_ * 2, kMaxRows);
    fresh();
  }

  const int fields_;
  std::size_t limit_ = kFirstRows;
  std::unique_ptr<Chunk> filling_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::deque<std::unique_ptr<Chunk>> ready_;
  std::vector<std::unique_ptr<Chunk>> spare_;
  bool closed_ = false, abandoned_ = false;
};

// What the payments up to the report's day paid on each document: in whole
// bani while every amount is a plain text of at most two decimals (the common
// case: ten years hold some hundred thousand payments), the others added as
// Decimal beside them. A payment costs neither a string, nor a node, nor a
// parse: the sums sit in one array in the order the payments came (by day, as
// the documents are looked up, so that the next one is mostly near the last),
// their ids in chunks of their own, and the table that finds them holds only
// a part of each id's hash and its place, eight bytes, so that it stays small
// enough for the processor's caches.
class PaidTable {
 public:
  struct Sum {
    std::int64_t bani = 0;
    std::int32_t other = -1;  // the Decimal part's place in others_, when there is one
    std::uint32_t size = 0;
    const char* id = nullptr;
  };
  using Reader = void (*)(db::Connection&, std::string_view, std::string_view,
                          const std::function<void(std::string_view, std::optional<std::string_view>)>&);

  // The payments payments::each_issued_payment_through (or its received twin) hands over.
  PaidTable(Reader read, db::Connection& conn, std::string_view company_id, std::string_view through) {
    read(conn, company_id, through, [this](std::string_view document, std::optional<std::string_view> amount) {
      add_payment(document, amount);
    });
  }

  // An empty table that payments are added to one by one.
  PaidTable() = default;
  void add_payment(std::string_view document, std::optional<std::string_view> amount) {
    add(slot(document), amount.value_or(std::string_view()));
  }

  // The document's sum, or none when no payment up to the day is recorded on it.
  const Sum* find(std::string_view document) const {
    if (sums_.empty()) return nullptr;
    const std::size_t h = std::hash<std::string_view>{}(document);
    const std::uint64_t tag = tag_of(h);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      const std::uint64_t e = table_[i];
      if (e == 0) return nullptr;
      if ((e >> 32) != tag) continue;
      const Sum& s = sums_[(e & 0xffffffffu) - 1];
      if (std::string_view(s.id, s.size) == document) return &s;
    }
  }
  bool only_bani(const Sum& s) const { return s.other < 0; }
  // What a document's payments `p` leave open, in whole bani, when it is in
  // lei and its total and payments are all plain amounts; none when it is
  // reckoned as Decimal. `added` is what was summed in bani so far: past the
  // cap every amount goes as Decimal, so that no sum leaves 64 bits.
  template <class Total>
  std::optional<std::int64_t> open_bani(std::string_view currency, const std::optional<Total>& total, const Sum* p,
                                        std::int64_t added) const {
    if (currency != "RON" || !total || (p && !only_bani(*p))) return std::nullopt;
    const auto whole = plain_bani(*total);
    if (!whole) return std::nullopt;
    const std::int64_t open = *whole - (p ? p->bani : 0);
    if (open > kCap || added > kCap - open) return std::nullopt;
    return open;
  }
  Decimal amount(const Sum& s) const { return s.other < 0 ? bani(s.bani) : others_[s.other] + bani(s.bani); }

 private:
  static std::uint64_t tag_of(std::size_t h) { return static_cast<std::uint64_t>(h) >> 32; }

  // A sum of bani stays far inside 64 bits: what would take it further is added as Decimal.
  static constexpr std::int64_t kCap = 900'000'000'000'000;

  void add(Sum& s, std::string_view text) {
    if (const auto b = plain_bani(text); b && *b <= kCap && *b >= -kCap && s.bani + *b <= kCap &&
                                         s.bani + *b >= -kCap) {
      s.bani += *b;
      return;
    }
    if (s.other < 0) {
      s.other = static_cast<std::int32_t>(others_.size());
      others_.emplace_back();
    }
    // Read as every payment's amount is read (a text that is no amount counts as nothing).
    others_[s.other] += ledger::parse_gl_amount(text);
  }

  Sum& slot(std::string_view document) {
    if ((sums_.size() + 1) * 2 > table_.size()) grow();
    const std::size_t h = std::hash<std::string_view>{}(document);
    const std::uint64_t tag = tag_of(h);
    for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
      const std::uint64_t e = table_[i];
      if (e == 0) {
        Sum s;
        s.id = keep(document);
        s.size = static_cast<std::uint32_t>(document.size());
        sums_.push_back(s);
        hashes_.push_back(h);
        table_[i] = (tag << 32) | sums_.size();
        return sums_.back();
      }
      if ((e >> 32) != tag) continue;
      Sum& s = sums_[(e & 0xffffffffu) - 1];
      if (std::string_view(s.id, s.size) == document) return s;
    }
  }

  void grow() {
    table_.assign(table_.empty() ? 4096 : table_.size() * 2, 0);
    mask_ = table_.size() - 1;
    for (std::size_t k = 0; k < sums_.size(); ++k) {
      std::size_t i = hashes_[k] & mask_;
      while (table_[i] != 0) i = (i + 1) & mask_;
      table_[i] = (tag_of(hashes_[k]) << 32) | (k + 1);
    }
  }

  const char* keep(std::string_view id) {
    // An empty id still needs a place of its own.
    const std::size_t n = std::max<std::size_t>(id.size(), 1);
    if (n > kChunk) {
      big_.push_back(std::make_unique<char[]>(n));
      std::copy(id.begin(), id.end(), big_.back().get());
      return big_.back().get();
    }
    if (chunks_.empty() || used_ + n > kChunk) {
      chunks_.push_back(std::make_unique<char[]>(kChunk));
      used_ = 0;
    }
    char* at = chunks_.back().get() + used_;
    std::copy(id.begin(), id.end(), at);
    used_ += n;
    return at;
  }

  static constexpr std::size_t kChunk = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> chunks_, big_;
  std::size_t used_ = 0;
  std::vector<Sum> sums_;
  std::vector<std::size_t> hashes_;  // each sum's, for a larger table
  std::vector<std::uint64_t> table_;
  std::size_t mask_ = 0;
  std::vector<Decimal> others_;
};

// The open amount in lei of an issued invoice at the report's day, or none
// (see open_in_ron).
std::optional<Decimal> issued_open(const invoicing::AgingIssuedInvoice& inv, const PaidTable& paid,
                                   const PaidTable::Sum* sum, std::int64_t& unconverted) {
  std::optional<std::string> total;
  if (inv.total) total.emplace(*inv.total);
  return open_in_ron(total, sum ? paid.amount(*sum) : Decimal(), "aging.receivable.total", std::string(inv.currency),
                     inv.exchange_rate, unconverted);
}

// Ten years of invoices fall on a few thousand due dates: each is read once.
// The invoices come in the order of their issue dates, so that the next one
// mostly falls due on the same day as the last: that day is kept at hand.
struct DueDays {
  std::optional<std::int64_t> as_of_day;
  std::unordered_map<std::string, std::optional<std::int64_t>> days;
  std::string last_text;
  std::int64_t last_overdue = 0;
  bool have_last = false;

  std::int64_t overdue(const std::optional<std::string_view>& due) {
    if (!due || !as_of_day) return 0;
    if (have_last && *due == last_text) return last_overdue;
    auto it = days.find(std::string(*due));
    if (it == days.end()) it = days.emplace(std::string(*due), day_number(*due)).first;
    last_text.assign(*due);
    last_overdue = it->second ? *as_of_day - *it->second : 0;
    have_last = true;
    return last_overdue;
  }
};

// Every open amount summed once, without the partners' lines: what the
// report's totals row holds, since each amount is whole bani and a line's
// figures are their exact sums.
void totals_only(AgingReport& r, const Sums& s) {
  r.totals = row_of("", "", s);
}

// The receivables' open amounts, invoice by invoice, against the sums paid on
// each: summed whole, or per customer for the partners' lines.
class IssuedWeighing {
 public:
  IssuedWeighing(std::string_view as_of, bool with_rows) : due_{day_number(as_of), {}}, with_rows_(with_rows) {}

  // The invoice's open amount at the day, `p` its paid sum in `paid` (none: nothing paid).
  void weigh(const invoicing::AgingIssuedInvoice& inv, const PaidTable& paid, const PaidTable::Sum* p) {
    // A lei invoice whose total and payments are all plain amounts is open by
    // their difference, in whole bani.
    const std::optional<std::int64_t> open_bani = paid.open_bani(inv.currency, inv.total, p, bani_added_);
    std::optional<Decimal> open;
    if (open_bani) {
      if (*open_bani <= 1) return;  // paid off to a ban or less, or a credit
      bani_added_ += *open_bani;
    } else {
      open = issued_open(inv, paid, p, unconverted_);
      if (!open) return;
    }
    const std::int64_t days = due_.overdue(inv.due_date);
    any_ = true;
    Sums* sums = &all_;
    if (with_rows_) {
      const std::string_view key = inv.contact_id.value_or(std::string_view());
      auto it = partner_of_.find(key);
      if (it == partner_of_.end()) {
        partners_.push_back(Partner{std::string(key), {}});
        it = partner_of_.emplace(partners_.back().key, partners_.size() - 1).first;
      }
      sums = &partners_[it->second].sums;
    }
    if (open_bani)
      add_bani(*sums, *open_bani, days);
    else
      add(*sums, *open, days);
  }

  // Sums the database made of invoices in whole bani, by bucket (without the partners' lines).
  void add_summed(const invoicing::OpenIssuedSums& s) {
    if (s.invoices == 0) return;
    any_ = true;
    for (int k = 0; k < 5; ++k) {
      all_.bucket[k] += bani(s.bani[k]);
      all_.total += bani(s.bani[k]);
    }
  }

  // The report's figures, the partners' lines named on `conn` (with_rows).
  void finish(db::Connection* conn, AgingReport& r) {
    r.unconverted += unconverted_;
    if (!any_) return;
    if (!with_rows_) return totals_only(r, all_);
    partner_of_.clear();
    // By partner id, then (stably) by name: ties of name keep the id order.
    std::sort(partners_.begin(), partners_.end(), [](const Partner& a, const Partner& b) { return a.key < b.key; });
    std::vector<Line> lines;
    lines.reserve(partners_.size());
    for (auto& p : partners_) {
      contacts::PartnerNameCode partner;
      if (!p.key.empty()) partner = contacts::partner_name_code(*conn, p.key);
      lines.push_back(Line{std::move(partner.cui), std::move(partner.legal_name), std::move(p.sums)});
    }
    finish_lines(r, std::move(lines));
  }

 private:
  struct Partner {
    std::string key;
    Sums sums;
  };

  DueDays due_;
  const bool with_rows_;
  // A deque keeps each partner's key where the map's view of it points.
  std::deque<Partner> partners_;
  std::unordered_map<std::string_view, std::size_t> partner_of_;
  Sums all_;
  bool any_ = false;
  std::int64_t unconverted_ = 0, bani_added_ = 0;
};

// The receivables' sums: the payments, then the invoices, handed over by
// whichever threads step them and summed on a thread of its own, which builds
// the table of paid sums from the first and weighs the second against it, as
// one thread would in that order. The two may be stepped at once, each on its
// own connection, when both connections see the same books: the invoices'
// rows then wait in their chunks until every payment is in.
class ReceivablesSum {
 public:
  ReceivablesSum(std::string_view as_of, bool with_rows)
      : weighing_(as_of, with_rows), with_rows_(with_rows), payments_in_(2), invoices_in_(5) {
    summing_ = std::thread([this] { sum(); });
  }
  ~ReceivablesSum() { end(); }
  ReceivablesSum(const ReceivablesSum&) = delete;
  ReceivablesSum& operator=(const ReceivablesSum&) = delete;

  void read_payments(db::Connection& conn, std::string_view company_id, std::string_view as_of) {
    try {
      payments::each_issued_payment_through(conn, company_id, as_of,
                                            [&](std::string_view document, std::optional<std::string_view> amount) {
                                              payments_in_.push({document, amount});
                                            });
    } catch (...) {
      payments_in_.close();
      throw;
    }
    payments_in_.close();
  }

  void read_invoices(db::Connection& conn, std::string_view company_id, std::string_view as_of) {
    try {
      invoicing::each_aging_issued_invoice(
          conn, company_id, as_of, with_rows_, [&](const invoicing::AgingIssuedInvoice& inv) {
            invoices_in_.push({inv.id, inv.contact_id, inv.due_date, inv.total, inv.currency}, inv.exchange_rate);
          });
    } catch (...) {
      invoices_in_.close();
      throw;
    }
    invoices_in_.close();
  }

  // Once both reads have returned: the report's figures, the partners' lines
  // named on `conn` (with_rows).
  void finish(db::Connection* conn, AgingReport& r) {
    end();
    if (failed_) std::rethrow_exception(failed_);
    weighing_.finish(conn, r);
  }

 private:
  // Both hand-overs closed (a read that failed closes its own), the summing thread ended.
  void end() {
    if (!summing_.joinable()) return;
    payments_in_.close();
    invoices_in_.close();
    summing_.join();
  }

  void sum() {
    try {
      PaidTable paid;
      while (auto c = payments_in_.next()) {
        for (std::size_t i = 0; i < c->rows; ++i)
          paid.add_payment(payments_in_.text(*c, i, 0).value_or(std::string_view()), payments_in_.text(*c, i, 1));
        payments_in_.recycle(std::move(c));
      }
      invoicing::AgingIssuedInvoice inv;
      while (auto c = invoices_in_.next()) {
        for (std::size_t i = 0; i < c->rows; ++i) {
          inv.id = invoices_in_.text(*c, i, 0).value_or(std::string_view());
          inv.contact_id = invoices_in_.text(*c, i, 1);
          inv.due_date = invoices_in_.text(*c, i, 2);
          inv.total = invoices_in_.text(*c, i, 3);
          inv.currency = invoices_in_.text(*c, i, 4).value_or(std::string_view("RON"));
          inv.exchange_rate = c->reals[i];
          weighing_.weigh(inv, paid, paid.find(inv.id));
        }
        invoices_in_.recycle(std::move(c));
      }
    } catch (...) {
      failed_ = std::current_exception();
      payments_in_.abandon();
      invoices_in_.abandon();
    }
  }

  IssuedWeighing weighing_;
  const bool with_rows_;
  std::exception_ptr failed_;
  Handoff payments_in_, invoices_in_;
  std::thread summing_;  // last: started once everything it uses is made
};

// An open invoice (issued or received) whose payments all fall before
// `bound` (payments::paid_through_bound of the day) is weighed against the sum
// it keeps of them, without reading them; answers whether it was. One without
// a latest payment day has no payment of its company (every payment has a day,
// and the triggers write the latest of them at each payment written, changed
// or removed): it is weighed as paid nothing, also when its sum was never
// made (an invoice never paid keeps none), which the payments read would give.
template <class Weighing, class Open>
bool weighed_by_kept_sum(Weighing& weighing, const Open& inv, std::string_view bound) {
  static const PaidTable none;
  if (inv.last_paid_at_other) return false;
  if (!inv.last_paid_at) {
    weighing.weigh(inv, none, nullptr);
    return true;
  }
  if (!inv.paid_bani || *inv.last_paid_at >= bound) return false;
  const PaidTable::Sum sum{*inv.paid_bani, -1, 0, nullptr};
  weighing.weigh(inv, none, &sum);
  return true;
}

// An open invoice kept to be weighed once its payments are read.
// The held invoices weighed: their payments through the day read one invoice
// at a time (`each_payment_of`), once the stepping of the open ones is over,
// then each invoice made the weighing's row by `as_row` and weighed.
template <class Row, class Held, class Weighing, class EachPaymentOf, class AsRow>
void weigh_held(db::Connection& conn, std::string_view company_id, std::string_view through,
                const std::vector<Held>& held, Weighing& weighing, EachPaymentOf each_payment_of, AsRow as_row) {
  PaidTable paid;
  for (const auto& h : held)
    each_payment_of(conn, company_id, h.id, through, [&](std::optional<std::string_view> amount) { paid.add_payment(h.id, amount); });
  Row row;
  for (const auto& h : held) {
    as_row(h, row);
    weighing.weigh(row, paid, paid.find(h.id));
  }
}

// The first due day of each bucket past the current one at `as_of`, and the
// day itself: due on or after edges[0] is not yet due, on or after edges[1]
// (30 days before) 1-30 days past due, and so on; a due date before edges[3]
// is over 90 days past due. As YYYY-MM-DD texts, which order as the days do:
// none for a day whose edges fall outside years 0000-9999.
bool bucket_edges(std::string_view as_of, std::string (&edges)[4]) {
  const auto day = day_number(as_of);
  if (!day) return false;
  for (int k = 0; k < 4; ++k) {
    const std::chrono::year_month_day d{std::chrono::sys_days(std::chrono::days(*day - 30 * k))};
    const int y = static_cast<int>(d.year());
    if (y < 0 || y > 9999) return false;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", y, static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    edges[k] = buf;
  }
  return true;
}

struct HeldInvoice {
  std::string id;
  std::optional<std::string> contact_id, due_date, total;
  std::string currency;
  std::optional<double> exchange_rate;
};

// The receivables at a day that is a day (see payments::paid_through_bound):
// only the invoices that may be open then are stepped, those whose payments
// all fall up to the day weighed against the sum the invoice keeps of them,
// the others against their own payments up to the day, read invoice by
// invoice. The same figures as the reading of every invoice and payment; none
// when the day is not one (the caller reads them all).
bool receivables_open_only(db::Connection& conn, std::string_view company_id, AgingReport& r, bool with_rows) {
  const auto bound = payments::paid_through_bound(r.as_of);
  if (!bound) return false;
  IssuedWeighing weighing(r.as_of, with_rows);
  std::vector<HeldInvoice> held;
  const auto keep = [&](const invoicing::OpenIssuedInvoice& inv) {
    if (weighed_by_kept_sum(weighing, inv, *bound)) return;
    auto text = [](const std::optional<std::string_view>& t) {
      return t ? std::optional<std::string>(std::string(*t)) : std::nullopt;
    };
    held.push_back(HeldInvoice{std::string(inv.id), text(inv.contact_id), text(inv.due_date), text(inv.total),
                               std::string(inv.currency), inv.exchange_rate});
  };
  // The totals alone: most open invoices summed by the database by their due
  // dates, the rest weighed here; the partners' lines weigh every one.
  std::optional<invoicing::OpenIssuedSums> summed;
  std::string edges[4];
  if (!with_rows && bucket_edges(r.as_of, edges))
    summed = invoicing::open_issued_sums_by_due_date(conn, company_id, r.as_of, edges);
  if (summed) {
    weighing.add_summed(*summed);
    invoicing::each_irregular_open_issued_invoice(conn, company_id, r.as_of, *bound, keep);
  } else {
    invoicing::each_open_issued_invoice(conn, company_id, r.as_of, *bound, with_rows, keep);
  }
  weigh_held<invoicing::AgingIssuedInvoice>(
      conn, company_id, r.as_of, held, weighing, payments::each_issued_payment_of_through,
      [](const HeldInvoice& h, invoicing::AgingIssuedInvoice& inv) {
        inv.id = h.id;
        inv.contact_id = h.contact_id;
        inv.due_date = h.due_date;
        inv.total = h.total;
        inv.currency = h.currency;
        inv.exchange_rate = h.exchange_rate;
      });
  weighing.finish(&conn, r);
  return true;
}

void receivables(db::Connection& conn, std::string_view company_id, AgingReport& r, bool with_rows) {
  if (receivables_open_only(conn, company_id, r, with_rows)) return;
  ReceivablesSum s(r.as_of, with_rows);
  s.read_payments(conn, company_id, r.as_of);
  s.read_invoices(conn, company_id, r.as_of);
  s.finish(&conn, r);
}

// A supplier's payment term, by the fiscal code as the received invoices
// write it: the key is made once per code, and the code just met kept at hand.
struct SupplierTerms {
  std::map<std::string, std::int64_t> by_key;
  std::unordered_map<std::string, std::int64_t> by_text;
  std::string last_text;
  std::int64_t last_days = 0;
  bool have_last = false;

  std::int64_t of(std::string_view cui) {
    if (have_last && cui == last_text) return last_days;
    auto it = by_text.find(std::string(cui));
    if (it == by_text.end()) {
      auto term = by_key.find(fiscal::cui_match_key(cui));
      it = by_text.emplace(std::string(cui), term == by_key.end() ? 0 : term->second).first;
    }
    last_text.assign(cui);
    last_days = it->second;
    have_last = true;
    return last_days;
  }
};

// The days past due of a received invoice: its issue date and the supplier's
// term, as the report counts them.
std::int64_t payable_days(const std::optional<std::int64_t>& issued, std::int64_t days_term,
                          const std::optional<std::int64_t>& as_of_day) {
  if (!issued || !as_of_day) return 0;
  const std::int64_t limit = kMaxDay - *issued, floor = kMinDay - *issued;
  if (days_term <= limit && days_term >= floor) return *as_of_day - (*issued + days_term);
  return 0;
}

// A supplier's line while the received invoices stream in: its sums, and the
// first of its open invoices in the order of their issue dates and ids, whose
// issuer's name names the line (as a read in that order would name it after
// the first it met).
struct SupplierLine {
  std::string cui;
  Sums sums;
  std::string first_issue, first_id;
};

// The payables' open amounts, invoice by invoice, against the sums paid on
// each: summed whole, or per supplier with `with_rows`, the lines in the order
// of their fiscal codes before they are sorted by name (ties of name keep it),
// each named after its first open invoice by issue date and id, read once per
// line at the end. A lei invoice with plain amounts is summed in whole bani.
class PayablesWeighing {
 public:
  PayablesWeighing(db::Connection& conn, std::string_view company_id, AgingReport& r, bool with_rows)
      : conn_(conn), company_id_(company_id), r_(r), with_rows_(with_rows), as_of_day_(day_number(r.as_of)) {}

  // The invoice's open amount at the day, `p` its paid sum in `paid` (none: nothing paid).
  void weigh(const invoicing::AgingReceivedAmount& inv, const PaidTable& paid, const PaidTable::Sum* p) {
    const std::optional<std::int64_t> open_bani = paid.open_bani(inv.currency, inv.total, p, bani_added_);
    std::optional<Decimal> open;
    if (open_bani) {
      if (*open_bani <= 1) return;  // paid off to a ban or less, or a credit
      bani_added_ += *open_bani;
    } else {
      std::optional<std::string> total;
      if (inv.total) total.emplace(*inv.total);
      open = open_in_ron(total, p ? paid.amount(*p) : Decimal(), "aging.payable.total", std::string(inv.currency),
                         inv.exchange_rate, r_.unconverted);
      if (!open) return;
    }
    if (!have_issue_ || inv.issue_date != last_issue_) {
      auto it = issue_days_.find(std::string(inv.issue_date));
      if (it == issue_days_.end())
        it = issue_days_.emplace(std::string(inv.issue_date), day_number(inv.issue_date)).first;
      last_issue_.assign(inv.issue_date);
      last_issue_day_ = it->second;
      have_issue_ = true;
    }
    // The suppliers' terms are read with the first invoice still open: books without one need none.
    if (!terms_read_) {
      for (auto& t : contacts::partner_payment_terms(conn_, company_id_))
        terms_.by_key[fiscal::cui_match_key(t.cui)] = t.days;
      terms_read_ = true;
    }
    const std::int64_t days = payable_days(last_issue_day_, terms_.of(inv.issuer_cui), as_of_day_);
    any_ = true;
    Sums* sums = &all_;
    if (with_rows_) {
      if (!last_line_ || last_line_->cui != inv.issuer_cui) {
        auto it = line_of_.find(inv.issuer_cui);
        if (it == line_of_.end()) {
          lines_.push_back(SupplierLine{std::string(inv.issuer_cui), {}, std::string(inv.issue_date), std::string(inv.id)});
          it = line_of_.emplace(lines_.back().cui, &lines_.back()).first;
        }
        last_line_ = it->second;
      }
      SupplierLine& line = *last_line_;
      if (inv.issue_date < line.first_issue || (inv.issue_date == line.first_issue && inv.id < line.first_id)) {
        line.first_issue.assign(inv.issue_date);
        line.first_id.assign(inv.id);
      }
      sums = &line.sums;
    }
    if (open_bani)
      add_bani(*sums, *open_bani, days);
    else
      add(*sums, *open, days);
  }

  void finish() {
    if (!with_rows_) {
      if (any_) totals_only(r_, all_);
      return;
    }
    line_of_.clear();
    std::vector<SupplierLine*> by_cui;
    by_cui.reserve(lines_.size());
    for (auto& l : lines_) by_cui.push_back(&l);
    std::sort(by_cui.begin(), by_cui.end(), [](const SupplierLine* a, const SupplierLine* b) { return a->cui < b->cui; });
    std::vector<std::string> firsts;
    firsts.reserve(by_cui.size());
    for (const auto* l : by_cui) firsts.push_back(l->first_id);
    auto names = invoicing::received_issuer_names(conn_, company_id_, firsts);
    std::vector<Line> named;
    named.reserve(by_cui.size());
    for (std::size_t i = 0; i < by_cui.size(); ++i)
      named.push_back(Line{std::move(by_cui[i]->cui), std::move(names[i]), std::move(by_cui[i]->sums)});
    finish_lines(r_, std::move(named));
  }

 private:
  db::Connection& conn_;
  const std::string_view company_id_;
  AgingReport& r_;
  const bool with_rows_;
  const std::optional<std::int64_t> as_of_day_;
  SupplierTerms terms_;
  bool terms_read_ = false;
  std::unordered_map<std::string, std::optional<std::int64_t>> issue_days_;
  std::string last_issue_;
  std::optional<std::int64_t> last_issue_day_;
  bool have_issue_ = false;
  Sums all_;
  bool any_ = false;
  std::deque<SupplierLine> lines_;
  std::unordered_map<std::string_view, SupplierLine*> line_of_;
  SupplierLine* last_line_ = nullptr;
  std::int64_t bani_added_ = 0;
};

// A received invoice kept to be weighed once its payments are read.
struct HeldReceived {
  std::string id, issuer_cui, issue_date, currency;
  std::optional<std::string> total;
  std::optional<double> exchange_rate;
};

// The payables. At a day (see payments::paid_through_bound) only the received
// invoices that may be open then are stepped, as the receivables are (see
// receivables_open_only); at a text that is no day every invoice is weighed
// against every payment up to it.
void payables(db::Connection& conn, std::string_view company_id, AgingReport& r, bool with_rows) {
  PayablesWeighing weighing(conn, company_id, r, with_rows);
  const auto bound = payments::paid_through_bound(r.as_of);
  if (!bound) {
    const PaidTable paid(payments::each_received_payment_through, conn, company_id, r.as_of);
    invoicing::each_aging_received_amount(conn, company_id, r.as_of, [&](const invoicing::AgingReceivedAmount& inv) {
      weighing.weigh(inv, paid, paid.find(inv.id));
    });
    return weighing.finish();
  }
  std::vector<HeldReceived> held;
  invoicing::each_open_received_amount(
      conn, company_id, r.as_of, *bound, [&](const invoicing::OpenReceivedAmount& inv) {
        if (weighed_by_kept_sum(weighing, inv, *bound)) return;
        held.push_back(HeldReceived{std::string(inv.id), std::string(inv.issuer_cui), std::string(inv.issue_date),
                                    std::string(inv.currency),
                                    inv.total ? std::optional<std::string>(std::string(*inv.total)) : std::nullopt,
                                    inv.exchange_rate});
      });
  weigh_held<invoicing::AgingReceivedAmount>(
      conn, company_id, r.as_of, held, weighing, payments::each_received_payment_of_through,
      [](const HeldReceived& h, invoicing::AgingReceivedAmount& inv) {
        inv.id = h.id;
        inv.issuer_cui = h.issuer_cui;
        inv.issue_date = h.issue_date;
        inv.currency = h.currency;
        inv.total = h.total;
        inv.exchange_rate = h.exchange_rate;
      });
  weighing.finish();
}

}  // namespace

int aging_bucket(std::int64_t days) {
  if (days <= 0) return 0;
  if (days <= 30) return 1;
  if (days <= 60) return 2;
  if (days <= 90) return 3;
  return 4;
}

AgingDirection read_aging_direction(std::string_view text) {
  if (text == "RECEIVABLE") return AgingDirection::Receivable;
  if (text == "PAYABLE") return AgingDirection::Payable;
  throw AppError::validation("Direcție invalidă: " + std::string(text));
}

namespace {

AgingReport aging(db::Connection& conn, std::string_view company_id, std::string_view as_of,
                  AgingDirection direction, bool with_rows) {
  AgingReport r;
  r.as_of = std::string(as_of);
  r.direction = direction;
  if (direction == AgingDirection::Receivable)
    receivables(conn, company_id, r, with_rows);
  else
    payables(conn, company_id, r, with_rows);
  if (r.rows.empty() && r.totals.total.empty()) r.totals = AgingRow{"", "", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"};
  return r;
}

}  // namespace

AgingReport compute_aging(db::Connection& conn, std::string_view company_id, std::string_view as_of,
                          AgingDirection direction) {
  return aging(conn, company_id, as_of, direction, true);
}

struct ReceivablesInParts::Sum : ReceivablesSum {
  Sum(std::string_view as_of, bool with_rows) : ReceivablesSum(as_of, with_rows) {}
};

ReceivablesInParts::ReceivablesInParts(std::string company_id, std::string as_of, bool with_rows)
    : company_id_(std::move(company_id)), as_of_(std::move(as_of)), sum_(std::make_unique<Sum>(as_of_, with_rows)) {}

ReceivablesInParts::~ReceivablesInParts() = default;

void ReceivablesInParts::read_payments(db::Connection& conn) { sum_->read_payments(conn, company_id_, as_of_); }

void ReceivablesInParts::read_invoices(db::Connection& conn) { sum_->read_invoices(conn, company_id_, as_of_); }

AgingReport ReceivablesInParts::report(db::Connection& names) {
  AgingReport r;
  r.as_of = as_of_;
  r.direction = AgingDirection::Receivable;
  sum_->finish(&names, r);
  if (r.rows.empty() && r.totals.total.empty()) r.totals = AgingRow{"", "", "0.00", "0.00", "0.00", "0.00", "0.00", "0.00"};
  return r;
}

AgingReport compute_aging_totals(db::Connection& conn, std::string_view company_id, std::string_view as_of,
                                 AgingDirection direction) {
  return aging(conn, company_id, as_of, direction, false);
}

namespace {

Json row_json(const AgingRow& r) {
  Json j = Json::object();
  j["partnerCui"] = r.partner_cui;
  j["partnerName"] = r.partner_name;
  j["totalOutstanding"] = r.total;
  j["current"] = r.current;
  j["d130"] = r.d1_30;
  j["d3160"] = r.d31_60;
  j["d6190"] = r.d61_90;
  j["over90"] = r.over_90;
  return j;
}

const char* direction_text(AgingDirection d) { return d == AgingDirection::Receivable ? "RECEIVABLE" : "PAYABLE"; }

}  // namespace

Json aging_json(const AgingReport& r) {
  Json j = Json::object();
  j["asOf"] = r.as_of;
  j["direction"] = direction_text(r.direction);
  Json rows = Json::array();
  for (const auto& row : r.rows) rows.push_back(row_json(row));
  j["rows"] = std::move(rows);
  j["totals"] = row_json(r.totals);
  j["unconverted"] = r.unconverted;
  return j;
}

std::string aging_csv(const AgingReport& r) {
  using csv::csv_quote_field;
  using csv::csv_safe_field;
  std::string out = "\xEF\xBB\xBF";
  out += "Balanță cu vechime sold — ";
  out += r.direction == AgingDirection::Receivable ? "Clienți (Creanțe)" : "Furnizori (Datorii)";
  out += " — la " + r.as_of + "\r\n";
  out += "CUI Partener,Denumire Partener,Total restant,Curent (neajuns),1-30 zile,31-60 zile,61-90 zile,Peste 90 zile\r\n";
  auto amounts = [](const AgingRow& row) {
    return csv_quote_field(row.total) + "," + csv_quote_field(row.current) + "," + csv_quote_field(row.d1_30) + "," +
           csv_quote_field(row.d31_60) + "," + csv_quote_field(row.d61_90) + "," + csv_quote_field(row.over_90);
  };
  for (const auto& row : r.rows)
    out += csv_safe_field(row.partner_cui) + "," + csv_safe_field(row.partner_name) + "," + amounts(row) + "\r\n";
  out += "TOTAL,," + amounts(r.totals) + "\r\n";
  return out;
}

}  // namespace tavorin::reports
