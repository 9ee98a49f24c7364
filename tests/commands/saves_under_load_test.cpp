// Eight clients of the same books save at once, each on a thread of its own
// through the commands (the road the bridge takes: guard, dispatcher, pool),
// while the heaviest work of a month runs beside them: an import of 50,000
// invoices from another program (a SAGA file staged, then committed; or the
// invoices CSV checked, then written), the month's ledger generation and then
// the month's official D406 file. No save waits a second. None is refused
// but those into the month once its D406 began, and those with the filing's
// reason: the export locks the month first, then posts, reads and files it.
// The file is written and holds the month as the books end with it.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/declarations.h"
#include "support/write_lock_probe.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;

namespace {

using Steady = std::chrono::steady_clock;

// How long one call of a client may take. The test runs with no other test
// beside it (a timed test), so what a save waits is the long work's doing.
constexpr double kLongestSaveMs = 1000.0;
constexpr int kImportedRows = 50000;
constexpr int kMonthsInvoices = 60, kMonthsReceived = 30;
constexpr const char* kNovemberLocked = "Perioada noiembrie 2026 este blocată de declarația SAFT depusă";

books::CompanyOptions with_representative() {
  books::CompanyOptions o;
  o.rep_last = "Pop";
  o.rep_first = "Ana";
  return o;
}

// The invoices of another program's CSV export: `rows` issued invoices of
// one line to the default customer, dated over the first half of December
// (after the month the D406 files), numbered IMP-1, IMP-2, ...
std::string invoices_csv(int rows) {
  std::string s =
      "company_cui;customer_cui;customer_name;series;number;issue_date;due_date;item_name;qty;unit;unit_price;"
      "vat_rate\n";
  s.reserve(static_cast<std::size_t>(rows) * 110);
  char line[200];
  for (int i = 1; i <= rows; ++i) {
    const int day = 1 + i % 14;
    std::snprintf(line, sizeof line,
                  "RO12345674;RO18547290;Client SRL;IMP;%d;2026-12-%02d;2026-12-%02d;Servicii %d;%d;buc;%d.%02d;21\n",
                  i, day, day, i % 97, 1 + i % 5, 10 + i % 900, i % 100);
    s += line;
  }
  return s;
}

// One call of a client: how long it took, whether it was refused and why,
// and when it began and ended.
struct TimedCall {
  const char* command;
  double ms;
  bool ok;
  std::string reply;
  Steady::time_point began, ended;
};

// A client saving one kind of document again and again, every 200 ms, on a
// thread of its own; every command it calls is timed on its own.
struct Client {
  const char* what;
  bool into_month;  // its documents are November's, the month the D406 files
  std::function<void(int, const std::function<cmd::Reply(const char*, const Json&)>&)> save;
  std::vector<TimedCall> calls;
};

class Clients {
 public:
  Clients(books::Books& b, std::vector<Client>& clients) : b_(b), clients_(clients) {
    for (auto& c : clients_) threads_.emplace_back([this, &c] { run(c); });
  }
  ~Clients() { stop(); }
  void stop() {
    stop_ = true;
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }

 private:
  void run(Client& c) {
    const auto call = [&](const char* command, const Json& args) {
      const auto t0 = Steady::now();
      cmd::Reply r = b_.t.call(command, args);
      const auto t1 = Steady::now();
      c.calls.push_back({command, std::chrono::duration<double, std::milli>(t1 - t0).count(), r.ok,
                         r.ok ? std::string() : compact(r.value), t0, t1});
      return r;
    };
    for (int i = 0; !stop_; ++i) {
      const auto t0 = Steady::now();
      c.save(i, call);
      std::this_thread::sleep_until(t0 + std::chrono::milliseconds(200));
    }
  }
  books::Books& b_;
  std::vector<Client>& clients_;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

double ms_since(Steady::time_point t0) { return std::chrono::duration<double, std::milli>(Steady::now() - t0).count(); }

// The p-th percentile of the calls' times (p in 0..100).
double percentile(std::vector<double> ms, double p) {
  if (ms.empty()) return 0;
  std::sort(ms.begin(), ms.end());
  return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p / 100.0 * static_cast<double>(ms.size())))];
}

// The two roads an accountant brings another program's invoices by: a file
// staged, looked over and committed (import_wave_c_stage, then
// import_wave_c_commit), or the invoices CSV checked and then written
// (import_invoices_csv, a dry run first as the page's preview does).
enum class Road { Staged, Csv };

// The roads whose import runs beside the clients: TAVORIN_LOAD_IMPORTS names
// them ("staged", "csv", "staged,csv"; "none" runs the month's work beside
// the clients with no import, to see it on its own). Unset: both, each
// writing in parts of bounded time.
const char* imports_named() { return std::getenv("TAVORIN_LOAD_IMPORTS"); }
bool import_runs(Road road) {
  const char* named = imports_named();
  if (!named) return true;
  const std::string list = "," + std::string(named) + ",";
  return list.find(road == Road::Staged ? ",staged," : ",csv,") != std::string::npos;
}
bool no_import_wanted() {
  const char* named = imports_named();
  return named && std::string(named) == "none";
}

void month_under_load(Road road) {
  books::Books b(with_representative());
  // As many command workers as the program runs, so the eight clients are
  // served at once and wait on the pool as the bridge's calls do.
  b.t.restart_with_the_programs_workers();
  b.t.sign_in("admin");
  books::OutDir out(b.t, "saves-under-load");
  const std::string customer = b.customer();
  const std::string goods = b.product().name("Marfa stoc").make();
  const auto receipt_of = [&](const std::string& date) {
    return Json{{"input", {{"companyId", b.co}, {"productId", goods}, {"entryDate", date}, {"qty", "1"},
                           {"unitCost", "10.00"}}}};
  };
  // November's books before the clients come, a month of a small firm for
  // the generation and the D406 to read: a large invoice the clients pay
  // towards, invoices of two lines, some of them paid, supplier invoices of
  // two lines through the SPV inbox, goods received into stock.
  const std::string big = b.invoice().line("Lot", "100000.00", "21").date("2026-11-01").marked();
  for (int i = 0; i < kMonthsInvoices; ++i) {
    // A series is dated in the order of its numbers.
    const int d = 1 + i * 28 / kMonthsInvoices;
    const std::string day = "2026-11-" + std::string(d < 10 ? "0" : "") + std::to_string(d);
    const std::string id = b.invoice()
                               .line("Servicii", std::to_string(100 + i) + ".00", "21")
                               .line("Produse", std::to_string(20 + i % 7) + ".50", i % 3 ? "21" : "11")
                               .date(day)
                               .marked();
    if (i % 3 == 0) b.payment(id, "50.00").date(day).make();
  }
  for (int i = 0; i < kMonthsReceived; ++i)
    b.received()
        .number("FZ-" + std::to_string(i + 1))
        .date("2026-11-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(1 + i % 28))
        .line("Materiale", std::to_string(200 + i) + ".00", "21")
        .line("Transport marfă", "35.00", "21")
        .send();
  b.sync_received();
  for (int i = 0; i < 10; ++i) b.ok("record_stock_receipt", receipt_of("2026-11-1" + std::to_string(i)));
  std::string staged_file;
  std::string csv;
  if (road == Road::Csv) {
    csv = invoices_csv(kImportedRows);
  } else {
    // SAGA's XML of the same invoices, one line each, over December's first half.
    books::ImportBuilder file(b);
    for (int i = 1; i <= kImportedRows; ++i) {
      const int day = 1 + i % 14;
      file.issued(std::to_string(i), "2026-12-" + std::string(day < 10 ? "0" : "") + std::to_string(day), "IMP",
                  std::to_string(10 + i % 900) + "." + std::to_string(10 + i % 90));
    }
    staged_file = (b.t.dir() / "facturi.xml").string();
    std::ofstream(staged_file, std::ios::binary) << file.xml();
  }

  const auto invoice_of = [&](const char* series, const char* date) {
    return Json{{"companyId", b.co},
                {"contactId", customer},
                {"series", series},
                {"issueDate", date},
                {"dueDate", date},
                {"currency", "RON"},
                {"lines", Json::array({{{"name", "Servicii"}, {"quantity", 1}, {"unit", "buc"}, {"unitPrice", 50},
                                        {"vatRate", 21}, {"vatCategory", "S"}}})}};
  };
  using Caller = std::function<cmd::Reply(const char*, const Json&)>;
  std::vector<Client> clients = {
      {"a November invoice validated", true,
       [&](int, const Caller& call) {
         auto d = call("create_invoice_draft", {{"input", invoice_of("NOV", "2026-11-20")}});
         if (!d.ok) return;
         for (const char* status : {"QUEUED", "VALIDATED"})
           if (!call("set_invoice_status", {{"id", d.value["id"]}, {"companyId", b.co}, {"status", status},
                                            {"message", nullptr}})
                    .ok)
             return;
       }},
      {"a November stock receipt", true, [&](int, const Caller& call) { call("record_stock_receipt", receipt_of("2026-11-21")); }},
      {"a November payment", true,
       [&](int, const Caller& call) {
         call("add_payment", {{"args", {{"invoiceId", big}, {"companyId", b.co}, {"amount", "1.00"},
                                        {"paidAt", "2026-11-25"}, {"method", "transfer"}}}});
       }},
      {"a December draft", false,
       [&](int, const Caller& call) { call("create_invoice_draft", {{"input", invoice_of("DEC", "2026-12-03")}}); }},
      {"a December stock receipt", false, [&](int, const Caller& call) { call("record_stock_receipt", receipt_of("2026-12-05")); }},
      {"a new product", false,
       [&](int i, const Caller& call) {
         call("create_product", {{"companyId", b.co},
                                 {"input", {{"name", "Articol nou " + std::to_string(i)}, {"productType", "marfa"},
                                            {"unitPrice", "12.50"}, {"vatRate", "21"}}}});
       }},
      {"a new partner", false,
       [&](int i, const Caller& call) {
         call("create_contact", {{"input", {{"companyId", b.co}, {"contactType", "CUSTOMER"},
                                            {"legalName", "Client nou " + std::to_string(i) + " SRL"},
                                            {"city", "Cluj"}, {"county", "Cluj"}, {"country", "RO"}}}});
       }},
      {"the customer renamed", false,
       [&](int i, const Caller& call) {
         call("update_contact", {{"id", customer}, {"companyId", b.co},
                                 {"input", {{"legalName", "Client " + std::to_string(i) + " SRL"}}}});
       }},
  };

  const bool with_import = import_runs(road);
  WriteLockProbe probe(b.t.app().db_file().string());
  cmd::Reply checked, imported, generated, filed;
  double check_ms = 0, import_ms = 0, generate_ms = 0, file_ms = 0;
  Steady::time_point filing_began = Steady::time_point::max();
  std::atomic<bool> filing_started{false}, import_writing{false};
  const Steady::time_point origin = Steady::now();
  double commit_at = 0, generation_at = 0, filing_at = 0;
  const fs::path dest = out / "d406-2026-11.xml";
  {
    Clients running(b, clients);
    // The clients save into the open month a while first.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    std::thread importer([&] {
      if (!with_import) return;
      auto t0 = Steady::now();
      checked = road == Road::Csv
                    ? b.t.call("import_invoices_csv", {{"content", csv}, {"companyId", b.co}, {"dryRun", true}})
                    : b.t.call("import_wave_c_stage", {{"companyId", b.co},
                                                       {"source", "SAGA_XML"},
                                                       {"filePaths", Json::array({staged_file})}});
      check_ms = ms_since(t0);
      if (!checked.ok) {
        import_writing = true;
        return;
      }
      t0 = Steady::now();
      commit_at = std::chrono::duration<double, std::milli>(t0 - origin).count();
      import_writing = true;
      imported = road == Road::Csv
                     ? b.t.call("import_invoices_csv", {{"content", csv}, {"companyId", b.co}, {"dryRun", false}})
                     : b.t.call("import_wave_c_commit", {{"companyId", b.co}, {"batchId", checked.value["batchId"]}});
      import_ms = ms_since(t0);
    });
    std::thread month([&] {
      // The month's work while the import writes.
      while (with_import && !import_writing) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      auto t0 = Steady::now();
      generation_at = std::chrono::duration<double, std::milli>(t0 - origin).count();
      generated = b.t.call("generate_gl_entries",
                           {{"companyId", b.co}, {"periodFrom", "2026-11-01"}, {"periodTo", "2026-11-30"}});
      generate_ms = ms_since(t0);
      // More of November saved after its ledger, before its filing.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      filing_began = Steady::now();
      filing_at = std::chrono::duration<double, std::milli>(filing_began - origin).count();
      filing_started = true;
      filed = books::export_saft_month(b, 2026, 11, dest);
      file_ms = ms_since(filing_began);
    });
    month.join();
    importer.join();
    // Saves go on a while after the long work.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    running.stop();
  }
  probe.stop();
  ASSERT_TRUE(filing_started);

  std::fprintf(stderr,
               "%s %.0f ms from +0 ms, its write %.0f ms from +%.0f ms, generation %.0f ms from +%.0f ms, D406 %.0f ms "
               "from +%.0f ms; the write lock held at most %.0f ms by anyone\n",
               road == Road::Csv ? "CSV check" : "stage", check_ms, import_ms, commit_at, generate_ms, generation_at,
               file_ms, filing_at, probe.longest_ms());
  if (with_import) {
    ASSERT_TRUE(checked.ok) << compact(checked.value);
    ASSERT_TRUE(imported.ok) << compact(imported.value);
    if (road == Road::Csv) {
      EXPECT_TRUE(checked.value["errors"].empty()) << compact(checked.value["errors"][0]);
      EXPECT_TRUE(imported.value["errors"].empty()) << compact(imported.value["errors"][0]);
      EXPECT_EQ(imported.value["imported"], kImportedRows);
    } else {
      EXPECT_EQ(imported.value["invoices"]["created"], kImportedRows) << compact(imported.value);
    }
    EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM invoices WHERE series = 'IMP'"), kImportedRows);
  }
  ASSERT_TRUE(generated.ok) << compact(generated.value);
  ASSERT_TRUE(filed.ok) << compact(filed.value);
  EXPECT_EQ(filed.value["written"], true) << compact(filed.value);
  EXPECT_TRUE(fs::exists(dest));
  // Filed under load, the file still holds every November invoice the books
  // hold in the end: none slipped in after the month was locked.
  pugi::xml_document d406;
  ASSERT_TRUE(d406.load_file(dest.c_str()));
  EXPECT_EQ(static_cast<std::int64_t>(d406.select_nodes("//SalesInvoices/Invoice").size()),
            q_int(b.t, "SELECT COUNT(*) FROM invoices WHERE company_id = '" + b.co +
                           "' AND status IN ('QUEUED', 'SUBMITTED', 'VALIDATED', 'STORNED') AND issue_date LIKE '2026-11-%'"));

  std::vector<double> all;
  for (const auto& c : clients) {
    SCOPED_TRACE(c.what);
    std::vector<double> ms;
    const TimedCall* slowest = nullptr;
    int refused = 0;
    for (const auto& call : c.calls) {
      ms.push_back(call.ms);
      if (!slowest || call.ms > slowest->ms) slowest = &call;
      if (call.ok) continue;
      ++refused;
      // Only November refuses, only once its filing began, and for the filing.
      EXPECT_TRUE(c.into_month) << call.command << ": " << call.reply;
      EXPECT_GE(call.ended, filing_began) << call.command << " refused before the D406 began: " << call.reply;
      EXPECT_NE(call.reply.find(kNovemberLocked), std::string::npos) << call.command << ": " << call.reply;
    }
    all.insert(all.end(), ms.begin(), ms.end());
    ASSERT_NE(slowest, nullptr) << "the client saved nothing";
    EXPECT_GT(c.calls.size() - static_cast<std::size_t>(refused), 0u) << "none of its saves went through";
    // The clients go on saving after the filing: November's are turned away.
    if (c.into_month) EXPECT_GT(refused, 0) << "a save into the filed month went through";
    std::fprintf(stderr, "  %-30s %4zu calls, %3d refused, p99 %5.0f ms, slowest %5.0f ms (%s from +%.0f ms)\n",
                 c.what, c.calls.size(), refused, percentile(ms, 99), slowest->ms, slowest->command,
                 std::chrono::duration<double, std::milli>(slowest->began - origin).count());
    EXPECT_LT(slowest->ms, kLongestSaveMs) << slowest->command << " waited for the long work";
  }
  std::fprintf(stderr, "  all clients: %zu calls, p99 %.0f ms, slowest %.0f ms\n", all.size(), percentile(all, 99),
               percentile(all, 100));
}

}  // namespace

TEST(SavesBesideLongWork, EightClientsBesideAStagedImportOfFiftyThousandInvoicesTheMonthsLedgerAndItsD406) {
  if (!import_runs(Road::Staged) && !no_import_wanted()) GTEST_SKIP() << "TAVORIN_LOAD_IMPORTS=staged runs it";
  month_under_load(Road::Staged);
}

TEST(SavesBesideLongWork, EightClientsBesideAFiftyThousandRowInvoicesCsvTheMonthsLedgerAndItsD406) {
  if (!import_runs(Road::Csv) && !no_import_wanted())
    GTEST_SKIP() << "TAVORIN_LOAD_IMPORTS=csv runs it";
  month_under_load(Road::Csv);
}
