#pragma once
// Received invoices for a bench's books, the way the program gets them: UBL
// documents from suppliers (written by the test books' ReceivedBuilder) put in
// a local fake ANAF's SPV inbox, then taken in by anaf_sync_spv, the command
// the page's synchronisation calls. Nothing is written to the database but by
// the program's own intake.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "anaf/token_keychain.h"
#include "commands/registry.h"
#include "fakes/anaf_fake.h"
#include "platform/credentials.h"
#include "state/app.h"
#include "state/session.h"
#include "support/books/invoices.h"
#include "support/clock.h"
#include "support/fiscal_codes.h"

namespace tavorin::bench {

struct ReceivedIntake {
  int messages = 0;        // put in the inbox
  long long kept = 0;      // what anaf_sync_spv answered, summed
  double build_seconds = 0;  // writing the documents and filling the inbox
  double sync_seconds = 0;   // the program's intake
};

struct ReceivedPlan {
  int count = 0;
  int first_year = 2016, years = 10;  // the issue dates, spread evenly over the months
  int months = 0;  // when given, the first `months` months of first_year on instead of the years
  int suppliers = 300;
  // The first document's place in a longer run of them: its number is
  // FZ-(first + 1) and its supplier the (first % suppliers)-th, so runs made
  // one after another do not repeat a supplier's number.
  int first = 0;
  // Messages put in the inbox before each synchronisation; none: all of them
  // before one, as a company's first synchronisation finds them. (Each
  // synchronisation lists the inbox's earlier messages again: the fake
  // compresses every page of its list at brotli's highest setting, 5 s for a
  // list of 20,000, so ten of 5,000 spent some 70 s of 50,000's intake on
  // their lists.)
  int batch = 0;
  // The lines of the n-th document; none: "Materiale" at the day's standard
  // rate, and "Alimente" at the reduced one on every third.
  std::function<void(int n, books::ReceivedBuilder&)> lines;
  // The issue date of the n-th document ("2025-03-14"), its due date a month
  // later; none: spread over the months as above.
  std::function<std::string(int n)> date;
};

// `plan.count` supplier invoices to the company (its code and name as the
// program holds them), issued over the plan's years, one or two lines each,
// from `plan.suppliers` suppliers, every one still open (no payment).
inline ReceivedIntake receive_through_spv(App& app, const std::string& company_id, const std::string& company_cui,
                                          const std::string& company_name, const ReceivedPlan& plan) {
  // The fake's addresses replace the service's for the intake only.
  static const char* const kAnafEnv[] = {"TAVORIN_ANAF_TIMEOUT_MS", "TAVORIN_ANAF_API_ROOT",   "TAVORIN_ANAF_OAUTH_ROOT",
                                         "TAVORIN_ANAF_SPVWS_ROOT", "TAVORIN_ANAF_CA_FILE",    "TAVORIN_ANAF_DOMAIN",
                                         "TAVORIN_ANAF_ETVA_BASE",  "TAVORIN_ANAF_ETVA_TEST_BASE"};
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  for (const char* name : kAnafEnv) {
    const char* v = std::getenv(name);
    saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  ReceivedIntake out;
  {
    auto anaf = std::make_unique<fakes::FakeAnaf>();
    anaf->apply_env();
    platform::set_credential_store(std::make_shared<platform::MemoryCredentialStore>());
    anaf::store_token_bundle({"bench-access", "bench-refresh", now_unix() + 366LL * 86400}, company_id);
    std::string digits;
    for (char c : company_cui)
      if (c >= '0' && c <= '9') digits += c;
    std::mt19937 rng(11);
    const int months = plan.months > 0 ? plan.months : plan.years * 12;
    for (int done = 0; done < plan.count;) {
      const auto t0 = std::chrono::steady_clock::now();
      const int upto = plan.batch > 0 ? std::min(plan.count, done + plan.batch) : plan.count;
      for (int n = done; n < upto; ++n) {
        int month = n % months;
        int year = plan.first_year + month / 12, mon = 1 + month % 12, day = 1 + n % 28;
        if (plan.date && std::sscanf(plan.date(n).c_str(), "%d-%d-%d", &year, &mon, &day) != 3)
          throw std::runtime_error("a bench date that does not read: " + plan.date(n));
        char date[11], due[11];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, mon, day);
        std::snprintf(due, sizeof due, "%04d-%02d-%02d", mon == 12 ? year + 1 : year, mon == 12 ? 1 : mon + 1, day);
        // The standard and reduced rates of the day the invoice was issued.
        const bool after_august_2025 = std::string(date) >= "2025-08-01";
        const long net = 1000 + static_cast<long>(rng() % 2000000);
        char amount[24];
        std::snprintf(amount, sizeof amount, "%ld.%02ld", net / 100, net % 100);
        const int supplier = (plan.first + n) % plan.suppliers;
        books::ReceivedBuilder doc(company_cui, company_name);
        doc.from("RO" + fixture::valid_cui(2000000 + supplier), "Furnizor " + std::to_string(supplier) + " SRL")
            .number("FZ-" + std::to_string(plan.first + n + 1))
            .date(date)
            .due(due);
        if (plan.lines) {
          plan.lines(n, doc);
        } else {
          doc.line("Materiale", amount, after_august_2025 ? "21" : "19");
          if (n % 3 == 0) doc.line("Alimente", "125.40", after_august_2025 ? "11" : "9");
        }
        anaf->add_received(digits, doc.xml());
      }
      const auto t1 = std::chrono::steady_clock::now();
      // Hours of intake outlast the session's inactivity limit.
      app.state()->session->start(kRoleAdmin, "bench", now_unix());
      auto r = cmd::invoke(app, "anaf_sync_spv", {{"companyId", company_id}, {"testMode", false}});
      if (!r.ok) throw std::runtime_error("anaf_sync_spv: " + compact(r.value));
      out.kept += r.value.get<long long>();
      const auto t2 = std::chrono::steady_clock::now();
      out.build_seconds += std::chrono::duration<double>(t1 - t0).count();
      out.sync_seconds += std::chrono::duration<double>(t2 - t1).count();
      out.messages = upto;
      done = upto;
      std::fprintf(stderr, "  received %d of %d through the SPV inbox (%.1f s of intake so far)\n", done, plan.count,
                   out.sync_seconds);
    }
  }
  platform::set_credential_store(nullptr);
  for (const auto& [name, before] : saved) {
    if (before)
      setenv(name, before->c_str(), 1);
    else
      unsetenv(name);
  }
  return out;
}

}  // namespace tavorin::bench
