/*
 * Runs the SQL behind the payments of issued and received invoices on the caller's connection, so
 * reads made inside its open transaction see its own uncommitted writes. A Side picks one of two
 * statement sets with matching parameter positions, which lets one function body serve both
 * payment tables. The functions that insert or delete a row demand an open transaction and check
 * neither the period lock nor the amount; that is left to their callers. The cash box part adds
 * payments not yet booked to the ledger's balance and throws a validation error when an amount is
 * not covered.
 */
#include "payments/payments_store.h"

#include <sqlite3.h>

#include <map>
#include <utility>
#include <vector>

#include "db/row.h"
#include "ledger/fx_vat.h"
#include "ledger/gl_journals.h"
#include "ledger/treasury_reads.h"
#include "payments/payment_reads.h"
#include "support/dates.h"
#include "support/json_text.h"
#include "support/ro_forms.h"
#include "support/text.h"

namespace tavorin::payments {

namespace {

// The statements of one side. The parameters keep the same numbers on both sides (in `insert`, ?10
// is the exchange rate and ?11 the creation time), because the functions below bind without
// looking at the side. `invoice_column` is the name under which `find` and `list` return the
// invoice id, the one result column that differs between the tables.
struct Tables {
  const char* select_currency;
  const char* insert;
  const char* find;
  const char* remove;
  const char* list;
  const char* total;
  const char* invoice_column;
};

// Filled by position, so the strings must stay in the order of the fields of Tables. A currency
// that is NULL or blank reads as RON and any other is trimmed: "  " gives "RON", " EUR " gives
// "EUR", while "eur" keeps its case.
const Tables kIssued{
    "SELECT COALESCE(NULLIF(TRIM(currency), ''), 'RON') AS currency FROM invoices WHERE id = ?1 AND company_id = ?2 "
    "LIMIT 1",
    "INSERT INTO payments (id, invoice_id, company_id, amount, currency, paid_at, method, reference, notes, "
    "exchange_rate, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
    "SELECT id, invoice_id, company_id, amount, currency, paid_at, method, reference, notes, created_at FROM payments "
    "WHERE id = ?1 AND company_id = ?2",
    "DELETE FROM payments WHERE id = ?1 AND company_id = ?2",
    "SELECT id, invoice_id, company_id, amount, currency, paid_at, method, reference, notes, created_at FROM payments "
    "WHERE invoice_id = ?1 AND company_id = ?2 ORDER BY paid_at DESC",
    "SELECT total_amount AS total FROM invoices WHERE id = ?1 AND company_id = ?2",
    "invoice_id"};

// The column order of `insert` mirrors the issued one, with received_invoice_id in the place of
// invoice_id. The total is cast to text, so a number held in the column also comes back as text; a
// NULL stays NULL.
const Tables kReceived{
    "SELECT COALESCE(NULLIF(TRIM(currency), ''), 'RON') AS currency FROM received_invoices WHERE id = ?1 AND "
    "company_id = ?2 LIMIT 1",
    "INSERT INTO received_invoice_payments (id, received_invoice_id, company_id, amount, currency, paid_at, method, "
    "reference, notes, exchange_rate, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
    "SELECT id, received_invoice_id, company_id, amount, currency, paid_at, method, reference, notes, created_at "
    "FROM received_invoice_payments WHERE id = ?1 AND company_id = ?2",
    "DELETE FROM received_invoice_payments WHERE id = ?1 AND company_id = ?2",
    "SELECT id, received_invoice_id, company_id, amount, currency, paid_at, method, reference, notes, created_at "
    "FROM received_invoice_payments WHERE received_invoice_id = ?1 AND company_id = ?2 ORDER BY paid_at DESC",
    "SELECT CAST(total_amount AS TEXT) AS total FROM received_invoices WHERE id = ?1 AND company_id = ?2",
    "received_invoice_id"};

const Tables& tables(Side s) { return s == Side::Issued ? kIssued : kReceived; }

// Reads by column name, so the select lists may be reordered but not renamed. The exchange rate is
// not among the selected columns: a PaymentRow does not carry it, which is why insert_payment_row
// takes it as a separate argument.
PaymentRow read_row(const db::NamedRow& r, const char* invoice_column) {
  PaymentRow p;
  p.id = r.text("id");
  p.invoice_id = r.text(invoice_column);
  p.company_id = r.text("company_id");
  p.amount = r.text("amount");
  p.currency = r.text("currency");
  p.paid_at = r.text("paid_at");
  p.method = r.text("method");
  p.reference = r.opt_text("reference");
  p.notes = r.opt_text("notes");
  p.created_at = r.integer("created_at");
  return p;
}

std::string text_or(const db::Statement& st, int col, const char* fallback) {
  auto t = text_or_none(st, col);
  return t ? *t : std::string(fallback);
}

}  // namespace

// None means the company has no such invoice on that side. An invoice without a currency still
// answers "RON", so a caller can tell the two apart.
std::optional<std::string> invoice_currency(db::Connection& conn, Side side, std::string_view invoice_id,
                                            std::string_view company_id) {
  auto st = conn.cached(tables(side).select_currency);
  st.bind(1, invoice_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  return db::NamedRow(st).text("currency");
}

// Stores the row exactly as given, id and creation time included. The transaction is required so
// that the caller's checks and this insert stand or fall together.
void insert_payment_row(db::Connection& conn, Side side, const PaymentRow& row, std::optional<double> exchange_rate) {
  db::require_transaction(conn, "insert_payment_row");
  auto st = conn.cached(tables(side).insert);
  st.bind(1, row.id).bind(2, row.invoice_id).bind(3, row.company_id).bind(4, row.amount).bind(5, row.currency);
  st.bind(6, row.paid_at).bind(7, row.method).bind(8, row.reference).bind(9, row.notes);
  // No rate is stored as NULL, which keeps it distinct from a rate of 0.
  if (exchange_rate)
    st.bind(10, *exchange_rate);
  else
    st.bind_null(10);
  st.bind(11, row.created_at);
  st.run();
}

std::optional<PaymentRow> find_payment(db::Connection& conn, Side side, std::string_view id,
                                       std::string_view company_id) {
  auto st = conn.cached(tables(side).find);
  st.bind(1, id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  return read_row(db::NamedRow(st), tables(side).invoice_column);
}

// Answers false when no payment has this id in this company, which lets the caller report it as
// not found. Just the payment's row goes; its ledger journal has to be removed by the caller in
// the same transaction, or the ledger would keep an entry for a payment that is gone.
bool delete_payment_row(db::Connection& conn, Side side, std::string_view id, std::string_view company_id) {
  db::require_transaction(conn, "delete_payment_row");
  auto st = conn.cached(tables(side).remove);
  st.bind(1, id).bind(2, company_id);
  return st.run() > 0;
}

// Newest first by paid_at, compared as text. An unknown invoice and one without payments both give
// an empty list; invoice_total_text tells them apart.
std::vector<PaymentRow> load_invoice_payments(db::Connection& conn, Side side, std::string_view invoice_id,
                                              std::string_view company_id) {
  auto st = conn.cached(tables(side).list);
  st.bind(1, invoice_id).bind(2, company_id);
  std::vector<PaymentRow> out;
  // The first step is taken before the loop, so the loop must read a row before it steps again; a
  // plain `while (st.step())` here would lose the newest payment.
  if (!st.step()) return out;
  db::NamedRow r(st);
  do out.push_back(read_row(r, tables(side).invoice_column));
  while (st.step());
  return out;
}

// None is kept for a missing invoice; an existing one whose total is NULL answers "0".
std::optional<std::string> invoice_total_text(db::Connection& conn, Side side, std::string_view invoice_id,
                                              std::string_view company_id) {
  auto st = conn.cached(tables(side).total);
  st.bind(1, invoice_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  return text_or(st, 0, "0");
}

// Hands each payment of the given invoices to `f`, those of one invoice one after another and
// newest first, so a caller can sum up an invoice and close it when the id changes. Invoices come
// in the order of their ids, not of `invoice_ids`, and an id listed twice does not repeat its
// payments. The query does not filter by company: the ids must already be the company's. `few`
// picks the form that may look up the invoice index.
void for_each_payment_of(db::Connection& conn, const std::vector<std::string_view>& invoice_ids, bool few,
                         const std::function<void(const PaymentView&)>& f) {
  // The ids go in as one JSON array. The unary plus keeps the invoice index
  // out of it: one pass over the table and a sort cost a fraction of a lookup
  // per invoice.
  std::string ids;
  // Room for 40 bytes per id, with its quotes and comma, plus the two brackets. It is a size hint:
  // longer ids make the string grow.
  ids.reserve(invoice_ids.size() * 40 + 2);
  support::JsonText w(ids);
  w.begin_array();
  for (const auto id : invoice_ids) w.string(id);
  w.end_array();
  auto st = conn.cached(
      few ? "SELECT p.id, p.invoice_id, p.company_id, p.amount, p.currency, p.paid_at, p.method, p.reference, "
            "p.notes, p.created_at FROM payments p WHERE p.invoice_id IN (SELECT value FROM json_each(?1)) "
            "ORDER BY p.invoice_id, p.paid_at DESC"
          : "SELECT p.id, p.invoice_id, p.company_id, p.amount, p.currency, p.paid_at, p.method, p.reference, "
            "p.notes, p.created_at FROM payments p WHERE +p.invoice_id IN (SELECT value FROM json_each(?1)) "
            "ORDER BY p.invoice_id, p.paid_at DESC");
  st.bind(1, ids);
  // A value not held as TEXT, such as NULL, counts as missing and takes the default at the call:
  // "0", "RON" or "transfer". An empty text is not missing and passes through as it is.
  auto lenient = [&](int col) -> std::optional<std::string_view> {
    if (st.column_type(col) != SQLITE_TEXT) return std::nullopt;
    return st.opt_text_view(col);
  };
  // For the columns a payment cannot do without. A NULL ends the walk with an error, by which time
  // `f` has already received the earlier rows, so the caller must drop what it gathered.
  auto required = [&](int col) {
    auto v = st.opt_text_view(col);
    if (!v) throw db::Error("error decoding column \"" + st.column_name(col) + "\": expected TEXT, found NULL");
    return *v;
  };
  // One view serves all rows and is overwritten at each step; `f` must copy whatever it wants to
  // keep.
  PaymentView p;
  while (st.step()) {
    p.invoice_id = required(1);
    p.amount = lenient(3).value_or("0");
    p.id = required(0);
    p.company_id = required(2);
    p.paid_at = required(5);
    p.currency = lenient(4).value_or("RON");
    p.method = lenient(6).value_or("transfer");
    p.reference = lenient(7);
    p.notes = lenient(8);
    p.created_at = st.column_type(9) == SQLITE_INTEGER ? st.get_int(9) : 0;
    f(p);
  }
}

namespace {

// Which payments the kept sum in payment_plain_lei_totals holds (text ids, the
// currency exactly RON, an amount of plain digits with at most two decimals):
// the very text of the migration that keeps them, which its index of the rest
// (idx_payments_company_not_plain) is written with.
constexpr const char* kPlainLeiPayment =
    "typeof(invoice_id) = 'text' AND typeof(company_id) = 'text' AND currency = 'RON'"
    " AND typeof(amount) = 'text' AND (amount GLOB '[0-9]*' OR amount GLOB '-[0-9]*')"
    " AND substr(amount, 2) NOT GLOB '*[^0-9.]*' AND amount NOT GLOB '*.*.*'"
    " AND amount NOT GLOB '*.'"
    " AND (instr(amount, '.') = 0 OR length(amount) - instr(amount, '.') <= 2)"
    " AND length(amount) <= 13";

}  // namespace

// The company's kept sum in bani, hundredths of a leu: 1250 stands for 12.50 lei. A company
// without a kept row answers 0. Payments outside kPlainLeiPayment are not in it and come from
// for_each_company_payment_not_plain.
std::int64_t plain_lei_payments_bani(db::Connection& conn, std::string_view company_id) {
  auto st = conn.cached("SELECT bani FROM payment_plain_lei_totals WHERE company_id = ?1");
  st.bind(1, company_id);
  return st.step() && st.column_type(0) == SQLITE_INTEGER ? st.get_int(0) : 0;
}

// Walks the payments that fail kPlainLeiPayment, so adding them to the kept sum counts none twice.
// With currency RON, "12.50" has two digits after the point and belongs to the kept sum; "12.505"
// has three and " 12.50" starts with a blank, so both come here, as does a payment in EUR. The
// views passed to `f` last for that call.
void for_each_company_payment_not_plain(
    db::Connection& conn, std::string_view company_id,
    const std::function<void(std::string_view invoice_id, std::string_view amount, std::string_view currency)>& f) {
  auto st = conn.cached(std::string("SELECT invoice_id, amount, currency FROM payments WHERE company_id = ?1 AND NOT (") +
                        kPlainLeiPayment + ")");
  st.bind(1, company_id);
  // A blank or non-text value becomes the default, but any other is passed untrimmed: "  " as
  // currency gives "RON", " EUR " stays " EUR ". The caller has to allow for the blanks.
  auto text = [&](int col, std::string_view none) {
    if (st.column_type(col) != SQLITE_TEXT) return none;
    const auto v = st.opt_text_view(col).value_or(none);
    return text::trim(v).empty() ? none : v;
  };
  while (st.step()) {
    const auto id = st.opt_text_view(0);
    if (!id) continue;
    f(*id, text(1, "0"), text(2, "RON"));
  }
}

// None when the company has no such issued invoice.
std::optional<InvoiceRate> issued_invoice_rate(db::Connection& conn, std::string_view invoice_id,
                                               std::string_view company_id) {
  auto st = conn.cached(
      "SELECT COALESCE(NULLIF(TRIM(currency), ''), 'RON'), exchange_rate FROM invoices WHERE id = ?1 AND "
      "company_id = ?2");
  st.bind(1, invoice_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  InvoiceRate r;
  r.currency = st.column_type(0) == SQLITE_TEXT ? std::string(st.opt_text_view(0).value_or("RON")) : "RON";
  const int type = st.column_type(1);
  // A whole number such as 5 is held as INTEGER and is accepted too. For NULL or text the rate
  // keeps the initial value of InvoiceRate.
  if (type == SQLITE_FLOAT || type == SQLITE_INTEGER) r.rate = st.get_double(1);
  return r;
}

// The invoice is named by its document number when it has one, and then `number` is empty:
// document number "A-17" with series "F" and number "3" gives series "A-17" and number "". Without
// a document number the result is "F" and "3". The join means a payment whose received invoice no
// longer exists answers none. Columns are read by position, so a change to the select list must be
// carried to the indexes below.
std::optional<OrderPayment> order_payment(db::Connection& conn, std::string_view payment_id,
                                          std::string_view company_id) {
  auto st = conn.cached(
      "SELECT rp.id, rp.amount, rp.currency, rp.paid_at, rp.reference, rp.notes, rp.received_invoice_id, "
      "ri.issuer_cui, ri.issuer_name, "
      "CASE WHEN COALESCE(ri.document_number,'') != '' THEN ri.document_number ELSE COALESCE(ri.series,'') END "
      "AS inv_series, CASE WHEN COALESCE(ri.document_number,'') != '' THEN '' ELSE COALESCE(ri.number,'') END "
      "AS inv_number "
      "FROM received_invoice_payments rp JOIN received_invoices ri ON ri.id = rp.received_invoice_id "
      "WHERE rp.id = ?1 AND rp.company_id = ?2");
  st.bind(1, payment_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  OrderPayment p;
  p.amount = text_or(st, 1, "");
  p.currency = text_or(st, 2, "RON");
  p.paid_at = text_or(st, 3, "");
  p.reference = text_or_none(st, 4);
  p.notes = text_or_none(st, 5);
  p.issuer_cui = text_or(st, 7, "");
  p.issuer_name = text_or(st, 8, "");
  p.series = text_or(st, 9, "");
  p.number = text_or(st, 10, "");
  return p;
}

// An inactive company answers none, just like an unknown one. The select order must follow the
// field order of BankParty, which is filled by position.
std::optional<BankParty> active_company_party(db::Connection& conn, std::string_view company_id) {
  auto st = conn.cached(
      "SELECT legal_name, cui, COALESCE(iban,'') AS iban, COALESCE(bank_name,'') AS bank_name FROM companies "
      "WHERE id = ?1 AND is_active = 1");
  st.bind(1, company_id);
  if (!st.step()) return std::nullopt;
  return BankParty{text_or(st, 0, ""), text_or(st, 1, ""), text_or(st, 2, ""), text_or(st, 3, "")};
}

// Fills the bank fields alone and leaves them empty when no contact matches. Blanks around the
// code are ignored but nothing else is: " 123 " matches "123", "RO123" does not.
BankParty contact_bank_by_cui(db::Connection& conn, std::string_view company_id, std::string_view cui) {
  auto st = conn.cached(
      "SELECT COALESCE(iban,'') AS iban, COALESCE(bank_name,'') AS bank_name FROM contacts "
      "WHERE company_id = ?1 AND TRIM(cui) = TRIM(?2) LIMIT 1");
  st.bind(1, company_id).bind(2, cui);
  BankParty b;
  if (st.step()) {
    b.iban = text_or(st, 0, "");
    b.bank_name = text_or(st, 1, "");
  }
  return b;
}

// ---- the cash box -------------------------------------------------------------

namespace {

// The cash payments in lei dated after `after` (exclusive, "" for all) up to
// `through` that no generation has booked yet, each as (day, lei in or out).
std::vector<std::pair<std::string, support::Decimal>> unbooked_cash(db::Connection& conn, std::string_view company_id,
                                                                    std::string_view after, std::string_view through) {
  // Payments already booked are part of the ledger's 5311 balance, to which the callers add this
  // result; without these two sets they would count twice.
  const auto issued = ledger::booked_source_ids(conn, company_id, "PAYMENT");
  const auto received = ledger::booked_source_ids(conn, company_id, "RECEIVED_PAYMENT");
  auto cash = [](std::string_view method) { return ledger::is_cash_method(text::trim(method)); };
  std::vector<std::pair<std::string, support::Decimal>> out;
  {
    // The day is the first ten characters of paid_at compared as text, so "2024-03-05T10:00" falls
    // on 2024-03-05. The empty `after` sorts before any day and so sets no lower bound.
    auto st = conn.cached(
        "SELECT p.id, p.amount, p.method, p.currency, i.storno_of_invoice_id IS NOT NULL, substr(p.paid_at, 1, 10) "
        "FROM payments p JOIN invoices i ON i.id = p.invoice_id WHERE p.company_id = ?1 AND "
        "substr(p.paid_at, 1, 10) > ?2 AND substr(p.paid_at, 1, 10) <= ?3");
    st.bind(1, company_id).bind(2, after).bind(3, through);
    while (st.step()) {
      if (issued.count(db::text_or_empty(st, 0)) || !cash(db::text_or_empty(st, 2)) ||
          !ledger::is_ron_currency(db::text_or_empty(st, 3)))
        continue;
      const auto amount = support::parse_decimal_or_zero(db::text_or_empty(st, 1));
      // Money received on an issued invoice enters the box; on a credit note it is paid back, so
      // the sign turns: "50" counts as 50 for an invoice and as -50 for its storno.
      out.emplace_back(db::text_or_empty(st, 5), db::int_or_zero(st, 4) != 0 ? -amount : amount);
    }
  }
  auto st = conn.cached(
      "SELECT id, amount, method, currency, substr(paid_at, 1, 10) FROM received_invoice_payments WHERE "
      "company_id = ?1 AND substr(paid_at, 1, 10) > ?2 AND substr(paid_at, 1, 10) <= ?3");
  st.bind(1, company_id).bind(2, after).bind(3, through);
  while (st.step()) {
    if (received.count(db::text_or_empty(st, 0)) || !cash(db::text_or_empty(st, 2)) ||
        !ledger::is_ron_currency(db::text_or_empty(st, 3)))
      continue;
    // A payment to a supplier leaves the box, hence the minus.
    out.emplace_back(db::text_or_empty(st, 4), -support::parse_decimal_or_zero(db::text_or_empty(st, 1)));
  }
  return out;
}

}  // namespace

// What the box holds at the end of day `through`. With 500 lei booked on 5311, an unbooked receipt
// of 200 and an unbooked supplier payment of 150, it answers 550.
support::Decimal cash_in_hand(db::Connection& conn, std::string_view company_id, std::string_view through) {
  support::Decimal sum = ledger::account_balance_through(conn, company_id, "5311", through);
  for (const auto& [day, lei] : unbooked_cash(conn, company_id, "", through)) sum += lei;
  return sum;
}

// An unknown invoice answers false, the same as an ordinary one.
bool is_credit_note(db::Connection& conn, std::string_view invoice_id) {
  auto st = conn.cached("SELECT 1 FROM invoices WHERE id = ?1 AND storno_of_invoice_id IS NOT NULL");
  st.bind(1, invoice_id);
  return st.step();
}

// Words the refusal for a plain payment and leaves the check to the overload below.
void ensure_cash_covers(db::Connection& conn, std::string_view company_id, std::string_view date,
                        const support::Decimal& amount) {
  ensure_cash_covers(conn, company_id, date, amount, "plata de " + support::ro_lei(amount));
}

// Throws unless the box covers `amount` on `date` and at the end of each later day with movements.
// Call it before the payment is stored: once stored, an unbooked cash payment already lowers the
// balance and would be counted a second time. `what` becomes part of the message, right after
// "Casa (5311): ".
void ensure_cash_covers(db::Connection& conn, std::string_view company_id, std::string_view date,
                        const support::Decimal& amount, std::string_view what) {
  const std::string day = dates::iso_to_ro_date(date);
  const support::Decimal balance = cash_in_hand(conn, company_id, date);
  // An amount equal to the balance passes and leaves the box at zero.
  if (balance < amount)
    // A box with no cash says so: "(0,00 lei)" would only say it less plainly.
    throw AppError::validation("Casa (5311): " + std::string(what) + " din " + day + " depășește soldul casei" +
                               (balance.is_zero() ? std::string(": la acea dată casa nu are numerar.")
                                                  : " la acea dată (" + support::ro_lei(balance) + ")."));
  // A payment dated back must leave every later day of the box covered too.
  std::map<std::string, support::Decimal> later = ledger::account_movements_after(conn, company_id, "5311", date);
  // Booked and unbooked movements of one day merge into one sum, so a receipt and a payment of the
  // same day offset each other whatever their order. Both sources start after `date`, whose own
  // movements are already in `balance`; the far end date takes in everything later.
  for (const auto& [d, lei] : unbooked_cash(conn, company_id, date, "9999-12-31")) later[d] += lei;
  support::Decimal running = balance;
  // The map runs through ISO days in calendar order, which the running sum depends on. With 300
  // lei on the 10th and 100 going out on the 12th, a payment of 250 on the 10th passes the first
  // check, but 200 is left on the 12th, less than 250, so it is refused with the 12th named.
  for (const auto& [d, lei] : later) {
    running += lei;
    if (running < amount) {
      const std::string then = dates::iso_to_ro_date(d);
      throw AppError::validation("Casa (5311): " + std::string(what) + " din " + day +
                                 " ar lăsa casa fără acoperire la " + then +
                                 (running.is_zero() ? std::string(" (la acea dată casa nu are numerar).")
                                                    : " (soldul casei la acea dată: " + support::ro_lei(running) +
                                                          ")."));
    }
  }
}

}  // namespace tavorin::payments
