/*
 * Turns one month's payroll into a single-sheet register in XLSX form. The export entry does its
 * reading inside one deferred transaction, refuses a month without employees, commits, and only
 * then passes the finished values to the writer. The writer needs no database: it fills rows 0 to
 * 4 with the title block and the header, puts the employees from row 5 on and ends with the
 * totals. The column table, the row figures and the total figures share one column order, so a
 * change to one of them has to be made in the others too.
 */
#include "payroll/register_workbook.h"

#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>

#include "companies/companies.h"
#include "db/sqlite.h"
#include "error/app_error.h"
#include "payroll/payroll_run.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/decimal.h"
#include "support/xlsx_cells.h"

namespace tavorin::payroll {

namespace {

using namespace support::xlsx;


const char* const kMonths[] = {"ianuarie", "februarie", "martie",     "aprilie",   "mai",      "iunie",
                               "iulie",    "august",    "septembrie", "octombrie", "noiembrie", "decembrie"};

// A month outside 1 to 12 prints as "?" instead of indexing past kMonths: month 3 of 2026 gives
// "martie 2026", month 0 gives "? 2026".
std::string month_label(std::int32_t year, std::uint32_t month) {
  return std::string(month >= 1 && month <= 12 ? kMonths[month - 1] : "?") + " " + std::to_string(year);
}

// `amount` only chooses the header's alignment; which body cells get the amount format depends on
// kFirstAmount.
struct Column {
  const char* header;
  double width;
  bool amount;
};
constexpr Column kColumns[] = {{"Nr.", 5, false},         {"Salariat", 28, false}, {"CNP", 15, false},
                               {"Zile lucrate", 8, false}, {"Brut", 14, true},      {"CAS", 13, true},
                               {"CASS", 13, true},         {"Impozit", 13, true},   {"Net", 14, true},
                               {"Rețineri", 13, true},     {"Rest de plată", 14, true}, {"CAM", 13, true}};
// Follows from the table: 12 entries give 11. A column added at the end moves it, and the arrays
// of figures then need one more entry, because their loops run up to this index.
constexpr lxw_col_t kLast = sizeof(kColumns) / sizeof(kColumns[0]) - 1;  // L
// Has to stay the index of the first entry with `amount` set. The columns before it are written
// one by one, and the TOTAL label is merged across them.
constexpr lxw_col_t kFirstAmount = 4;                                     // E

// The formats are made for one workbook and work only with it; the struct just points at them and
// releases nothing.
struct Styles {
  lxw_format *title, *subtitle, *header, *header_amount;
  lxw_format *text[2], *code[2], *count[2], *amount[2];  // [0] shaded, [1] plain
  lxw_format *total_label, *total_amount;
};

// The invoice register's look, so the two workbooks read alike.
Styles make_styles(lxw_workbook* wb) {
  Styles s{};
  s.title = font(wb, 14, true, kNavy);
  s.subtitle = font(wb, 10, false, 0x6B7280);
  s.header = font(wb, 10, true, kWhite);
  s.header_amount = font(wb, 10, true, kWhite);
  // The two header formats differ only in their horizontal alignment, so everything else is set
  // here once for both.
  for (lxw_format* f : {s.header, s.header_amount}) {
    fill(f, kNavy);
    border(f, LXW_BORDER_THIN, kNavy);
    format_set_text_wrap(f);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
  }
  format_set_align(s.header, LXW_ALIGN_CENTER);
  format_set_align(s.header_amount, LXW_ALIGN_RIGHT);
  for (int i = 0; i < 2; ++i) {
    const std::uint32_t bg = i == 0 ? kShade : kWhite;
    s.text[i] = font(wb, 10);
    s.code[i] = font(wb, 10);
    format_set_font_name(s.code[i], "Courier New");
    s.count[i] = font(wb, 10);
    format_set_align(s.count[i], LXW_ALIGN_RIGHT);
    format_set_num_format(s.count[i], "0");
    s.amount[i] = font(wb, 10);
    format_set_align(s.amount[i], LXW_ALIGN_RIGHT);
    format_set_num_format(s.amount[i], "#,##0.00");
    for (lxw_format* f : {s.text[i], s.code[i], s.count[i], s.amount[i]}) {
      fill(f, bg);
      border(f, LXW_BORDER_HAIR, kGrid);
    }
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

// `at` counts seconds since the Unix epoch and becomes local time before printing, in the form
// "Generat la 05.03.2026 14:07".
std::string generated_line(std::int64_t at) {
  const LocalDateTime l = to_local(Clock::time_point(std::chrono::seconds(at)));
  char buf[48];
  std::snprintf(buf, sizeof buf, "Generat la %02d.%02d.%04d %02d:%02d", l.day, l.month, l.year, l.hour, l.minute);
  return buf;
}

}  // namespace

void write_register_workbook(const PayrollMonth& pm, const RegisterWorkbookHeading& heading,
                             const std::filesystem::path& path, const std::filesystem::path& scratch_dir) {
  Workbook book(path, scratch_dir, false, "Nu s-a putut crea statul de salarii XLSX.");
  lxw_workbook* wb = book.get();
  lxw_worksheet* ws = book.sheet("Stat de salarii");
  const Styles st = make_styles(wb);
  Sheet sh{ws};
  for (lxw_col_t c = 0; c <= kLast; ++c) check(worksheet_set_column(ws, c, c, kColumns[c].width, nullptr));
  // Keeps the five rows above the first employee in view while scrolling; the 5 has to match the
  // starting value of `row` below.
  worksheet_freeze_panes(ws, 5, 0);

  sh.height(0, 28);
  sh.merged(0, kLast,
            "Stat de salarii — " + heading.legal_name + " (" + heading.cui + ") · " + month_label(pm.year, pm.month),
            st.title);
  sh.height(1, 16);
  sh.merged(1, kLast,
            generated_line(heading.generated_at) + " · " + std::to_string(pm.employees.size()) + " salariați · " +
                std::to_string(pm.working_days) + " zile lucrătoare · sume în lei",
            st.subtitle);
  sh.height(2, 20);
  sh.merged(2, kLast,
            heading.posted_on.empty()
                ? std::string("Neînregistrat în contabilitate: rulați statul de salarii pentru nota lunii.")
                : "Înregistrat în contabilitate: nota SALARII din " + dates::iso_to_ro_date(heading.posted_on) + ".",
            st.subtitle);
  // Row 3 gets no content and stays as a gap between the title block and the header.
  sh.height(4, 30);
  for (lxw_col_t c = 0; c <= kLast; ++c)
    sh.text(4, c, kColumns[c].header, kColumns[c].amount ? st.header_amount : st.header);

  // Rows count from 0. The first employee, at row 5, gets style 0 and the running number 1; the
  // next, at row 6, gets style 1 and number 2. Both formulas below depend on this starting value.
  lxw_row_t row = 5;
  for (const auto& e : pm.employees) {
    const StatementRow s = statement_row(e);
    const int v = (row - 5) % 2 == 0 ? 0 : 1;
    sh.height(row, 18);
    check(worksheet_write_number(ws, row, 0, row - 4, st.count[v]));
    sh.text(row, 1, s.full_name, st.text[v]);
    sh.text(row, 2, s.cnp, st.code[v]);
    check(worksheet_write_number(ws, row, 3, s.worked_days, st.count[v]));
    // In the order of columns E to L: column 4 takes entry 0, the gross, and column 11 takes entry
    // 7, the CAM.
    const support::Decimal* figures[] = {&s.gross, &s.cas,           &s.cass,         &s.income_tax,
                                         &s.net,   &s.total_retinut, &s.net_employee, &s.cam};
    for (lxw_col_t c = kFirstAmount; c <= kLast; ++c) sh.number(row, c, *figures[c - kFirstAmount], st.amount[v]);
    ++row;
  }

  // `row` now stands just below the last employee, or at 5 when there is none. The totals are
  // written as figures computed from `pm`, not as sheet formulas.
  const StatementTotals t = statement_totals(pm);
  sh.height(row, 22);
  sh.merged(row, kFirstAmount - 1, "TOTAL", st.total_label);
  const support::Decimal* totals[] = {&t.gross, &t.cas,           &t.cass,         &t.income_tax,
                                      &t.net,   &t.total_retinut, &t.net_employee, &t.cam};
  for (lxw_col_t c = kFirstAmount; c <= kLast; ++c) sh.number(row, c, *totals[c - kFirstAmount], st.total_amount);

  book.save();
}

void export_register_workbook(db::Pool& pool, std::string_view company_id, std::string_view period_from,
                              std::string_view period_to, const std::filesystem::path& path,
                              const std::filesystem::path& scratch_dir) {
  const RunPeriod p = parse_run_period(period_from, period_to);
  auto c = pool.acquire();
  // One transaction around all the reads, so that the company, the figures and the check against
  // the ledger describe the same state of the database.
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  const db::Company co = db::load_company(*c, company_id);
  const PayrollMonth pm = compute_payroll_month(*c, company_id, p.year, p.month);
  if (pm.employees.empty())
    throw AppError::validation("Luna " + month_label(p.year, p.month) +
                               " nu are salariați activi: statul de salarii nu are rânduri.");
  RegisterWorkbookHeading heading{co.legal_name, co.cui, {}, now_unix()};
  // The date stays empty unless the ledger agrees with the figures just computed, and the writer
  // then prints the "Neînregistrat" line. The date used is the last day of the period.
  if (payroll_posted_as_computed(*c, company_id, pm)) heading.posted_on = p.to;
  // The read ends before the file work starts, since the writer needs only `pm` and `heading`.
  tx.commit();
  write_register_workbook(pm, heading, path, scratch_dir);
}

}  // namespace tavorin::payroll
