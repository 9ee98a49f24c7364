// The VAT return of a busy month, on books made through the program's writers
// (bench_busy_month.h, the same books as the D394 bench's): the company on
// cash VAT, 10,000 issued invoices of three lines and 5,000 received invoices
// of three lines from the SPV inbox in March 2026 with 8,000 payments of both,
// over a year of other invoices, 20,000 products and 2,500 partners. The
// ledger of February and March is generated first, as an accountant does
// before filing. Timed through the dispatcher as the page calls them: the
// figures (compute_d300), the official export with the validator's stand-in
// (tavorin_fake_duk, beside this program), and the pre-filing checks. The
// books are kept under build/bench-books/ once made. Prints figures (the
// median among them); asserts nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_busy_month.h"
#include "state/app.h"

using namespace tavorin;

namespace {

struct Books : bench::BusyMonthBooks {
  Books() : BusyMonthBooks(bench::base_shape()) {
    // The declarant the return names, typed on the company form.
    ok("update_company", {{"id", co},
                          {"input",
                           {{"legalRepLastName", "Pop"},
                            {"legalRepFirstName", "Ana"},
                            {"legalRepFunction", "Administrator"}}}});
    const Json g = generate(ordinary_month(), busy_month());
    use_duk_stand_in("D300Validator.jar");
    std::fprintf(stderr, "d300 bench books: February and March generated (%s journals, %lld ledger lines in all)\n",
                 compact(g.value("journalsInserted", Json())).c_str(),
                 count("SELECT COUNT(*) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" +
                       co + "'"));
  }
};

Books& books() {
  static Books b;
  return b;
}

Json march() {
  return {{"companyId", books().co}, {"periodFrom", "2026-03-01"}, {"periodTo", "2026-03-31"}};
}

const Json& submission() {
  static const Json s = {{"numeDeclar", ""}, {"prenumeDeclar", ""}, {"functieDeclar", ""}, {"caen", "6201"},
                         {"banca", "BT"},    {"cont", "RO49AAAA1B31007593840000"},         {"tipDecont", "L"}};
  return s;
}

void BM_ComputeD300(benchmark::State& st) { books().time(st, "compute_d300", march(), "\"cashVatMemo\""); }
BENCHMARK(BM_ComputeD300)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_ExportD300Official(benchmark::State& st) {
  Json args = march();
  args["submission"] = submission();
  args["destPath"] = (books().out / "d300.xml").string();
  args["skipDukOverride"] = false;
  books().time(st, "export_d300_official", args, "\"written\":true");
}
BENCHMARK(BM_ExportD300Official)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

void BM_PreflightDeclaration(benchmark::State& st) {
  Json args = march();
  args["kind"] = "D300";
  books().time(st, "preflight_declaration", args, "[");
}
BENCHMARK(BM_PreflightDeclaration)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();

}  // namespace
