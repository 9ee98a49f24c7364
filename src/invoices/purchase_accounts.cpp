#include "invoices/purchase_accounts.h"

#include <algorithm>

#include "contacts/partner_reads.h"
#include "invoices/received_posting.h"
#include "ledger/chart_reads.h"
#include "products/account_mappings.h"
#include "stock/nir.h"
#include "support/fiscal_code.h"
#include "support/text.h"

namespace tavorin::invoicing {

std::string folded_product_name(std::string_view name) {
  std::string low = text::lower(text::trim(name));
  static const std::pair<std::string_view, char> kMarks[] = {
      {"ă", 'a'}, {"â", 'a'}, {"î", 'i'}, {"ș", 's'}, {"ş", 's'}, {"ț", 't'}, {"ţ", 't'}};
  std::string out;
  out.reserve(low.size());
  for (std::size_t i = 0; i < low.size();) {
    bool marked = false;
    for (const auto& [mark, plain] : kMarks)
      if (low.compare(i, mark.size(), mark) == 0) {
        out.push_back(plain);
        i += mark.size();
        marked = true;
        break;
      }
    if (marked) continue;
    const char ch = low[i++];
    if (ch == ' ' || ch == '\t') {
      if (!out.empty() && out.back() != ' ') out.push_back(' ');
    } else {
      out.push_back(ch);
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

const db::Product* matched_product(const std::vector<db::Product>& products, const db::ReceivedLine& l) {
  if (l.seller_code) {
    const std::string code = text::ascii_upper(text::trim(*l.seller_code));
    if (!code.empty()) {
      for (const auto& p : products) {
        if (!p.active) continue;
        const bool by_code = p.code && text::ascii_upper(text::trim(*p.code)) == code;
        const bool by_barcode = p.barcode && text::ascii_upper(text::trim(*p.barcode)) == code;
        if (by_code || by_barcode) return &p;
      }
    }
  }
  const std::string name = folded_product_name(l.name);
  if (name.empty()) return nullptr;
  const db::Product* found = nullptr;
  for (const auto& p : products) {
    if (!p.active || folded_product_name(p.name) != name) continue;
    if (found) return nullptr;  // two products of that name: the user picks
    found = &p;
  }
  return found;
}

namespace {

std::string code_key(std::string_view code) { return text::ascii_upper(text::trim(code)); }

}  // namespace

ProductMatcher::ProductMatcher(const std::vector<db::Product>& products) : products_(products) {
  for (std::size_t i = 0; i < products.size(); ++i) {
    const auto& p = products[i];
    by_id_.try_emplace(p.id, i);
    if (!p.active) continue;
    for (const auto* code : {&p.code, &p.barcode})
      if (*code) by_code_.try_emplace(code_key(**code), i);
    auto [it, fresh] = by_name_.try_emplace(folded_product_name(p.name), i, 0);
    ++it->second.second;
  }
}

const db::Product* ProductMatcher::match(const db::ReceivedLine& l) const {
  if (l.seller_code) {
    const std::string code = code_key(*l.seller_code);
    if (!code.empty())
      if (auto it = by_code_.find(code); it != by_code_.end()) return &products_[it->second];
  }
  const std::string name = folded_product_name(l.name);
  if (name.empty()) return nullptr;
  const auto it = by_name_.find(name);
  // Two products of that name: the user picks.
  if (it == by_name_.end() || it->second.second != 1) return nullptr;
  return &products_[it->second.first];
}

const db::Product* ProductMatcher::by_id(std::string_view id) const {
  const auto it = by_id_.find(std::string(id));
  return it == by_id_.end() ? nullptr : &products_[it->second];
}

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
  if (!digits_code(code)) return false;
  switch (code[0]) {
    case '2': return starts(code, {"20", "21", "23"});
    case '3': return starts(code, {"30", "32", "35", "36", "37", "38"});
    case '4': return starts(code, {"409", "4426", "471"});
    case '6':
      return !starts(code, {"609", "64", "654", "655", "663", "664", "665", "667", "668", "6583", "68", "69"});
    default: return false;
  }
}

PurchaseAccounts::PurchaseAccounts(db::Connection& c, std::string company_id)
    : c_(c), company_(std::move(company_id)) {}

const std::vector<db::Product>& PurchaseAccounts::products() {
  if (!products_) products_ = db::list_product_match_rows(c_, company_);
  return *products_;
}

const ProductMatcher& PurchaseAccounts::matcher() {
  if (!matcher_) matcher_.emplace(products());
  return *matcher_;
}

std::optional<std::string> PurchaseAccounts::supplier_account(std::string_view issuer_cui) {
  if (!supplier_accounts_) supplier_accounts_ = contacts::supplier_expense_accounts(c_, company_);
  const std::string key = fiscal::cui_match_key(issuer_cui);
  if (key.empty()) return std::nullopt;
  const auto it = supplier_accounts_->find(key);
  if (it == supplier_accounts_->end()) return std::nullopt;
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
    const std::string chosen_product = l.product_id ? text::trim(*l.product_id) : std::string();
    const db::Product* p = nullptr;
    if (!chosen_product.empty()) {
      p = matcher().by_id(chosen_product);
    } else {
      p = matcher().match(l);
    }
    if (p) a.product_id = p->id;
    // The same order for every VAT category: a reverse-charge line is bought
    // on the same accounts as a taxed one. The product's, else the
    // supplier's, else 607 pre-fill the line; the user's choice decides.
    bool from_product = false;
    if (p) {
      const auto accounts = db::product_accounts(c_, company_, p->id);
      const auto type = db::find_account_mapping(c_, company_, accounts.product_type);
      if (accounts.uses_stock || (type.expense_account && !text::trim(*type.expense_account).empty())) {
        a.prefill_account = accounts.expense_account;
        a.prefill_source = AccountSource::Product;
        from_product = true;
      }
    }
    if (!from_product) {
      a.prefill_account = supplier ? *supplier : "607";
      a.prefill_source = supplier ? AccountSource::Supplier : AccountSource::Default;
    }
    const std::string chosen = l.expense_account ? text::trim(*l.expense_account) : std::string();
    a.account = chosen.empty() ? a.prefill_account : chosen;
    a.source = chosen.empty() ? a.prefill_source : AccountSource::Chosen;
    out.push_back(std::move(a));
  }
  return out;
}

namespace {

void choose(db::Pool& pool, std::string_view company_id, std::string_view received_id, std::int64_t position,
            const std::optional<std::string>& product_id, const std::optional<std::string>& account, bool product) {
  db::with_transaction(pool, [&](db::Connection& c) {
    if (!db::received_invoice_of_company(c, received_id, company_id)) throw AppError::not_found();
    const auto lines = db::list_received_lines(c, received_id);
    const db::ReceivedLine* line = nullptr;
    for (const auto& l : lines)
      if (l.position == position) line = &l;
    if (!line) throw AppError::not_found();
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
    if (!db::set_received_line_choice(c, received_id, company_id, position, new_product, new_account))
      throw AppError::not_found();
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
