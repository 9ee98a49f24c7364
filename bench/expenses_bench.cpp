// approve_expense_report of a report with 30 lines and a delegation over three
// months (note, payroll rows of each month), and list_expense_reports of a
// company with 20,000 reports of 500 employees over ten years. Prints figures
// (the median among them); asserts nothing.
#include <benchmark/benchmark.h>

#include "bench_books.h"
#include "db/pool.h"

namespace {

using namespace tavorin;

// Times two expense report commands, each on its own temporary books. Approval changes a report,
// so every pass creates a new one with the clock stopped and times just its approval. The listing
// only reads, so its reports are inserted once with SQL and listed again on every pass. A refused
// command ends the run with an error instead of leaving a misleading time.
void BM_ApproveExpenseReportOf30LinesOverThreeMonths(benchmark::State& st) {
  bench::BenchBooks books("expenses-approve");
  const std::string co = books.create_company();
  // The gross salary is the same 4400 that the reports below give as base salary.
  auto e = cmd::invoke(*books.app, "create_employee",
                       {{"input", {{"companyId", co}, {"cnp", ""}, {"fullName", "Ion Popescu"}, {"grossSalary", "4400"}}}});
  const std::string emp = e.value["id"];
  Json lines = Json::array();
  const char* categories[] = {"transport", "cazare", "combustibil", "alte"};
  for (int i = 0; i < 30; ++i)
    lines.push_back({{"category", categories[i % 4]}, {"amount", std::to_string(10 + i) + ".50"}, {"vatAmount", "1.90"}});
  for (auto _ : st) {
    st.PauseTiming();
    // Both ends count: 12 days of March, 30 of April and 10 of May make the 52 days, and the
    // allowance of 5200 comes to 100 a day.
    auto r = cmd::invoke(*books.app, "create_expense_report",
                         {{"input",
                           {{"companyId", co},
                            {"employeeId", emp},
                            {"delegationFrom", "2026-03-20"},
                            {"delegationTo", "2026-05-10"},
                            {"days", 52},
                            {"diurnaAcordata", "5200"},
                            {"salariuBaza", "4400"},
                            {"reportDate", "2026-05-11"},
                            {"lines", lines}}}});
    if (!r.ok) {
      st.SkipWithError(("create_expense_report: " + r.value.dump()).c_str());
      break;
    }
    // The id is taken out before the clock restarts, so the timed part holds the approval and its
    // check.
    const std::string id = r.value["report"]["id"];
    st.ResumeTiming();
    auto a = cmd::invoke(*books.app, "approve_expense_report", {{"id", id}, {"companyId", co}, {"approveDate", "2026-05-12"}});
    if (!a.ok) {
      st.SkipWithError(("approve_expense_report: " + a.value.dump()).c_str());
      break;
    }
  }
}
BENCHMARK(BM_ApproveExpenseReportOf30LinesOverThreeMonths)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

void BM_ListExpenseReportsOf20000(benchmark::State& st) {
  bench::BenchBooks books("expenses-list");
  const std::string co = books.create_company();
  {
    // The inner block gives the connection back before the listing is timed.
    auto c = books.app->state()->pool->acquire();
    // Everything follows from i: report 7 belongs to emp-7, runs from 2023-08-01 to 2023-08-03, is
    // dated 2023-08-08 and stays a draft. Every third report is approved, so the list mixes both
    // states.
    c->exec(
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
        "INSERT INTO expense_reports (id, company_id, employee_id, delegation_from, delegation_to, destination, days, "
        "diurna_acordata, diurna_neimpozabila, diurna_impozabila, salariu_baza, report_date, status, created_at, "
        "updated_at) SELECT printf('r-%05d', i), '" +
        co +
        "', 'emp-' || (i % 500), printf('%04d-%02d-01', 2016 + i % 10, 1 + i % 12), printf('%04d-%02d-03', 2016 + "
        "i % 10, 1 + i % 12), 'Cluj', 3, '300', '172.50', '127.50', '4400', printf('%04d-%02d-%02d', 2016 + i % 10, "
        "1 + i % 12, 1 + i % 28), CASE WHEN i % 3 = 0 THEN 'approved' ELSE 'draft' END, i, i FROM n;"
        "COMMIT;");
  }
  for (auto _ : st) {
    auto r = cmd::invoke(*books.app, "list_expense_reports", {{"companyId", co}});
    // The whole register has to come back; a partial list would make the time meaningless.
    if (!r.ok || r.value.size() != 20000) {
      st.SkipWithError("list_expense_reports");
      break;
    }
  }
}
BENCHMARK(BM_ListExpenseReportsOf20000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
