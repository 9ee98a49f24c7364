/*
 * Hands out and adjusts the running document numbers held as columns of the companies row, and
 * formats them for display. Taking and raising both insist on an open transaction, so the counter
 * and the document that uses the number can be committed or rolled back together.
 */
#include "db/document_numbers.h"

#include <cstdio>
#include <string>

namespace tavorin::db {

namespace {

// The names are fixed texts from this switch, which is what allows them to be joined into the SQL,
// where a column name cannot be a bound parameter.
const char* counter_column(DocumentCounter k) {
  switch (k) {
    case DocumentCounter::Invoice: return "last_invoice_number";
    case DocumentCounter::Order: return "last_order_number";
    case DocumentCounter::Quote: return "last_quote_number";
    case DocumentCounter::ReceptionNote: return "last_nir_number";
    case DocumentCounter::ProductionOrder: return "last_production_number";
    case DocumentCounter::Disassembly: return "last_dezmembrare_number";
    case DocumentCounter::StockCount: return "last_inventory_number";
    case DocumentCounter::StockTransfer: return "last_transfer_number";
    case DocumentCounter::StockMovement: return "last_stock_movement_number";
  }
  return "last_invoice_number";
}

}  // namespace

TakenDocumentNumber take_document_number(Connection& c, std::string_view company_id, DocumentCounter counter) {
  require_transaction(c, "take_document_number");
  const std::string col = counter_column(counter);
  // The condition stops at the largest 64-bit integer, because SQLite would turn one more into a
  // floating-point value.
  const int raised = c.cached("UPDATE companies SET " + col + " = " + col + " + 1 WHERE id = ?1 AND " + col +
                              " < 9223372036854775807")
                         .bind(1, company_id)
                         .run();
  // No row raised can mean a missing company or a full counter, and this read tells them apart.
  // After a raise it sees the new value: a counter at 41 becomes 42, and 42 is the number taken.
  auto st = c.cached("SELECT " + col + " FROM companies WHERE id = ?1");
  st.bind(1, company_id);
  if (!st.step()) return {TakenDocumentNumber::Outcome::NoCompany, 0};
  if (raised == 0) return {TakenDocumentNumber::Outcome::Exhausted, 0};
  return {TakenDocumentNumber::Outcome::Taken, st.get_int(0)};
}

// Four digits are a minimum, not a limit: "DZM" with 7 gives "DZM-0007", with 12345 "DZM-12345".
// Zero and negative numbers give "".
std::string series_number(std::string_view series, std::int64_t number) {
  if (number <= 0) return {};
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(number));
  return series.empty() ? std::string(digits) : std::string(series) + "-" + digits;
}

// With the counter at 10, raising to 15 answers true and the next number taken is 16; raising to
// 10 or 8 changes nothing and answers false, as does an unknown company.
bool raise_document_number(Connection& c, std::string_view company_id, DocumentCounter counter, std::int64_t number) {
  require_transaction(c, "raise_document_number");
  const std::string col = counter_column(counter);
  return c.cached("UPDATE companies SET " + col + " = ?2 WHERE id = ?1 AND " + col + " < ?2")
             .bind(1, company_id)
             .bind(2, number)
             .run() > 0;
}

}  // namespace tavorin::db
