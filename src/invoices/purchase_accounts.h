#pragma once
// The expense side of a purchase: the account each line of a received invoice
// is booked on, the same order whatever the line's VAT category:
//   1. the account the user chose for the line on the invoice's page;
//   2. the product the line is matched to (the user's choice on the invoice's
//      page, else the product whose code or bar code is the seller's code, else
//      the one product of that name): its type's expense account (raw
//      materials 601, consumables 602, goods 607; a product's own stock account
//      pairs by its class). A product whose type has no expense account (a
//      service) decides nothing;
//   3. the supplier's default account (a field of the partner);
//   4. 607, the account of goods bought for resale.
// Amounts of the invoice that no line covers go to the supplier's account,
// else 607. A received advance stays on 4091 whatever its lines say.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "db/sqlite.h"
#include "invoices/received_invoices.h"
#include "products/products.h"

namespace tavorin::invoicing {

// The company's active product a received line names: by its code (the
// product's code or bar code equal to the seller's, letter case and blanks
// aside; the first by name when several), else by its name (letter case, the
// Romanian diacritics and spacing aside: text::name_match_key); none when
// nothing or more than one product of that name matches. Looked up through
// the products' stored keys: it costs the line's candidates.
std::optional<db::Product> matched_product(db::Connection& c, std::string_view company_id, const db::ReceivedLine& l);

enum class AccountSource { Product, Supplier, Chosen, Default };
// "product", "supplier", "chosen", "default"
const char* account_source_name(AccountSource s);

struct ReceivedLineAccount {
  db::ReceivedLine line;
  std::optional<std::string> product_id;  // chosen or matched
  std::string account;
  AccountSource source = AccountSource::Default;
  // The account the line would have without a choice of its own (from its
  // product, the supplier or 607), which the page offers as the pre-filled one.
  std::string prefill_account;
  AccountSource prefill_source = AccountSource::Default;
};

// Whether a purchase may be booked on the account (its code as digits):
// fixed assets (20x, 21x, 23x; never their amortisation 28x or adjustments
// 29x), stocks bought (30x, 32x, 35x–38x; not the production in progress 33x,
// the products 34x or the adjustments 39x), advances to suppliers (409x),
// deductible VAT (4426), expenses paid in advance (471), and the expenses a
// supplier bills: class 6 but the discounts received (609), personnel (64x),
// lost receivables (654), revaluation (655), financial losses and exchange
// differences (663, 664, 665, 667, 668), assets disposed of (6583),
// amortisation and provisions (68x) and the taxes on profit and income (69x).
bool purchase_may_debit(std::string_view code);

// Reads on one connection for one company, over the invoices of a run: each
// line's product looked up by its keys, each supplier's default account and
// each product's accounts read once.
class PurchaseAccounts {
 public:
  PurchaseAccounts(db::Connection& c, std::string company_id);
  // Every line of the invoice with the account it is booked on.
  std::vector<ReceivedLineAccount> lines(std::string_view received_id, std::string_view issuer_cui);
  // The account of the invoice's amounts that no line covers.
  std::string fallback(std::string_view issuer_cui);

 private:
  // The product of the line: the chosen one (active or not), else the matched one.
  const std::optional<db::Product>& product_of(const db::ReceivedLine& l);
  std::optional<std::string> supplier_account(std::string_view issuer_cui);
  // The account a line of the product pre-fills; none when its type decides nothing.
  const std::optional<std::string>& product_account(const std::string& product_id);
  db::Connection& c_;
  std::string company_;
  // By the chosen id ("#" and the id), else by the code's and the name's keys
  // ("=" code "~" name).
  std::unordered_map<std::string, std::optional<db::Product>> products_;
  std::unordered_map<std::string, std::optional<std::string>> product_accounts_;
  // By the supplier's fiscal-code key.
  std::unordered_map<std::string, std::optional<std::string>> supplier_accounts_;
};

// Stores the user's choice for one line (the product it is, or the account it
// goes to; an empty text clears it) and books the invoice's journal again at
// once, in one transaction, refused as a whole when the journal's month is
// locked. Validation naming the field for a product that is not the
// company's or an account a purchase cannot use (purchase_may_debit, in the
// company's chart); NotFound for no such line.
void choose_received_line_account(db::Pool& pool, std::string_view company_id, std::string_view received_id,
                                  std::int64_t position, const std::optional<std::string>& account);
void choose_received_line_product(db::Pool& pool, std::string_view company_id, std::string_view received_id,
                                  std::int64_t position, const std::optional<std::string>& product_id);

}  // namespace tavorin::invoicing
