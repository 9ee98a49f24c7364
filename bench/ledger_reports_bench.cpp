// The ledger's reports over years of books posted through the ledger's own
// writer (the journals post_gl_journal makes, written by replace_gl_journal,
// one transaction per 5,000 journals whose stored sums are kept in a batch and
// checked against the lines, as a month's generation writes them): at scale 1
// ten years 2016-2025 with 1,000,000 ledger lines, of which March 2025 holds
// 20,000, 100,000 invoices to 1,000 clients, and received invoices from 300
// suppliers over the same ten years, taken in as the program takes them (a
// local fake ANAF's SPV inbox, then anaf_sync_spv): the target books' 50,000
// (kReceived says what they cost); most invoices of both sides paid,
// in part or whole, through add_payment and add_received_payment (Books::pay);
// TAVORIN_BENCH_SCALE=3 or 10 makes the history 3 or 10 times as long with as
// many lines a month (30 or 100 years ending in 2025), March 2025 and the
// invoices of both sides unchanged. The trial balance of 2025, the
// general ledger and the register of March, a page of the year's general
// ledger (every account's first entries, one account's second page), a
// partner's ledger. Each report is
// timed with its openings read from the stored monthly sums (/stored:1) and,
// for the figure before them, with every reader sent back to the lines
// (/stored:0: a stored sum marked as counting an irregular amount, which is
// what a reader then does); beside them the floor, the same rows read by
// sqlite3 through the database layer without a report's work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench_books.h"
#include "bench_received.h"
#include "commands/registry.h"
#include "db/pool.h"
#include "db/sqlite.h"
#include "fakes/bnr_fake.h"
#include "ledger/balances.h"
#include "ledger/balances_store.h"
#include "ledger/posting.h"
#include "ledger/reports.h"
#include "reports/aging.h"
#include "reports/dashboard.h"
#include "state/app.h"
#include "state/session.h"
#include "support/allocator.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/decimal.h"
#include "support/ids.h"

using namespace tavorin;

namespace {

int scale() {
  const char* v = std::getenv("TAVORIN_BENCH_SCALE");
  const int n = v ? std::atoi(v) : 1;
  return n == 3 || n == 10 ? n : 1;
}

constexpr int kLinesPerYear = 100000;
constexpr int kMarchLines = 20000;
constexpr int kLinesPerJournal = 5;
constexpr int kInvoices = 100000;
constexpr int kContacts = 1000;
// Received invoices over the same ten years, from 300 suppliers: as many as
// the target books hold. The program takes SPV messages in at some 250 to 300
// a second on a shared 15-core machine (the 50,000, listed and taken in by one
// synchronisation, in 193 s at load 10 to 12), so they add some 3 minutes of
// intake to making the books.
constexpr int kReceived = 50000;

// TAVORIN_BENCH_RECEIVED=<n> takes in n received invoices instead (50000: the
// target's; 0: none).
int received_count() {
  const char* v = std::getenv("TAVORIN_BENCH_RECEIVED");
  return v ? std::atoi(v) : kReceived;
}

// TAVORIN_BENCH_PAYMENTS=0 leaves every invoice of both sides unpaid, as the
// books were before their payments were recorded (Books::pay says which).
bool paid_books() {
  const char* v = std::getenv("TAVORIN_BENCH_PAYMENTS");
  return !v || std::string(v) != "0";
}

const char* const kAccounts[] = {"101",  "121",  "371",  "401",  "4111", "4426", "4427", "5121",
                                 "5311", "601",  "607",  "628",  "641",  "704",  "707",  "766"};

struct Books : bench::BenchBooks {
  std::string company_id;
  double seed_seconds = 0;
  long long lines = 0;
  long long received = 0;
  long long payments = 0, received_payments = 0;
  double payment_seconds = 0;

  Books() : BenchBooks("ledger-reports") {
    company_id = create_company();
    const int years = 10 * scale();
    const int first_year = 2026 - years;
    const int months = years * 12;
    lines = static_cast<long long>(kLinesPerYear) * years;
    const auto started = std::chrono::steady_clock::now();

    std::mt19937 rng(7);
    const int march_journals = kMarchLines / kLinesPerJournal;
    const long long other_journals = (lines - kMarchLines) / kLinesPerJournal;
    const int march_index = (2025 - first_year) * 12 + 2;
    auto c = app->state()->pool->acquire();
    std::unique_ptr<db::Transaction> tx;
    // Each transaction keeps its stored monthly sums as the month's generation
    // does: in memory, written once before the commit, instead of a trigger's
    // update of them for every line.
    std::unique_ptr<ledger::balances::Batch> sums;
    for (long long n = 0; n < march_journals + other_journals; ++n) {
      if (n % 5000 == 0) {
        if (tx) {
          sums->finish();
          tx->commit();
        }
        tx = std::make_unique<db::Transaction>(*c);
        sums = std::make_unique<ledger::balances::Batch>(*c);
      }
      char date[11];
      if (n < march_journals) {
        std::snprintf(date, sizeof date, "2025-03-%02d", static_cast<int>(1 + n % 31));
      } else {
        // The other months of the history, spread evenly.
        int k = static_cast<int>((n - march_journals) % (months - 1));
        int month = k >= march_index ? k + 1 : k;
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", first_year + month / 12, 1 + month % 12,
                      static_cast<int>(1 + n % 28));
      }
      const long a = 100 + static_cast<long>(rng() % 10000000), b = static_cast<long>(rng() % static_cast<unsigned>(a));
      // Debit a on a partner's account, credit b and a - b, debit a, credit a:
      // balanced, two accounts a side. One of 1,000 partners.
      const long amounts[kLinesPerJournal] = {a, b, a - b, a, a};
      const bool debit_side[kLinesPerJournal] = {true, false, false, true, false};
      ledger::GlPosting h;
      h.company_id = company_id;
      h.journal_id = "VANZARI";
      h.journal_type = "SALES";
      h.source_type = "INVOICE";
      h.source_id = "F-" + std::to_string(n);
      h.transaction_date = date;
      h.description = "Factura";
      h.partner_cui = "RO" + std::to_string(1000000 + static_cast<int>(rng() % 1000));
      std::vector<ledger::GlPostingLine> ls;
      for (int k = 0; k < kLinesPerJournal; ++k) {
        char text[32];
        std::snprintf(text, sizeof text, "%ld.%02ld", amounts[k] / 100, amounts[k] % 100);
        const auto amount = *support::Decimal::parse(text);
        const char* account = k == 0 ? (rng() % 2 ? "4111" : "401") : kAccounts[rng() % 16];
        ls.push_back({account, debit_side[k] ? amount : support::Decimal(), debit_side[k] ? support::Decimal() : amount});
      }
      post(*c, h, ls, *sums);
    }
    if (tx) {
      sums->finish();
      tx->commit();
    }
    seed_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Ten years of invoices, about 830 a month, to a thousand clients; one in a
    // thousand rejected by ANAF with its reason.
    db::Transaction itx(*c);
    auto contact = c->prepare(
        "INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES (?1, ?2, 'CUSTOMER', ?3, ?4)");
    for (int k = 0; k < kContacts; ++k) {
      contact.bind(1, "k-" + std::to_string(k)).bind(2, company_id).bind(3, "Client " + std::to_string(k) + " SRL");
      contact.bind(4, std::to_string(1000000 + k));
      contact.run();
      contact.reset();
    }
    auto invoice = c->prepare(
        "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
        "subtotal_amount, vat_amount, total_amount, status, rejection_reason) VALUES (?1, ?2, ?3, 'F', ?4, ?5, ?6, ?6, "
        "?7, ?8, ?9, ?10, ?11)");
    std::vector<IssuedInvoice> issued;
    issued.reserve(kInvoices);
    for (int n = 0; n < kInvoices; ++n) {
      const int month = n % 120;  // 2016-01 to 2025-12
      char date[11];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2016 + month / 12, 1 + month % 12, 1 + n % 28);
      const long net = 1000 + static_cast<long>(rng() % 5000000), vat = net * 19 / 100;
      char net_text[24], vat_text[24], total_text[24];
      std::snprintf(net_text, sizeof net_text, "%ld.%02ld", net / 100, net % 100);
      std::snprintf(vat_text, sizeof vat_text, "%ld.%02ld", vat / 100, vat % 100);
      std::snprintf(total_text, sizeof total_text, "%ld.%02ld", (net + vat) / 100, (net + vat) % 100);
      const bool rejected = n % 1000 == 999;
      if (!rejected) issued.push_back({new_id(), date, net + vat});
      invoice.bind(1, rejected ? new_id() : issued.back().id).bind(2, company_id).bind(3, "k-" + std::to_string(n % kContacts)).bind(4, n + 1);
      invoice.bind(5, "F-" + std::to_string(n + 1)).bind(6, date).bind(7, net_text).bind(8, vat_text).bind(9, total_text);
      invoice.bind(10, rejected ? "REJECTED" : "VALIDATED");
      if (rejected)
        invoice.bind(11, "Cod fiscal al cumpărătorului invalid");
      else
        invoice.bind_null(11);
      invoice.run();
      invoice.reset();
    }
    itx.commit();
    // Ten years of supplier invoices, through the SPV inbox and the program's intake.
    const auto intake = bench::receive_through_spv(*app, company_id, "RO12345674", "Firma Mea SRL",
                                                   {.count = received_count(), .first_year = 2016, .years = 10});
    received = intake.kept;
    std::fprintf(stderr, "books: %d received invoices through the SPV inbox: documents %.1f s, intake %.1f s (%.0f a second)\n",
                 intake.messages, intake.build_seconds, intake.sync_seconds,
                 intake.sync_seconds > 0 ? intake.messages / intake.sync_seconds : 0.0);
    if (paid_books()) pay(*c, issued);
    // Books kept over years live in the database file, not in the write-ahead
    // log that one large insert leaves behind.
    c->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    std::fprintf(stderr, "books: %lld ledger lines over %d years posted in %.1f s (%.1f us a line)\n", lines, years,
                 seed_seconds, seed_seconds * 1e6 / static_cast<double>(lines));
    // The stored sums the batches wrote against the lines, as the repair check reads them.
    {
      db::Transaction read(*c, db::Transaction::Mode::Deferred);
      const auto check = ledger::check_gl_balances(*c, company_id);
      if (check.differences != 0)
        throw std::runtime_error("stored sums differ from the lines: " + std::to_string(check.differences));
    }
    // Making ten or a hundred years of books outlasts the session's inactivity
    // limit: the administrator signs in again before the reports are asked.
    app->state()->session->start(kRoleAdmin, "bench", now_unix());
  }

  struct IssuedInvoice {
    std::string id, issue_date;
    long total_bani;
  };

  // The day `days` after `date` ("YYYY-MM-DD").
  static std::string day_after(const std::string& date, int days) {
    const auto d = dates::parse_date(date);
    return dates::to_text(std::chrono::year_month_day(std::chrono::sys_days(*d) + std::chrono::days(days)));
  }

  static std::string lei(long bani) {
    char text[24];
    std::snprintf(text, sizeof text, "%ld.%02ld", bani / 100, bani % 100);
    return text;
  }

  void record(const char* command, const char* invoice_key, const std::string& invoice_id, const std::string& amount,
              const std::string& paid_at, const char* method) {
    const Json args = {{invoice_key, invoice_id}, {"companyId", company_id}, {"amount", amount},
                       {"paidAt", paid_at},       {"method", method}};
    auto r = cmd::invoke(*app, command, {{"args", args}});
    if (!r.ok) throw std::runtime_error(std::string(command) + ": " + compact(r.value));
  }

  // The payments of the books, recorded one by one through add_payment and
  // add_received_payment as the payments screen records them (the amount as
  // typed, the day, the method; the currency the invoice's): of every ten
  // issued invoices seven paid whole in one payment from the day of issue to
  // 74 days after it, one in two parts (two fifths after 15 days, the rest
  // after 50), one in part (three tenths after 20 days) and one not at all,
  // so the invoices of the last weeks before a month's end are still open at
  // it; of every ten received invoices six paid whole after 30 days and one
  // half after 20. Some 100,000 payments of issued invoices.
  void pay(db::Connection& c, const std::vector<IssuedInvoice>& issued) {
    const auto started = std::chrono::steady_clock::now();
    for (std::size_t n = 0; n < issued.size(); ++n) {
      const auto& inv = issued[n];
      const int k = static_cast<int>(n % 10);
      if (k < 7) {
        record("add_payment", "invoiceId", inv.id, lei(inv.total_bani), day_after(inv.issue_date, static_cast<int>(n * 7 % 75)),
               n % 3 == 0 ? "card" : "transfer");
        ++payments;
      } else if (k == 7) {
        const long first = inv.total_bani * 2 / 5;
        record("add_payment", "invoiceId", inv.id, lei(first), day_after(inv.issue_date, 15), "transfer");
        record("add_payment", "invoiceId", inv.id, lei(inv.total_bani - first), day_after(inv.issue_date, 50), "transfer");
        payments += 2;
      } else if (k == 8 && inv.total_bani >= 10) {
        record("add_payment", "invoiceId", inv.id, lei(inv.total_bani * 3 / 10), day_after(inv.issue_date, 20), "transfer");
        ++payments;
      }
    }
    const double issued_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The received invoices as the intake stored them: their totals in their own currency.
    std::vector<std::tuple<std::string, std::string, std::string>> received_invoices;
    {
      auto q = c.prepare(
          "SELECT id, CAST(total_amount AS TEXT), issue_date FROM received_invoices WHERE company_id = ?1 ORDER BY "
          "issue_date, id");
      q.bind(1, company_id);
      while (q.step()) received_invoices.emplace_back(q.get_text(0), q.get_text(1), q.get_text(2));
    }
    const auto received_started = std::chrono::steady_clock::now();
    for (std::size_t n = 0; n < received_invoices.size(); ++n) {
      const auto& [id, total_text, issue_date] = received_invoices[n];
      const auto total = support::Decimal::parse(total_text);
      if (!total || total->is_zero() || total->is_negative()) continue;
      const int k = static_cast<int>(n % 10);
      std::optional<support::Decimal> amount;
      if (k < 6)
        amount = total->round_dp(2);
      else if (k == 6)
        amount = support::Decimal::divide(*total, support::Decimal::from_int(2), 2);
      if (!amount || amount->is_zero()) continue;
      record("add_received_payment", "receivedInvoiceId", id, amount->to_string(), day_after(issue_date, k < 6 ? 30 : 20),
             "transfer");
      ++received_payments;
    }
    const auto done = std::chrono::steady_clock::now();
    payment_seconds = std::chrono::duration<double>(done - started).count();
    std::fprintf(stderr,
                 "books: %lld payments of issued invoices through add_payment in %.1f s, %lld of received ones "
                 "through add_received_payment in %.1f s\n",
                 payments, issued_seconds, received_payments,
                 std::chrono::duration<double>(done - received_started).count());
  }

  // The journal post_gl_journal makes of the posting, written by the same
  // replace_gl_journal, its sums counted in the transaction's batch.
  static void post(db::Connection& c, const ledger::GlPosting& h, const std::vector<ledger::GlPostingLine>& lines,
                   ledger::balances::Batch& sums) {
    std::vector<ledger::GlEntry> entries;
    std::int64_t n = 0;
    for (const auto& l : lines) {
      ledger::GlEntry e = ledger::plain_gl_entry(++n, l.account_code, l.debit, l.credit);
      if (h.partner_cui && ledger::is_partner_account(l.account_code)) e.partner_cui = h.partner_cui;
      std::tie(e.customer_id, e.supplier_id) = ledger::partner_side_ids(l.account_code, e.partner_cui);
      entries.push_back(std::move(e));
    }
    ledger::GlJournal j;
    j.id = new_id();
    j.company_id = h.company_id;
    j.journal_id = h.journal_id;
    j.journal_type = h.journal_type;
    j.transaction_id = h.source_id;
    j.transaction_date = h.transaction_date;
    j.description = h.description;
    j.source_type = h.source_type;
    j.source_id = h.source_id;
    std::vector<ledger::GlEntryTexts> texts;
    for (const auto& e : entries) texts.push_back(ledger::gl_entry_texts(e));
    ledger::balances::Turnover posted;
    posted.add(j, entries, texts);
    sums.add(posted);
    ledger::replace_gl_journal(c, std::move(j), std::move(entries), "nota contabilă nu poate fi postată");
  }

  // Every reader of the stored sums sent back to the lines (false), or not.
  void use_stored(bool stored) {
    auto c = app->state()->pool->acquire();
    c->exec(std::string("UPDATE gl_balance SET irregular = ") + (stored ? "0" : "1") +
            "; UPDATE gl_partner_balance SET irregular = " + (stored ? "0" : "1"));
  }
};

Books& books() {
  static Books b;
  return b;
}

void run(benchmark::State& st, const char* name, const char* from, const char* to, const char* partner = nullptr) {
  auto& b = books();
  b.use_stored(st.range(0) != 0);
  Json args{{"companyId", b.company_id}, {"periodFrom", from}, {"periodTo", to}};
  if (partner) args["partnerCui"] = partner;
  b.time_checked(st, name, args);
  st.counters["lines"] = static_cast<double>(b.lines);
  b.use_stored(true);
}

#define LEDGER_BENCH(fn) \
  BENCHMARK(fn)->ArgName("stored")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime()

void BM_TrialBalanceYear(benchmark::State& st) { run(st, "trial_balance", "2025-01-01", "2025-12-31"); }
LEDGER_BENCH(BM_TrialBalanceYear);

void BM_TrialBalanceMonth(benchmark::State& st) { run(st, "trial_balance", "2025-03-01", "2025-03-31"); }
LEDGER_BENCH(BM_TrialBalanceMonth);

// A range that cuts through March: its lines are read, the months before from their sums.
void BM_TrialBalanceDays(benchmark::State& st) { run(st, "trial_balance", "2025-03-05", "2025-03-20"); }
LEDGER_BENCH(BM_TrialBalanceDays);

void BM_GeneralLedgerMonth(benchmark::State& st) { run(st, "general_ledger", "2025-03-01", "2025-03-31"); }
LEDGER_BENCH(BM_GeneralLedgerMonth);

void BM_JournalRegisterMonth(benchmark::State& st) { run(st, "journal_register", "2025-03-01", "2025-03-31"); }
LEDGER_BENCH(BM_JournalRegisterMonth);

// The screens' reads: the register's first and a late page of March (its
// 20,000 lines), and the general ledger of the year with each account's first
// hundred entries, then one account's next hundred. They should stay near the
// page's size whatever the month's or the year's.
void run_window(benchmark::State& st, const char* name, const char* from, const char* to, Json window) {
  auto& b = books();
  Json args{{"companyId", b.company_id}, {"periodFrom", from}, {"periodTo", to}};
  for (auto& [k, v] : window.items()) args[k] = v;
  b.time_checked(st, name, args);
  st.counters["lines"] = static_cast<double>(b.lines);
}
void BM_JournalRegisterMonthPage(benchmark::State& st) {
  run_window(st, "journal_register", "2025-03-01", "2025-03-31", {{"offset", st.range(0)}, {"limit", 100}});
}
BENCHMARK(BM_JournalRegisterMonthPage)->ArgName("offset")->Arg(0)->Arg(19000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
void BM_GeneralLedgerYearPage(benchmark::State& st) {
  run_window(st, "general_ledger", "2025-01-01", "2025-12-31", {{"limit", 100}});
}
BENCHMARK(BM_GeneralLedgerYearPage)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
void BM_GeneralLedgerYearAccountPage(benchmark::State& st) {
  run_window(st, "general_ledger", "2025-01-01", "2025-12-31", {{"accountCode", "4111"}, {"offset", 100}, {"limit", 100}});
}
BENCHMARK(BM_GeneralLedgerYearAccountPage)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// One partner of a thousand: its lines of the history make the opening.
void BM_PartnerLedgerMonth(benchmark::State& st) {
  run(st, "partner_ledger", "2025-03-01", "2025-03-31", "RO1000007");
}
LEDGER_BENCH(BM_PartnerLedgerMonth);

void BM_ProfitAndLossYear(benchmark::State& st) { run(st, "profit_and_loss", "2025-01-01", "2025-12-31"); }
LEDGER_BENCH(BM_ProfitAndLossYear);

void BM_BilantYear(benchmark::State& st) {
  auto& b = books();
  b.use_stored(st.range(0) != 0);
  b.time_checked(st, "bilant", {{"companyId", b.company_id}, {"periodFrom", "2025-01-01"}, {"periodTo", "2025-12-31"}});
  b.use_stored(true);
}
LEDGER_BENCH(BM_BilantYear);

// The floors: the rows each read takes, stepped through by sqlite3 without a
// report's work. /stored:1 the stored sums of the history and the month's
// lines, /stored:0 every line up to the end of the range, as the reports read
// before the sums were kept.
void floor_read(benchmark::State& st, const std::vector<std::pair<const char*, std::vector<std::string>>>& reads) {
  auto& b = books();
  auto c = b.app->state()->pool->acquire();
  long long rows = 0;
  for (auto _ : st) {
    rows = 0;
    for (const auto& [sql, params] : reads) {
      auto q = c->prepare(sql);
      for (std::size_t i = 0; i < params.size(); ++i) q.bind(static_cast<int>(i + 1), params[i]);
      while (q.step()) ++rows;
    }
  }
  st.counters["rows"] = static_cast<double>(rows);
}

void BM_FloorTrialBalanceMonth(benchmark::State& st) {
  const std::string co = books().company_id;
  if (st.range(0) != 0)
    floor_read(st, {{"SELECT period, account_code, debit_cents, credit_cents FROM gl_balance WHERE company_id = ?1 "
                     "AND period <= ?2",
                     {co, "2025-03"}}});
  else
    floor_read(st, {{"SELECT e.account_code, e.debit, e.credit, j.transaction_date < ?2 FROM gl_journal j "
                     "JOIN gl_entry e ON e.journal_pk = j.id WHERE j.company_id = ?1 AND j.transaction_date <= ?3",
                     {co, "2025-03-01", "2025-03-31"}}});
}
LEDGER_BENCH(BM_FloorTrialBalanceMonth);

void BM_FloorGeneralLedgerMonth(benchmark::State& st) {
  const std::string co = books().company_id;
  const char* month_lines =
      "SELECT e.journal_pk, j.transaction_date, j.journal_id, j.transaction_id, j.description, e.account_code, "
      "e.debit, e.credit, e.partner_cui FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE "
      "j.company_id = ?1 AND j.transaction_date >= ?2 AND j.transaction_date <= ?3 ORDER BY j.transaction_date, "
      "j.transaction_id, e.record_id";
  if (st.range(0) != 0)
    floor_read(st, {{"SELECT account_code, debit_cents, credit_cents FROM gl_balance WHERE company_id = ?1 AND "
                     "period < ?2",
                     {co, "2025-03"}},
                    {month_lines, {co, "2025-03-01", "2025-03-31"}}});
  else
    floor_read(st, {{"SELECT e.account_code, e.debit, e.credit FROM gl_entry e JOIN gl_journal j ON j.id = "
                     "e.journal_pk WHERE j.company_id = ?1 AND j.transaction_date < ?2",
                     {co, "2025-03-01"}},
                    {month_lines, {co, "2025-03-01", "2025-03-31"}}});
}
LEDGER_BENCH(BM_FloorGeneralLedgerMonth);

// The floor of the year's first page of the general ledger: the stored sums of
// the history up to the year's end (each account's opening, totals and count),
// then the lines of January in the ledger's order, their accounts and amounts
// alone (the walk to each account's first hundred entries).
void BM_FloorGeneralLedgerYearPage(benchmark::State& st) {
  const std::string co = books().company_id;
  floor_read(st, {{"SELECT period, account_code, debit_cents, credit_cents, lines FROM gl_balance WHERE "
                   "company_id = ?1 AND period <= ?2",
                   {co, "2025-12"}},
                  {"SELECT e.rowid, e.account_code, e.debit, e.credit FROM gl_journal j JOIN gl_entry e ON "
                   "e.journal_pk = j.id WHERE j.company_id = ?1 AND j.transaction_date >= ?2 AND "
                   "j.transaction_date < ?3 ORDER BY j.transaction_date, j.transaction_id, e.record_id, e.rowid",
                   {co, "2025-01-01", "2025-02"}}});
}
BENCHMARK(BM_FloorGeneralLedgerYearPage)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// The floor of the aged receivables: the open invoices and the payments up to
// the day, as the report reads them (from the index holding the columns it
// reads), without its work. /sorted:1 the invoices' own rows in the report's
// order (by partner, due date), as it read them before.
void BM_FloorAgingReceivables(benchmark::State& st) {
  const std::string co = books().company_id;
  const std::string invoices =
      st.range(0) != 0
          ? "SELECT id, full_number, contact_id, due_date, CAST(total_amount AS TEXT), currency, exchange_rate "
            "FROM invoices WHERE company_id = ?1 AND status IN ('VALIDATED','SUBMITTED','QUEUED') AND "
            "issue_date <= ?2 ORDER BY contact_id, due_date, id"
          : "SELECT id, contact_id, due_date, CAST(total_amount AS TEXT), currency, exchange_rate FROM invoices "
            "INDEXED BY idx_invoices_aging WHERE company_id = ?1 AND status IN ('VALIDATED','SUBMITTED','QUEUED') "
            "AND issue_date <= ?2";
  floor_read(st, {{invoices.c_str(), {co, "2025-03-31"}},
                  {"SELECT invoice_id, CAST(amount AS TEXT) FROM payments WHERE company_id = ?1 AND "
                   "substr(paid_at,1,10) <= ?2",
                   {co, "2025-03-31"}}});
}
BENCHMARK(BM_FloorAgingReceivables)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// The aged payables of March 2025 over the books' received invoices, and
// their floor: the received invoices up to the day in the report's order and
// the payments made to suppliers by then, read by sqlite3 as the report reads
// them.
void BM_AgingPayables(benchmark::State& st) {
  auto& b = books();
  b.time_checked(st, "aging_report", {{"companyId", b.company_id}, {"direction", "PAYABLE"}, {"asOf", "2025-03-31"}});
  st.counters["received"] = static_cast<double>(b.received);
}
BENCHMARK(BM_AgingPayables)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

void BM_FloorAgingPayables(benchmark::State& st) {
  const std::string co = books().company_id;
  floor_read(st, {{"SELECT id, COALESCE(NULLIF(document_number,''), COALESCE(series,'') || COALESCE(number,'')), "
                   "issuer_cui, issuer_name, CAST(total_amount AS TEXT), issue_date, currency, exchange_rate FROM "
                   "received_invoices WHERE company_id = ?1 AND issue_date <= ?2 ORDER BY issuer_cui, issue_date, id",
                   {co, "2025-03-31"}},
                  {"SELECT received_invoice_id, CAST(amount AS TEXT) FROM received_invoice_payments WHERE "
                   "company_id = ?1 AND substr(paid_at,1,10) <= ?2",
                   {co, "2025-03-31"}}});
}
BENCHMARK(BM_FloorAgingPayables)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// The received invoices' screen: its one list call (the newest 1,001, as the
// page asks them; /0) and the whole list the purchases journal asks (/1,
// the command's default page). Beside it the floor: the count and the rows
// of the screen's page read by sqlite3.
void BM_ReceivedList(benchmark::State& st) {
  auto& b = books();
  Json filter = {{"companyId", b.company_id}};
  if (st.range(0) == 0) filter["page"] = {{"offset", 0}, {"limit", 1001}};
  st.SetLabel(st.range(0) == 0 ? "screen page of 1001" : "default page");
  b.time_checked(st, "list_received_invoices", {{"filter", filter}});
  st.counters["received"] = static_cast<double>(b.received);
}
BENCHMARK(BM_ReceivedList)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

void BM_FloorReceivedList(benchmark::State& st) {
  const std::string co = books().company_id;
  floor_read(st, {{"SELECT COUNT(*) FROM received_invoices WHERE company_id = ?1", {co}},
                  {"SELECT id, company_id, anaf_download_id, anaf_index, issuer_cui, issuer_name, series, number, "
                   "document_number, total_amount, net_amount, vat_amount, currency, exchange_rate, issue_date, "
                   "due_date, xml_path, pdf_path, status, intra_eu_kind, COALESCE(is_advance, 0), downloaded_at, "
                   "created_at, COALESCE(booked_on, issue_date) FROM received_invoices WHERE company_id = ?1 "
                   "ORDER BY issue_date DESC LIMIT 1001",
                   {co}}});
}
BENCHMARK(BM_FloorReceivedList)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// The VAT return and the informative statement of March 2025, whose
// purchases are the month's received invoices among the ten years of them.
void BM_DeclarationsMonth(benchmark::State& st) {
  auto& b = books();
  const char* command = st.range(0) == 0 ? "compute_d300" : "compute_d394";
  st.SetLabel(command);
  b.time_checked(st, command, {{"companyId", b.company_id}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}});
}
BENCHMARK(BM_DeclarationsMonth)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

namespace {

// The overview's ledger figures of one month, as a cold load asks them: the
// trial balance without the VAT closings, the profit and loss of the month and
// of the month before, and one per month of the six-month trend. Counters:
// the commands issued and the bytes of their answers.
void BM_DashboardLedgerFigures(benchmark::State& st) {
  auto& b = books();
  b.use_stored(st.range(0) != 0);
  std::vector<std::pair<std::string, std::string>> calls;
  auto range = [&](const char* name, const char* from, const char* to, bool exclude = false) {
    Json args{{"companyId", b.company_id}, {"periodFrom", from}, {"periodTo", to}};
    if (exclude) args["excludeSourceTypes"] = Json::array({"VAT_CLOSE"});
    calls.emplace_back(name, compact(args));
  };
  range("trial_balance", "2025-03-01", "2025-03-31", true);
  range("profit_and_loss", "2025-03-01", "2025-03-31");
  range("profit_and_loss", "2025-02-01", "2025-02-28");
  const char* const trend[][2] = {{"2024-10-01", "2024-10-31"}, {"2024-11-01", "2024-11-30"},
                                  {"2024-12-01", "2024-12-31"}, {"2025-01-01", "2025-01-31"},
                                  {"2025-02-01", "2025-02-28"}, {"2025-03-01", "2025-03-31"}};
  for (const auto& m : trend) range("profit_and_loss", m[0], m[1]);
  std::size_t bytes = 0;
  for (auto _ : st) {
    bytes = 0;
    for (const auto& [name, body] : calls) {
      auto text = cmd::wire_text(cmd::invoke_raw(*b.app, name, body));
      bytes += text.size();
      benchmark::DoNotOptimize(text);
    }
  }
  st.counters["commands"] = static_cast<double>(calls.size());
  st.counters["bytes"] = static_cast<double>(bytes);
  b.use_stored(true);
}
BENCHMARK(BM_DashboardLedgerFigures)->ArgName("stored")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

namespace {

// The central bank's rate of the ceilings, from a local fake over HTTPS on
// loopback: the daily file of the bench's "today" and the archive of 2024.
struct CeilingFeed {
  fakes::FakeBnr bnr;
  CeilingFeed() {
    bnr.set_document(fakes::FakeBnr::archive_path(2024),
                     fakes::FakeBnr::archive_xml(fakes::FakeBnr::weekdays(2024, {{"EUR", "4.9741"}}, "2024-01-03", "")));
    bnr.set_document(fakes::FakeBnr::daily_path(), fakes::FakeBnr::daily_xml({"2025-03-31", {{"EUR", "4.9765"}}}));
  }
};

// A cold load of the overview on a day of March 2025, every command the page
// starts when nothing is cached, all at once as the page starts them (the
// ceiling's status waits for its rate). Timed until the last answer is in,
// which is when the last card can fill; the page's own rendering is not in
// the figure. /page:0 is the page as it asked before its figures came in one
// answer (the balance sheet of the month and of each month of the cash
// trend, the trial balance without the VAT closings, the profit and loss of
// the month, the month before and the trend, both ages), /page:1 the page as
// it asks now (get_dashboard_figures). Counters: the commands issued, the
// bytes of their answers and the slowest single command.
void BM_DashboardColdLoad(benchmark::State& st) {
  auto& b = books();
  b.use_stored(true);
  const bool one_call = st.range(0) != 0;
  static CeilingFeed feed;
  setenv("TAVORIN_BNR_BASE_URL", feed.bnr.base().c_str(), 1);
  setenv("TAVORIN_BNR_CA_FILE", feed.bnr.ca_file().c_str(), 1);
  const std::string& co = b.company_id;
  using Call = std::pair<std::string, std::string>;
  std::vector<Call> calls;
  auto add = [&](const char* name, Json args) { calls.emplace_back(name, compact(args)); };
  auto range = [&](const char* name, const char* from, const char* to) {
    add(name, {{"companyId", co}, {"periodFrom", from}, {"periodTo", to}});
  };
  add("list_companies", Json::object());
  add("list_invoices", {{"filter", {{"companyId", co}, {"page", {{"offset", 0}, {"limit", 10}}}}}});
  add("list_invoices",
      {{"filter", {{"companyId", co}, {"statuses", Json::array({"REJECTED"})}, {"page", {{"offset", 0}, {"limit", 1}}}}}});
  add("list_notifications", {{"onlyUnread", false}});
  // The page read every partner of the company to name its table's clients,
  // until the invoice rows came with their client's name.
  if (!one_call) add("list_contacts", {{"filter", {{"companyId", co}}}});
  add("vat_registration_status", {{"companyId", co}, {"year", 2025}});
  add("intrastat_status", {{"companyId", co}, {"asOf", "2025-03-15"}});
  if (one_call) {
    add("get_dashboard_figures", {{"companyId", co}, {"month", "2025-03"}, {"trendTo", "2025-03"}});
  } else {
    add("trial_balance", {{"companyId", co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"},
                          {"excludeSourceTypes", Json::array({"VAT_CLOSE"})}});
    range("profit_and_loss", "2025-03-01", "2025-03-31");
    range("profit_and_loss", "2025-02-01", "2025-02-28");
    range("bilant", "2025-03-01", "2025-03-31");
    const char* const trend[][2] = {{"2024-10-01", "2024-10-31"}, {"2024-11-01", "2024-11-30"},
                                    {"2024-12-01", "2024-12-31"}, {"2025-01-01", "2025-01-31"},
                                    {"2025-02-01", "2025-02-28"}, {"2025-03-01", "2025-03-31"}};
    for (const auto& m : trend) range("profit_and_loss", m[0], m[1]);
    for (const auto& m : trend) range("bilant", m[0], m[1]);
    for (const char* direction : {"RECEIVABLE", "PAYABLE"})
      add("aging_report", {{"companyId", co}, {"direction", direction}, {"asOf", "2025-03-31"}});
  }
  const std::string rate_args = compact(Json{{"currency", "EUR"}, {"date", "2024-12-31"}});
  for (const auto& [name, body] : calls) {
    auto r = cmd::invoke_raw(*b.app, name, body);
    if (!r.ok) {
      st.SkipWithError((name + ": " + cmd::wire_text(std::move(r)).substr(0, 200)).c_str());
      return;
    }
  }
  std::size_t bytes = 0;
  double slowest = 0;
  std::string slowest_name;
  for (auto _ : st) {
    std::vector<std::future<std::pair<std::size_t, double>>> answers;
    auto timed = [&b](std::string name, std::string body) {
      const auto t0 = std::chrono::steady_clock::now();
      const std::size_t n = cmd::wire_text(cmd::invoke_raw(*b.app, name, body)).size();
      return std::make_pair(n, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    };
    for (const auto& [name, body] : calls) answers.push_back(std::async(std::launch::async, timed, name, body));
    // The rate, then the micro-enterprise ceiling at that rate.
    answers.push_back(std::async(std::launch::async, [&b, &rate_args, &co] {
      const auto t0 = std::chrono::steady_clock::now();
      const std::string rate = cmd::wire_text(cmd::invoke_raw(*b.app, "fetch_bnr_rate", rate_args));
      const std::string status = cmd::wire_text(cmd::invoke_raw(
          *b.app, "tax_regime_status", compact(Json{{"companyId", co}, {"year", 2025}, {"eurRon", Json::parse(rate)}})));
      return std::make_pair(rate.size() + status.size(),
                            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }));
    bytes = 0;
    for (std::size_t i = 0; i < answers.size(); ++i) {
      const auto [n, ms] = answers[i].get();
      bytes += n;
      if (ms > slowest) {
        slowest = ms;
        slowest_name = i < calls.size() ? calls[i].first : "tax_regime_status";
      }
    }
  }
  st.counters["commands"] = static_cast<double>(calls.size() + 2);
  st.counters["bytes"] = static_cast<double>(bytes);
  st.counters["slowest_ms"] = slowest;
  st.SetLabel("slowest: " + slowest_name);
}
BENCHMARK(BM_DashboardColdLoad)->ArgName("page")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// Each command of the overview alone, one after the other: every one should
// answer within 100 ms on the ten-year books.
void BM_DashboardCommandAlone(benchmark::State& st) {
  auto& b = books();
  b.use_stored(true);
  const std::string& co = b.company_id;
  const std::pair<const char*, Json> calls[] = {
      {"get_dashboard_figures", {{"companyId", co}, {"month", "2025-03"}, {"trendTo", "2025-03"}}},
      {"aging_report", {{"companyId", co}, {"direction", "RECEIVABLE"}, {"asOf", "2025-03-31"}}},
      {"aging_report", {{"companyId", co}, {"direction", "PAYABLE"}, {"asOf", "2025-03-31"}}},
      {"bilant", {{"companyId", co}, {"periodFrom", "2025-03-01"}, {"periodTo", "2025-03-31"}}},
      {"list_contacts", {{"filter", {{"companyId", co}}}}},
      {"tax_regime_status", {{"companyId", co}, {"year", 2025}, {"eurRon", 4.9741}}},
  };
  const auto& [name, args] = calls[st.range(0)];
  st.SetLabel(name == std::string("aging_report") ? std::string(name) + " " + args["direction"].get<std::string>() : name);
  b.time_checked(st, name, args);
}
BENCHMARK(BM_DashboardCommandAlone)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// The parts of get_dashboard_figures, each timed alone in a read transaction
// as the call makes them, to see where its time goes: /0 the trial balances of
// the month, the trend and the month without the VAT closings (one read of the
// stored sums), /1 the six profit and loss figures, /2 the aged receivables'
// totals, /3 the aged payables' totals.
void BM_DashboardParts(benchmark::State& st) {
  auto& b = books();
  b.use_stored(true);
  const std::string& co = b.company_id;
  const char* const names[] = {"trial balances", "profit and loss x6", "receivables", "payables"};
  st.SetLabel(names[st.range(0)]);
  auto c = b.app->state()->pool->acquire();
  const std::vector<ledger::TurnoverRange> ranges = {
      {"2025-03-01", "2025-03-31"}, {"2024-10-01", "2024-10-31"}, {"2024-11-01", "2024-11-30"},
      {"2024-12-01", "2024-12-31"}, {"2025-01-01", "2025-01-31"}, {"2025-02-01", "2025-02-28"},
      {"2025-03-01", "2025-03-31", {std::string(ledger::kVatCloseSource)}}};
  for (auto _ : st) {
    db::Transaction tx(*c, db::Transaction::Mode::Deferred);
    switch (st.range(0)) {
      case 0:
        benchmark::DoNotOptimize(ledger::trial_balances_rows(*c, co, ranges));
        break;
      case 1:
        for (std::size_t i = 1; i < ranges.size(); ++i)
          benchmark::DoNotOptimize(
              ledger::compute_profit_and_loss(*c, co, "PROFIT", ranges[i].first, ranges[i].last).to_json());
        break;
      case 2:
        benchmark::DoNotOptimize(
            reports::compute_aging_totals(*c, co, "2025-03-31", reports::AgingDirection::Receivable));
        break;
      default:
        benchmark::DoNotOptimize(reports::compute_aging_totals(*c, co, "2025-03-31", reports::AgingDirection::Payable));
    }
    tx.commit();
  }
}
BENCHMARK(BM_DashboardParts)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

namespace {

// The books for the screens' page loads in Chromium (bench/page_loads_bench.mjs):
// with TAVORIN_BENCH_SAVE_DB set, the same books and 20,000 products made
// through create_product are copied to that file for the program to serve.
// Without it nothing is done.
void BM_SaveBooksForPages(benchmark::State& st) {
  const char* target = std::getenv("TAVORIN_BENCH_SAVE_DB");
  if (!target) {
    for (auto _ : st) {
    }
    st.SetLabel("TAVORIN_BENCH_SAVE_DB not set");
    return;
  }
  auto& b = books();
  for (auto _ : st) {
    auto c = b.app->state()->pool->acquire();
    long long have = 0;
    {
      auto n = c->prepare("SELECT COUNT(*) FROM products WHERE company_id = ?1");
      n.bind(1, b.company_id);
      n.step();
      have = n.get_int(0);
    }
    for (long long i = have; i < 20000; ++i) {
      char name[64], code[32];
      std::snprintf(name, sizeof name, "Articol %05lld %s", i, i % 7 == 0 ? "Șurub" : "Piesă");
      std::snprintf(code, sizeof code, "ART-%05lld", i);
      Json in = {{"name", name}, {"code", code}, {"unitPrice", "12.50"}};
      auto r = cmd::invoke(*b.app, "create_product", {{"companyId", b.company_id}, {"input", in}});
      if (!r.ok) {
        st.SkipWithError(("create_product: " + compact(r.value)).c_str());
        return;
      }
    }
    std::filesystem::remove(target);
    auto save = c->prepare("VACUUM INTO ?1");
    save.bind(1, target);
    save.run();
  }
  st.SetLabel(b.company_id);
}
BENCHMARK(BM_SaveBooksForPages)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

namespace {

// The invoices' text search over the books' 100,000 invoices: a number that
// matches eleven (F-4242 and F-42420 to F-42429), a note's word none has, and
// two characters every number holds. Beside it the floor: the same rows read
// by sqlite3.
const char* const kSearches[] = {"F-4242", "avans", "F-"};

void BM_InvoiceSearch(benchmark::State& st) {
  auto& b = books();
  const char* text = kSearches[st.range(0)];
  st.SetLabel(text);
  b.time_checked(st, "list_invoices",
                 {{"filter", {{"companyId", b.company_id}, {"query", text}, {"page", {{"offset", 0}, {"limit", 50}}}}}});
}
BENCHMARK(BM_InvoiceSearch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

// /0: the LIKE over every invoice of the company the list read before; /1:
// the search table the list reads now.
void BM_FloorInvoiceSearch(benchmark::State& st) {
  const std::string co = books().company_id;
  const std::string text = kSearches[st.range(0) / 2];
  st.SetLabel(text + (st.range(0) % 2 ? " search table" : " LIKE over all"));
  if (st.range(0) % 2)
    floor_read(st, {{"SELECT rowid FROM invoice_search WHERE full_number LIKE '%' || ?1 || '%' UNION "
                     "SELECT rowid FROM invoice_search WHERE notes LIKE '%' || ?1 || '%'",
                     {text}}});
  else
    floor_read(st, {{"SELECT id FROM invoices WHERE company_id = ?1 AND (full_number LIKE '%' || ?2 || '%' OR notes "
                     "LIKE '%' || ?2 || '%')",
                     {co, text}}});
}
BENCHMARK(BM_FloorInvoiceSearch)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace

namespace {

// The path of the books saved for the benches below (TAVORIN_BENCH_AGING_DB);
// none, the bench run empty and its label saying why, when it is not set.
const char* saved_books(benchmark::State& st) {
  const char* path = std::getenv("TAVORIN_BENCH_AGING_DB");
  if (!path) {
    for (auto _ : st) {
    }
    st.SetLabel("TAVORIN_BENCH_AGING_DB not set");
  }
  return path;
}

// The first company of those books, whose figures the benches read.
std::string first_company(db::Connection& c) {
  auto q = c.prepare("SELECT id FROM companies ORDER BY rowid LIMIT 1");
  return q.step() ? q.get_text(0) : std::string();
}

// The aged receivables' and payables' totals on a database saved before
// (TAVORIN_BENCH_AGING_DB, e.g. by BM_SaveBooksForPages; its first company),
// read as the overview reads them: /0 receivables, /1 payables; and the aged
// balance with its partners' lines: /2 receivables, /3 payables. Without it
// nothing is done.
void BM_AgingOnSavedBooks(benchmark::State& st) {
  const char* path = saved_books(st);
  if (!path) return;
  auto c = db::Connection::open(path);
  const std::string co = first_company(c);
  const auto d = st.range(0) % 2 == 0 ? reports::AgingDirection::Receivable : reports::AgingDirection::Payable;
  const bool lines = st.range(0) >= 2;
  reports::AgingReport r;
  for (auto _ : st) {
    db::Transaction tx(c, db::Transaction::Mode::Deferred);
    r = lines ? reports::compute_aging(c, co, "2025-03-31", d) : reports::compute_aging_totals(c, co, "2025-03-31", d);
    tx.commit();
  }
  st.SetLabel(r.totals.total);
}
BENCHMARK(BM_AgingOnSavedBooks)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// get_dashboard_figures of March 2025 on the same saved books
// (TAVORIN_BENCH_AGING_DB), in one read transaction as the command makes it:
// /0 every figure on the one connection, /1 the payables' ages read beside on
// a second connection of the pool, /2 also the receivables' payments and the
// ledger's figures on a third that sees the same books, as the command reads
// them (counter same_books: the share of calls that had it).
void BM_DashboardOnSavedBooks(benchmark::State& st) {
  const char* path = saved_books(st);
  if (!path) return;
  db::PoolOptions o;
  o.path = path;
  const auto pool = db::Pool::open(o);
  auto c = pool->acquire();
  const std::string co = first_company(*c);
  const reports::DashboardRequest req{co, "PROFIT", "2025-03", "2025-03"};
  Json j;
  long long beside = 0;
  for (auto _ : st) {
    if (st.range(0) == 2) {
      // As the command: the connection of the same books asked for before the first read.
      reports::SameBooksBeside same(*pool);
      db::Transaction tx(*c, db::Transaction::Mode::Deferred);
      j = reports::dashboard_figures(*c, *pool, req, same);
      tx.commit();
      beside += same.used();
      continue;
    }
    db::Transaction tx(*c, db::Transaction::Mode::Deferred);
    j = st.range(0) == 0 ? reports::dashboard_figures(*c, req) : reports::dashboard_figures(*c, *pool, req);
    tx.commit();
  }
  if (st.range(0) == 2) st.counters["same_books"] = static_cast<double>(beside) / static_cast<double>(st.iterations());
  st.SetLabel(j["receivables"]["totals"]["totalOutstanding"].get<std::string>() + " / " +
              j["payables"]["totals"]["totalOutstanding"].get<std::string>());
}
BENCHMARK(BM_DashboardOnSavedBooks)->ArgName("beside")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// The aged balance of the receivables with its partners' lines, as
// aging_report reads it, on the same saved books (TAVORIN_BENCH_AGING_DB): /0
// on one connection, /1 with the payments read on a second that sees the same
// books (counter same_books: the share of calls that had it).
void BM_ReceivablesAgingOnSavedBooks(benchmark::State& st) {
  const char* path = saved_books(st);
  if (!path) return;
  db::PoolOptions o;
  o.path = path;
  const auto pool = db::Pool::open(o);
  auto c = pool->acquire();
  const std::string co = first_company(*c);
  reports::AgingReport r;
  long long beside = 0;
  for (auto _ : st) {
    if (st.range(0) == 0) {
      db::Transaction tx(*c, db::Transaction::Mode::Deferred);
      r = reports::compute_aging(*c, co, "2025-03-31", reports::AgingDirection::Receivable);
      tx.commit();
      continue;
    }
    reports::SameBooksBeside same(*pool);
    db::Transaction tx(*c, db::Transaction::Mode::Deferred);
    r = reports::receivables_aging(*c, same, co, "2025-03-31", true);
    tx.commit();
    beside += same.used();
  }
  if (st.range(0) == 1) st.counters["same_books"] = static_cast<double>(beside) / static_cast<double>(st.iterations());
  st.counters["lines"] = static_cast<double>(r.rows.size());
  st.SetLabel(r.totals.total);
}
BENCHMARK(BM_ReceivablesAgingOnSavedBooks)->ArgName("beside")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

// The floor of the overview's two ages on the same saved books: the rows
// their reads take, stepped by sqlite3 without the ageing's work, as
// BM_FloorAgingReceivables steps them: /0 the invoices and the payments of
// the receivables, /1 the received invoices and their payments.
void BM_FloorAgesOnSavedBooks(benchmark::State& st) {
  const char* path = saved_books(st);
  if (!path) return;
  auto c = db::Connection::open(path);
  const std::string co = first_company(c);
  const std::vector<const char*> reads =
      st.range(0) == 0
          ? std::vector<const char*>{"SELECT CAST(id AS TEXT), NULL, CAST(due_date AS TEXT), CAST(total_amount AS TEXT), "
                                     "CAST(currency AS TEXT), exchange_rate FROM invoices INDEXED BY idx_invoices_aging "
                                     "WHERE company_id = ?1 AND status IN ('VALIDATED','SUBMITTED','QUEUED') AND "
                                     "issue_date <= ?2",
                                     "SELECT invoice_id, CAST(amount AS TEXT) FROM payments WHERE company_id = ?1 AND "
                                     "paid_at < ?3"}
          : std::vector<const char*>{"SELECT id, issuer_cui, CAST(total_amount AS TEXT), issue_date, currency, "
                                     "exchange_rate FROM received_invoices WHERE company_id = ?1 AND issue_date <= ?2",
                                     "SELECT received_invoice_id, CAST(amount AS TEXT) FROM received_invoice_payments "
                                     "WHERE company_id = ?1 AND paid_at < ?3"};
  long long rows = 0;
  for (auto _ : st) {
    db::Transaction tx(c, db::Transaction::Mode::Deferred);
    rows = 0;
    for (const char* sql : reads) {
      auto q = c.prepare(sql);
      q.bind(1, co);
      if (std::string_view(sql).find("?2") != std::string_view::npos) q.bind(2, "2025-03-31");
      if (std::string_view(sql).find("?3") != std::string_view::npos) q.bind(3, "2025-04-01");
      while (q.step()) ++rows;
    }
    tx.commit();
  }
  st.counters["rows"] = static_cast<double>(rows);
  st.SetLabel(st.range(0) == 0 ? "receivables" : "payables");
}
BENCHMARK(BM_FloorAgesOnSavedBooks)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
