#pragma once
// The statements of the dividend register. Every write runs on the caller's
// open transaction, so a distribution and its journal commit together.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.h"
#include "dividends/dividend_reads.h"

namespace tavorin::dividends::store {

// The new row as the command computed it; tax_deadline is not stored.
struct NewDividend {
  Dividend d;
  std::int64_t created_at = 0;
};
void insert_dividend(db::Connection& c, const NewDividend& row);

// The beneficiary columns an update writes (all of them: the caller has
// already merged what the request left out with what is stored).
struct BeneficiaryColumns {
  std::optional<std::string> payment_date;
  std::optional<std::string> shareholder;
  std::optional<std::string> beneficiary_cnp;
  bool beneficiary_resident = true;
  std::string beneficiary_type;
  std::optional<std::string> note;
  std::optional<std::string> beneficiary_country;
  std::optional<std::string> beneficiary_foreign_tax_id;
};
// Answers whether a row of the company had the id.
bool update_beneficiary(db::Connection& c, std::string_view id, std::string_view company_id,
                        const BeneficiaryColumns& cols);

// Answers the number of rows removed (0 or 1).
int delete_dividend(db::Connection& c, std::string_view id, std::string_view company_id);

}  // namespace tavorin::dividends::store
