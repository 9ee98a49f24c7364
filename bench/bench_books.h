#pragma once
#include <cstdio>
// The books a bench runs on: a data folder of its own, the backend started on
// it as the program starts it (allocator settled as in main), an administrator
// signed in. The folder goes when the books do.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/startup.h"
#include "commands/registry.h"
#include "db/sqlite.h"
#include "state/app.h"
#include "state/session.h"
#include "support/allocator.h"
#include "support/clock.h"
#include "support/ids.h"

namespace tavorin::bench {

// Calls `command` on `app` once per iteration through the bridge's road, as the page does,
// and answers the last reply's text; without `must_have` in it the benchmark is marked failed.
inline std::string time_command(benchmark::State& st, App& app, const char* command, const Json& args,
                                const char* must_have = nullptr) {
  const std::string body = compact(args);
  std::string answer;
  for (auto _ : st) {
    auto r = cmd::invoke_raw(app, command, body);
    answer = cmd::wire_text(std::move(r));
    benchmark::DoNotOptimize(answer);
  }
  if (must_have && answer.find(must_have) == std::string::npos) st.SkipWithError(answer.substr(0, 300).c_str());
  return answer;
}

struct BenchBooks {
  std::filesystem::path dir;
  std::unique_ptr<App> app;

  explicit BenchBooks(const std::string& name)
      : dir(std::filesystem::temp_directory_path() / ("tavorin-" + name + "-bench-" + new_id())) {
    support::tune_allocator();
    AppConfig cfg;
    cfg.data_dir = dir;
    app = std::make_unique<App>(cfg);
    initialize_backend(*app);
    app->state()->session->start(kRoleAdmin, "bench", now_unix());
  }
  ~BenchBooks() {
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // `time_command` on these books.
  std::string time(benchmark::State& st, const char* command, const Json& args, const char* must_have = nullptr) {
    return time_command(st, *app, command, args, must_have);
  }

  // The same after one untimed call that must succeed: a refused call marks the benchmark
  // failed instead of timing its refusal.
  void time_checked(benchmark::State& st, const char* command, const Json& args) {
    const auto first = cmd::invoke(*app, command, args);
    if (!first.ok) {
      st.SkipWithError((std::string(command) + ": " + compact(first.value).substr(0, 200)).c_str());
      return;
    }
    time(st, command, args);
  }

  BenchBooks(const BenchBooks&) = delete;
  BenchBooks& operator=(const BenchBooks&) = delete;

  // A company made through create_company, as the page makes one; its id.
  std::string create_company() {
    const Json company = {{"cui", "RO12345674"}, {"legalName", "Firma Mea SRL"}, {"address", "Str. 1"},
                          {"city", "Cluj"},      {"county", "Cluj"}};
    auto r = cmd::invoke(*app, "create_company", {{"input", company}});
    if (!r.ok) throw std::runtime_error("create_company: " + compact(r.value));
    return r.value["id"];
  }

  // `count` Romanian customers k-0, k-1, … of the company, each with its own CUI, inside the
  // caller's transaction.
  static void seed_customers(db::Connection& c, const std::string& company, int count) {
    auto contact = c.prepare(
        "INSERT INTO contacts (id, company_id, contact_type, legal_name, cui) VALUES (?1, ?2, 'CUSTOMER', ?3, ?4)");
    for (int k = 0; k < count; ++k) {
      contact.bind(1, "k-" + std::to_string(k)).bind(2, company).bind(3, "Client " + std::to_string(k));
      contact.bind(4, std::to_string(1000000 + k));
      contact.run();
      contact.reset();
    }
  }

  // `lines` balanced ledger lines of the company over the ten years from `first_year`, in
  // journals of four lines (two debits, two credits), inside the caller's transaction.
  static void seed_ledger_lines(db::Connection& c, const std::string& company, int lines, int first_year = 2016) {
    auto journal = c.prepare(
        "INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
        "description, source_type, source_id) VALUES (?1, ?2, 'J', 'MANUAL', ?3, ?4, 'Notă', 'MANUAL', ?1)");
    auto entry = c.prepare(
        "INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    const char* const accounts[] = {"4111", "401", "5121", "601", "704", "707", "4426", "4427"};
    for (int n = 0; n < lines / 4; ++n) {
      const std::string id = "gj-" + std::to_string(n);
      char date[16];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", first_year + n % 10, 1 + n % 12, 1 + n % 28);
      journal.bind(1, id).bind(2, company).bind(3, "T" + std::to_string(n)).bind(4, date);
      journal.run();
      journal.reset();
      const std::string amount = std::to_string(100 + n % 9000) + ".25";
      for (int k = 0; k < 4; ++k) {
        const bool debit = k < 2;
        entry.bind(1, id + "-" + std::to_string(k)).bind(2, id).bind(3, k + 1).bind(4, accounts[(n + k) % 8]);
        entry.bind(5, debit ? amount : "0.00").bind(6, debit ? "0.00" : amount);
        entry.run();
        entry.reset();
      }
    }
  }
};

}  // namespace tavorin::bench
