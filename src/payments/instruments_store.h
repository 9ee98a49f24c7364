#pragma once
// The statements of the register of cheques and promissory notes
// (`payment_instruments`), on the caller's connection; the writes on the
// caller's open transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::payments {

struct InstrumentRow {
  std::string id;
  std::string company_id;
  std::string kind;       // "CEC" or "BO"
  std::string direction;  // "received" or "issued"
  std::optional<std::string> partner_id, partner_cui, number;
  std::string amount;
  std::string currency;
  std::string issue_date;
  std::optional<std::string> scadenta;
  std::string status;
  std::optional<std::string> discount_amount, commission_amount, notes;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
};

void insert_instrument(db::Connection& conn, const InstrumentRow& row);
std::optional<InstrumentRow> find_instrument(db::Connection& conn, std::string_view id, std::string_view company_id);
// Latest issue date first; on one date the latest created first.
std::vector<InstrumentRow> list_instruments(db::Connection& conn, std::string_view company_id);

// The editable fields (partner, number, amount, currency, dates, notes) and
// updated_at, when the row is still in status `expected`; whether it was.
bool update_instrument_fields(db::Connection& conn, const InstrumentRow& row, std::string_view expected);
// The status moves from `expected` to `status`; whether it did.
bool move_instrument_status(db::Connection& conn, std::string_view id, std::string_view company_id,
                            std::string_view expected, std::string_view status, std::int64_t now);
// The move to "discounted" from `expected`, with the discount and commission texts.
bool mark_instrument_discounted(db::Connection& conn, std::string_view id, std::string_view company_id,
                                std::string_view expected, std::string_view discount,
                                const std::optional<std::string>& commission, std::int64_t now);
void delete_instrument_row(db::Connection& conn, std::string_view id, std::string_view company_id);

// The months ("YYYY-MM") of the instrument's journals, ascending.
std::vector<std::string> instrument_journal_months(db::Connection& conn, std::string_view company_id,
                                                   std::string_view instrument_id);

}  // namespace tavorin::payments
