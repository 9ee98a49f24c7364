// Rendering the PDF of a 100-line invoice, fonts already loaded.
#include <benchmark/benchmark.h>

#include "invoices/invoice_pdf.h"

using namespace tavorin;

namespace {

// Everything but the rendering is prepared before the loop. The texts carry Romanian letters, so
// glyphs beyond ASCII are drawn too.
void BM_RenderInvoicePdf100Lines(benchmark::State& state) {
  db::Invoice inv;
  inv.full_number = "FACT-0001";
  inv.issue_date = "2026-12-01";
  inv.due_date = "2026-12-31";
  inv.currency = "RON";
  // The totals are those of the lines below: 100 * 10.00 = 1000.00 and 100 * 2.10 = 210.00.
  inv.subtotal_amount = "1000.00";
  inv.vat_amount = "210.00";
  inv.total_amount = "1210.00";
  inv.notes = "Plata prin transfer bancar.";
  db::Company co;
  co.legal_name = "Pădurea Verde SRL";
  co.cui = "RO1234565";
  co.address = "Str. Șoimului 4";
  co.city = co.county = "Iași";
  co.country = "RO";
  db::Contact buyer;
  buyer.legal_name = "Țesătoria Ștefan SRL";
  std::vector<db::InvoiceLineItem> lines(100);
  for (int i = 0; i < 100; ++i) {
    auto& l = lines[i];
    l.position = i + 1;
    l.name = "Articol de test numărul " + std::to_string(i + 1);
    l.quantity = "1";
    l.unit = "H87";
    l.unit_price = "10.00";
    // Every third line, starting with the first, shows 11%: 34 lines against 66 at 21%.
    l.vat_rate = i % 3 ? "21.00" : "11.00";
    l.vat_category = "S";
    l.subtotal_amount = "10.00";
    l.vat_amount = "2.10";
  }
  pdf::InvoiceTemplateOptions o;
  for (auto _ : state) benchmark::DoNotOptimize(pdf::render_invoice_pdf(inv, lines, co, buyer, o));
}
// The library raises the iteration count until a run lasts at least one second.
BENCHMARK(BM_RenderInvoicePdf100Lines)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
