/*
 * Revalues a company's open foreign-currency invoices and currency treasury balances at the
 * month's closing rate, and records the differences as one ledger note and two registers.
 * revalue_fx_period reads a snapshot to learn which currencies need a rate, gets and checks the
 * rates with no transaction open, then reads the snapshot again in a transaction and computes from
 * that second reading. Month-end rates already stored come back through nearest_stored_rate, which
 * check_rate_against_books uses to judge new ones. A locked month, or one followed by a later
 * revaluation, is refused.
 */
#include "fx/fx_revaluation.h"

#include "support/plausible.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <map>
#include <set>

#include "fx/fx_store.h"
#include "invoices/vat_reads.h"
#include "ledger/cash_vat.h"
#include "ledger/posting.h"
#include "ledger/treasury_reads.h"
#include "payments/payment_reads.h"
#include "support/dates.h"
#include "support/ids.h"
#include "support/test_hooks.h"
#include "support/text.h"

namespace tavorin::fx {

namespace {

const Decimal kCent = Decimal::parse_or_zero("0.01");

std::string invalid_period_text(std::string_view period) {
  return "Perioadă invalidă «" + std::string(period) + "» — formatul așteptat este YYYY-MM.";
}

// Reads an unsigned number that must fill the whole text, with one leading plus allowed: "05" and
// "+5" give 5, while an empty text, "5a", "-5" or a number too large for 32 bits gives none.
std::optional<std::uint32_t> whole(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint32_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return n;
}

// The month's note is replaced and deleted under this id, for example "FX_REVAL-2024-05". It must
// stay the same from run to run, or a rerun would no longer address the note of the earlier one.
std::string source_id_of(std::string_view period) { return "FX_REVAL-" + std::string(period); }

// What a run weighs, read on one connection: the open invoices and the
// currency balances, before the rates are known.
struct OpenItem {
  invoicing::ForeignDocument doc;
  std::string kind;  // "ISSUED" / "RECEIVED"
  // In the document's own currency, rounded to two decimals and above 0.01 for any item that
  // read_snapshot keeps.
  Decimal outstanding;
};

struct Snapshot {
  std::vector<OpenItem> items;
  ledger::TreasuryFxBalances treasury;
};

// Called twice in a run: first to find the currencies, then inside the transaction for the amounts
// that are posted.
Snapshot read_snapshot(db::Connection& conn, std::string_view company_id, std::string_view period) {
  Snapshot s;
  // Every day of the month compares on or before its last day; the month end
  // of a document is its own date, whatever the banking day.
  const std::string through = std::string(period) + "-31";
  const auto issued = invoicing::foreign_issued_through(conn, company_id, through);
  const auto issued_paid = payments::issued_paid_sums_through(conn, company_id, through);
  // A credit note acts on the invoice it credits: its total (negative) and
  // the payments recorded on it (refunds) move that invoice's open amount.
  std::map<std::string, Decimal> credited;
  // A separate pass, because the credits must be complete before any invoice's open amount is
  // computed, whatever the order of the documents. An invoice of 1000 with 400 paid and a credit
  // note of -300 is left with 300 open.
  for (const auto& d : issued) {
    if (d.storno_of.empty()) continue;
    credited[d.storno_of] += d.total;
    if (auto it = issued_paid.find(d.id); it != issued_paid.end()) credited[d.storno_of] += it->second;
  }
  for (const auto& d : issued) {
    // A credit note is no item of its own; its effect already sits in the amount credited to its
    // invoice.
    if (!d.storno_of.empty()) continue;
    Decimal open = d.total;
    if (auto it = issued_paid.find(d.id); it != issued_paid.end()) open -= it->second;
    if (auto it = credited.find(d.id); it != credited.end()) open += it->second;
    open = open.round_dp(2);
    // Drops settled and overpaid invoices, and those without a rate of their own.
    // revalue_fx_period dereferences exchange_rate without testing it, so the rate test must stay
    // here and in the received loop.
    if (open <= kCent || !d.exchange_rate) continue;
    s.items.push_back({d, "ISSUED", open});
  }
  const auto received = invoicing::foreign_received_through(conn, company_id, through);
  const auto received_paid = payments::received_paid_sums_through(conn, company_id, through);
  for (const auto& d : received) {
    Decimal open = d.total;
    if (auto it = received_paid.find(d.id); it != received_paid.end()) open -= it->second;
    open = open.round_dp(2);
    if (open <= kCent || !d.exchange_rate) continue;
    s.items.push_back({d, "RECEIVED", open});
  }
  // Compared as text, a day of "-99" sorts after every day of the month and before the next month.
  s.treasury = ledger::treasury_fx_balances(conn, company_id, std::string(period) + "-99", "FX_REVAL",
                                            source_id_of(period));
  return s;
}

// The currencies that need a rate: those of the open items and of the
// balances that hold anything, in the order met.
std::vector<std::string> currencies_of(const Snapshot& s) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& i : s.items)
    if (seen.insert(i.doc.currency).second) out.push_back(i.doc.currency);
  // A balance with no foreign units but some lei left still needs a rate: it is revalued to zero
  // and the leftover lei become a difference. Only a balance that is zero in both is passed over.
  for (const auto& b : s.treasury.rows)
    if ((!b.lei.value().is_zero() || !b.foreign.value().is_zero()) && seen.insert(b.currency).second)
      out.push_back(b.currency);
  return out;
}

// The lock is looked up for the single day month_end, given as both ends of the interval. It runs
// before the feed is asked, to fail early, and again in the transaction, where it protects the
// writes.
void ensure_month_open(db::Connection& conn, std::string_view company_id, std::string_view period,
                       std::string_view month_end) {
  if (!ledger::locked_periods_between(conn, company_id, month_end, month_end).empty())
    throw AppError::validation(ledger::locked_period_lead(conn, company_id, period) +
                               " — reevaluarea valutară ar modifica cifrele "
                               "declarate. Deblocați perioada pentru a o reposta.");
}

// A later run may have taken this month's rate as its starting point through last_month_end_rate.
// Redoing this month would change that basis under differences already posted.
void ensure_latest_month(db::Connection& conn, std::string_view company_id, std::string_view period) {
  const auto later = store::later_revalued_periods(conn, company_id, period);
  if (!later.empty())
    throw AppError::validation("Reevaluarea lunii " + std::string(period) +
                               " nu mai poate fi refăcută: lunile " + text::join(later, ", ") + " au fost reevaluate ulterior.");
}

}  // namespace

// Tests the shape only: seven characters, each a digit or a dash. "2024-13" passes here and is
// refused by month_end_banking_day.
void check_period_form(std::string_view period) {
  bool ok = period.size() == 7;
  for (char c : period)
    if (!((c >= '0' && c <= '9') || c == '-')) ok = false;
  if (!ok) throw AppError::validation(invalid_period_text(period));
}

// Gives the last day of the month that is neither a Saturday nor a Sunday: June 2024 ends on a
// Sunday, so "2024-06" gives "2024-06-28". The checks run from the number of parts to each number
// and then the range, so that each mistake gets its own message.
std::string month_end_banking_day(std::string_view period) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const auto dash = period.find('-', start);
    parts.push_back(period.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  if (parts.size() != 2) throw AppError::validation(invalid_period_text(period));
  const auto y = whole(parts[0]);
  if (!y) throw AppError::validation("Anul din perioadă invalid: «" + std::string(parts[0]) + "»");
  const auto m = whole(parts[1]);
  if (!m) throw AppError::validation("Luna din perioadă invalidă: «" + std::string(parts[1]) + "»");
  // This range must be tested before the calendar types below are built from the two numbers.
  if (*y < 1900 || *y > 2100 || *m < 1 || *m > 12)
    throw AppError::validation("Perioadă în afara intervalului valid: «" + std::string(period) + "»");
  // The register and the note name the month by its text; only "YYYY-MM"
  // names it one way.
  if (!dates::parse_month(period)) throw AppError::validation(invalid_period_text(period));
  using namespace std::chrono;
  const year_month ym{year{static_cast<int>(*y)}, month{*m}};
  sys_days d{year_month_day_last{ym.year(), month_day_last{ym.month()}}};
  while (weekday{d} == Saturday || weekday{d} == Sunday) d -= days{1};
  return dates::to_text(year_month_day{d});
}

namespace {

// Months since year 0 of a "YYYY-MM..." text; none when it does not start so.
std::optional<int> month_index(std::string_view t) {
  // Reads only the first seven characters, so a month and a full date give the same index:
  // "2024-05" and "2024-05-17" both give 2024 × 12 + 4 = 24292.
  if (t.size() < 7 || t[4] != '-') return std::nullopt;
  int y = 0, m = 0;
  for (int i = 0; i < 4; ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    y = y * 10 + (t[i] - '0');
  }
  for (int i = 5; i < 7; ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    m = m * 10 + (t[i] - '0');
  }
  if (m < 1 || m > 12) return std::nullopt;
  return y * 12 + (m - 1);
}

// The inverse of month_index: 24292 gives year 2024 and remainder 4, hence "2024-05". Subtracting
// 12 from the index crosses the year by plain arithmetic and gives "2023-05".
std::string month_text(int index) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d", index / 12, index % 12 + 1);
  return buf;
}

}  // namespace

// Nearness is counted in months, not days. For 2024-06-01 a rate stored for June wins over one
// stored for May, although the end of May is one day away and June's last weekday 27.
std::optional<StoredRate> nearest_stored_rate(db::Connection& conn, std::string_view currency, std::string_view date) {
  if (text::ascii_upper(text::trim(currency)) == "RON") return std::nullopt;
  const auto at = month_index(date);
  if (!at) return std::nullopt;
  constexpr int kWindowMonths = 12;
  std::optional<std::pair<int, StoredRate>> nearest;  // distance in months, the rate
  for (const auto& [period, stored] : store::stored_month_end_rates(conn, currency, month_text(*at - kWindowMonths),
                                                                    month_text(*at + kWindowMonths))) {
    const auto m = month_index(period);
    // Parsed and range-checked row by row, so one unreadable stored value is skipped and the
    // search goes on to its neighbours.
    const auto v = Decimal::parse(text::trim(stored));
    // A rate stored before the feed was checked may be no rate at all.
    if (!m || !v || !bnr_rate_in_range(*v)) continue;
    const int distance = std::abs(*m - *at);
    // Rows come by period: of two as near, the earlier one stays.
    if (!nearest || distance < nearest->first) nearest = {distance, StoredRate{period, {}, *v, 0}};
  }
  if (!nearest) return std::nullopt;
  StoredRate out = std::move(nearest->second);
  try {
    out.month_end = month_end_banking_day(out.period);
  } catch (const AppError&) {
    out.month_end = out.period + "-28";  // a period the registers hold is a month; never reached
  }
  // With a full date this is the calendar distance to the month's last weekday. With only a month
  // to go by, each month of distance counts as 30 days, so two months give 60.
  out.days_apart = dates::parse_date(date) ? days_apart(date, out.month_end) : nearest->first * 30;
  return out;
}

// Returns quietly when the rate holds and throws otherwise. Callers that can do without a rate
// catch it; in revalue_fx_period it ends the run before anything is written.
void check_rate_against_books(db::Connection& conn, std::string_view currency, std::string_view date,
                              const Decimal& rate) {
  if (text::ascii_upper(text::trim(currency)) == "RON") return;
  const auto nearest = nearest_stored_rate(conn, currency, date);
  if (!nearest) {
    // The currency's first rate in the books: held to the band the currency
    // has kept (0.0001 lei for a euro is a broken feed, not a rate).
    if (support::rate_in_currency_band(currency, rate)) return;
    // Dereferenced below without a test: this relies on rate_in_currency_band failing only for a
    // currency that has a band.
    const auto band = support::currency_rate_band(currency);
    throw AppError::other("Cursul BNR pentru " + std::string(currency) + " la " + std::string(date) + " (" +
                          rate.to_string() + ") nu este plauzibil: un curs al monedei " + std::string(currency) +
                          " este între " + band->lo.to_string() + " și " + band->hi.to_string() + " lei.");
  }
  if (bnr_move_plausible(currency, rate, nearest->rate, nearest->days_apart)) return;
  throw AppError::other(bnr_implausible_text(currency, date, rate, nearest->period, nearest->rate));
}

RateSource bnr_rate_source(const BnrSource& src) {
  // The source is captured by value, so the returned function does not depend on the caller's
  // object staying alive.
  return [src](std::string_view currency, std::string_view date) {
    return find_bnr_rate(src, currency, date, BnrVoice::Lookup);
  };
}

// Writes one line per row, then one total for losses on 665 and one for gains on 765, which
// balances the note. A receivable up 10 and a payable up 4 give debits of 10 on 4111 and 4 on 665,
// and credits of 4 on 401 and 10 on 765: 14 on each side.
std::vector<FxNoteLine> fx_note_lines(const std::vector<FxInvoiceRevaluation>& invoices,
                                      const std::vector<FxTreasuryRevaluation>& treasury) {
  std::vector<FxNoteLine> out;
  Decimal gains, losses;
  const Decimal zero;
  for (const auto& r : invoices) {
    const bool issued = r.invoice_kind == "ISSUED";
    const std::string account = issued ? "4111" : "401";
    const Decimal amount = r.diff_lei.abs();
    // A receivable worth more, or a payable worth less, is a gain: a debit of
    // the partner account against 765; the other way a credit against 665.
    const bool gain = r.diff_lei.is_negative() != issued;
    if (gain) {
      out.push_back({account, amount, zero, r.partner_cui, std::nullopt});
      gains += amount;
    } else {
      out.push_back({account, zero, amount, r.partner_cui, std::nullopt});
      losses += amount;
    }
  }
  for (const auto& r : treasury) {
    const Decimal amount = r.diff_lei.abs();
    // For money held, a rise is always the gain, so no kind of row has to be considered. The
    // currency goes on the line in place of a partner.
    if (!r.diff_lei.is_negative() && !r.diff_lei.is_zero()) {
      out.push_back({r.gl_account, amount, zero, std::nullopt, r.currency});
      gains += amount;
    } else {
      out.push_back({r.gl_account, zero, amount, std::nullopt, r.currency});
      losses += amount;
    }
  }
  // A total of zero gets no line, so a month with gains alone carries no 665 entry.
  if (losses > zero) out.push_back({"665", losses, zero, std::nullopt, std::nullopt});
  if (gains > zero) out.push_back({"765", zero, gains, std::nullopt, std::nullopt});
  return out;
}

// Runs in two halves. The first finds and checks the rates without a transaction; the second
// repeats the month checks, reads the figures anew and writes the note and the registers on one
// transaction.
FxRevaluationResult revalue_fx_period(db::Pool& pool, const RateSource& rates, std::string_view company_id,
                                      std::string_view period) {
  check_period_form(period);
  const std::string month_end = month_end_banking_day(period);
  const std::string source_id = source_id_of(period);

  // The rates first, on no transaction: the feed is on the network.
  std::vector<std::string> currencies;
  {
    auto c = pool.acquire();
    ensure_month_open(*c, company_id, period, month_end);
    ensure_latest_month(*c, company_id, period);
    currencies = currencies_of(read_snapshot(*c, company_id, period));
  }
  // Taken once before the loop, so that all currencies are judged against the same day even if the
  // run passes midnight.
  const std::string today = dates::local_today_text();
  std::map<std::string, Decimal> rate_of;
  for (const auto& cur : currencies) {
    // For a month end still ahead the source is not asked; the empty answer leads to the refusal
    // below. On the month-end day itself only that day's publication will do, while for a past one
    // an earlier publication is accepted.
    const auto r = month_end > today ? std::nullopt : rates(cur, month_end);
    // A month whose last banking day has not had its publication yet would
    // be revalued at an earlier day's rate.
    if (month_end >= today && (!r || r->published != month_end))
      throw AppError::validation("Cursul BNR din ultima zi bancară a lunii " + std::string(period) + " (" +
                                 month_end + ") nu este încă publicat.");
    // No rate for a past month is not an error: the currency stays out of rate_of and its items
    // are listed as skipped.
    if (r) {
      auto c = pool.acquire();
      check_rate_against_books(*c, cur, month_end, r->rate);
      rate_of[cur] = r->rate;
    }
  }

  return db::with_transaction(pool, [&](db::Connection& conn) {
    // Both checks are repeated because the month may have been locked, or a later one revalued,
    // while the rates were being fetched.
    ensure_month_open(conn, company_id, period, month_end);
    ensure_latest_month(conn, company_id, period);
    // Read anew so that the posted amounts match the books at the time of writing. A currency that
    // appeared since the first reading has no rate and is reported as skipped.
    const Snapshot snap = read_snapshot(conn, company_id, period);

    FxRevaluationResult res;
    res.period = std::string(period);
    res.gl_source_id = source_id;
    res.month_end_date = month_end;
    res.treasury_no_currency = snap.treasury.without_currency;

    std::vector<FxInvoiceRevaluation> inv_rows;
    for (const auto& item : snap.items) {
      const auto rate = rate_of.find(item.doc.currency);
      if (rate == rate_of.end()) {
        res.skipped_no_rate.push_back(item.doc.ref + " (" + item.doc.currency + ")");
        continue;
      }
      const bool issued = item.kind == "ISSUED";
      // The document's own rate is passed as the starting point for an invoice with no earlier
      // month-end rate, so each run is meant to post only the move since the last one.
      const Decimal prior_rate = ledger::last_month_end_rate(
          conn, company_id, item.doc.id, issued ? ledger::FxInvoiceKind::Issued : ledger::FxInvoiceKind::Received,
          period, *item.doc.exchange_rate);
      // Both values are rounded before they are subtracted, so the difference equals that of the
      // two amounts kept in the row. With 1000 open, 4.95 before and 4.97 now, 4970 less 4950
      // gives 20.
      const Decimal prior_lei = (item.outstanding * prior_rate).round_dp(2);
      const Decimal revalued = (item.outstanding * rate->second).round_dp(2);
      const Decimal diff = revalued - prior_lei;
      if (diff.abs() < kCent) continue;
      std::optional<std::string> partner = item.doc.partner_cui;
      // A blank partner code becomes none, so that no note line is tagged with an empty partner.
      if (partner && text::trim(*partner).empty()) partner.reset();
      inv_rows.push_back({item.doc.id, item.doc.currency, partner, item.kind, item.outstanding, rate->second,
                          prior_rate, revalued, prior_lei, diff});
      // Must stay the same rule as in fx_note_lines, or the totals returned would disagree with
      // those posted on 765 and 665.
      if (diff.is_negative() != issued)
        res.total_favorable += diff.abs();
      else
        res.total_unfavorable += diff.abs();
    }
    // Invoices only; the treasury totals are returned separately.
    res.net_diff = res.total_favorable - res.total_unfavorable;

    std::vector<FxTreasuryRevaluation> tr_rows;
    for (const auto& b : snap.treasury.rows) {
      const Decimal lei = b.lei.value();
      const Decimal foreign = b.foreign.value();
      if (lei.is_zero() && foreign.is_zero()) continue;
      const auto rate = rate_of.find(b.currency);
      if (rate == rate_of.end()) {
        res.skipped_no_rate.push_back(b.account_code + " " + b.currency);
        continue;
      }
      // Starts from the lei the account carries, not from an earlier rate as invoices do. A
      // balance of 200 units carried at 900 lei and valued at 4.60 gives 920, a difference of 20.
      const Decimal revalued = (foreign * rate->second).round_dp(2);
      const Decimal diff = revalued - lei;
      if (diff.abs() < kCent) continue;
      // Account 5124 is recorded as BANK; a balance on any other account is recorded as CASH.
      const bool bank = b.account_code == "5124";
      tr_rows.push_back({b.account_code, b.currency, bank ? "BANK" : "CASH", b.account_code, foreign, rate->second,
                         lei, revalued, diff});
      if (!diff.is_negative())
        res.treasury_favorable += diff;
      else
        res.treasury_unfavorable += diff.abs();
    }

    const std::string what = "reevaluarea valutară nu poate fi postată";
    if (inv_rows.empty() && tr_rows.empty()) {
      // Nothing left to revalue: an earlier run's note of the month goes too.
      ledger::delete_source_journal(conn, company_id, "FX_REVAL", source_id);
    } else {
      ledger::GlJournal j;
      j.id = new_id();
      j.company_id = std::string(company_id);
      j.journal_id = "RV";
      j.journal_type = "FX_REVAL";
      j.transaction_id = source_id;
      j.transaction_date = month_end;
      j.description = "Reevaluare valutară " + std::string(period) + " — OMFP 1802/2014 pct. 325 + pct. 304(3)-(4)";
      j.source_type = "FX_REVAL";
      j.source_id = source_id;
      std::vector<ledger::GlEntry> entries;
      std::int64_t n = 0;
      for (const auto& l : fx_note_lines(inv_rows, tr_rows)) {
        auto e = ledger::plain_gl_entry(++n, l.account_code, l.debit, l.credit);
        // The partner goes only on accounts that track one, so the 665 and 765 totals stay without
        // it.
        if (l.partner_cui && ledger::is_partner_account(l.account_code)) {
          e.partner_cui = l.partner_cui;
          auto [customer, supplier] = ledger::partner_side_ids(l.account_code, l.partner_cui);
          e.customer_id = customer;
          e.supplier_id = supplier;
        }
        if (l.currency) {
          e.currency_code = l.currency;
          // Revaluation changes the worth in lei, not the units held, so the line moves zero in
          // the foreign currency.
          e.amount_fx_foreign = Decimal::parse_or_zero("0.00");
        }
        entries.push_back(std::move(e));
      }
      ledger::replace_gl_journal(conn, std::move(j), std::move(entries), what);
    }
    test_hooks::pause_point("fx.revaluation.after_note");
    // Also runs when both lists are empty, so that the registers follow the note when an earlier
    // run's note is deleted.
    store::replace_registers(conn, company_id, period, inv_rows, tr_rows);
    res.rows_posted = inv_rows.size();
    res.treasury_rows_posted = tr_rows.size();
    return res;
  });
}

Json FxRevaluationResult::to_json() const {
  Json j = Json::object();
  // Amounts are written as text, which keeps their exact decimals, while the row counts stay
  // numbers.
  j["period"] = period;
  j["rowsPosted"] = rows_posted;
  j["totalFavorable"] = total_favorable.to_string();
  j["totalUnfavorable"] = total_unfavorable.to_string();
  j["netDiff"] = net_diff.to_string();
  j["glSourceId"] = gl_source_id;
  j["monthEndDate"] = month_end_date;
  j["treasuryRowsPosted"] = treasury_rows_posted;
  j["treasuryFavorable"] = treasury_favorable.to_string();
  j["treasuryUnfavorable"] = treasury_unfavorable.to_string();
  j["skippedNoRate"] = skipped_no_rate;
  j["treasuryNoCurrency"] = treasury_no_currency;
  return j;
}

Json list_fx_revaluations(db::Pool& pool, std::string_view company_id, std::string_view period) {
  auto c = pool.acquire();
  return store::invoice_rows_json(*c, company_id, period);
}

Json list_fx_treasury_revaluations(db::Pool& pool, std::string_view company_id, std::string_view period) {
  auto c = pool.acquire();
  return store::treasury_rows_json(*c, company_id, period);
}

}  // namespace tavorin::fx
