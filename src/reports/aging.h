#pragma once
// The aged balance of one company at a date: what each customer still owes
// (issued invoices less their payments) or what is still owed to each
// supplier (received invoices less their payments), split into five buckets
// by days past due. Amounts are in lei: a document in another currency counts
// at its own rate, converted once per document; one without a usable rate is
// left out of the figures and counted in `unconverted`.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "error/app_error.h"

namespace tavorin::reports {

enum class AgingDirection { Receivable, Payable };

struct AgingRow {
  std::string partner_cui, partner_name;
  // Two decimals each: total, current, 1-30, 31-60, 61-90, over 90.
  std::string total, current, d1_30, d31_60, d61_90, over_90;
};

struct AgingReport {
  std::string as_of;
  AgingDirection direction = AgingDirection::Receivable;
  std::vector<AgingRow> rows;  // by partner name (bytes)
  AgingRow totals;
  std::int64_t unconverted = 0;  // open foreign documents without a usable rate
};

// The bucket of a number of days past due: 0 current, 1 for 1-30, 2 for
// 31-60, 3 for 61-90, 4 for 91 or more.
int aging_bucket(std::int64_t days_past_due);

// Documents issued on or before `as_of` (text comparison: the text is not
// checked), less the payments dated on or before it. Throws db::Error.
AgingReport compute_aging(db::Connection& conn, std::string_view company_id, std::string_view as_of,
                          AgingDirection direction);

// The same report's totals row and unconverted count alone, without the
// partners' lines (rows stays empty): for the cards that show only the sums.
AgingReport compute_aging_totals(db::Connection& conn, std::string_view company_id, std::string_view as_of,
                                 AgingDirection direction);

// The receivables' aged balance, as compute_aging (`with_rows`) or
// compute_aging_totals answers it, read in two parts that may be stepped at
// once by two threads, each on a connection of its own: the payments made up
// to the day and the invoices issued up to it. Both connections' read
// transactions must see the same books (the caller makes sure of it): each
// part reads its own rows, and the figures are those of the read on one
// connection. Each part is read once, on any thread; report() once both have
// returned, naming the partners' lines on `names` (one of the two
// connections, on the calling thread). Throws db::Error.
class ReceivablesInParts {
 public:
  ReceivablesInParts(std::string company_id, std::string as_of, bool with_rows);
  ~ReceivablesInParts();
  ReceivablesInParts(const ReceivablesInParts&) = delete;
  ReceivablesInParts& operator=(const ReceivablesInParts&) = delete;
  void read_payments(db::Connection& conn);
  void read_invoices(db::Connection& conn);
  AgingReport report(db::Connection& names);

  struct Sum;

 private:
  const std::string company_id_, as_of_;
  std::unique_ptr<Sum> sum_;
};

// "RECEIVABLE" / "PAYABLE" exactly, else Validation "Direcție invalidă: {text}".
AgingDirection read_aging_direction(std::string_view text);

Json aging_json(const AgingReport& r);
// The CSV file: byte-order mark, title, header, one line per partner and the
// TOTAL line, each ended by CR LF.
std::string aging_csv(const AgingReport& r);

}  // namespace tavorin::reports
