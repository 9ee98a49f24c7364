/*
 * Maps Z reports, their VAT lines and their invoice links between SQLite rows and plain structs,
 * and writes the report list directly as JSON. Columns are read by position, so each SELECT and
 * the code that reads it must keep the same order. Every write first calls
 * `db::require_transaction`, so the caller opens and commits, and can group several writes into
 * one unit. Status acts as a guard inside the SQL: edits reach drafts only, and deletion leaves
 * posted reports alone. Money and rates travel as the stored text; only the list parses amounts,
 * to add up the VAT.
 */
#include "receipts_fiscal/fiscal_receipts_store.h"

#include <array>
#include <map>
#include <unordered_map>

#include <sqlite3.h>

#include "db/row.h"

#include "ledger/posting.h"
#include "support/decimal.h"
#include "support/json_text.h"
#include "support/text.h"

namespace tavorin::fiscal::store {

namespace {

// Lenient column reads: a value of another storage class reads as empty/0.
constexpr auto text_at = db::text_or_empty;
// Used where a missing value must stay distinct from an empty one, as with the notes.
constexpr auto opt_text_at = db::text_or_none;
constexpr auto int_at = db::int_or_zero;

// `read_receipt` reads these by index: a column added or moved here shifts every index after it
// there.
constexpr const char* kReceiptColumns =
    "id, company_id, serie_casa, nr_z, report_date, nr_bonuri, total, numerar, card, tichete, status, "
    "retail_method, notes, created_at";

FiscalReceipt read_receipt(const db::Statement& st) {
  FiscalReceipt r;
  r.id = text_at(st, 0);
  r.company_id = text_at(st, 1);
  r.serie_casa = text_at(st, 2);
  r.nr_z = int_at(st, 3);
  r.report_date = text_at(st, 4);
  r.nr_bonuri = int_at(st, 5);
  r.total = text_at(st, 6);
  r.numerar = text_at(st, 7);
  r.card = text_at(st, 8);
  r.tichete = text_at(st, 9);
  r.status = text_at(st, 10);
  r.retail_method = int_at(st, 11);
  r.notes = opt_text_at(st, 12);
  r.created_at = int_at(st, 13);
  return r;
}

// Filled by position, so a query read through this must select id, receipt_id, invoice_id, amount,
// pay_means in that order.
FiscalReceiptInvoiceLink read_link(const db::Statement& st) {
  return {text_at(st, 0), text_at(st, 1), text_at(st, 2), text_at(st, 3), text_at(st, 4)};
}

}  // namespace

std::optional<FiscalReceipt> find_receipt(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto st = c.cached(std::string("SELECT ") + kReceiptColumns +
                     " FROM fiscal_receipts WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  return db::first_row(st, read_receipt);
}

std::vector<FiscalReceiptVatLine> vat_lines(db::Connection& c, std::string_view receipt_id) {
  // The rate is stored as text, where "9" would sort above "21"; the cast orders 21, 11, 9.
  // Category and then the rate's text settle ties, so the order stays the same between reads.
  auto st = c.cached(
      "SELECT id, receipt_id, vat_category, rate, baza, tva FROM fiscal_receipt_vat_lines WHERE receipt_id = ?1 "
      "ORDER BY CAST(rate AS REAL) DESC, vat_category, rate");
  st.bind(1, receipt_id);
  std::vector<FiscalReceiptVatLine> out;
  while (st.step())
    out.push_back({text_at(st, 0), text_at(st, 1), text_at(st, 2), text_at(st, 3), text_at(st, 4), text_at(st, 5)});
  return out;
}

std::vector<FiscalReceiptInvoiceLink> invoice_links(db::Connection& c, std::string_view receipt_id) {
  // Ordered by rowid because the links carry no date or position of their own to sort by.
  auto st = c.cached(
      "SELECT id, receipt_id, invoice_id, amount, pay_means FROM fiscal_receipt_invoice_links WHERE receipt_id = ?1 "
      "ORDER BY rowid");
  st.bind(1, receipt_id);
  return db::all_rows(st, read_link);
}

std::optional<FiscalReceiptInvoiceLink> find_link(db::Connection& c, std::string_view link_id) {
  auto st = c.cached("SELECT id, receipt_id, invoice_id, amount, pay_means FROM fiscal_receipt_invoice_links WHERE id = ?1");
  st.bind(1, link_id);
  return db::first_row(st, read_link);
}

// `except_id` lets a report being edited skip itself; an id that matches no report excludes
// nothing. LIMIT 1 without an order means that, of several matches, whichever comes first is
// returned.
std::optional<std::string> same_register_day(db::Connection& c, std::string_view company_id,
                                             std::string_view serie_casa, std::string_view report_date,
                                             std::string_view except_id) {
  auto st = c.cached(
      "SELECT id FROM fiscal_receipts WHERE company_id = ?1 AND serie_casa = ?2 AND report_date = ?3 AND id <> ?4 "
      "LIMIT 1");
  st.bind(1, company_id).bind(2, serie_casa).bind(3, report_date).bind(4, except_id);
  if (!st.step()) return std::nullopt;
  return text_at(st, 0);
}

// The status is written as the literal DRAFT and `r.status` is ignored. That is why fourteen
// columns take thirteen parameters: `retail_method`, the twelfth column, is ?11.
void insert_receipt(db::Connection& c, const FiscalReceipt& r) {
  db::require_transaction(c, "insert_receipt");
  auto st = c.cached(
      "INSERT INTO fiscal_receipts (id, company_id, serie_casa, nr_z, report_date, nr_bonuri, total, numerar, card, "
      "tichete, status, retail_method, notes, created_at) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,'DRAFT',?11,?12,?13)");
  st.bind(1, r.id).bind(2, r.company_id).bind(3, r.serie_casa).bind(4, r.nr_z).bind(5, r.report_date);
  st.bind(6, r.nr_bonuri).bind(7, r.total).bind(8, r.numerar).bind(9, r.card).bind(10, r.tichete);
  st.bind(11, r.retail_method).bind(12, r.notes).bind(13, r.created_at);
  st.run();
}

// Only a draft of the same company is changed. For any other report the statement matches no row
// and nothing is reported back, so a caller that needs to know must check the status beforehand.
// `r.status` and `r.created_at` are not written.
void update_receipt(db::Connection& c, const FiscalReceipt& r) {
  db::require_transaction(c, "update_receipt");
  auto st = c.cached(
      "UPDATE fiscal_receipts SET serie_casa=?3, nr_z=?4, report_date=?5, nr_bonuri=?6, total=?7, numerar=?8, "
      "card=?9, tichete=?10, retail_method=?11, notes=?12 WHERE id=?1 AND company_id=?2 AND status='DRAFT'");
  st.bind(1, r.id).bind(2, r.company_id).bind(3, r.serie_casa).bind(4, r.nr_z).bind(5, r.report_date);
  st.bind(6, r.nr_bonuri).bind(7, r.total).bind(8, r.numerar).bind(9, r.card).bind(10, r.tichete);
  st.bind(11, r.retail_method).bind(12, r.notes);
  st.run();
}

// Returns 0 alike for a posted report, an unknown id and another company's report. A reversed
// (STORNAT) report counts as not posted and is deleted.
std::int64_t delete_unposted(db::Connection& c, std::string_view id, std::string_view company_id) {
  db::require_transaction(c, "delete_unposted");
  auto st = c.cached("DELETE FROM fiscal_receipts WHERE id=?1 AND company_id=?2 AND status <> 'POSTED'");
  st.bind(1, id).bind(2, company_id);
  return st.run();
}

// Sets whatever status it is given, without looking at the current one: which transitions are
// allowed is for the caller to decide.
void set_status(db::Connection& c, std::string_view id, std::string_view company_id, std::string_view status) {
  db::require_transaction(c, "set_status");
  auto st = c.cached("UPDATE fiscal_receipts SET status=?3 WHERE id=?1 AND company_id=?2");
  st.bind(1, id).bind(2, company_id).bind(3, status);
  st.run();
}

// Deletes the old lines, then inserts the new ones; the transaction keeps a failure halfway from
// leaving the report with part of its lines. An empty vector just clears them. Lines are stored
// under the `receipt_id` argument, whatever `l.receipt_id` holds.
void replace_vat_lines(db::Connection& c, std::string_view receipt_id, const std::vector<FiscalReceiptVatLine>& lines) {
  db::require_transaction(c, "replace_vat_lines");
  auto del = c.cached("DELETE FROM fiscal_receipt_vat_lines WHERE receipt_id = ?1");
  del.bind(1, receipt_id);
  del.run();
  for (const auto& l : lines) {
    auto st = c.cached(
        "INSERT INTO fiscal_receipt_vat_lines (id, receipt_id, vat_category, rate, baza, tva) VALUES (?1,?2,?3,?4,?5,?6)");
    st.bind(1, l.id).bind(2, receipt_id).bind(3, l.vat_category).bind(4, l.rate).bind(5, l.baza).bind(6, l.tva);
    st.run();
  }
}

void insert_link(db::Connection& c, const FiscalReceiptInvoiceLink& l) {
  db::require_transaction(c, "insert_link");
  auto st = c.cached(
      "INSERT INTO fiscal_receipt_invoice_links (id, receipt_id, invoice_id, amount, pay_means) VALUES (?1,?2,?3,?4,?5)");
  st.bind(1, l.id).bind(2, l.receipt_id).bind(3, l.invoice_id).bind(4, l.amount).bind(5, l.pay_means);
  st.run();
}

// Both ids must match, so a link id belonging to another report deletes nothing.
void delete_link(db::Connection& c, std::string_view link_id, std::string_view receipt_id) {
  db::require_transaction(c, "delete_link");
  auto st = c.cached("DELETE FROM fiscal_receipt_invoice_links WHERE id = ?1 AND receipt_id = ?2");
  st.bind(1, link_id).bind(2, receipt_id);
  st.run();
}

// The join is there for the company and the status, which the link row lacks. Gives one entry per
// link, equal amounts repeated, so that the caller can sum them.
std::vector<std::string> collecting_link_amounts(db::Connection& c, std::string_view company_id,
                                                 std::string_view invoice_id, std::string_view except_receipt_id) {
  auto st = c.cached(
      "SELECT l.amount FROM fiscal_receipt_invoice_links l JOIN fiscal_receipts r ON r.id = l.receipt_id "
      "WHERE l.invoice_id = ?1 AND r.company_id = ?2 AND r.id <> ?3 AND r.status <> 'STORNAT'");
  st.bind(1, invoice_id).bind(2, company_id).bind(3, except_receipt_id);
  std::vector<std::string> out;
  while (st.step()) out.push_back(text_at(st, 0));
  return out;
}

std::vector<InvoiceLineAmounts> invoice_line_amounts(db::Connection& c, std::string_view invoice_id) {
  auto st = c.cached(
      "SELECT vat_category, vat_rate, subtotal_amount, vat_amount FROM invoice_line_items WHERE invoice_id = ?1");
  st.bind(1, invoice_id);
  std::vector<InvoiceLineAmounts> out;
  while (st.step()) {
    InvoiceLineAmounts a;
    // A category that is not text, NULL included, falls back to "S"; an empty text is kept as
    // empty.
    a.vat_category = st.column_type(0) == SQLITE_TEXT ? st.get_text(0) : "S";
    a.vat_rate = text_at(st, 1);
    a.subtotal = text_at(st, 2);
    a.vat = text_at(st, 3);
    out.push_back(std::move(a));
  }
  return out;
}

// Two passes: one query sums the VAT per report in memory, the next writes the reports and looks
// the sums up, which avoids a VAT query per report. Both bounds are inclusive, and an absent one
// is bound as NULL, which switches its condition off.
std::string list_json(db::Connection& c, std::string_view company_id, const std::optional<std::string>& from,
                      const std::optional<std::string>& to) {
  // The VAT at 21, 11 and 9 % of every listed report first, then the reports
  // in order, written straight as text.
  std::unordered_map<std::string, std::array<std::optional<support::Decimal>, 3>> vat_of;
  {
    // The company and date conditions must stay the same as in the report query below; a report
    // selected only there would show null VAT.
    auto v = c.cached(
        "SELECT v.receipt_id, v.rate, v.tva FROM fiscal_receipt_vat_lines v JOIN fiscal_receipts r ON r.id = v.receipt_id "
        "WHERE r.company_id = ?1 AND (?2 IS NULL OR r.report_date >= ?2) AND (?3 IS NULL OR r.report_date <= ?3)");
    v.bind(1, company_id).bind(2, from).bind(3, to);
    while (v.step()) {
      if (v.column_type(1) != SQLITE_TEXT || v.column_type(0) != SQLITE_TEXT) continue;
      const auto rate = normalize_rate_text(*v.opt_text_view(1));
      // The position in the array, in the order of `vat_keys`. A line at another rate, say 5, gets
      // -1 and is left out of the list's figures.
      const int k = rate == "21" ? 0 : rate == "11" ? 1 : rate == "9" ? 2 : -1;
      if (k < 0) continue;
      auto& slot = vat_of[std::string(*v.opt_text_view(0))][static_cast<std::size_t>(k)];
      const auto amount = ledger::parse_gl_amount(text_at(v, 2));
      // The slot stays empty until a first line arrives, which keeps "no line at this rate" apart
      // from a sum of zero. Lines of 10.50 and 4.25 at 21 give 14.75.
      slot = slot ? *slot + amount : amount;
    }
  }
  auto st = c.cached(
      "SELECT id, company_id, serie_casa, nr_z, report_date, nr_bonuri, total, numerar, card, tichete, status, "
      "retail_method, notes, created_at FROM fiscal_receipts "
      "WHERE company_id = ?1 AND (?2 IS NULL OR report_date >= ?2) AND (?3 IS NULL OR report_date <= ?3) "
      "ORDER BY report_date DESC, serie_casa, nr_z");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::string out;
  support::JsonText w(out);
  w.begin_array();
  // Reads the row `st` stands on. A value that is not text or not valid UTF-8 is written as an
  // empty string, so one bad value cannot spoil the whole reply.
  auto text = [&](const char* key, int col) {
    w.key(key);
    const auto v = st.column_type(col) == SQLITE_TEXT ? st.opt_text_view(col) : std::nullopt;
    w.string(v && text::valid_utf8(*v) ? *v : std::string_view());
  };
  auto integer = [&](const char* key, int col) {
    w.key(key);
    w.integer(int_at(st, col));
  };
  static const char* vat_keys[3] = {"tva21", "tva11", "tva9"};
  while (st.step()) {
    w.begin_object();
    text("id", 0);
    text("companyId", 1);
    text("serieCasa", 2);
    integer("nrZ", 3);
    text("reportDate", 4);
    integer("nrBonuri", 5);
    text("total", 6);
    text("numerar", 7);
    text("card", 8);
    text("tichete", 9);
    text("status", 10);
    integer("retailMethod", 11);
    w.key("notes");
    // Unlike the other texts, unreadable or missing notes become null, while a stored empty note
    // stays "".
    if (auto n = st.column_type(12) == SQLITE_TEXT ? st.opt_text_view(12) : std::nullopt; n && text::valid_utf8(*n))
      w.string(*n);
    else
      w.null();
    integer("createdAt", 13);
    const auto id = st.column_type(0) == SQLITE_TEXT ? *st.opt_text_view(0) : std::string_view();
    const auto it = vat_of.find(std::string(id));
    for (std::size_t k = 0; k < 3; ++k) {
      w.key(vat_keys[k]);
      // A rate without lines gives null; one whose lines sum to zero gives "0.00".
      if (it != vat_of.end() && it->second[k]) w.string(it->second[k]->to_fixed(2));
      else w.null();
    }
    w.end_object();
  }
  w.end_array();
  return out;
}

}  // namespace tavorin::fiscal::store
