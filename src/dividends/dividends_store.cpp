/*
 * Reads and writes the dividends table and turns its rows into Dividend records. The reads share
 * one column list and one decoder, which adds the tax deadline computed from the row's two dates;
 * the table does not hold it. The writes in `store` demand an open transaction on the connection
 * they are given, because their callers pair them with lock checks, a journal or a fresh read of
 * the row. They do not validate values; that is done before they are called.
 */
#include "dividends/dividends_store.h"

#include <charconv>
#include <cstdio>

#include "db/row.h"
#include "support/dates.h"
#include "support/text.h"

namespace tavorin::dividends {

namespace {

// Ends before any WHERE, so each read appends its own condition. The decoder takes columns by
// name: their order here is free, but a column it reads must be listed.
constexpr const char* kColumns =
    "SELECT id, company_id, distribution_date, payment_date, gross_amount, tax_rate, tax_amount, net_amount, "
    "interim_2025, shareholder, beneficiary_cnp, beneficiary_resident, beneficiary_type, beneficiary_country, "
    "beneficiary_foreign_tax_id, exempt_art43_4, note FROM dividends";

// A stored row whose columns are not of their types fails the whole read
// (NamedRow throws db::Error): the register never writes such a row.
Dividend decode_dividend_row(const db::Statement& st) {
  db::NamedRow r(st);
  Dividend d;
  d.id = r.text("id");
  d.company_id = r.text("company_id");
  d.distribution_date = r.text("distribution_date");
  d.payment_date = r.opt_text("payment_date");
  d.gross_amount = r.text("gross_amount");
  d.tax_rate = r.integer("tax_rate");
  d.tax_amount = r.text("tax_amount");
  d.net_amount = r.text("net_amount");
  d.interim_2025 = r.flag("interim_2025");
  d.shareholder = r.opt_text("shareholder");
  d.beneficiary_cnp = r.opt_text("beneficiary_cnp");
  d.beneficiary_resident = r.flag("beneficiary_resident");
  d.beneficiary_type = r.text("beneficiary_type");
  d.beneficiary_country = r.opt_text("beneficiary_country");
  d.beneficiary_foreign_tax_id = r.opt_text("beneficiary_foreign_tax_id");
  d.exempt_art43_4 = r.flag("exempt_art43_4");
  d.note = r.opt_text("note");
  // Derived on every read, so a changed payment date moves the deadline with no second column to
  // keep in step.
  d.tax_deadline = dividend_tax_deadline(d.distribution_date, d.payment_date);
  return d;
}

// The first four characters as a whole number (an optional sign and digits);
// 0 when there are fewer or they are not one.
int distribution_year(std::string_view date) {
  if (date.size() < 4) return 0;
  std::string_view head = date.substr(0, 4);
  // std::from_chars accepts a minus sign but not a plus, so the plus is removed first.
  if (!head.empty() && head[0] == '+') head.remove_prefix(1);
  int y = 0;
  const auto [p, ec] = std::from_chars(head.data(), head.data() + head.size(), y);
  // Parsing must consume all the characters: "20x5" stops after 20 and gives 0, not the year 20.
  if (ec != std::errc{} || p != head.data() + head.size()) return 0;
  return y;
}

// The year is padded to four digits, so year 1 prints as "0001". The buffer holds the longest int
// and unsigned values.
std::string day_25(int year, unsigned month) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-25", year, month);
  return buf;
}

}  // namespace

// For a distribution of 2025-03-10, payment on 2025-04-02 gives 2025-05-25 and payment on
// 2025-12-20 gives 2026-01-25. With no payment, or one on 2026-02-01, the result is 2026-01-25.
std::string dividend_tax_deadline(std::string_view distribution_date, const std::optional<std::string>& payment_date) {
  const int year = distribution_year(distribution_date);
  if (payment_date) {
    const std::string paid = text::trim(*payment_date);
    if (const auto d = dates::parse_date(paid)) {
      const int py = static_cast<int>(d->year());
      const unsigned pm = static_cast<unsigned>(d->month());
      // December has no month 13, so it rolls over to January of the next year.
      if (py <= year) return pm == 12 ? day_25(py + 1, 1) : day_25(py, pm + 1);
    }
  }
  // Reached when there is no payment date, when it cannot be parsed, or when its year is after the
  // distribution year.
  return day_25(year + 1, 1);
}

std::vector<Dividend> fetch_dividends(db::Connection& conn, std::string_view company_id) {
  // rowid last: two dividends of one day recorded in the same second keep
  // the order they were recorded in.
  auto st = conn.cached(std::string(kColumns) +
                        " WHERE company_id = ?1 ORDER BY distribution_date DESC, created_at DESC, rowid DESC");
  st.bind(1, company_id);
  // A company with no dividends, or an unknown one, gives an empty list rather than an error.
  std::vector<Dividend> out;
  while (st.step()) out.push_back(decode_dividend_row(st));
  return out;
}

std::vector<Dividend> fetch_dividends(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  return fetch_dividends(*c, company_id);
}

// Matching on the company as well makes another company's dividend look the same as an unknown id.
// Inside a transaction this sees the caller's own uncommitted writes, which create and update rely
// on for their result.
Dividend fetch_dividend(db::Connection& conn, std::string_view id, std::string_view company_id) {
  auto st = conn.cached(std::string(kColumns) + " WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  if (!st.step()) throw AppError::not_found();
  return decode_dividend_row(st);
}

// Amounts go out as the stored texts, not as JSON numbers, so no decimal is lost to floating
// point. The input fields use the same key names as DividendInput::decode.
Json dividend_json(const Dividend& d) {
  Json j = Json::object();
  j["id"] = d.id;
  j["companyId"] = d.company_id;
  j["distributionDate"] = d.distribution_date;
  j["paymentDate"] = db::json_or_null(d.payment_date);
  j["grossAmount"] = d.gross_amount;
  j["taxRate"] = d.tax_rate;
  j["taxAmount"] = d.tax_amount;
  j["netAmount"] = d.net_amount;
  j["interim2025"] = d.interim_2025;
  j["shareholder"] = db::json_or_null(d.shareholder);
  j["beneficiaryCnp"] = db::json_or_null(d.beneficiary_cnp);
  j["beneficiaryResident"] = d.beneficiary_resident;
  j["beneficiaryType"] = d.beneficiary_type;
  j["beneficiaryCountry"] = db::json_or_null(d.beneficiary_country);
  j["beneficiaryForeignTaxId"] = db::json_or_null(d.beneficiary_foreign_tax_id);
  j["exemptArt434"] = d.exempt_art43_4;
  j["note"] = db::json_or_null(d.note);
  j["taxDeadline"] = d.tax_deadline;
  return j;
}

namespace store {

// The deadline in `row.d` is ignored. The creation time travels beside the record because Dividend
// has no such field, though fetch_dividends sorts by it.
void insert_dividend(db::Connection& c, const NewDividend& row) {
  db::require_transaction(c, "insert_dividend");
  const Dividend& d = row.d;
  auto st = c.cached(
      "INSERT INTO dividends (id, company_id, distribution_date, payment_date, gross_amount, tax_rate, tax_amount, "
      "net_amount, interim_2025, shareholder, beneficiary_cnp, beneficiary_resident, beneficiary_type, "
      "beneficiary_country, beneficiary_foreign_tax_id, exempt_art43_4, note, created_at) "
      "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18)");
  st.bind(1, d.id).bind(2, d.company_id).bind(3, d.distribution_date).bind(4, d.payment_date);
  st.bind(5, d.gross_amount).bind(6, d.tax_rate).bind(7, d.tax_amount).bind(8, d.net_amount);
  st.bind(9, d.interim_2025 ? 1 : 0).bind(10, d.shareholder).bind(11, d.beneficiary_cnp);
  st.bind(12, d.beneficiary_resident ? 1 : 0).bind(13, d.beneficiary_type).bind(14, d.beneficiary_country);
  st.bind(15, d.beneficiary_foreign_tax_id).bind(16, d.exempt_art43_4 ? 1 : 0).bind(17, d.note);
  st.bind(18, row.created_at);
  st.run();
}

// Every column in the SET list is overwritten, so the caller must fill `b` completely, with stored
// values for what should stay. Amounts, rate and exemption are left out of the list on purpose of
// keeping them equal to the journal.
bool update_beneficiary(db::Connection& c, std::string_view id, std::string_view company_id,
                        const BeneficiaryColumns& b) {
  db::require_transaction(c, "update_dividend_beneficiary");
  auto st = c.cached(
      "UPDATE dividends SET payment_date = ?3, shareholder = ?4, beneficiary_cnp = ?5, beneficiary_resident = ?6, "
      "beneficiary_type = ?7, note = ?8, beneficiary_country = ?9, beneficiary_foreign_tax_id = ?10 "
      "WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id).bind(3, b.payment_date).bind(4, b.shareholder).bind(5, b.beneficiary_cnp);
  st.bind(6, b.beneficiary_resident ? 1 : 0).bind(7, b.beneficiary_type).bind(8, b.note);
  st.bind(9, b.beneficiary_country).bind(10, b.beneficiary_foreign_tax_id);
  st.run();
  // SQLite counts a matched row even if its values stay the same, so false means that no row had
  // this id and company.
  return c.changes() > 0;
}

// Removes the row alone; the caller deletes the journal in the same transaction. A result of 0
// means nothing matched.
int delete_dividend(db::Connection& c, std::string_view id, std::string_view company_id) {
  db::require_transaction(c, "delete_dividend");
  auto st = c.cached("DELETE FROM dividends WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  st.run();
  return static_cast<int>(c.changes());
}

}  // namespace store

}  // namespace tavorin::dividends
