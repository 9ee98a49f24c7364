#include "invoices/kept_sums.h"

#include "advances/advance_reads.h"
#include "error/app_error.h"
#include "db/row.h"
#include "invoices/lines.h"
#include "support/decimal.h"
#include "support/text.h"
#include "ubl/reader.h"

namespace tavorin::invoicing {

namespace {

bool has_view(db::Connection& c, const char* name) {
  auto st = c.prepare("SELECT 1 FROM sqlite_master WHERE type = 'view' AND name = ?1");
  st.bind(1, name);
  return st.step();
}

}  // namespace

std::int64_t remake_paid_state(db::Connection& c) {
  db::require_transaction(c, "remake_paid_state");
  std::int64_t written = 0;
  // Only the invoices whose kept figures say something the payments do not
  // are written: a figure left unknown (NULL, as an invoice never paid keeps
  // it) sends the readers to the payments themselves, which is never wrong.
  if (has_view(c, "invoice_paid_state")) {
    c.exec(
        "UPDATE invoices SET (settled_on, paid_bani, last_paid_at) = "
        "(SELECT s.settled_on, s.paid_bani, s.last_paid_at FROM invoice_paid_state s WHERE s.invoice_id = invoices.id) "
        "WHERE (settled_on IS NOT NULL OR paid_bani IS NOT NULL OR last_paid_at IS NOT NULL) AND "
        "EXISTS (SELECT 1 FROM invoice_paid_state s WHERE s.invoice_id = invoices.id AND "
        "(s.settled_on IS NOT invoices.settled_on OR s.paid_bani IS NOT invoices.paid_bani OR "
        "s.last_paid_at IS NOT invoices.last_paid_at))");
    written += c.changes();
  }
  if (has_view(c, "received_invoice_paid_state")) {
    c.exec(
        "UPDATE received_invoices SET (settled_on, paid_bani, last_paid_at) = "
        "(SELECT s.settled_on, s.paid_bani, s.last_paid_at FROM received_invoice_paid_state s "
        "WHERE s.received_invoice_id = received_invoices.id) "
        "WHERE (settled_on IS NOT NULL OR paid_bani IS NOT NULL OR last_paid_at IS NOT NULL) AND EXISTS (SELECT 1 FROM received_invoice_paid_state s WHERE s.received_invoice_id = received_invoices.id "
        "AND (s.settled_on IS NOT received_invoices.settled_on OR s.paid_bani IS NOT received_invoices.paid_bani OR "
        "s.last_paid_at IS NOT received_invoices.last_paid_at))");
    written += c.changes();
  }
  // The owed invoices' sums by due day, from the invoices as they now are.
  if (has_view(c, "invoice_open_unpaid_rows")) {
    c.exec("DELETE FROM invoice_open_unpaid_due_sums");
    c.exec("DELETE FROM invoice_open_unpaid_totals");
    // Invoice by invoice, as the writes add them: a sum past 64 bits turns
    // real there, where a SUM would fail the whole call.
    c.exec(
        "INSERT INTO invoice_open_unpaid_due_sums (company_id, due_date, bani, invoice_count) "
        "SELECT company_id, due_date, bani, 1 FROM invoice_open_unpaid_rows WHERE true "
        "ON CONFLICT (company_id, due_date) DO UPDATE SET bani = bani + excluded.bani, invoice_count = invoice_count + 1");
    c.exec(
        "INSERT INTO invoice_open_unpaid_totals (company_id, bani, invoice_count) "
        "SELECT company_id, bani, 1 FROM invoice_open_unpaid_rows WHERE true "
        "ON CONFLICT (company_id) DO UPDATE SET bani = bani + excluded.bani, invoice_count = invoice_count + 1");
  }
  return written;
}

namespace {

using support::Decimal;

std::optional<Decimal> amount(std::string_view text) { return Decimal::parse(text::trim(text)); }

bool has_column(db::Connection& c, const char* table, const char* column) {
  auto st = c.prepare("SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2");
  st.bind(1, table);
  st.bind(2, column);
  return st.step();
}

struct LineFigures {
  Decimal subtotal, vat;
};

// A stored line as the totals read it.
struct StoredLine {
  std::string name, quantity, unit, unit_price, vat_rate, vat_category, subtotal, vat;
  std::optional<std::string> description;
};

// The base and VAT the stored lines make, as the save makes them: the
// program's own arithmetic when every stored line holds it, else the sums of
// the amounts the lines keep.
LineFigures figures_of_lines(std::string_view issue_date, const std::vector<StoredLine>& lines) {
  LineFigures kept;
  for (const auto& l : lines) {
    kept.subtotal += support::parse_decimal_or_zero(l.subtotal);
    kept.vat += support::parse_decimal_or_zero(l.vat);
  }
  std::vector<DecimalLineInput> in;
  in.reserve(lines.size());
  for (const auto& l : lines) {
    DecimalLineInput d;
    d.name = l.name;
    d.description = l.description;
    d.quantity = support::parse_decimal_or_zero(l.quantity);
    d.unit = l.unit;
    d.unit_price = support::parse_decimal_or_zero(l.unit_price);
    d.vat_rate = support::parse_decimal_or_zero(l.vat_rate);
    d.vat_category = l.vat_category;
    in.push_back(std::move(d));
  }
  DocumentTotals made;
  try {
    made = compute_document_totals(in, issue_date);
  } catch (const AppError&) {
    // Lines the save's checks would refuse today (a rate withdrawn since, a
    // credit note's negative quantities): theirs are the kept amounts.
    return kept;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto sub = amount(lines[i].subtotal), vat = amount(lines[i].vat);
    if (!sub || !vat || *sub != support::parse_decimal_or_zero(made.lines[i].subtotal) ||
        *vat != support::parse_decimal_or_zero(made.lines[i].vat))
      return kept;
  }
  return {support::parse_decimal_or_zero(made.subtotal), support::parse_decimal_or_zero(made.vat)};
}

std::vector<StoredLine> stored_lines(db::Connection& c, std::string_view invoice_id) {
  auto st = c.cached(
      "SELECT name, description, CAST(quantity AS TEXT), unit, CAST(unit_price AS TEXT), CAST(vat_rate AS TEXT), "
      "vat_category, CAST(subtotal_amount AS TEXT), CAST(vat_amount AS TEXT) FROM invoice_line_items "
      "WHERE invoice_id = ?1 ORDER BY position, rowid");
  st.bind(1, invoice_id);
  std::vector<StoredLine> out;
  while (st.step()) {
    StoredLine l;
    l.name = db::text_or_empty(st, 0);
    if (!st.is_null(1)) l.description = db::text_or_empty(st, 1);
    l.quantity = db::text_or_empty(st, 2);
    l.unit = db::text_or_empty(st, 3);
    l.unit_price = db::text_or_empty(st, 4);
    l.vat_rate = db::text_or_empty(st, 5);
    l.vat_category = db::text_or_empty(st, 6);
    l.subtotal = db::text_or_empty(st, 7);
    l.vat = db::text_or_empty(st, 8);
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace

std::vector<TotalsAgainstLines> invoices_disagreeing_with_lines(db::Connection& c) {
  std::vector<TotalsAgainstLines> out;
  // What the reading needs of an older program's books; the advances an
  // invoice states on its face were kept from the same program on, and books
  // without them state none.
  const bool started_col = has_column(c, "invoices", "anaf_upload_started_at");
  const bool storno_col = has_column(c, "invoices", "storno_of_invoice_id");
  const bool stated = has_column(c, "advance_invoice_settlements", "on_invoice");
  // The invoices whose totals may differ from their lines' sums, found by the
  // database; each is then weighed exactly. An invoice that states advances
  // is always among them (its totals are net of the advances) and is mostly
  // found to agree.
  struct Candidate {
    std::string id, company_id, full_number, issue_date, subtotal, vat, total;
    std::optional<std::string> storno_of, xml_path;
    bool sent = false;
  };
  std::vector<Candidate> candidates;
  {
    auto st = c.prepare(std::string("SELECT i.id, i.company_id, i.full_number, i.issue_date, CAST(i.subtotal_amount AS "
                                    "TEXT), CAST(i.vat_amount AS TEXT), CAST(i.total_amount AS TEXT), ") +
                        (storno_col ? "i.storno_of_invoice_id" : "NULL") +
                        ", i.xml_path, (i.anaf_upload_id IS NOT NULL OR i.anaf_index IS NOT NULL" +
                        (started_col ? " OR i.anaf_upload_started_at IS NOT NULL" : "") +
                        ") FROM invoices i JOIN (SELECT invoice_id, TOTAL(CAST(subtotal_amount AS REAL)) AS s, "
                        "TOTAL(CAST(vat_amount AS REAL)) AS v FROM invoice_line_items GROUP BY invoice_id) l "
                        "ON l.invoice_id = i.id WHERE abs(CAST(i.subtotal_amount AS REAL) - l.s) > 0.004 OR "
                        "abs(CAST(i.vat_amount AS REAL) - l.v) > 0.004 OR abs(CAST(i.total_amount AS REAL) - l.s - l.v) "
                        "> 0.004 OR i.subtotal_amount IS NULL OR i.vat_amount IS NULL OR i.total_amount IS NULL "
                        "ORDER BY i.company_id, i.issue_date, i.id");
    while (st.step()) {
      Candidate k;
      k.id = db::text_or_empty(st, 0);
      k.company_id = db::text_or_empty(st, 1);
      k.full_number = db::text_or_empty(st, 2);
      k.issue_date = db::text_or_empty(st, 3);
      k.subtotal = db::text_or_empty(st, 4);
      k.vat = db::text_or_empty(st, 5);
      k.total = db::text_or_empty(st, 6);
      if (!st.is_null(7)) k.storno_of = db::text_or_empty(st, 7);
      if (!st.is_null(8)) k.xml_path = db::text_or_empty(st, 8);
      k.sent = st.get_int(9) != 0;
      candidates.push_back(std::move(k));
    }
  }
  for (auto& k : candidates) {
    LineFigures f = figures_of_lines(k.issue_date, stored_lines(c, k.id));
    if (stated && k.storno_of) {
      for (const auto& a : advances::stated_advances(c, k.company_id, *k.storno_of)) {
        f.subtotal += a.base;
        f.vat += a.vat;
      }
    } else if (stated) {
      for (const auto& a : advances::stated_advances(c, k.company_id, k.id)) {
        f.subtotal -= a.base;
        f.vat -= a.vat;
      }
    }
    const Decimal sub = f.subtotal.round_dp(2), vat = f.vat.round_dp(2), total = (f.subtotal + f.vat).round_dp(2);
    const auto s_sub = amount(k.subtotal), s_vat = amount(k.vat), s_total = amount(k.total);
    if (s_sub && s_vat && s_total && *s_sub == sub && *s_vat == vat && *s_total == total) continue;
    TotalsAgainstLines t;
    t.id = k.id;
    t.company_id = k.company_id;
    t.full_number = k.full_number.empty() ? k.id : k.full_number;
    t.subtotal = k.subtotal;
    t.vat = k.vat;
    t.total = k.total;
    // In the form the save stores them.
    t.line_subtotal = sub.to_string();
    t.line_vat = vat.to_string();
    t.line_total = total.to_string();
    t.sent = k.sent;
    t.xml_path = std::move(k.xml_path);
    out.push_back(std::move(t));
  }
  return out;
}

void put_totals_of_lines(db::Connection& c, const TotalsAgainstLines& t) {
  db::require_transaction(c, "put_totals_of_lines");
  auto st = c.prepare(
      "UPDATE invoices SET subtotal_amount = ?2, vat_amount = ?3, total_amount = ?4 WHERE id = ?1");
  st.bind(1, t.id);
  st.bind(2, t.line_subtotal);
  st.bind(3, t.line_vat);
  st.bind(4, t.line_total);
  st.step();
}

bool xml_states_totals(std::string_view xml, std::string_view subtotal, std::string_view vat,
                       std::string_view total) {
  const ubl::ReceivedUblSummary read = ubl::parse_received_invoice_xml(xml, "1970-01-01");
  if (read.read_error || !read.total_amount_valid || !read.net_amount || !read.vat_amount) return false;
  const auto same = [](std::string_view a, std::string_view b) {
    const auto x = amount(a), y = amount(b);
    return x && y && *x == *y;
  };
  return same(read.net_amount.value(), subtotal) && same(read.vat_amount.value(), vat) &&
         same(read.total_amount, total);
}

}  // namespace tavorin::invoicing
