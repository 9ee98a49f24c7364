// The bank statement readers (MT940, camt.053, the bank CSV exports and the
// generic CSV), fed arbitrary bytes. Each either answers a statement or
// refuses the file with a validation error; nothing else may escape. What it
// answers holds together: calendar dates, a line hash per line, and balances
// that add up whenever it says they do.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bank/statement_records.h"
#include "error/app_error.h"
#include "support/dates.h"

using tavorin::AppError;
using tavorin::support::Decimal;
namespace bank = tavorin::bank;

namespace {

bool calendar_day(std::string_view d) { return d.size() == 10 && tavorin::dates::parse_date(d).has_value(); }

void check(const bank::ParsedStatement& st) {
  if (!st.statement_date.empty() && !calendar_day(st.statement_date)) std::abort();
  Decimal sum;
  for (const auto& t : st.transactions) {
    if (!calendar_day(t.booking_date)) std::abort();
    if (t.value_date && !calendar_day(*t.value_date)) std::abort();
    if (t.txn_hash.size() < 16) std::abort();
    if (t.txn_hash.compare(0, 16, bank::txn_line_hash(t.booking_date, t.amount, t.reference)) != 0) std::abort();
    sum += t.amount;
  }
  if (st.integrity_ok == true && !(st.opening_balance + sum - st.closing_balance).is_zero()) std::abort();
  if (st.account != bank::account_key(st.account)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const char* format : {"MT940", "CAMT053", "CSV"}) {
    try {
      check(bank::parse_statement(format, bytes));
    } catch (const AppError& e) {
      if (e.kind() != AppError::Kind::Validation) std::abort();
    }
  }
  return 0;
}
