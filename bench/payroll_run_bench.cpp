// The payroll run of March 2026 for 500 employees (timesheets, bonuses,
// deductions, one in ten on medical leave) over ten years of payroll rows and
// 1,000,000 ledger lines, and the D112 export of that month with the
// validator not installed (it answers at once). Prints figures (the median
// among them, and the file's size); asserts nothing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_books.h"
#include "db/sqlite.h"
#include "state/app.h"

using namespace tavorin;

namespace {

// The padded month makes periods of equal length that sort by time as text: (2026, 3) gives
// 2026-03 and (2026, 10) gives 2026-10.
std::string ym(int year, int month) { return std::to_string(year) + (month < 10 ? "-0" : "-") + std::to_string(month); }

// A valid CNP of the 1980s for employee n.
std::string cnp_of(int n) {
  // The pieces are 2 + 4 + 2 + 4 digits, twelve in all, and for n = 0 they read 181001010000. The
  // last four are the low digits of n, so the 500 employees get different numbers.
  std::string s = "18" + std::to_string(1001 + n % 9000).substr(0, 4) + "01" + std::to_string(100000 + n).substr(2, 4);
  s = s.substr(0, 12);
  static const int w[12] = {2, 7, 9, 1, 4, 6, 3, 5, 8, 2, 7, 9};
  int sum = 0;
  for (int i = 0; i < 12; ++i) sum += (s[static_cast<size_t>(i)] - '0') * w[i];
  // The control digit is the weighted sum modulo 11, with 10 written as 1 because only one digit
  // fits. For n = 0 the sum is 78, 78 % 11 = 1, and the result is 1810010100001.
  const int c = sum % 11 == 10 ? 1 : sum % 11;
  return s + static_cast<char>('0' + c);
}

// Unlike a shared static, these books are built anew in each call of a benchmark function, so the
// export never sees what the payroll benchmark wrote.
struct Books : bench::BenchBooks {
  std::string co;
  Books() : BenchBooks("payroll-run") {
    co = create_company();
    cmd::invoke(*app, "update_company",
                {{"id", co},
                 {"input", {{"legalRepLastName", "Popescu"}, {"legalRepFirstName", "Ana"}, {"legalRepFunction", "Administrator"}}}});
    auto c = app->state()->pool->acquire();
    db::Transaction tx(*c);
    auto emp = c->prepare(
        "INSERT INTO employees (id, company_id, cnp, full_name, gross_salary, personal_deduction, employment_date, "
        "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, '0', '2016-01-01', 0, 0)");
    auto pontaj = c->prepare(
        "INSERT INTO pontaje (id, company_id, employee_id, period, worked_days, created_at, updated_at) VALUES (?1, "
        "?2, ?3, ?4, 20, 0, 0)");
    auto spor = c->prepare(
        "INSERT INTO payroll_sporuri (id, company_id, employee_id, period, amount, kind, description, created_at, "
        "updated_at) VALUES (?1, ?2, ?3, ?4, '150', 'noapte', '', 0, 0)");
    auto ret = c->prepare(
        "INSERT INTO payroll_retineri (id, company_id, employee_id, period, amount, kind, creditor, account, priority, "
        "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, '100', 'alte', '', '427', 2, 0, 0)");
    auto leave = c->prepare(
        "INSERT INTO medical_leaves (id, company_id, employee_id, period_ym, serie, numar, cod_indemnizatie, "
        "data_inceput, data_sfarsit, zile_angajator, procent, suma_angajator, suma_fnuass, created_at) VALUES (?1, ?2, "
        "?3, '2026-03', 'CC', ?4, '01', '2026-03-09', '2026-03-13', 5, 55, '400', '0', 0)");
    for (int e = 0; e < 500; ++e) {
      const std::string id = new_id();
      emp.bind(1, id).bind(2, co).bind(3, cnp_of(e)).bind(4, "Angajat Nr" + std::to_string(e));
      // Gross salaries climb in steps of 10, from 4500 to 9490, so the employees do not all share
      // one calculation.
      emp.bind(5, std::to_string(4500 + e * 10));
      emp.run();
      emp.reset();
      // Periods run from 2016-01 to 2026-03, the month being paid: 10 * 12 + 3 = 123 per employee,
      // or 61,500 rows in each of the three tables.
      for (int y = 2016; y <= 2026; ++y)
        for (int m = 1; m <= 12 && !(y == 2026 && m > 3); ++m) {
          const std::string p = ym(y, m);
          pontaj.bind(1, new_id()).bind(2, co).bind(3, id).bind(4, p);
          pontaj.run();
          pontaj.reset();
          spor.bind(1, new_id()).bind(2, co).bind(3, id).bind(4, p);
          spor.run();
          spor.reset();
          ret.bind(1, new_id()).bind(2, co).bind(3, id).bind(4, p);
          ret.run();
          ret.reset();
        }
      // Employees 0, 10, 20 and so on get the certificate, 50 in all, for five days inside March
      // 2026.
      if (e % 10 == 0) {
        leave.bind(1, new_id()).bind(2, co).bind(3, id).bind(4, std::to_string(e));
        leave.run();
        leave.reset();
      }
    }
    // 1,000,000 ledger lines: 100,000 journals of ten lines over ten years.
    c->exec("CREATE TEMP TABLE n(i INTEGER PRIMARY KEY)");
    // The recursion adds rows while i is below 100,000, so the last number is 100,000 itself.
    c->exec("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < 100000) INSERT INTO n SELECT i FROM s");
    // Years cover 2016 to 2025 and days stop at 28. Journal bj1 is dated 2017-02-02.
    c->exec("INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
            "description, source_type, source_id) SELECT 'bj' || i, '" + co + "', 'NC', 'MANUAL', 'B' || i, "
            "printf('%04d-%02d-%02d', 2016 + (i % 10), 1 + (i % 12), 1 + (i % 28)), 'bench', 'MANUAL', 'b' || i FROM n");
    // Each journal is joined with the numbers 1 to 10. Odd lines debit 4111 with 100.00 and even
    // lines credit 704 with 100.00, so a journal balances at 500.00 on each side.
    c->exec("INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit, tax_type, tax_code) "
            "SELECT 'be' || n.i || '-' || k.i, 'bj' || n.i, k.i, CASE WHEN k.i % 2 = 1 THEN '4111' ELSE '704' END, "
            "CASE WHEN k.i % 2 = 1 THEN '100.00' ELSE '0.00' END, CASE WHEN k.i % 2 = 1 THEN '0.00' ELSE '100.00' END, "
            "'000', '000000' FROM n, (SELECT i FROM n WHERE i <= 10) k");
    tx.commit();
  }
};

// The iterations pay the same month over the same books, so from the second one on the command
// meets what the previous run left behind.
void BM_RunPayroll500Employees(benchmark::State& st) {
  Books b;
  for (auto _ : st) {
    auto r = cmd::invoke(*b.app, "run_payroll",
                         {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
    if (!r.ok) st.SkipWithError(compact(r.value).c_str());
  }
}

void BM_ExportD112500Employees(benchmark::State& st) {
  Books b;
  // March is paid once before the loop, which leaves only the export on the clock.
  auto r = cmd::invoke(*b.app, "run_payroll",
                       {{"companyId", b.co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}});
  if (!r.ok) st.SkipWithError(compact(r.value).c_str());
  // Beside the data folder: the program refuses to write declarations into its own.
  const auto out = std::filesystem::path(b.dir.string() + "-out");
  std::filesystem::create_directories(out);
  const auto dest = out / "d112.xml";
  for (auto _ : st) {
    auto e = cmd::invoke(*b.app, "export_d112_xml",
                         {{"params",
                           {{"companyId", b.co},
                            {"year", 2026},
                            {"month", 3},
                            {"caen", "6201"},
                            {"destPath", dest.string()},
                            {"isRectificative", true}}},
                          {"skipDukOverride", false}});
    if (!e.ok) st.SkipWithError(compact(e.value).c_str());
  }
  std::error_code ec;
  // The size is read before the folder is removed. With ec given, a missing file does not throw
  // but yields the largest uintmax_t, which would show as an absurdly large counter.
  st.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(dest, ec));
  // The folder lies beside b.dir, not within it, so it has to be removed by its own path.
  std::filesystem::remove_all(out, ec);
}

}  // namespace

// With a fixed count the library does not call the function repeatedly to find one. Each such call
// would fill a million ledger lines again.
BENCHMARK(BM_RunPayroll500Employees)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_ExportD112500Employees)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
