#include "ledger/reports.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "ledger/balances_store.h"
#include "ledger/closings.h"
#include "ledger/micro_tax.h"
#include "ledger/journal_documents.h"
#include "ledger/posting.h"
#include "ledger/reports_store.h"
#include "ledger/standard_accounts.h"
#include "support/json_text.h"
#include "support/text.h"

namespace tavorin::ledger {

namespace {

bool plain_cents(std::string_view s, std::int64_t& out) {
  std::size_t i = 0;
  const bool neg = !s.empty() && s[0] == '-';
  if (neg) ++i;
  std::int64_t v = 0;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    if (++digits > 16) return false;
    v = v * 10 + (s[i++] - '0');
  }
  if (digits == 0) return false;
  int decimals = 0;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && decimals < 3) {
      v = v * 10 + (s[i++] - '0');
      ++decimals;
    }
    if (decimals == 0 || decimals > 2) return false;
  }
  if (i != s.size()) return false;
  for (; decimals < 2; ++decimals) v *= 10;
  out = neg ? -v : v;
  return true;
}

std::string cents_text(__int128 cents) {
  const bool neg = cents < 0;
  unsigned __int128 m = neg ? static_cast<unsigned __int128>(-cents) : static_cast<unsigned __int128>(cents);
  std::string digits;
  do {
    digits.push_back(static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
  } while (m != 0);
  while (digits.size() < 3) digits.push_back('0');
  std::string out;
  if (neg) out.push_back('-');
  for (std::size_t k = digits.size(); k-- > 2;) out.push_back(digits[k]);
  out.push_back('.');
  out.push_back(digits[1]);
  out.push_back(digits[0]);
  return out;
}

Decimal cents_decimal(__int128 cents) {
  if (cents == 0) return Decimal{};
  auto d = Decimal::parse(cents_text(cents));
  if (!d) throw support::DecimalOverflow("ledger sum out of range");
  return *d;
}

const Decimal& zero() {
  static const Decimal z;
  return z;
}

bool is_blank(const std::optional<std::string>& s) { return !s || text::trim(*s).empty(); }

bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

}  // namespace

// ---- exact amounts -------------------------------------------------------------

bool plain_gl_cents(std::string_view stored, std::int64_t& cents) { return plain_cents(stored, cents); }

Decimal read_gl_amount(std::string_view stored) { return parse_gl_amount(stored); }

void AmountSum::add(std::string_view stored) {
  std::int64_t c;
  if (plain_cents(stored, c))
    cents_ += c;
  else
    rest_ += read_gl_amount(stored);
}

void AmountSum::subtract_text(std::string_view stored) {
  std::int64_t c;
  if (plain_cents(stored, c))
    cents_ -= c;
  else
    rest_ -= read_gl_amount(stored);
}

void AmountSum::add(const Decimal& v) { rest_ += v; }

void AmountSum::add(const AmountSum& o) {
  cents_ += o.cents_;
  rest_ += o.rest_;
}

void AmountSum::subtract(const AmountSum& o) {
  cents_ -= o.cents_;
  rest_ -= o.rest_;
}

Decimal AmountSum::value() const { return rest_.is_zero() ? cents_decimal(cents_) : cents_decimal(cents_) + rest_; }

const std::string& account_name(const AccountNames& names, const std::string& code) {
  auto it = names.find(code);
  return it == names.end() ? code : it->second;
}

namespace {

// The names of the company's chart; an account the chart does not hold (a
// chart still empty, or one loaded before the program booked on 408 or another
// account of the standard chart) reads the standard chart's name, so no
// account of a report stands without its name.
AccountNames names_for_reports(db::Connection& c, std::string_view company_id) {
  AccountNames names = read_account_names(c, company_id);
  for (const auto* list : {&standard_accounts(), &program_accounts()})
    for (const auto& a : *list) names.try_emplace(a.code, a.name);
  return names;
}

}  // namespace

// ---- trial balance ---------------------------------------------------------------

Json TrialBalanceRow::to_json() const {
  Json j = Json::object();
  j["accountCode"] = account_code;
  j["accountName"] = account_name;
  j["openingDebit"] = gl_amount_text(opening_debit);
  j["openingCredit"] = gl_amount_text(opening_credit);
  j["periodDebit"] = gl_amount_text(period_debit);
  j["periodCredit"] = gl_amount_text(period_credit);
  j["totalDebit"] = gl_amount_text(total_debit);
  j["totalCredit"] = gl_amount_text(total_credit);
  j["closingDebit"] = gl_amount_text(closing_debit);
  j["closingCredit"] = gl_amount_text(closing_credit);
  return j;
}

Json TrialBalance::to_json() const {
  Json j = Json::object();
  Json list = Json::array();
  for (const auto& r : rows) list.push_back(r.to_json());
  j["rows"] = std::move(list);
  j["totalOpeningDebit"] = gl_amount_text(total_opening_debit);
  j["totalOpeningCredit"] = gl_amount_text(total_opening_credit);
  j["totalPeriodDebit"] = gl_amount_text(total_period_debit);
  j["totalPeriodCredit"] = gl_amount_text(total_period_credit);
  j["totalTotalDebit"] = gl_amount_text(total_total_debit);
  j["totalTotalCredit"] = gl_amount_text(total_total_credit);
  j["totalClosingDebit"] = gl_amount_text(total_closing_debit);
  j["totalClosingCredit"] = gl_amount_text(total_closing_credit);
  j["balanced"] = balanced;
  return j;
}

TrialBalance build_trial_balance(const std::map<std::string, AccountTurnover>& turnover, const AccountNames& names) {
  TrialBalance tb;
  for (const auto& [code, t] : turnover) {
    TrialBalanceRow r;
    const Decimal net = t.opening_net.rounded();
    r.period_debit = t.period_debit.rounded();
    r.period_credit = t.period_credit.rounded();
    r.opening_debit = net.is_negative() ? zero() : net;
    r.opening_credit = net.is_negative() ? -net : zero();
    if (r.opening_debit.is_zero() && r.opening_credit.is_zero() && r.period_debit.is_zero() &&
        r.period_credit.is_zero())
      continue;
    r.total_debit = r.opening_debit + r.period_debit;
    r.total_credit = r.opening_credit + r.period_credit;
    const Decimal d = r.total_debit - r.total_credit;
    r.closing_debit = d.is_negative() ? zero() : d;
    r.closing_credit = d.is_negative() ? -d : zero();
    r.account_code = code;
    r.account_name = account_name(names, code);
    tb.total_opening_debit += r.opening_debit;
    tb.total_opening_credit += r.opening_credit;
    tb.total_period_debit += r.period_debit;
    tb.total_period_credit += r.period_credit;
    tb.total_total_debit += r.total_debit;
    tb.total_total_credit += r.total_credit;
    tb.total_closing_debit += r.closing_debit;
    tb.total_closing_credit += r.closing_credit;
    tb.rows.push_back(std::move(r));
  }
  static const Decimal cent = *Decimal::parse("0.01");
  auto agrees = [](const Decimal& a, const Decimal& b) { return (a - b).abs() < cent; };
  tb.balanced = agrees(tb.total_opening_debit, tb.total_opening_credit) &&
                agrees(tb.total_period_debit, tb.total_period_credit) &&
                agrees(tb.total_total_debit, tb.total_total_credit) &&
                agrees(tb.total_closing_debit, tb.total_closing_credit);
  return tb;
}

TrialBalance trial_balance_rows(db::Pool& pool, std::string_view company_id, std::string_view first,
                                std::string_view last, const std::vector<std::string>& excluded_sources) {
  auto c = pool.acquire();
  return trial_balance_rows(*c, company_id, first, last, excluded_sources);
}

TrialBalance trial_balance_rows(db::Connection& conn, std::string_view company_id, std::string_view first,
                                std::string_view last, const std::vector<std::string>& excluded_sources) {
  const AccountNames names = names_for_reports(conn, company_id);
  return build_trial_balance(read_account_turnover(conn, company_id, first, last, excluded_sources), names);
}

std::vector<TrialBalance> trial_balances_rows(db::Connection& conn, std::string_view company_id,
                                              const std::vector<TurnoverRange>& ranges) {
  const AccountNames names = names_for_reports(conn, company_id);
  std::vector<TrialBalance> out;
  out.reserve(ranges.size());
  for (const auto& turnover : read_account_turnovers(conn, company_id, ranges))
    out.push_back(build_trial_balance(turnover, names));
  return out;
}

// ---- for the turnover checks ------------------------------------------------------------

std::map<std::string, RevenueMovement> revenue_movement(db::Pool& pool, std::string_view company_id,
                                                        std::string_view first_day, std::string_view last_day) {
  auto c = pool.acquire();
  // The stored sums, the lines of a month cut through and the closings taken
  // back out are read from one state of the books.
  db::Transaction read(*c, db::Transaction::Mode::Deferred);
  const auto turnover = read_account_turnover(*c, company_id, first_day, last_day, {"PNL_CLOSE"});
  read.commit();
  std::map<std::string, RevenueMovement> out;
  for (const auto& [code, t] : turnover) {
    if (t.period_lines <= 0 || !(starts(code, "7") || starts(code, "609"))) continue;
    AmountSum net = t.period_credit;
    net.subtract(t.period_debit);
    out.emplace(code, RevenueMovement{net.value(), t.period_lines});
  }
  return out;
}

// ---- journal register --------------------------------------------------------------

std::string document_text(std::string_view journal_code, std::string_view transaction_id) {
  std::string s;
  s.reserve(journal_code.size() + transaction_id.size() + 1);
  s.append(journal_code).push_back(' ');
  s.append(transaction_id);
  return without_record_ids(text::trim(s));
}

namespace {

// One line's amount, exactly: whole cents for the texts the posting writes.
struct LineAmount {
  bool plain = false;
  std::int64_t cents = 0;
  Decimal exact;
  explicit LineAmount(std::string_view stored) {
    plain = plain_cents(stored, cents);
    if (!plain) exact = read_gl_amount(stored);
  }
  bool positive() const { return plain ? cents > 0 : (!exact.is_zero() && !exact.is_negative()); }
  std::string text() const { return plain ? cents_text(cents) : gl_amount_text(exact); }
  void add_to(AmountSum& s) const {
    if (plain)
      s.add(cents_decimal(cents));
    else
      s.add(exact);
  }
};

}  // namespace

namespace {

using DocumentKey = std::pair<std::string, std::string>;  // source type, source id

// The documents of the range's journals, from the lookups their domains
// registered; a source type without one is named by its stored texts.
std::map<DocumentKey, JournalDocument> register_documents(db::Connection& c, std::string_view company_id,
                                                          std::string_view from, std::string_view to) {
  return named_documents(c, company_id, read_register_sources(c, company_id, from, to));
}

}  // namespace

namespace {

// One register line kept past its query, for a page whose documents are named after it is read.
struct RegisterLine {
  std::string date, journal_code, transaction_id, description, account_code, debit, credit, source_type, source_id;
  RegisterLineView view() const {
    return {date, journal_code, transaction_id, description, account_code, debit, credit, source_type, source_id};
  }
};

void write_register_row(support::JsonText& w, std::int64_t nr, const RegisterLineView& l, const LineAmount& debit,
                        const LineAmount& credit, const std::map<DocumentKey, JournalDocument>& documents) {
  w.begin_object();
  w.key("nrCrt");
  w.integer(nr);
  w.key("date");
  w.string(l.date);
  const auto found = documents.find({std::string(l.source_type), std::string(l.source_id)});
  const JournalDocument* doc = found == documents.end() ? nullptr : &found->second;
  w.key("document");
  w.string(doc && !doc->number.empty() ? document_text(l.journal_code, doc->number)
                                       : document_text(l.journal_code, l.transaction_id));
  w.key("documentDate");
  w.string(doc ? std::string_view(doc->date) : std::string_view());
  w.key("explanation");
  w.string(doc && !doc->explanation.empty() ? doc->explanation : without_record_ids(l.description));
  w.key("partner");
  w.string(doc ? std::string_view(doc->partner) : std::string_view());
  w.key("debitAccount");
  w.string(debit.positive() ? l.account_code : std::string_view());
  w.key("creditAccount");
  w.string(credit.positive() ? l.account_code : std::string_view());
  w.key("debit");
  w.string(debit.text());
  w.key("credit");
  w.string(credit.text());
  w.end_object();
}

// The totals after the rows; a page says beside them how many rows the whole range has.
void write_register_totals(support::JsonText& w, std::optional<std::int64_t> rows, const Decimal& total_debit,
                           const Decimal& total_credit) {
  static const Decimal cent = *Decimal::parse("0.01");
  if (rows) {
    w.key("totalRows");
    w.integer(*rows);
  }
  w.key("totalDebit");
  w.string(gl_amount_text(total_debit));
  w.key("totalCredit");
  w.string(gl_amount_text(total_credit));
  w.key("balanced");
  w.boolean((total_debit - total_credit).abs() < cent);
}

}  // namespace

std::string journal_register_json(db::Pool& pool, std::string_view company_id, std::string_view from,
                                  std::string_view to, const std::optional<RegisterPage>& page) {
  std::string out;
  support::JsonText w(out);
  w.begin_object();
  w.key("rows");
  w.begin_array();
  auto c = pool.acquire();
  // A snapshot, so the documents named are those of the lines read and the
  // totals those of the rows paged through.
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  if (page) {
    // A page reads its own lines only; the range's totals and its number of
    // lines come from the stored monthly sums (and the lines of a month the
    // range cuts through), whatever the size of the month.
    const std::int64_t offset = std::max<std::int64_t>(0, page->offset);
    const std::int64_t limit = std::clamp<std::int64_t>(page->limit, 1, RegisterPage::kMaxLimit);
    std::vector<RegisterLine> lines;
    for_each_register_line(
        *c, company_id, from, to,
        [&](const RegisterLineView& l) {
          lines.push_back({std::string(l.date), std::string(l.journal_code), std::string(l.transaction_id),
                           std::string(l.description), std::string(l.account_code), std::string(l.debit),
                           std::string(l.credit), std::string(l.source_type), std::string(l.source_id)});
        },
        offset, limit);
    std::vector<DocumentKey> keys;
    keys.reserve(lines.size());
    for (const auto& l : lines) keys.emplace_back(l.source_type, l.source_id);
    const auto documents = named_documents(*c, company_id, keys);
    std::int64_t n = offset;
    for (const auto& l : lines) {
      const auto v = l.view();
      write_register_row(w, ++n, v, LineAmount(v.debit), LineAmount(v.credit), documents);
    }
    AmountSum debit, credit;
    std::int64_t count = 0;
    for (const auto& [code, t] : read_account_turnover(*c, company_id, from, to, {})) {
      debit.add(t.period_debit);
      credit.add(t.period_credit);
      count += t.period_lines;
    }
    tx.commit();
    w.end_array();
    write_register_totals(w, count, debit.value(), credit.value());
    w.end_object();
    return out;
  }
  std::int64_t n = 0;
  __int128 debit_cents = 0, credit_cents = 0;
  AmountSum debit_rest, credit_rest;
  const auto documents = register_documents(*c, company_id, from, to);
  for_each_register_line(*c, company_id, from, to, [&](const RegisterLineView& l) {
    const LineAmount debit(l.debit), credit(l.credit);
    if (debit.plain)
      debit_cents += debit.cents;
    else
      debit_rest.add(debit.exact);
    if (credit.plain)
      credit_cents += credit.cents;
    else
      credit_rest.add(credit.exact);
    write_register_row(w, ++n, l, debit, credit, documents);
  });
  tx.commit();
  w.end_array();
  write_register_totals(w, std::nullopt, cents_decimal(debit_cents) + debit_rest.value(),
                        cents_decimal(credit_cents) + credit_rest.value());
  w.end_object();
  return out;
}

namespace {

// Whether `folded` (a search_fold form) holds `needle` (folded too).
bool holds(std::string_view folded, std::string_view needle) { return folded.find(needle) != std::string_view::npos; }

}  // namespace

std::string journal_register_search_json(db::Pool& pool, std::string_view company_id, std::string_view from,
                                         std::string_view to, std::string_view search,
                                         const std::optional<RegisterPage>& page) {
  const std::string typed = text::trim(search);
  const std::string needle = text::search_fold(typed);
  const RegisterPage window = page.value_or(RegisterPage{});
  const std::int64_t offset = std::max<std::int64_t>(0, window.offset);
  const std::int64_t limit = std::clamp<std::int64_t>(window.limit, 1, RegisterPage::kMaxLimit);
  std::string out;
  support::JsonText w(out);
  w.begin_object();
  w.key("rows");
  w.begin_array();
  auto c = pool.acquire();
  // One snapshot: the documents named are those of the lines read, the totals those of the same books.
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  const auto documents = register_documents(*c, company_id, from, to);
  // The lines of one transaction come together and share their document and,
  // mostly, their description: what they show is looked up and folded once
  // for each run of lines that share it, not for every line.
  std::string journal, transaction, source_type, source_id, description;
  const JournalDocument* doc = nullptr;
  bool started = false, document_hit = false, description_hit = false, described = false;
  std::int64_t n = 0, found = 0;
  for_each_register_line(*c, company_id, from, to, [&](const RegisterLineView& l) {
    ++n;
    if (!started || l.journal_code != journal || l.transaction_id != transaction || l.source_type != source_type ||
        l.source_id != source_id) {
      started = true;
      journal.assign(l.journal_code);
      transaction.assign(l.transaction_id);
      source_type.assign(l.source_type);
      source_id.assign(l.source_id);
      const auto at = documents.find(DocumentKey{source_type, source_id});
      doc = at == documents.end() ? nullptr : &at->second;
      document_hit = holds(text::search_fold(doc && !doc->number.empty() ? document_text(journal, doc->number)
                                                                          : document_text(journal, transaction)),
                           needle) ||
                     (doc && (holds(text::search_fold(doc->partner), needle) ||
                              (!doc->explanation.empty() && holds(text::search_fold(doc->explanation), needle))));
      described = false;
    }
    const LineAmount debit(l.debit), credit(l.credit);
    bool hit = document_hit || (debit.positive() && holds(l.account_code, typed)) ||
               (credit.positive() && holds(l.account_code, typed));
    // Without the document's own explanation the row shows the line's description.
    if (!hit && !(doc && !doc->explanation.empty())) {
      if (!described || l.description != description) {
        description.assign(l.description);
        description_hit = holds(text::search_fold(without_record_ids(description)), needle);
        described = true;
      }
      hit = description_hit;
    }
    if (!hit) return;
    if (found >= offset && found < offset + limit) write_register_row(w, n, l, debit, credit, documents);
    ++found;
  });
  AmountSum total_debit, total_credit;
  for (const auto& [code, t] : read_account_turnover(*c, company_id, from, to, {})) {
    total_debit.add(t.period_debit);
    total_credit.add(t.period_credit);
  }
  tx.commit();
  w.end_array();
  write_register_totals(w, found, total_debit.value(), total_credit.value());
  w.end_object();
  return out;
}

// ---- account ledgers ----------------------------------------------------------------

std::string contra_account(const std::vector<std::string>* other_side, const std::string& own) {
  if (!other_side) return {};
  const std::string* found = nullptr;
  for (const auto& code : *other_side) {
    if (code == own) continue;
    if (!found) {
      found = &code;
    } else if (code != *found) {
      return "%";
    }
  }
  return found ? *found : std::string();
}

namespace {

struct Sides {
  std::vector<std::string> debit, credit;
};

struct Ledger {
  Decimal opening;  // net, debit minus credit
  Decimal running;
  Decimal total_debit, total_credit;
  std::string entries;      // the entries' JSON objects, comma separated
  std::int64_t count = 0;  // the entries of the period, listed or not
};

// The window with its bounds made sane: a negative offset is the first entry,
// a limit (but "all") from 1 to its most.
std::optional<LedgerWindow> sane(const std::optional<LedgerWindow>& window) {
  if (!window) return std::nullopt;
  LedgerWindow w = *window;
  w.offset = std::max<std::int64_t>(0, w.offset);
  if (w.limit != LedgerWindow::kAll) w.limit = std::clamp<std::int64_t>(w.limit, 1, LedgerWindow::kMaxLimit);
  return w;
}

// The lines a ledger lists: those of the partner (every line without one) and,
// with a window, only those inside it for their account.
std::vector<bool> listed_lines(const std::vector<LedgerLine>& lines, const std::optional<std::string>& partner,
                               const std::optional<LedgerWindow>& window) {
  std::vector<bool> listed(lines.size(), false);
  std::unordered_map<std::string_view, std::int64_t> seen;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    if (partner && (!l.partner_cui || *l.partner_cui != *partner)) continue;
    if (!window) {
      listed[i] = true;
      continue;
    }
    if (window->account && l.account_code != *window->account) continue;
    const std::int64_t n = seen[l.account_code]++;
    listed[i] = n >= window->offset && (window->limit == LedgerWindow::kAll || n < window->offset + window->limit);
  }
  return listed;
}

void write_amount_key(support::JsonText& w, const char* key, const Decimal& v) {
  w.key(key);
  w.string(gl_amount_text(v));
}

// One entry of an account's ledger, appended to its comma-separated objects:
// the line, its document, its contra account and the balance after it.
void write_entry(std::string& entries, const LedgerLine& l,
                 const std::map<std::pair<std::string, std::string>, JournalDocument>& documents,
                 const std::string& contra, const Decimal& running) {
  if (!entries.empty()) entries.push_back(',');
  support::JsonText w(entries);
  w.begin_object();
  w.key("date");
  w.string(l.date);
  const auto found = documents.find({l.source_type, l.source_id});
  const JournalDocument* doc = found == documents.end() ? nullptr : &found->second;
  w.key("document");
  w.string(doc && !doc->number.empty() ? document_text(l.journal_code, doc->number)
                                       : document_text(l.journal_code, l.transaction_id));
  w.key("explanation");
  w.string(doc && !doc->explanation.empty() ? doc->explanation : without_record_ids(l.description));
  w.key("contra");
  w.string(contra);
  write_amount_key(w, "debit", l.debit);
  write_amount_key(w, "credit", l.credit);
  write_amount_key(w, "balance", running.abs());
  w.key("balanceSide");
  w.string(running.is_negative() ? "C" : "D");
  if (!is_blank(l.amount_fx_foreign)) {
    w.key("amountFxForeign");
    w.string(*l.amount_fx_foreign);
  }
  if (!is_blank(l.currency_code)) {
    w.key("currencyCode");
    w.string(*l.currency_code);
  }
  w.end_object();
}

// The ledgers as the answer's JSON text, in code order; `windowed` adds each
// one's count of entries.
std::string ledgers_text(const std::map<std::string, Ledger>& accounts, const AccountNames& names, bool windowed) {
  std::string out;
  out.push_back('[');
  bool first = true;
  for (const auto& [code, a] : accounts) {
    if (!first) out.push_back(',');
    first = false;
    support::JsonText w(out);
    w.begin_object();
    w.key("accountCode");
    w.string(code);
    w.key("accountName");
    w.string(account_name(names, code));
    write_amount_key(w, "openingDebit", a.opening.is_negative() ? zero() : a.opening);
    write_amount_key(w, "openingCredit", a.opening.is_negative() ? -a.opening : zero());
    w.key("entries");
    w.begin_array();
    out.append(a.entries);  // whole objects, already comma separated
    w.end_array();
    if (windowed) {
      w.key("entryCount");
      w.integer(a.count);
    }
    const Decimal closing = a.opening + a.total_debit - a.total_credit;
    write_amount_key(w, "totalDebit", a.total_debit);
    write_amount_key(w, "totalCredit", a.total_credit);
    write_amount_key(w, "closingDebit", closing.is_negative() ? zero() : closing);
    write_amount_key(w, "closingCredit", closing.is_negative() ? -closing : zero());
    w.end_object();
  }
  out.push_back(']');
  return out;
}

}  // namespace

std::string account_ledgers_json(const std::map<std::string, Decimal>& opening, const std::vector<LedgerLine>& lines,
                                 const AccountNames& names, const std::optional<std::string>& partner,
                                 const std::map<std::pair<std::string, std::string>, JournalDocument>& documents,
                                 const std::optional<LedgerWindow>& asked) {
  const auto window = sane(asked);
  const std::vector<bool> listed = listed_lines(lines, partner, window);
  std::unordered_map<std::string_view, Sides> sides;
  for (const auto& l : lines) {
    if (!l.debit.is_zero() && !l.debit.is_negative())
      sides[l.journal_pk].debit.push_back(l.account_code);
    else if (!l.credit.is_zero() && !l.credit.is_negative())
      sides[l.journal_pk].credit.push_back(l.account_code);
  }
  std::map<std::string, Ledger> accounts;
  const auto shown = [&](const std::string& code) { return !window || !window->account || code == *window->account; };
  for (const auto& [code, net] : opening) {
    if (!shown(code)) continue;
    Ledger& a = accounts[code];
    a.opening = net;
    a.running = net;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    if (partner && (!l.partner_cui || *l.partner_cui != *partner)) continue;
    if (!shown(l.account_code)) continue;
    Ledger& a = accounts[l.account_code];
    const bool debit_line = !l.debit.is_zero() && !l.debit.is_negative();
    auto it = sides.find(l.journal_pk);
    const std::vector<std::string>* other =
        it == sides.end() ? nullptr : (debit_line ? &it->second.credit : &it->second.debit);
    a.running += l.debit;
    a.running -= l.credit;
    a.total_debit += l.debit;
    a.total_credit += l.credit;
    ++a.count;
    if (!listed[i]) continue;
    write_entry(a.entries, l, documents, contra_account(other, l.account_code), a.running);
  }
  return ledgers_text(accounts, names, window.has_value());
}

namespace {

// A page of the ledgers of every account, or of one, without a partner: each
// account's opening, totals, count and closing come from the stored monthly
// sums, and its entries before the page only add to its running balance as
// they are walked, their amounts alone read; only the page's lines (and the
// lines of their journals, for the contra accounts) are read whole. The walk
// goes a month at a time and passes over a whole month, by its stored counts,
// when it holds no line of an account still short of its page, or only lines
// before that account's page (their stored sums then add to the balance).
// None when the stored sums cannot stand for the lines (a month counting an
// amount only the lines give exactly, lines the counts do not account for):
// the caller then reads every line.
std::optional<std::string> ledger_page_text(db::Connection& c, std::string_view company_id, std::string_view from,
                                            std::string_view to, const LedgerWindow& window,
                                            const AccountNames& names) {
  const auto plan = balances::plan_range(c, company_id, from, to);
  if (!plan) return std::nullopt;
  const auto months = read_month_sums(c, company_id, plan->first_month.text, plan->last_month.text);
  if (!months) return std::nullopt;
  const auto opening = read_opening_nets(c, company_id, from, std::nullopt);
  const auto turnover = read_account_turnover(c, company_id, from, to);
  const auto shown = [&](const std::string& code) { return !window.account || code == *window.account; };

  std::map<std::string, Ledger, std::less<>> accounts;
  for (const auto& [code, net] : opening) {
    if (!shown(code)) continue;
    Ledger& a = accounts[code];
    a.opening = net;
    a.running = net;
  }
  // The accounts with entries on the page: how many of their lines the walk
  // must pass (those before the page and the page's), and has passed.
  struct Walk {
    std::int64_t need = 0, seen = 0;
    Ledger* ledger = nullptr;
  };
  std::map<std::string, Walk, std::less<>> walks;
  for (const auto& [code, t] : turnover) {
    if (!shown(code) || t.period_lines == 0) continue;
    Ledger& a = accounts[code];
    a.total_debit = t.period_debit.value();
    a.total_credit = t.period_credit.value();
    a.count = t.period_lines;
    const std::int64_t end = window.limit == LedgerWindow::kAll
                                 ? t.period_lines
                                 : std::min(t.period_lines, window.offset + window.limit);
    if (end > window.offset) walks[code] = Walk{end, 0, &a};
  }
  std::size_t short_of = walks.size();
  struct Listed {
    std::int64_t rowid;
    Walk* walk;
    Decimal running;
  };
  std::vector<Listed> listed;
  std::optional<balances::Month> m = plan->first_month;
  while (short_of > 0 && m) {
    const bool first = m->text == plan->first_month.text, last = m->text == plan->last_month.text;
    bool walk = (first && !plan->first_whole) || (last && !plan->last_whole);
    if (!walk) {
      for (auto& [code, w] : walks) {
        if (w.seen >= w.need) continue;
        const auto it = months->find({m->text, code});
        if (it != months->end() && w.seen + it->second.lines > window.offset) walk = true;
      }
    }
    if (!walk) {
      for (auto& [code, w] : walks) {
        if (w.seen >= w.need) continue;
        const auto it = months->find({m->text, code});
        if (it == months->end()) continue;
        w.seen += it->second.lines;
        AmountSum net;
        net.add_cents(static_cast<__int128>(it->second.debit_cents) - it->second.credit_cents);
        w.ledger->running += net.value();
      }
    } else {
      for_each_ledger_step(c, company_id, first ? from : std::string_view(m->text), m->next, to,
                           [&](const LedgerStep& l) {
                             const auto it = walks.find(l.account_code);
                             if (it == walks.end() || it->second.seen >= it->second.need) return true;
                             Walk& w = it->second;
                             const std::int64_t place = w.seen++;
                             w.ledger->running += read_gl_amount(l.debit);
                             w.ledger->running -= read_gl_amount(l.credit);
                             if (place >= window.offset) listed.push_back({l.rowid, &w, w.ledger->running});
                             if (w.seen == w.need) --short_of;
                             return short_of > 0;
                           });
    }
    if (last) break;
    m = balances::month_of(m->next);
  }
  if (short_of > 0) return std::nullopt;

  std::vector<std::int64_t> rowids;
  rowids.reserve(listed.size());
  for (const auto& l : listed) rowids.push_back(l.rowid);
  const auto lines = read_ledger_lines_at(c, rowids);
  if (lines.size() != rowids.size()) return std::nullopt;
  std::vector<std::string> journals;
  std::vector<std::pair<std::string, std::string>> keys;
  for (const auto& [rowid, l] : lines) {
    journals.push_back(l.journal_pk);
    keys.emplace_back(l.source_type, l.source_id);
  }
  std::sort(journals.begin(), journals.end());
  journals.erase(std::unique(journals.begin(), journals.end()), journals.end());
  std::unordered_map<std::string, Sides> sides;
  for (const auto& l : read_journal_lines(c, journals)) {
    if (!l.debit.is_zero() && !l.debit.is_negative())
      sides[l.journal_pk].debit.push_back(l.account_code);
    else if (!l.credit.is_zero() && !l.credit.is_negative())
      sides[l.journal_pk].credit.push_back(l.account_code);
  }
  const auto documents = named_documents(c, company_id, keys);
  for (const auto& e : listed) {
    const LedgerLine& l = lines.at(e.rowid);
    const bool debit_line = !l.debit.is_zero() && !l.debit.is_negative();
    const auto it = sides.find(l.journal_pk);
    const std::vector<std::string>* other =
        it == sides.end() ? nullptr : (debit_line ? &it->second.credit : &it->second.debit);
    write_entry(e.walk->ledger->entries, l, documents, contra_account(other, l.account_code), e.running);
  }
  std::map<std::string, Ledger> ordered(std::make_move_iterator(accounts.begin()), std::make_move_iterator(accounts.end()));
  return ledgers_text(ordered, names, true);
}

}  // namespace

std::string build_account_ledger(db::Pool& pool, std::string_view company_id, std::string_view from,
                                 std::string_view to, const std::optional<std::string>& partner,
                                 const std::optional<LedgerWindow>& asked) {
  const auto window = sane(asked);
  auto c = pool.acquire();
  const AccountNames names = names_for_reports(*c, company_id);
  if (window && !partner) {
    db::Transaction tx(*c, db::Transaction::Mode::Deferred);
    auto page = ledger_page_text(*c, company_id, from, to, *window, names);
    tx.commit();
    if (page) return std::move(*page);
  }
  const auto opening = read_opening_nets(*c, company_id, from, partner);
  // One snapshot: the documents named are those of the lines read.
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  const auto lines = read_ledger_lines(*c, company_id, from, to, partner);
  // Only the documents of the entries listed are named: a page of a year's
  // ledger does not look up every document of the year.
  const std::vector<bool> listed = listed_lines(lines, partner, window);
  std::vector<std::pair<std::string, std::string>> keys;
  keys.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (listed[i]) keys.emplace_back(lines[i].source_type, lines[i].source_id);
  const auto documents = named_documents(*c, company_id, keys);
  tx.commit();
  return account_ledgers_json(opening, lines, names, partner, documents, window);
}

// ---- profit and loss -------------------------------------------------------------------

Json ProfitAndLoss::to_json() const {
  Json j = Json::object();
  j["periodFrom"] = period_from;
  j["periodTo"] = period_to;
  j["taxRegime"] = tax_regime;
  auto lines_json = [](const std::vector<PnlLine>& v) {
    Json a = Json::array();
    for (const auto& l : v) a.push_back(Json{{"code", l.code}, {"name", l.name}, {"amount", gl_amount_text(l.amount)}});
    return a;
  };
  j["revenueLines"] = lines_json(revenue_lines);
  j["expenseLines"] = lines_json(expense_lines);
  j["operatingRevenue"] = gl_amount_text(operating_revenue);
  j["cifraAfaceri"] = gl_amount_text(cifra_afaceri);
  j["financialRevenue"] = gl_amount_text(financial_revenue);
  j["totalRevenue"] = gl_amount_text(total_revenue);
  j["operatingExpense"] = gl_amount_text(operating_expense);
  j["financialExpense"] = gl_amount_text(financial_expense);
  j["totalExpense"] = gl_amount_text(total_expense);
  j["grossResult"] = gl_amount_text(gross_result);
  j["incomeTax"] = gl_amount_text(income_tax);
  j["incomeTaxEstimated"] = income_tax_estimated;
  j["netResult"] = gl_amount_text(net_result);
  // The micro-enterprise tax's base, which leaves out revenues the whole total counts (711, 72x…).
  j["microTaxBase"] = gl_amount_text(micro_tax_base);
  Json closing = Json::array();
  for (const auto& e : closing_entries)
    closing.push_back(
        Json{{"debitAccount", e.debit_account}, {"creditAccount", e.credit_account}, {"amount", gl_amount_text(e.amount)}});
  j["closingEntries"] = std::move(closing);
  return j;
}

ProfitAndLoss compute_profit_and_loss(const std::vector<NetDebit>& rows, std::string_view tax_regime,
                                      std::string_view from, std::string_view to) {
  ProfitAndLoss p;
  p.period_from = std::string(from);
  p.period_to = std::string(to);
  p.tax_regime = std::string(tax_regime);
  Decimal posted_tax;
  std::vector<std::pair<std::string, Decimal>> micro_rows;
  for (const auto& row : rows) {
    const std::string& code = row.account_code;
    const Decimal r = -row.net_debit;
    if (r.is_zero()) continue;
    if (starts(code, "7") || starts(code, "609")) micro_rows.emplace_back(code, r);
    if (starts(code, "7")) {
      if (code.size() > 1 && (starts(code, "76") || starts(code, "78")))
        p.financial_revenue += r;
      else
        p.operating_revenue += r;
      if (code.size() > 1 && (starts(code, "70") || starts(code, "7411"))) p.cifra_afaceri += r;
      p.revenue_lines.push_back({code, row.account_name, r});
      p.closing_entries.push_back({code, "121", r});
    } else if (starts(code, "6")) {
      const Decimal amount = -r;
      if (code == "691" || code == "698") {
        posted_tax += amount;
        continue;
      }
      if (starts(code, "66") || code == "686")
        p.financial_expense += amount;
      else
        p.operating_expense += amount;
      p.expense_lines.push_back({code, row.account_name, amount});
      p.closing_entries.push_back({"121", code, amount});
    }
  }
  p.micro_tax_base = micro_tax_base(micro_rows);
  p.total_revenue = p.operating_revenue + p.financial_revenue;
  p.total_expense = p.operating_expense + p.financial_expense;
  p.gross_result = p.total_revenue - p.total_expense;
  if (!posted_tax.is_zero()) {
    p.income_tax = posted_tax;
    p.income_tax_estimated = false;
  } else {
    // The same estimate the income-tax posting makes, at the rate in force on
    // the period's last day, so the statement and the posting never differ.
    // A tax is never negative: a revenue that nets to a debit (storno larger
    // than the sales) estimates nothing, as a loss does under the profit tax.
    // A micro-enterprise's tax is the one the D100 declares and the closing
    // books: on the taxable revenue the law defines, not on every revenue
    // account (the change in stocks, 711, is no revenue of the base).
    p.income_tax = tax_regime == "micro" ? micro_tax(p.micro_tax_base, to)
                                         : estimate_income_tax(tax_regime, p.total_revenue, p.gross_result, to);
    p.income_tax_estimated = true;
  }
  p.net_result = p.gross_result - p.income_tax;
  std::stable_sort(p.closing_entries.begin(), p.closing_entries.end(), [](const ClosingEntry& a, const ClosingEntry& b) {
    const std::string& ka = a.debit_account == "121" ? a.credit_account : a.debit_account;
    const std::string& kb = b.debit_account == "121" ? b.credit_account : b.debit_account;
    return ka < kb;
  });
  return p;
}

ProfitAndLoss compute_profit_and_loss(db::Pool& pool, std::string_view company_id, std::string_view tax_regime,
                                      std::string_view from, std::string_view to) {
  auto c = pool.acquire();
  return compute_profit_and_loss(*c, company_id, tax_regime, from, to);
}

ProfitAndLoss compute_profit_and_loss(db::Connection& conn, std::string_view company_id, std::string_view tax_regime,
                                      std::string_view from, std::string_view to) {
  std::vector<NetDebit> rows;
  for (auto& r : net_debit_by_account(conn, company_id, from, to)) {
    const Decimal net = r.net_debit.round_dp(2);
    if (!net.is_zero()) rows.push_back({std::move(r.account_code), std::move(r.account_name), net});
  }
  return compute_profit_and_loss(rows, tax_regime, from, to);
}

}  // namespace tavorin::ledger
