/*
 * Reads the payments of issued and received invoices with SELECT statements on a connection the
 * caller supplies; nothing is written and no state is kept between calls. The public functions
 * mostly choose a side, meaning a table and its invoice column, and pass it to a shared helper
 * that binds the parameters and steps through the rows. Days are compared on the first ten
 * characters of paid_at, either cut in SQL or, in the callback readers, through a range bound that
 * an index can serve. Amounts leave as exact decimals, as raw text handed to a callback, or as a
 * floating point sum made by SQL.
 */
#include <unordered_set>

#include "db/row.h"
#include "ledger/posting.h"
#include "payments/payment_reads.h"

namespace tavorin::payments {

using db::text_or_empty;
using db::text_or_none;
using ledger::gl_amount_column;
using support::Decimal;

namespace {

// Steps the statement to its end, so parameters must be bound before the call and the amount must
// be column 0. No rows give an empty vector.
std::vector<Decimal> read_amounts(db::Statement& st) {
  std::vector<Decimal> out;
  while (st.step()) out.push_back(gl_amount_column(st, 0));
  return out;
}

// Relies on the column order of SideSql::until, amount first and paid_at second; a change to
// either select list has to be made here too.
std::vector<PaidAmount> read_paid(db::Statement& st) {
  std::vector<PaidAmount> out;
  while (st.step()) out.push_back(PaidAmount{gl_amount_column(st, 0), text_or_empty(st, 1)});
  return out;
}

// An invoice paid several times in a period comes back as several rows, so ids are reduced to
// their first appearance: rows A, B, A give A, B. Rows without a text id are passed over.
std::vector<std::string> distinct_ids(db::Statement& st) {
  std::vector<std::string> out;
  std::unordered_set<std::string> seen;
  // The set takes its own copy of the id before the original is moved into the result; moving
  // first would leave the set with an emptied string.
  while (st.step())
    if (auto id = text_or_none(st, 0); id && seen.insert(*id).second) out.push_back(std::move(*id));
  return out;
}

// The statements of the two sides differ only in their table and its invoice
// column; each side's texts are written out whole, so a statement reads as it runs.
struct SideSql {
  // Binds invoice, paid_at and payment id. "Before" means an earlier day, or the same day with a
  // smaller id, so payments a and b of one day give a when asked about b. The time of day plays no
  // part, as both sides are cut to ten characters.
  const char* paid_before;
  // Rows come by day and then id. The bound is not cut, yet a time after its day does no harm: a
  // ten-character day still sorts on or before a longer text that begins with it.
  const char* until;
  // The lower bound has to be a bare day. "2024-03-01" sorts below "2024-03-01T00:00", so a bound
  // with a time would drop the payments of the first day.
  const char* paid_in;
};
// The three texts are matched to the fields by position, and as they share one type the compiler
// would not notice a swap.
constexpr SideSql kIssued{
    "SELECT amount FROM payments WHERE invoice_id = ?1 AND (substr(paid_at,1,10) < substr(?2,1,10) OR "
    "(substr(paid_at,1,10) = substr(?2,1,10) AND id < ?3))",
    "SELECT amount, paid_at FROM payments WHERE invoice_id = ?1 AND substr(paid_at,1,10) <= ?2 "
    "ORDER BY substr(paid_at,1,10), id",
    "SELECT invoice_id FROM payments WHERE company_id = ?1 AND substr(paid_at,1,10) >= ?2 AND "
    "substr(paid_at,1,10) <= ?3"};
// Uses the same parameter numbers as kIssued, which lets one helper bind either side.
constexpr SideSql kReceived{
    "SELECT amount FROM received_invoice_payments WHERE received_invoice_id = ?1 AND "
    "(substr(paid_at,1,10) < substr(?2,1,10) OR (substr(paid_at,1,10) = substr(?2,1,10) AND id < ?3))",
    "SELECT amount, paid_at FROM received_invoice_payments WHERE received_invoice_id = ?1 AND "
    "substr(paid_at,1,10) <= ?2 ORDER BY substr(paid_at,1,10), id",
    "SELECT received_invoice_id FROM received_invoice_payments WHERE company_id = ?1 AND "
    "substr(paid_at,1,10) >= ?2 AND substr(paid_at,1,10) <= ?3"};

// The payment named by payment_id is itself left out, because its id is compared with a strict
// less-than. The statement has no ORDER BY, so callers may sum the amounts but not rely on their
// order.
std::vector<Decimal> amounts_paid_before(db::Connection& conn, const SideSql& side, std::string_view invoice_id,
                                         std::string_view paid_at, std::string_view payment_id) {
  auto st = conn.cached(side.paid_before);
  st.bind(1, invoice_id).bind(2, paid_at).bind(3, payment_id);
  return read_amounts(st);
}

std::vector<PaidAmount> payments_until(db::Connection& conn, const SideSql& side, std::string_view invoice_id,
                                       std::string_view to) {
  auto st = conn.cached(side.until);
  st.bind(1, invoice_id).bind(2, to);
  return read_paid(st);
}

// Both ends of the period are included. The result holds invoice ids, not payments.
std::vector<std::string> paid_in(db::Connection& conn, const SideSql& side, std::string_view company_id,
                                 std::string_view from, std::string_view to) {
  auto st = conn.prepare(side.paid_in);
  st.bind(1, company_id).bind(2, from).bind(3, to);
  return distinct_ids(st);
}

}  // namespace

std::vector<Decimal> issued_amounts_paid_before(db::Connection& conn, std::string_view invoice_id,
                                                std::string_view paid_at, std::string_view payment_id) {
  return amounts_paid_before(conn, kIssued, invoice_id, paid_at, payment_id);
}

std::vector<Decimal> received_amounts_paid_before(db::Connection& conn, std::string_view received_invoice_id,
                                                  std::string_view paid_at, std::string_view payment_id) {
  return amounts_paid_before(conn, kReceived, received_invoice_id, paid_at, payment_id);
}

// Sorts by the whole paid_at, so a time of day counts in the order here, unlike in
// issued_payments_until, which sorts by day and then id.
std::vector<DatedPayment> issued_payments_up_to(db::Connection& conn, std::string_view invoice_id,
                                              std::string_view date) {
  // Both dates are cut to ten characters, so a date given with a time still takes in its whole
  // day.
  auto st = conn.cached(
      "SELECT id, paid_at, amount FROM payments WHERE invoice_id = ?1 AND substr(paid_at,1,10) <= substr(?2,1,10) "
      "ORDER BY paid_at, id");
  st.bind(1, invoice_id).bind(2, date);
  std::vector<DatedPayment> out;
  while (st.step()) out.push_back(DatedPayment{text_or_empty(st, 0), text_or_empty(st, 1), gl_amount_column(st, 2)});
  return out;
}

std::vector<PaidAmount> issued_payments_until(db::Connection& conn, std::string_view invoice_id, std::string_view to) {
  return payments_until(conn, kIssued, invoice_id, to);
}

std::vector<PaidAmount> received_payments_until(db::Connection& conn, std::string_view received_invoice_id,
                                                std::string_view to) {
  return payments_until(conn, kReceived, received_invoice_id, to);
}

std::vector<std::string> invoices_paid_in(db::Connection& conn, std::string_view company_id, std::string_view from,
                                          std::string_view to) {
  return paid_in(conn, kIssued, company_id, from, to);
}

std::vector<std::string> received_invoices_paid_in(db::Connection& conn, std::string_view company_id,
                                                   std::string_view from, std::string_view to) {
  return paid_in(conn, kReceived, company_id, from, to);
}

namespace {

// Expects the invoice id in column 0 and the amount in column 1. A new key starts from zero, and
// amounts are added without rounding, which is left to the caller.
PaidSums sums(db::Statement& st) {
  PaidSums out;
  while (st.step()) out[text_or_empty(st, 0)] += gl_amount_column(st, 1);
  return out;
}

// Separates an invoice with no payments, which gives no row and so no value, from one whose sum is
// zero. The sum is read from column 1; column 0 is there for the grouping.
std::optional<double> paid_sum(db::Statement st, std::string_view invoice_id) {
  st.bind(1, invoice_id);
  if (!st.step()) return std::nullopt;
  return db::real_or_none(st, 1).value_or(0.0);
}

}  // namespace

PaidSums issued_paid_sums_through(db::Connection& conn, std::string_view company_id,
                                                        std::string_view through) {
  // The cast hands the amount over as text whatever type SQLite stored it in.
  auto st = conn.cached(
      "SELECT invoice_id, CAST(amount AS TEXT) FROM payments WHERE company_id = ?1 AND substr(paid_at,1,10) <= ?2");
  st.bind(1, company_id).bind(2, through);
  return sums(st);
}

PaidSums received_paid_sums_through(db::Connection& conn, std::string_view company_id,
                                                          std::string_view through) {
  auto st = conn.cached(
      "SELECT received_invoice_id, CAST(amount AS TEXT) FROM received_invoice_payments WHERE company_id = ?1 AND "
      "substr(paid_at,1,10) <= ?2");
  st.bind(1, company_id).bind(2, through);
  return sums(st);
}

namespace {

// A day's text "YYYY-MM-DD": the paid_at texts whose first ten characters
// compare on or before it are exactly those below the text with its last digit
// raised by one (byte order), which the index of the company's payments by
// paid_at answers as a range instead of cutting every paid_at. None for any
// other text, which is then compared cut.
std::optional<std::string> day_after_bound(std::string_view through) {
  // Only the length and the last character are tested; the first nine characters go into the bound
  // as they are.
  if (through.size() != 10 || through[9] < '0' || through[9] > '9') return std::nullopt;
  std::string bound(through);
  // No carry is needed. "2024-03-31" gives "2024-03-32", and "2024-03-09" gives "2024-03-0:",
  // since the colon follows 9 in byte order; that text is above every paid_at of the 9th and still
  // below "2024-03-10".
  ++bound[9];
  return bound;
}

// The table and column names are joined into the SQL text, so they must be fixed names from this
// code; values go through bind. Rows have no set order, so payments of one invoice may arrive
// apart.
void each_payment(db::Connection& conn, const char* table, const char* document, std::string_view company_id,
                  std::string_view through,
                  const std::function<void(std::string_view, std::optional<std::string_view>)>& each) {
  const auto bound = day_after_bound(through);
  auto st = conn.cached(std::string("SELECT ") + document + ", CAST(amount AS TEXT) FROM " + table +
                        " WHERE company_id = ?1 AND " + (bound ? "paid_at < ?2" : "substr(paid_at,1,10) <= ?2"));
  st.bind(1, company_id);
  if (bound)
    st.bind(2, *bound);
  else
    st.bind(2, through);
  while (st.step()) {
    // An id not stored as text reaches the callback as an empty view instead of being converted.
    const std::string_view invoice =
        st.column_type(0) == SQLITE_TEXT ? st.opt_text_view(0).value_or(std::string_view()) : std::string_view();
    // Column text in SQLite lasts until the next step, so a callback must copy whatever it keeps.
    // A NULL amount stays NULL through the cast, hence the optional.
    each(invoice, st.opt_text_view(1));
  }
}

}  // namespace

void each_issued_payment_through(db::Connection& conn, std::string_view company_id, std::string_view through,
                                 const std::function<void(std::string_view invoice_id,
                                                          std::optional<std::string_view> amount)>& each) {
  each_payment(conn, "payments", "invoice_id", company_id, through, each);
}

// Lets other statements use the same range. The bound is exclusive, to be used as paid_at < bound;
// when there is none, the caller must compare the cut day instead.
std::optional<std::string> paid_through_bound(std::string_view through) { return day_after_bound(through); }

namespace {

// INDEXED BY makes SQLite refuse the statement if the index is gone or cannot serve it, so
// renaming an index means changing the name passed in here. The day is parameter 3, not 2 as in
// each_payment.
void each_payment_of(db::Connection& conn, const char* table, const char* index, const char* document,
                     std::string_view company_id, std::string_view invoice_id, std::string_view through,
                     const std::function<void(std::optional<std::string_view> amount)>& each) {
  const auto bound = day_after_bound(through);
  auto st = conn.cached(std::string("SELECT CAST(amount AS TEXT) FROM ") + table + " INDEXED BY " + index + " WHERE " +
                        document + " = ?1 AND company_id = ?2 AND " +
                        (bound ? "paid_at < ?3" : "substr(paid_at,1,10) <= ?3"));
  st.bind(1, invoice_id).bind(2, company_id);
  if (bound)
    st.bind(3, *bound);
  else
    st.bind(3, through);
  while (st.step()) each(st.opt_text_view(0));
}

}  // namespace

void each_issued_payment_of_through(db::Connection& conn, std::string_view company_id, std::string_view invoice_id,
                                    std::string_view through,
                                    const std::function<void(std::optional<std::string_view> amount)>& each) {
  each_payment_of(conn, "payments", "idx_payments_invoice", "invoice_id", company_id, invoice_id, through, each);
}

void each_received_payment_of_through(db::Connection& conn, std::string_view company_id,
                                      std::string_view received_invoice_id, std::string_view through,
                                      const std::function<void(std::optional<std::string_view> amount)>& each) {
  each_payment_of(conn, "received_invoice_payments", "idx_recv_payments_invoice", "received_invoice_id", company_id,
                  received_invoice_id, through, each);
}

void each_received_payment_through(db::Connection& conn, std::string_view company_id, std::string_view through,
                                   const std::function<void(std::string_view received_invoice_id,
                                                            std::optional<std::string_view> amount)>& each) {
  each_payment(conn, "received_invoice_payments", "received_invoice_id", company_id, through, each);
}

// GROUP BY is what makes an unpaid invoice return no row; without it SUM would always give one.
// The sum is binary floating point, so compare it only after rounding. COALESCE covers payments
// whose amounts are all NULL.
std::optional<double> issued_paid_sum(db::Connection& conn, std::string_view invoice_id) {
  return paid_sum(conn.cached("SELECT invoice_id, COALESCE(SUM(CAST(amount AS REAL)), 0.0) FROM payments WHERE "
                              "invoice_id = ?1 GROUP BY invoice_id"),
                  invoice_id);
}

std::optional<double> received_paid_sum(db::Connection& conn, std::string_view received_invoice_id) {
  return paid_sum(conn.cached("SELECT received_invoice_id, COALESCE(SUM(CAST(amount AS REAL)), 0.0) FROM "
                              "received_invoice_payments WHERE received_invoice_id = ?1 GROUP BY received_invoice_id"),
                  received_invoice_id);
}

// COUNT without GROUP BY yields one row even when nothing matches, so the column can be read
// straight after the step and is then 0.
std::int64_t issued_payment_count(db::Connection& conn, std::string_view invoice_id, std::string_view company_id) {
  auto st = conn.cached("SELECT COUNT(*) FROM payments WHERE invoice_id = ?1 AND company_id = ?2");
  st.bind(1, invoice_id).bind(2, company_id);
  st.step();
  return st.get_int(0);
}

// Looks the payment up by id alone, without a company condition; an unknown id gives none.
std::optional<std::string> invoice_of_payment(db::Connection& conn, std::string_view payment_id) {
  auto st = conn.cached("SELECT invoice_id FROM payments WHERE id = ?1");
  st.bind(1, payment_id);
  return st.step() ? text_or_none(st, 0) : std::nullopt;
}

std::optional<std::string> received_invoice_of_payment(db::Connection& conn, std::string_view payment_id) {
  auto st = conn.cached("SELECT received_invoice_id FROM received_invoice_payments WHERE id = ?1");
  st.bind(1, payment_id);
  return st.step() ? text_or_none(st, 0) : std::nullopt;
}

}  // namespace tavorin::payments
