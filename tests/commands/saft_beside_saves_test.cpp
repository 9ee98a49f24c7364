// The official D406 of a month beside other clients saving: the export locks
// its month as it posts the month's ledger, then reads and files. A save into
// the month from then on is refused with the filing's reason; the export is
// refused for no save, and one that ends without its file leaves the month
// open again.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/settings.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/books/declarations.h"
#include "support/duk_kit.h"
#include "support/test_hooks.h"

using namespace tavorin;
using namespace tavorin::fixture;
namespace fs = std::filesystem;

namespace {

std::string sql_text(const std::string& v) { return "'" + v + "'"; }

constexpr const char* kNovemberLocked = "Perioada noiembrie 2026 este blocată de declarația SAFT depusă";

books::CompanyOptions with_representative() {
  books::CompanyOptions o;
  o.rep_last = "Pop";
  o.rep_first = "Ana";
  return o;
}

struct Month : books::Books {
  books::OutDir out{t, "saft-beside"};
  std::string goods, big;

  Month() : books::Books(with_representative()) {
    goods = product().name("Marfa stoc").make();
    big = invoice().line("Lot", "100000.00", "21").date("2026-11-02").marked();
    for (int i = 0; i < 3; ++i) invoice().line("A", "100.00", "21").date("2026-11-05").marked();
  }
  void receipt(const std::string& date) {
    ok("record_stock_receipt", {{"input", {{"companyId", co}, {"productId", goods}, {"entryDate", date},
                                           {"qty", "1"}, {"unitCost", "10.00"}}}});
  }
  cmd::Reply export_to(const fs::path& dest) { return books::export_saft_month(*this, 2026, 11, dest); }
  std::int64_t count(const std::string& sql) { return q_int(t, sql); }
  std::int64_t locks() { return count("SELECT COUNT(*) FROM period_locks WHERE company_id = " + sql_text(co)); }
  std::int64_t filings() { return count("SELECT COUNT(*) FROM declaration_filings WHERE company_id = " + sql_text(co)); }
  void unlock() { ok("unlock_period", {{"companyId", co}, {"period", "2026-11"}}); }
};

// A client saving one kind of document again and again on a thread of its
// own, keeping how many went through and the refusals' texts.
struct Client {
  std::string what;
  bool into_month;
  std::function<void(int)> save;
  int saved = 0;
  std::vector<std::string> refused;
};

class Clients {
 public:
  explicit Clients(std::vector<Client>& clients) : clients_(clients) {
    for (auto& c : clients_)
      threads_.emplace_back([this, &c] {
        for (int i = 0; !stop_; ++i) {
          try {
            c.save(i);
            ++c.saved;
          } catch (const std::exception& e) {
            c.refused.emplace_back(e.what());
          }
        }
      });
  }
  ~Clients() { stop(); }
  void stop() {
    stop_ = true;
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }

 private:
  std::vector<Client>& clients_;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

std::size_t nodes(const pugi::xml_document& d, const char* path) { return d.select_nodes(path).size(); }

}  // namespace

// Eight clients save beside three exports of November, four of them into
// November and four into what the file does not hold (December's documents,
// a draft, a partner). Each export is written; no save is refused but one
// into November after that export locked it, and with the filing's reason;
// each file holds every November invoice the books have once it is filed,
// and a journal for each document of the month (its ledger is not stale).
TEST(SaftBesideSaves, TheMonthsFileIsWrittenEveryTimeAndOnlySavesIntoTheMonthAreRefused) {
  Month m;
  std::vector<Client> clients = {
      {"a November invoice", true, [&](int) { m.invoice().series("NOV").line("N", "50.00", "21").date("2026-11-20").marked(); }},
      {"a November stock receipt", true, [&](int) { m.receipt("2026-11-21"); }},
      {"a November payment", true, [&](int) { m.payment(m.big, "1.00").date("2026-11-25").make(); }},
      {"a November draft validated", true,
       [&](int) { m.invoice().series("NOD").line("D", "20.00", "21").date("2026-11-26").marked(); }},
      {"a stock receipt of 5 December", false, [&](int) { m.receipt("2026-12-05"); }},
      {"a December draft", false, [&](int) { m.invoice().series("DEC").line("X", "30.00", "21").date("2026-12-03").draft(); }},
      {"a December payment of a November invoice", false,
       [&](int) { m.payment(m.big, "1.00").date("2026-12-10").make(); }},
      {"a partner", false,
       [&](int i) {
         m.ok("update_contact", {{"id", m.customer()},
                                 {"companyId", m.co},
                                 {"input", {{"legalName", "Client " + std::to_string(i) + " SRL"}}}});
       }},
  };
  m.customer();
  std::vector<std::string> refusals;
  {
    Clients running(clients);
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      // The clients save into the open month a while first.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      const fs::path dest = m.out.path() / ("d406-" + std::to_string(round) + ".xml");
      const auto r = m.export_to(dest);
      ASSERT_TRUE(r.ok) << compact(r.value);
      ASSERT_EQ(r.value["written"], true) << compact(r.value);
      // Filed, the month takes no save: what the books hold of it now is what
      // the file holds.
      pugi::xml_document d;
      ASSERT_TRUE(d.load_file(dest.c_str()));
      EXPECT_EQ(nodes(d, "//SalesInvoices/Invoice"),
                static_cast<std::size_t>(m.count("SELECT COUNT(*) FROM invoices WHERE company_id = " + sql_text(m.co) +
                                                 " AND status IN ('QUEUED', 'SUBMITTED', 'VALIDATED', 'STORNED') AND issue_date LIKE '2026-11-%'")));
      EXPECT_EQ(nodes(d, "//GeneralLedgerEntries/Journal/Transaction"),
                static_cast<std::size_t>(m.count("SELECT COUNT(*) FROM gl_journal WHERE company_id = " + sql_text(m.co) +
                                                 " AND transaction_date LIKE '2026-11-%'")));
      EXPECT_EQ(m.filings(), round + 1);
      try {
        m.receipt("2026-11-28");
        ADD_FAILURE() << "a stock receipt went into the filed month";
      } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find(kNovemberLocked), std::string::npos) << e.what();
      }
      m.unlock();
    }
  }
  for (const auto& c : clients) {
    SCOPED_TRACE(c.what);
    EXPECT_GT(c.saved, 0);
    if (!c.into_month) {
      EXPECT_TRUE(c.refused.empty()) << c.refused.front();
      continue;
    }
    for (const auto& why : c.refused) EXPECT_NE(why.find(kNovemberLocked), std::string::npos) << why;
  }
}

// An export that ends without its file (the validator refuses it, or its
// folder is gone before the rename) held the month while it ran, and leaves
// it as it found it: no file, no filing, no lock; the month takes saves again.
TEST(SaftBesideSaves, AnExportEndingWithoutItsFileReleasesTheMonth) {
  Month m;
  const auto kit = m.t.dir() / "kit";
  fs::create_directories(kit / "duk" / "lib");
  std::ofstream(kit / "duk" / "DUKIntegrator.jar") << "jar";
  std::ofstream(kit / "duk" / "lib" / "D406Validator.jar") << "jar";
  db::put_setting(m.t.pool(), "duk_root", kit.string());
  db::put_setting(m.t.pool(), "duk_java_path", fake_java().string());
  struct Case {
    const char* what;
    const char* scenario;
    bool remove_folder;
  };
  for (const Case& c : {Case{"the validator refuses the file", "errors", false},
                        Case{"the destination's folder is gone", "ok", true}}) {
    SCOPED_TRACE(c.what);
    std::ofstream(kit / "scenario") << c.scenario;
    const fs::path folder = m.out.path() / c.scenario;
    fs::create_directories(folder);
    const fs::path dest = folder / "d406.xml";
    test_hooks::arm("declaration.export.after_temp");
    cmd::Reply r;
    std::thread w([&] { r = m.export_to(dest); });
    ASSERT_TRUE(test_hooks::wait_reached("declaration.export.after_temp", std::chrono::seconds(30)));
    // The month is held while the file is made.
    std::string meanwhile;
    try {
      m.receipt("2026-11-21");
    } catch (const std::exception& e) {
      meanwhile = e.what();
    }
    if (c.remove_folder) fs::remove_all(folder);
    test_hooks::release("declaration.export.after_temp");
    w.join();
    EXPECT_NE(meanwhile.find(kNovemberLocked), std::string::npos) << meanwhile;
    EXPECT_FALSE(r.ok && r.value["written"] == true) << compact(r.value);
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_EQ(m.filings(), 0);
    EXPECT_EQ(m.locks(), 0);
    EXPECT_NO_THROW(m.receipt("2026-11-22"));
  }
}
