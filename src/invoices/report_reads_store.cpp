#include "db/row.h"
#include "invoices/report_reads.h"

namespace tavorin::invoicing {

using db::real_or_none;
using db::text_or_empty;
using db::text_or_none;

namespace {

std::string currency_or_ron(const db::Statement& st, int col) {
  auto c = text_or_none(st, col);
  return c ? *c : std::string("RON");
}

std::string ref_or_id(std::string ref, const std::string& id) { return ref.empty() ? id : ref; }

// The six columns an issued invoice's ageing read begins with: id, customer
// (none unless `with_partner`), due date, total, currency ("RON" when not a
// text), rate.
void issued_columns(const db::Statement& st, bool with_partner, AgingIssuedInvoice& r) {
  r.id = st.opt_text_view(0).value_or(std::string_view());
  if (with_partner) r.contact_id = st.opt_text_view(1);
  r.due_date = st.opt_text_view(2);
  r.total = st.opt_text_view(3);
  r.currency = st.opt_text_view(4).value_or(std::string_view("RON"));
  r.exchange_rate = real_or_none(st, 5);
}

// The six a received invoice's begins with: id, issuer's code, total, issue
// date, currency, rate; a column that holds no text reads empty (the currency
// "RON").
void received_columns(const db::Statement& st, AgingReceivedAmount& r) {
  auto text_at = [&st](int col) {
    return st.column_type(col) == SQLITE_TEXT ? st.opt_text_view(col) : std::nullopt;
  };
  r.id = text_at(0).value_or(std::string_view());
  r.issuer_cui = text_at(1).value_or(std::string_view());
  r.total = text_at(2);
  r.issue_date = text_at(3).value_or(std::string_view());
  r.currency = text_at(4).value_or(std::string_view("RON"));
  r.exchange_rate = real_or_none(st, 5);
}

// What an open invoice keeps of its payments, in columns 6 and 7 of its read.
template <class Open>
void kept_payment_columns(const db::Statement& st, Open& r) {
  r.paid_bani = st.column_type(6) == SQLITE_INTEGER ? std::optional<std::int64_t>(st.get_int(6)) : std::nullopt;
  const int last = st.column_type(7);
  r.last_paid_at = last == SQLITE_TEXT ? st.opt_text_view(7) : std::nullopt;
  r.last_paid_at_other = last != SQLITE_TEXT && last != SQLITE_NULL;
}

}  // namespace

void each_aging_issued_invoice(db::Connection& conn, std::string_view company_id, std::string_view as_of,
                               bool with_partner, const std::function<void(const AgingIssuedInvoice&)>& each) {
  // Each column read costs as much as stepping to the row: the totals leave the customer unread.
  auto st = conn.cached(std::string("SELECT CAST(id AS TEXT), ") +
                        (with_partner ? "CAST(contact_id AS TEXT)" : "NULL") +
                        ", CAST(due_date AS TEXT), CAST(total_amount AS TEXT), CAST(currency AS TEXT), exchange_rate "
                        "FROM invoices INDEXED BY idx_invoices_aging WHERE company_id = ?1 AND status IN "
                        "('VALIDATED','SUBMITTED','QUEUED') AND issue_date <= ?2");
  st.bind(1, company_id).bind(2, as_of);
  AgingIssuedInvoice r;
  while (st.step()) {
    issued_columns(st, with_partner, r);
    each(r);
  }
}

void each_open_issued_invoice(db::Connection& conn, std::string_view company_id, std::string_view as_of,
                              std::string_view paid_bound, bool with_partner,
                              const std::function<void(const OpenIssuedInvoice&)>& each) {
  // Two ranges of the index: the invoices never paid off, and those paid off after the day.
  for (const char* settled : {"settled_on IS NULL", "settled_on >= ?3"}) {
    auto st = conn.cached(std::string("SELECT CAST(id AS TEXT), ") +
                          (with_partner ? "CAST(contact_id AS TEXT)" : "NULL") +
                          ", CAST(due_date AS TEXT), CAST(total_amount AS TEXT), CAST(currency AS TEXT), exchange_rate, "
                          "paid_bani, last_paid_at FROM invoices INDEXED BY idx_invoices_open WHERE company_id = ?1 AND "
                          "status IN ('VALIDATED','SUBMITTED','QUEUED') AND " +
                          settled + " AND issue_date <= ?2");
    st.bind(1, company_id).bind(2, as_of);
    if (std::string_view(settled).find("?3") != std::string_view::npos) st.bind(3, paid_bound);
    OpenIssuedInvoice r;
    while (st.step()) {
      issued_columns(st, with_partner, r);
      kept_payment_columns(st, r);
      each(r);
    }
  }
}

namespace {

// The two figures idx_invoices_open_irregular's condition is written with, as
// its migration writes them: the planner takes the index only for the very
// same expressions.
constexpr const char* kPlainTotalBani =
    R"(CASE WHEN CAST(total_amount AS TEXT) GLOB '[0-9]*' AND CAST(total_amount AS TEXT) NOT GLOB '*[^0-9.]*' AND CAST(total_amount AS TEXT) NOT GLOB '*.*.*' AND CAST(total_amount AS TEXT) NOT GLOB '*.' AND (instr(CAST(total_amount AS TEXT), '.') = 0 OR length(CAST(total_amount AS TEXT)) - instr(CAST(total_amount AS TEXT), '.') <= 2) AND length(replace(CAST(total_amount AS TEXT), '.', '')) <= 13 THEN CAST(CAST(total_amount AS TEXT) AS INTEGER) * 100 + CASE WHEN instr(CAST(total_amount AS TEXT), '.') = 0 THEN 0 ELSE CAST(substr(CAST(total_amount AS TEXT) || '0', instr(CAST(total_amount AS TEXT), '.') + 1, 2) AS INTEGER) END END)";
constexpr const char* kRealDueDay =
    R"(CASE WHEN CAST(due_date AS TEXT) GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND substr(due_date, 6, 2) BETWEEN '01' AND '12' AND substr(due_date, 9, 2) BETWEEN '01' AND CASE substr(due_date, 6, 2) WHEN '02' THEN CASE WHEN CAST(substr(due_date, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(due_date, 1, 4) AS INTEGER) % 100 <> 0 OR CAST(substr(due_date, 1, 4) AS INTEGER) % 400 = 0) THEN '29' ELSE '28' END WHEN '04' THEN '30' WHEN '06' THEN '30' WHEN '09' THEN '30' WHEN '11' THEN '30' ELSE '31' END THEN CAST(due_date AS TEXT) END)";

}  // namespace

std::optional<OpenIssuedSums> open_issued_sums_by_due_date(db::Connection& conn, std::string_view company_id,
                                                           std::string_view as_of, const std::string (&edges)[4]) {
  OpenIssuedSums out;
  // A sum kept past 64 bits is a real number: no exact figure to give.
  std::int64_t total = 0;
  {
    auto st = conn.cached("SELECT bani, invoice_count FROM invoice_open_unpaid_totals WHERE company_id = ?1");
    st.bind(1, company_id);
    if (st.step()) {
      if (st.column_type(0) != SQLITE_INTEGER) return std::nullopt;
      total = st.get_int(0);
      out.invoices = st.get_int(1);
    }
  }
  // The buckets of the days kept one by one: not yet due, then the three of thirty days.
  for (int k = 0; k < 4; ++k) {
    auto st = conn.cached(k == 0 ? "SELECT SUM(bani), typeof(SUM(bani)) FROM invoice_open_unpaid_due_sums "
                                   "WHERE company_id = ?1 AND due_date >= ?2"
                                 : "SELECT SUM(bani), typeof(SUM(bani)) FROM invoice_open_unpaid_due_sums "
                                   "WHERE company_id = ?1 AND due_date >= ?2 AND due_date < ?3");
    st.bind(1, company_id).bind(2, edges[k]);
    if (k > 0) st.bind(3, edges[k - 1]);
    try {
      if (!st.step() || st.is_null(0)) continue;
    } catch (const db::Error& e) {
      if (std::string_view(e.what()).find("integer overflow") != std::string_view::npos) return std::nullopt;
      throw;
    }
    if (st.column_type(0) != SQLITE_INTEGER) return std::nullopt;
    out.bani[k] = st.get_int(0);
  }
  // The sums hold the invoices issued after the day too: taken back out.
  // (An invoice always has its issue date: the column refuses none.)
  {
    auto st = conn.cached("SELECT due_date, bani FROM invoice_open_unpaid_rows WHERE company_id = ?1 AND issue_date > ?2");
    st.bind(1, company_id).bind(2, as_of);
    while (st.step()) {
      const std::string_view due = st.opt_text_view(0).value_or(std::string_view());
      const std::int64_t bani = st.get_int(1);
      int k = 0;
      while (k < 4 && due < edges[k]) ++k;
      if (k < 4) out.bani[k] -= bani;
      total -= bani;
      --out.invoices;
    }
  }
  std::int64_t rest = total;
  for (int k = 0; k < 4; ++k) rest -= out.bani[k];
  out.bani[4] = rest;
  // Sums that disagree with themselves are not given: the invoices are then weighed one by one.
  for (const auto b : out.bani)
    if (b < 0) return std::nullopt;
  if (out.invoices < 0) return std::nullopt;
  return out;
}

void each_irregular_open_issued_invoice(db::Connection& conn, std::string_view company_id, std::string_view as_of,
                                        std::string_view paid_bound,
                                        const std::function<void(const OpenIssuedInvoice&)>& each) {
  // The index's own condition, for the planner to see that its rows are all there are.
  const std::string irregular = std::string("((") + kPlainTotalBani + ") IS NULL OR (" + kRealDueDay +
                                ") IS NULL OR coalesce(CAST(currency AS TEXT), 'RON') <> 'RON' OR "
                                "last_paid_at IS NOT NULL)";
  // Two ranges of the index: the invoices never paid off, and those paid off after the day.
  for (const char* settled : {"settled_on IS NULL", "settled_on >= ?3"}) {
    auto st = conn.cached(std::string("SELECT CAST(id AS TEXT), NULL, CAST(due_date AS TEXT), "
                                      "CAST(total_amount AS TEXT), CAST(currency AS TEXT), exchange_rate, paid_bani, "
                                      "last_paid_at FROM invoices INDEXED BY idx_invoices_open_irregular WHERE "
                                      "company_id = ?1 AND status IN ('VALIDATED','SUBMITTED','QUEUED') AND ") +
                          settled + " AND issue_date <= ?2 AND " + irregular);
    st.bind(1, company_id).bind(2, as_of);
    if (std::string_view(settled).find("?3") != std::string_view::npos) st.bind(3, paid_bound);
    OpenIssuedInvoice r;
    while (st.step()) {
      issued_columns(st, false, r);
      kept_payment_columns(st, r);
      each(r);
    }
  }
}

void each_aging_received_amount(db::Connection& conn, std::string_view company_id, std::string_view as_of,
                                const std::function<void(const AgingReceivedAmount&)>& each) {
  auto st = conn.cached(
      "SELECT id, issuer_cui, CAST(total_amount AS TEXT), issue_date, currency, exchange_rate FROM received_invoices "
      "WHERE company_id = ?1 AND issue_date <= ?2");
  st.bind(1, company_id).bind(2, as_of);
  AgingReceivedAmount r;
  while (st.step()) {
    received_columns(st, r);
    each(r);
  }
}

void each_open_received_amount(db::Connection& conn, std::string_view company_id, std::string_view as_of,
                               std::string_view paid_bound, const std::function<void(const OpenReceivedAmount&)>& each) {
  // Two ranges of the index: the invoices never paid off, and those paid off after the day.
  for (const char* settled : {"settled_on IS NULL", "settled_on >= ?3"}) {
    auto st = conn.cached(std::string("SELECT id, issuer_cui, CAST(total_amount AS TEXT), issue_date, currency, "
                                      "exchange_rate, paid_bani, last_paid_at FROM received_invoices INDEXED BY "
                                      "idx_received_open WHERE company_id = ?1 AND ") +
                          settled + " AND issue_date <= ?2");
    st.bind(1, company_id).bind(2, as_of);
    if (std::string_view(settled).find("?3") != std::string_view::npos) st.bind(3, paid_bound);
    OpenReceivedAmount r;
    while (st.step()) {
      received_columns(st, r);
      kept_payment_columns(st, r);
      each(r);
    }
  }
}

std::vector<std::string> received_issuer_names(db::Connection& conn, std::string_view company_id,
                                               const std::vector<std::string>& ids) {
  auto st = conn.cached("SELECT issuer_name FROM received_invoices WHERE id = ?1 AND company_id = ?2");
  std::vector<std::string> out;
  out.reserve(ids.size());
  for (const auto& id : ids) {
    st.reset();
    st.bind(1, id).bind(2, company_id);
    out.push_back(st.step() ? text_or_empty(st, 0) : std::string());
  }
  return out;
}

VatReportRows vat_report_rows(db::Connection& conn, std::string_view company_id, std::string_view from,
                              std::string_view to) {
  VatReportRows out;
  auto inv = conn.cached(
      "SELECT id, full_number, CAST(subtotal_amount AS TEXT), CAST(vat_amount AS TEXT), CAST(total_amount AS TEXT), "
      "currency, exchange_rate FROM invoices WHERE company_id = ?1 AND status IN ('QUEUED','SUBMITTED','VALIDATED','STORNED') AND "
      "issue_date >= ?2 AND issue_date <= ?3 ORDER BY issue_date, id");
  inv.bind(1, company_id).bind(2, from).bind(3, to);
  while (inv.step()) {
    VatReportInvoice r;
    r.id = text_or_empty(inv, 0);
    r.ref = ref_or_id(text_or_empty(inv, 1), r.id);
    r.net = text_or_none(inv, 2);
    r.vat = text_or_none(inv, 3);
    r.gross = text_or_none(inv, 4);
    r.currency = currency_or_ron(inv, 5);
    r.exchange_rate = real_or_none(inv, 6);
    out.invoices.push_back(std::move(r));
  }
  auto lines = conn.cached(
      "SELECT l.invoice_id, CAST(l.vat_rate AS TEXT), l.vat_category, CAST(l.subtotal_amount AS TEXT), "
      "CAST(l.vat_amount AS TEXT) FROM invoice_line_items l JOIN invoices i ON i.id = l.invoice_id WHERE "
      "i.company_id = ?1 AND i.status IN ('QUEUED','SUBMITTED','VALIDATED','STORNED') AND i.issue_date >= ?2 AND i.issue_date <= ?3 "
      "ORDER BY l.invoice_id, l.position, l.id");
  lines.bind(1, company_id).bind(2, from).bind(3, to);
  while (lines.step()) {
    VatReportLine l;
    l.invoice_id = text_or_empty(lines, 0);
    l.rate = text_or_none(lines, 1);
    l.category = text_or_none(lines, 2);
    l.net = text_or_none(lines, 3);
    l.vat = text_or_none(lines, 4);
    out.lines.push_back(std::move(l));
  }
  return out;
}

namespace {

// The filter's conditions, each value a bound parameter (?1 company, ?2 from,
// ?3 to); a condition not given is left out of the text, so that the company's
// (company_id, issue_date, number) index gives the rows in register order
// without sorting ten years of invoices first.
std::string register_where(const RegisterFilter& f) {
  std::string w;
  auto add = [&](const char* cond) { w += w.empty() ? " WHERE " : " AND ", w += cond; };
  // A draft is no invoice of the register yet: it has been neither issued nor sent.
  add("status <> 'DRAFT'");
  if (f.company_id) add("company_id = ?1");
  if (f.date_from) add("issue_date >= ?2");
  if (f.date_to) add("issue_date <= ?3");
  return w;
}

void bind_filter(db::Statement& st, const RegisterFilter& f) {
  if (f.company_id) st.bind(1, *f.company_id);
  if (f.date_from) st.bind(2, *f.date_from);
  if (f.date_to) st.bind(3, *f.date_to);
}

}  // namespace

std::int64_t count_register_invoices(db::Connection& conn, const RegisterFilter& f) {
  auto st = conn.cached("SELECT COUNT(*) FROM invoices" + register_where(f));
  bind_filter(st, f);
  return st.step() ? st.get_int(0) : 0;
}

void for_each_register_invoice(db::Connection& conn, const RegisterFilter& f,
                               const std::function<void(const RegisterInvoice&)>& row) {
  auto st = conn.cached(std::string("SELECT full_number, issue_date, due_date, contact_id, currency, exchange_rate, "
                                    "status, CAST(subtotal_amount AS TEXT), CAST(vat_amount AS TEXT), "
                                    "CAST(total_amount AS TEXT) FROM invoices") +
                        register_where(f) + " ORDER BY issue_date DESC, number DESC");
  bind_filter(st, f);
  RegisterInvoice r;
  while (st.step()) {
    r.full_number = text_or_empty(st, 0);
    r.issue_date = text_or_empty(st, 1);
    r.due_date = text_or_empty(st, 2);
    r.contact_id = text_or_none(st, 3);
    r.currency = currency_or_ron(st, 4);
    r.exchange_rate = real_or_none(st, 5);
    r.status = text_or_empty(st, 6);
    r.net = text_or_none(st, 7);
    r.vat = text_or_none(st, 8);
    r.total = text_or_none(st, 9);
    row(r);
  }
}

}  // namespace tavorin::invoicing
