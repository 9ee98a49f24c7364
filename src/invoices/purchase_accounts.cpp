/*
 * Decides which account the lines of a received invoice are booked on, and stores a user's own
 * pick for a line. Reading goes through PurchaseAccounts, whose lines() ranks the sources and
 * fills three maps that later invoices of the same run share. Writing goes through choose(), which
 * changes one line and then brings the journal and the reception notes in step within the same
 * transaction. The maps are not refreshed after a change, so the repost works with a new
 * PurchaseAccounts.
 */
#include "invoices/purchase_accounts.h"

#include <algorithm>

#include "assets/acquisition_links.h"
#include "contacts/partner_reads.h"
#include "invoices/received_posting.h"
#include "ledger/chart_reads.h"
#include "products/account_mappings.h"
#include "stock/nir.h"
#include "support/fiscal_code.h"
#include "support/text.h"

namespace tavorin::invoicing {

// A seller code that finds no product does not end the search: the line can still match by its
// name.
std::optional<db::Product> matched_product(db::Connection& c, std::string_view company_id, const db::ReceivedLine& l) {
  if (l.seller_code) {
    const std::string code = text::code_match_key(*l.seller_code);
    if (auto p = db::active_product_of_code_key(c, company_id, code)) return p;
  }
  const std::string name = text::name_match_key(l.name);
  auto named = db::active_products_of_name_key(c, company_id, name, 2);
  // Two products of that name: the user picks.
  if (named.size() != 1) return std::nullopt;
  return std::move(named.front());
}

// list_received_invoice_lines returns these words, so changing one changes that command's output.
// Default shares the final return with any value outside the enum.
const char* account_source_name(AccountSource s) {
  switch (s) {
    case AccountSource::Product: return "product";
    case AccountSource::Supplier: return "supplier";
    case AccountSource::Chosen: return "chosen";
    case AccountSource::Default: break;
  }
  return "default";
}

namespace {

bool starts(std::string_view code, std::initializer_list<std::string_view> prefixes) {
  for (auto p : prefixes)
    if (code.substr(0, p.size()) == p) return true;
  return false;
}

bool digits_code(std::string_view code) {
  return code.size() >= 3 && code.size() <= 8 &&
         std::all_of(code.begin(), code.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

}  // namespace

bool purchase_may_debit(std::string_view code) {
  // The digit check comes first because code[0] needs a non-empty code; it also turns away a code
  // with a dot, such as 607.01.
  if (!digits_code(code)) return false;
  switch (code[0]) {
    case '2': return starts(code, {"20", "21", "23"});
    case '3': return starts(code, {"30", "32", "35", "36", "37", "38"});
    case '4': return starts(code, {"409", "4426", "471"});
    case '6':
      // Class 6 works by exclusion: 6588 passes although 6583 is refused, and 607 passes because
      // no listed prefix fits it.
      return !starts(code, {"609", "64", "654", "655", "663", "664", "665", "667", "668", "6583", "68", "69"});
    default: return false;
  }
}

PurchaseAccounts::PurchaseAccounts(db::Connection& c, std::string company_id)
    : c_(c), company_(std::move(company_id)) {}

// The returned reference points into products_ and stays valid while more lines are looked up,
// because an unordered_map does not move its elements when it grows. A miss is cached too, as an
// empty optional.
const std::optional<db::Product>& PurchaseAccounts::product_of(const db::ReceivedLine& l) {
  const std::string chosen = l.product_id ? text::trim(*l.product_id) : std::string();
  if (!chosen.empty()) {
    // The "#" and "=" prefixes keep a chosen id from colliding with a matching key in the one map
    // they share.
    auto [it, fresh] = products_.try_emplace("#" + chosen);
    if (fresh) it->second = db::product_match_row(c_, company_, chosen);
    return it->second;
  }
  // The same code, or without one the same name, finds the same product.
  const std::string code = l.seller_code ? text::code_match_key(*l.seller_code) : std::string();
  // Both keys are needed: matched_product falls back to the name when the code finds nothing, so
  // two lines with the same unknown code but different names may give different products.
  auto [it, fresh] = products_.try_emplace("=" + code + "~" + text::name_match_key(l.name));
  if (fresh) it->second = matched_product(c_, company_, l);
  return it->second;
}

const std::optional<std::string>& PurchaseAccounts::product_account(const std::string& product_id) {
  auto [it, fresh] = product_accounts_.try_emplace(product_id);
  if (fresh) {
    const auto accounts = db::product_accounts(c_, company_, product_id);
    const auto type = db::find_account_mapping(c_, company_, accounts.product_type);
    // A stock product counts even when its type has no expense account. Otherwise the entry stays
    // empty, and lines() moves on to the supplier's account.
    if (accounts.uses_stock || (type.expense_account && !text::trim(*type.expense_account).empty()))
      it->second = accounts.expense_account;
  }
  return it->second;
}

std::optional<std::string> PurchaseAccounts::supplier_account(std::string_view issuer_cui) {
  const std::string key = fiscal::cui_match_key(issuer_cui);
  // A code that leaves no key is neither looked up nor cached; otherwise all such suppliers would
  // share one entry.
  if (key.empty()) return std::nullopt;
  auto [it, fresh] = supplier_accounts_.try_emplace(key);
  if (fresh) it->second = contacts::supplier_expense_account(c_, company_, issuer_cui);
  return it->second;
}

std::string PurchaseAccounts::fallback(std::string_view issuer_cui) {
  return supplier_account(issuer_cui).value_or("607");
}

std::vector<ReceivedLineAccount> PurchaseAccounts::lines(std::string_view received_id, std::string_view issuer_cui) {
  std::vector<ReceivedLineAccount> out;
  const auto stored = db::list_received_lines(c_, received_id);
  if (stored.empty()) return out;
  const auto supplier = supplier_account(issuer_cui);
  for (const auto& l : stored) {
    ReceivedLineAccount a;
    a.line = l;
    const auto& p = product_of(l);
    if (p) a.product_id = p->id;
    // The same order for every VAT category: a reverse-charge line is bought
    // on the same accounts as a taxed one. The product's, else the
    // supplier's, else 607 pre-fill the line; the user's choice decides.
    bool from_product = false;
    if (p)
      if (const auto& account = product_account(p->id)) {
        a.prefill_account = *account;
        a.prefill_source = AccountSource::Product;
        from_product = true;
      }
    if (!from_product) {
      a.prefill_account = supplier ? *supplier : "607";
      a.prefill_source = supplier ? AccountSource::Supplier : AccountSource::Default;
    }
    // A blank stored choice counts as none. With a product on 602 and a chosen 628, account is 628
    // from Chosen while prefill_account stays 602 from Product.
    const std::string chosen = l.expense_account ? text::trim(*l.expense_account) : std::string();
    a.account = chosen.empty() ? a.prefill_account : chosen;
    a.source = chosen.empty() ? a.prefill_source : AccountSource::Chosen;
    out.push_back(std::move(a));
  }
  return out;
}

namespace {

// Serves both public setters: `product` says which of the two optionals is meant, and the other
// one is ignored.
void choose(db::Pool& pool, std::string_view company_id, std::string_view received_id, std::int64_t position,
            const std::optional<std::string>& product_id, const std::optional<std::string>& account, bool product) {
  db::with_transaction(pool, [&](db::Connection& c) {
    // list_received_lines is given no company, so ownership is checked before the lines are read.
    if (!db::received_invoice_of_company(c, received_id, company_id)) throw AppError::not_found();
    const auto lines = db::list_received_lines(c, received_id);
    const db::ReceivedLine* line = nullptr;
    for (const auto& l : lines)
      if (l.position == position) line = &l;
    if (!line) throw AppError::not_found();
    // The update writes both fields, so each starts from its stored value and only one is
    // replaced. Picking a product thus keeps an earlier chosen account, which lines() still ranks
    // first.
    std::optional<std::string> new_product = line->product_id, new_account = line->expense_account;
    if (product) {
      new_product.reset();
      if (product_id && !text::trim(*product_id).empty()) {
        const std::string id = text::trim(*product_id);
        try {
          db::get_product_row(c, id, company_id);
        } catch (const AppError& e) {
          if (e.kind() != AppError::Kind::NotFound) throw;
          throw AppError::validation("Articol: produsul ales nu există sau nu aparține companiei.");
        }
        new_product = id;
      }
    } else {
      new_account.reset();
      const std::string code = account ? text::trim(*account) : std::string();
      if (!code.empty()) {
        if (!purchase_may_debit(code))
          throw AppError::validation("Cont de cheltuială: contul '" + code +
                                     "' nu se poate folosi pentru o achiziție — alegeți un cont de cheltuieli, "
                                     "de stocuri, de imobilizări sau de avansuri către furnizori.");
        if (!ledger::account_in_chart(c, company_id, code))
          throw AppError::validation("Cont de cheltuială: contul '" + code +
                                     "' nu există în planul de conturi al companiei.");
        new_account = code;
      }
    }
    // The choice has to be stored before the repost, which reads the lines back through the same
    // connection to pick their accounts.
    if (!db::set_received_line_choice(c, received_id, company_id, position, new_product, new_account))
      throw AppError::not_found();
    // A line a fixed-asset card is tied to stays on the card's account.
    assets::check_tied_line_account(c, company_id, received_id, position);
    invoices::repost_received_invoice(c, company_id, received_id);
    // The reception notes of the invoice follow it, or the choice is refused.
    stock::nir::follow_received_line_choices(c, company_id, received_id);
  });
}

}  // namespace

void choose_received_line_account(db::Pool& pool, std::string_view company_id, std::string_view received_id,
                                  std::int64_t position, const std::optional<std::string>& account) {
  choose(pool, company_id, received_id, position, std::nullopt, account, false);
}

void choose_received_line_product(db::Pool& pool, std::string_view company_id, std::string_view received_id,
                                  std::int64_t position, const std::optional<std::string>& product_id) {
  choose(pool, company_id, received_id, position, product_id, std::nullopt, true);
}

}  // namespace tavorin::invoicing
