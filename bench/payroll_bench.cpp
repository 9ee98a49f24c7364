// Medical leave certificates: creating one when the company has 30,000 on file
// (500 employees, one certificate every second month for ten years), along the
// bridge's road with its ownership, lock and overlap checks in one transaction.
// Prints figures (the median among them); asserts nothing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_books.h"
#include "db/sqlite.h"
#include "state/app.h"

using namespace tavorin;

namespace {

struct Books : bench::BenchBooks {
  std::string co;
  std::vector<std::string> employees;
  Books() : BenchBooks("payroll") {
    co = create_company();
    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    auto emp = c->prepare(
        "INSERT INTO employees (id, company_id, cnp, full_name, gross_salary, created_at, updated_at) VALUES "
        "(?1, ?2, '', ?3, '4500', 0, 0)");
    auto leave = c->prepare(
        "INSERT INTO medical_leaves (id, company_id, employee_id, period_ym, serie, numar, cod_indemnizatie, "
        "data_inceput, data_sfarsit, zile_angajator, procent, created_at) VALUES (?1, ?2, ?3, ?4, 'CC', ?5, '01', ?6, "
        "?7, 5, 55, 0)");
    for (int e = 0; e < 500; ++e) {
      const std::string id = new_id();
      emp.bind(1, id).bind(2, co).bind(3, "Angajat " + std::to_string(e));
      emp.run();
      emp.reset();
      employees.push_back(id);
      for (int k = 0; k < 60; ++k) {
        const int year = 2016 + k / 6, month = 1 + (k % 6) * 2;
        const std::string ym = std::to_string(year) + "-" + (month < 10 ? "0" : "") + std::to_string(month);
        leave.bind(1, new_id()).bind(2, co).bind(3, id).bind(4, ym).bind(5, std::to_string(k));
        leave.bind(6, ym + "-03").bind(7, ym + "-07");
        leave.run();
        leave.reset();
      }
    }
    tx.commit();
  }
};

void BM_CreateMedicalLeave30000OnFile(benchmark::State& st) {
  Books b;
  int n = 0;
  for (auto _ : st) {
    // A free week of an even month of 2026, a different employee each time.
    const std::string& emp = b.employees[static_cast<std::size_t>(n % 500)];
    const int month = 2 + 2 * ((n / 500) % 5);
    const std::string ym = std::string("2026-") + (month < 10 ? "0" : "") + std::to_string(month);
    ++n;
    const Json input = {{"companyId", b.co}, {"employeeId", emp},       {"periodYm", ym},
                        {"serie", "CC"},     {"numar", std::to_string(n)}, {"dataInceput", ym + "-10"},
                        {"dataSfarsit", ym + "-14"}, {"zileAngajator", 5}, {"procent", 55}};
    auto r = cmd::invoke(*b.app, "create_medical_leave", {{"input", input}});
    if (!r.ok) st.SkipWithError(compact(r.value).c_str());
  }
}

}  // namespace

BENCHMARK(BM_CreateMedicalLeave30000OnFile)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
