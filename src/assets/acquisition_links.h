#pragma once
// A fixed asset bought on a received invoice is in the books through that
// invoice's line booked on the asset's account (2131 = 401): its card is tied
// to the line and books no acquisition of its own. A card that would book one
// (2131 = 404 from a supplier, 2131 = 891 with the opening balances) while an
// untied line of a received invoice already books the same cost on the same
// account is stopped before it books, naming that line.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/sqlite.h"
#include "support/decimal.h"

namespace tavorin::assets {

struct FixedAsset;

// The accounts of class 2 a purchase of a fixed asset is booked on (OMFP
// 1802/2014, the chart of accounts): intangible assets 203–208 and tangible
// ones 211–217, with their analytics ("2131"). Not the assets in progress
// (23x), the financial ones (26x, 27x), amortisation (28x) or adjustments (29x).
bool is_fixed_asset_account(std::string_view code);

// One line of a received invoice as the purchase books it.
struct InvoiceLineInBooks {
  std::string received_id, invoice_ref, issue_date, supplier_name, supplier_cui, line_name, account;
  std::int64_t position = 0;
  support::Decimal amount;  // in lei, two decimals
  std::optional<std::string> asset_id, asset_code;  // the card already tied to it
  nlohmann::ordered_json to_json() const;
};

// The line at `position` of the company's received invoice with the account
// the purchase books it on. Refused (Validation) for an invoice the company
// does not have, a rejected one, an advance (booked on 4091), a position the
// invoice has not, and a foreign invoice without its rate.
InvoiceLineInBooks invoice_line_in_books(db::Connection& c, std::string_view company_id, std::string_view received_id,
                                         std::int64_t position);

// The lines of the company's received invoices issued within a year either
// side of the card's acquisition that book its cost (to the ban, in lei) on
// its account (or an analytic of it, or it an analytic of theirs) and are tied
// to no card; from the card's supplier only when it names one (by name, letter
// case and diacritics aside).
std::vector<InvoiceLineInBooks> acquisitions_in_books(db::Connection& c, const FixedAsset& card);

// On the caller's write transaction, once a received line's account or
// product is chosen anew: refused (Validation) when a card is tied to the line
// and the purchase would no longer book it on the card's account, which the
// card's depreciation (6811 = 281x) and its disposal rest on.
void check_tied_line_account(db::Connection& c, std::string_view company_id, std::string_view received_id,
                             std::int64_t position);

// The refusal of a card that would book such an acquisition a second time.
std::string repeated_acquisition_text(const FixedAsset& card, const InvoiceLineInBooks& line);

}  // namespace tavorin::assets
