/*
 * Builds a one-sheet workbook of issued invoices from the top row down: title lines, column
 * headings, one banded row per invoice, then the lei totals. The invoice count is read first,
 * because it appears above the rows and also fixes where the TOTAL row goes. Each invoice then
 * arrives through a callback that looks up its partner, converts foreign amounts to lei, writes
 * the cells and adds to the running sums. The count and the scan use the same connection and
 * filter, so the caller must hold one read transaction around the whole call.
 */
#include "reports/invoice_register.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unordered_map>

#include "contacts/partner_reads.h"
#include "ledger/fx_vat.h"
#include "state/app.h"
#include "support/clock.h"
#include "support/decimal.h"
#include "support/xlsx_cells.h"
#include "support/dates.h"
#include "ubl/primitives.h"

namespace tavorin::reports {

using support::Decimal;

namespace {

using namespace support::xlsx;

// Zero-based, so it stands for eleven columns and must stay one less than the length of kColumns,
// which the loops below index up to it.
constexpr lxw_col_t kLastColumn = 10;  // K

// The formats belong to the workbook that made them, so these pointers must not be used once it is
// closed.
struct Styles {
  lxw_format *title, *subtitle, *header, *header_amount;
  lxw_format *text[2], *code[2], *amount[2], *date[2];  // [0] shaded, [1] plain
  lxw_format *status, *status_validated, *status_rejected;
  lxw_format *total_label, *total_amount;
};

// Formats are made once per workbook and shared by the cells; making them per row would add new
// formats for every invoice.
Styles make_styles(lxw_workbook* wb) {
  Styles s{};
  s.title = font(wb, 14, true, kNavy);
  s.subtitle = font(wb, 10, false, 0x6B7280);
  s.header = font(wb, 10, true, kWhite);
  fill(s.header, kNavy);
  border(s.header, LXW_BORDER_THIN, kNavy);
  format_set_align(s.header, LXW_ALIGN_CENTER);
  s.header_amount = font(wb, 10, true, kWhite);
  fill(s.header_amount, kNavy);
  border(s.header_amount, LXW_BORDER_THIN, kNavy);
  format_set_align(s.header_amount, LXW_ALIGN_RIGHT);
  for (int i = 0; i < 2; ++i) {
    const std::uint32_t bg = i == 0 ? kShade : kWhite;
    s.text[i] = font(wb, 10);
    s.code[i] = font(wb, 10);
    format_set_font_name(s.code[i], "Courier New");
    s.amount[i] = font(wb, 10);
    format_set_align(s.amount[i], LXW_ALIGN_RIGHT);
    format_set_num_format(s.amount[i], "#,##0.00");
    s.date[i] = font(wb, 10);
    format_set_num_format(s.date[i], "dd.mm.yyyy");
    for (lxw_format* f : {s.text[i], s.code[i], s.amount[i], s.date[i]}) {
      fill(f, bg);
      border(f, LXW_BORDER_HAIR, kGrid);
    }
  }
  // The status formats have no shaded and plain pair: a status cell looks the same in either band.
  s.status = font(wb, 10);
  s.status_validated = font(wb, 10, false, 0x166534);
  fill(s.status_validated, 0xDCFCE7);
  s.status_rejected = font(wb, 10, false, 0x991B1B);
  fill(s.status_rejected, 0xFEE2E2);
  for (lxw_format* f : {s.status, s.status_validated, s.status_rejected}) {
    border(f, LXW_BORDER_HAIR, std::nullopt);
    format_set_align(f, LXW_ALIGN_CENTER);
  }
  s.total_label = font(wb, 10, true);
  fill(s.total_label, 0xF3F4F6);
  border(s.total_label, LXW_BORDER_THIN, 0xD1D5DB);
  s.total_amount = font(wb, 11, true, kNavy);
  fill(s.total_amount, 0xEFF6FF);
  border(s.total_amount, LXW_BORDER_MEDIUM, kNavy);
  format_set_align(s.total_amount, LXW_ALIGN_RIGHT);
  format_set_num_format(s.total_amount, "#,##0.00");
  return s;
}

// "1 factură", "19 facturi", "20 de facturi", "101 facturi": the count as Romanian says it.
std::string invoices_count(std::int64_t n) {
  // The last two digits decide the form: 119 leaves 19 and gives "119 facturi", while 120 leaves
  // 20 and 100 leaves 0, so both take "de". Zero also leaves 0 but is excluded, giving "0
  // facturi".
  if (n == 1) return "1 factură";
  const std::int64_t tail = n % 100;
  return std::to_string(n) + (n != 0 && (tail == 0 || tail >= 20) ? " de facturi" : " facturi");
}

// The days as the sheet's dates show them (10.03.2026).
std::string period_line(const invoicing::RegisterFilter& f, std::int64_t n) {
  const std::string count = invoices_count(n);
  const auto day = [](const std::string& d) { return dates::iso_to_ro_date(d); };
  // Either bound may be missing, and with neither the line is the count alone.
  if (f.date_from && f.date_to) return "Perioadă: " + day(*f.date_from) + " — " + day(*f.date_to) + " · " + count;
  if (f.date_from) return "De la: " + day(*f.date_from) + " · " + count;
  if (f.date_to) return "Până la: " + day(*f.date_to) + " · " + count;
  return count;
}

// A missing amount counts as zero. Rounding to two decimals comes before any conversion or
// summing, so the later steps start from whole bani or cents.
Decimal amount(const std::optional<std::string>& text) {
  return (text ? support::parse_decimal_or_zero(*text) : Decimal()).round_dp(2);
}

struct Column {
  const char* header;
  double width;
};
// The order is tied to the literal column numbers used for the heading styles, the invoice cells
// and the totals; moving an entry here means changing those too.
constexpr Column kColumns[11] = {{"Nr. Factură", 16}, {"Data Emiterii", 13}, {"Scadență", 13}, {"Client", 30},
                                 {"CUI Client", 14},  {"Localitate", 16},    {"Net (RON)", 14}, {"TVA (RON)", 14},
                                 {"Total (RON)", 16}, {"Monedă", 8},         {"Status ANAF", 14}};

// The CIUS-RO version the invoices are written to: the last part of their CustomizationID.
std::string cius_ro_version() {
  // If the identifier had no colon, rfind would return npos, adding one would wrap to 0, and the
  // whole text would be kept.
  const std::string id(ubl::kCustomizationId);
  return id.substr(id.rfind(':') + 1);
}

}  // namespace

// A status not listed comes back unchanged, so it still shows in the sheet. Only the text is
// chosen here; the row writer picks the colour from the stored status.
std::string register_status_label(const std::string& status) {
  if (status == "DRAFT") return "Ciornă";
  if (status == "QUEUED") return "În coadă";
  if (status == "SUBMITTED") return "→ Trimis";
  if (status == "VALIDATED") return "✓ Validat";
  if (status == "REJECTED") return "✗ Respins";
  if (status == "STORNED") return "Stornat";
  return status;
}

void write_invoice_register(db::Connection& conn, const invoicing::RegisterFilter& filter,
                            const std::optional<RegisterHeading>& heading, std::int64_t generated_at,
                            const std::filesystem::path& path, const std::filesystem::path& scratch_dir) {
  const std::int64_t n = invoicing::count_register_invoices(conn, filter);

  Workbook book(path, scratch_dir, true, "Nu s-a putut crea registrul XLSX.");
  lxw_workbook* wb = book.get();
  lxw_worksheet* ws = book.sheet("Registru facturi");
  const Styles st = make_styles(wb);
  Sheet sh{ws};
  for (lxw_col_t c = 0; c <= kLastColumn; ++c) check(worksheet_set_column(ws, c, c, kColumns[c].width, nullptr));
  // Rows 0 to 4, the title block and the headings, stay in view while the invoices scroll.
  worksheet_freeze_panes(ws, 5, 0);

  const std::string title = heading ? "Registru Facturi — " + heading->legal_name + " (" + heading->cui + ") · " +
                                          heading->city
                                    : "Registru Facturi e-Factura";
  sh.height(0, 28);
  sh.merged(0, kLastColumn, title, st.title);
  sh.height(1, 16);
  // Romania's time, the program's own version and the CIUS-RO version the invoices follow.
  const std::string made = dates::utc_text(generated_at + romania_utc_offset(generated_at), "%d.%m.%Y %H:%M");
  sh.merged(1, kLastColumn,
            "Generat la " + made + " · " + App::kName + " " + App::kVersion + " · CIUS-RO " + cius_ro_version(),
            st.subtitle);
  sh.height(2, 20);
  sh.merged(2, kLastColumn, period_line(filter, n), st.subtitle);
  sh.height(4, 22);
  for (lxw_col_t c = 0; c <= kLastColumn; ++c)
    sh.text(4, c, kColumns[c].header, c >= 6 && c <= 8 ? st.header_amount : st.header);

  // The partners of ten years of invoices are few: each is read once.
  std::unordered_map<std::string, contacts::PartnerHeading> partners;
  // Gives null for an invoice without a contact or whose contact is not found; a failed lookup is
  // not remembered, so it is repeated for the next such invoice. The pointer stays good as the map
  // grows, since unordered_map does not move its elements when it rehashes.
  auto partner_of = [&](const std::optional<std::string>& id) -> const contacts::PartnerHeading* {
    if (!id) return nullptr;
    auto it = partners.find(*id);
    if (it == partners.end()) {
      auto p = contacts::partner_heading(conn, *id);
      if (!p) return nullptr;
      it = partners.emplace(*id, std::move(*p)).first;
    }
    return &it->second;
  };

  Decimal sum_net, sum_vat, sum_total;
  lxw_row_t row = 5;
  std::int64_t written = 0;
  // Returning early from this callback skips one row and does not end the scan.
  invoicing::for_each_register_invoice(conn, filter, [&](const invoicing::RegisterInvoice& inv) {
    // The count and the rows come from one read transaction; the guard keeps
    // the TOTAL row where the period line's count puts it all the same.
    if (written == n) return;
    // Parity of the rows written so far picks the band, so the first invoice is shaded.
    const int v = written % 2 == 0 ? 0 : 1;
    sh.height(row, 18);
    const Decimal net = amount(inv.net), vat = amount(inv.vat), total = amount(inv.total);
    const auto rate = ledger::usable_rate(inv.exchange_rate);
    const bool unconverted = ledger::lacks_usable_rate(inv.currency, rate);
    Decimal net_ron = net, vat_ron = vat, total_ron = total;
    // Lei invoices keep their stored total even when it differs from net plus VAT. For a foreign
    // one the difference travels as a third part: net 100.00, VAT 21.00 and total 121.50 pass on
    // 0.50. The lei total is then the sum of the converted parts, so it agrees with the net and
    // VAT cells beside it.
    if (!unconverted && !ledger::is_ron_currency(inv.currency)) {
      const auto parts = ledger::split_in_ron({net, vat, total - net - vat}, inv.currency, rate);
      net_ron = parts[0];
      vat_ron = parts[1];
      total_ron = parts[0] + parts[1] + parts[2];
    }
    const auto* p = partner_of(inv.contact_id);
    sh.text(row, 0, inv.full_number, st.code[v]);
    sh.date(row, 1, inv.issue_date, st.date[v], st.text[v]);
    sh.date(row, 2, inv.due_date, st.date[v], st.text[v]);
    sh.text(row, 3, p ? p->legal_name : "", st.text[v]);
    sh.text(row, 4, p ? p->cui : "", st.code[v]);
    sh.text(row, 5, p ? p->city : "", st.text[v]);
    sh.number(row, 6, net_ron, st.amount[v]);
    sh.number(row, 7, vat_ron, st.amount[v]);
    sh.number(row, 8, total_ron, st.amount[v]);
    // A foreign invoice without a rate shows its own amounts, says so, and
    // stays out of the lei TOTAL.
    sh.text(row, 9, unconverted ? inv.currency + " fără curs" : inv.currency, st.text[v]);
    // Compared with the stored status, not the label, so rewording a label leaves the colours
    // alone.
    lxw_format* status = inv.status == "VALIDATED"  ? st.status_validated
                         : inv.status == "REJECTED" ? st.status_rejected
                                                    : st.status;
    sh.text(row, 10, register_status_label(inv.status), status);
    if (!unconverted) {
      sum_net += net_ron;
      sum_vat += vat_ron;
      sum_total += total_ron;
    }
    ++row;
    ++written;
  });

  // Invoices start at row 5, so one empty row separates them from the totals: with 3 invoices they
  // fill rows 5 to 7, row 8 stays empty and TOTAL lands on row 9. With none, it is on row 6.
  const lxw_row_t total_row = static_cast<lxw_row_t>(6 + n);
  sh.height(total_row, 22);
  sh.merged(total_row, 5, "TOTAL", st.total_label);
  // The sums are written as numbers added up during the scan, not as formulas, so editing an
  // invoice cell later does not change them.
  sh.number(total_row, 6, sum_net, st.total_amount);
  sh.number(total_row, 7, sum_vat, st.total_amount);
  sh.number(total_row, 8, sum_total, st.total_amount);

  // Reached only when no earlier step has thrown; it must stay last, after the totals are in the
  // sheet.
  book.save();
}

}  // namespace tavorin::reports
