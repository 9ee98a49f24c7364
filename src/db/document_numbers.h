#pragma once
// The company's running numbers of its documents (invoices, orders, quotes,
// reception notes, production orders, disassemblies, stock counts, transfers
// and movements by hand), kept on the company's row: one way to take the next
// one.
#include <cstdint>
#include <string>
#include <string_view>

#include "db/sqlite.h"

namespace tavorin::db {

// The refusal when a counter other than the invoices' has no number left.
inline constexpr const char* kDocumentNumbersExhausted =
    "Numărul documentului a ajuns la valoarea maximă: nu se mai pot aloca numere noi.";

enum class DocumentCounter {
  Invoice,
  Order,
  Quote,
  ReceptionNote,
  ProductionOrder,
  Disassembly,
  StockCount,
  StockTransfer,
  StockMovement
};

struct TakenDocumentNumber {
  enum class Outcome { Taken, NoCompany, Exhausted };
  Outcome outcome = Outcome::Taken;
  std::int64_t number = 0;  // with Taken
};

// Raises the company's counter of that kind by one on the caller's open
// transaction, so a rollback gives the number back, and answers the number
// taken. A counter at the largest stored number is left as it is
// (Exhausted); a company without a row answers NoCompany.
TakenDocumentNumber take_document_number(Connection& c, std::string_view company_id, DocumentCounter counter);

// A number as the documents show it: the series, a dash and at least four
// digits ("DZM-0001"); the digits alone without a series; empty for none.
std::string series_number(std::string_view series, std::int64_t number);

// Raises the company's counter of that kind to `number` when it is lower, on
// the caller's open transaction; a higher counter is never lowered. Answers
// whether it changed.
bool raise_document_number(Connection& c, std::string_view company_id, DocumentCounter counter, std::int64_t number);

}  // namespace tavorin::db
