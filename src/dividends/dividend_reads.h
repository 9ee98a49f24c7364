#pragma once
// The dividend register as the rest of the program reads it: a company's
// distributions with their tax deadline. The declarations of this folder and
// the dividend-tax lines of D100 read it through here; nothing outside this
// folder reads the table itself.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"

namespace tavorin::dividends {

// One distribution to one beneficiary. Amounts are the stored decimal texts,
// unchanged; whoever computes with them parses them.
struct Dividend {
  std::string id;
  std::string company_id;
  std::string distribution_date;            // "YYYY-MM-DD"
  std::optional<std::string> payment_date;  // none while not paid
  std::string gross_amount;
  std::int64_t tax_rate = 0;  // whole percent; 0 when exempt
  std::string tax_amount;
  std::string net_amount;
  bool interim_2025 = false;
  std::optional<std::string> shareholder;
  std::optional<std::string> beneficiary_cnp;
  bool beneficiary_resident = true;
  std::string beneficiary_type;  // "PF" or "PJ"
  std::optional<std::string> beneficiary_country;
  std::optional<std::string> beneficiary_foreign_tax_id;
  bool exempt_art43_4 = false;
  std::optional<std::string> note;
  std::string tax_deadline;  // computed when read, "YYYY-MM-DD"
};

// The day the withheld tax is due: the 25th of the month after payment, or
// 25 January after the distribution year when the dividend is not paid (or
// not readably dated, or paid in a later year). Never fails: an unreadable
// distribution year counts as 0 and gives "0001-01-25".
std::string dividend_tax_deadline(std::string_view distribution_date, const std::optional<std::string>& payment_date);

// The company's dividends, newest distribution first and, on one day, the one
// recorded last first. Both declaration builders and D100 rely on this order:
// the first dividend of a beneficiary in it names the beneficiary.
std::vector<Dividend> fetch_dividends(db::Connection& conn, std::string_view company_id);
std::vector<Dividend> fetch_dividends(db::Pool& pool, std::string_view company_id);
// One dividend of the company; AppError NotFound when none matches.
Dividend fetch_dividend(db::Connection& conn, std::string_view id, std::string_view company_id);

// The eighteen keys of the record in field order, absent fields as null.
Json dividend_json(const Dividend& d);

}  // namespace tavorin::dividends
