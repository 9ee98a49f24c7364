// The accounts, partners and products of a part of a batch's commit, and their opening stock.
#include "import/commit_steps.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "companies/companies.h"
#include "contacts/partner_reads.h"
#include "contacts/partner_batch.h"
#include "contacts/partner_writes.h"
#include "db/period_locks.h"
#include "import/helpers.h"
#include "import/import_store.h"
#include "import/smartbill_rest.h"
#include "import/winmentor.h"
#include "import/xml_common.h"
#include "invoices/document_reads.h"
#include "invoices/issued.h"
#include "invoices/received_invoices.h"
#include "ledger/account_batch.h"
#include "ledger/accounts.h"
#include "ledger/chart_reads.h"
#include "ledger/posting.h"
#include "products/product_batch.h"
#include "products/products.h"
#include "stock/opening_stock.h"
#include "stock/stock_write.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/file_hash.h"
#include "support/fiscal_code.h"
#include "support/ids.h"
#include "support/log.h"
#include "support/test_hooks.h"
#include "support/text.h"


namespace tavorin::imports::detail {

namespace {

std::optional<std::string> normalized_amount(const std::optional<std::string>& s) {
  if (!s) return s;
  std::vector<std::string> ignored;
  if (auto d = parse_source_decimal(text::trim(*s), "", ignored)) return d->to_string();
  return s;
}

// A staged price in the program's one form of money ("35.00", "1000.50").
std::optional<std::string> money_amount(const std::optional<std::string>& s) {
  if (!s) return s;
  std::vector<std::string> ignored;
  if (auto d = parse_source_decimal(text::trim(*s), "", ignored)) return money_text(*d);
  return s;
}

struct RowOutcome {
  bool ok = false;
  std::string error;
};

// Runs `create` under a savepoint: its writes stay only when it succeeds.
// A Romanian company registered for VAT is stored with its code as the
// partners page stores it and invoices write it: "RO" and the digits.
void vat_code_form(db::NewPartner& p) {
  if (!p.cui || !p.vat_payer.value_or(false) || p.is_individual.value_or(false)) return;
  const std::string country = trimmed(p.country);
  if (!country.empty() && !text::iequals_ascii(country, "RO")) return;
  if (p.cui->empty() || p.cui->find_first_not_of("0123456789") != std::string::npos) return;
  *p.cui = "RO" + *p.cui;
}

template <class F>
RowOutcome in_savepoint(db::Connection& c, F&& create) {
  try {
    db::Savepoint sp(c, "import_row");
    create();
    sp.release();
    return {true, {}};
  } catch (const AppError& e) {
    if (e.kind() == AppError::Kind::Database) throw;
    return {false, e.display()};
  }
}

// kept on the connection on the read before the write lock, and written
// under it in one statement per table (with the rows another writer's code
// took meanwhile refused, as the one-by-one making would have refused them).
class RowsOfPart {
 public:
  RowsOfPart(db::Connection& c, const std::string& batch_id, const std::string& company_id, const Resolution& res,
             const db::CommitPart& part)
      : accounts_(c, company_id), partners_(c, company_id), products_(c, company_id) {
    db::begin_staged_row_outcomes(c);
    for (const auto& r : res.rows)
      if (r.table != StagingTable::Invoice) {
        resolved_.emplace(r.id, &r);
        db::keep_staged_row_outcome(c, r.table, r.id, r.key, r.matched, r.resolution, r.error);
        if (r.table == StagingTable::Contact) contact_matched_.emplace(r.id, r.matched);
      }
    plan_accounts(c, batch_id, part);
    plan_contacts(c, batch_id, company_id, part);
    plan_products(c, batch_id, part);
  }

  // On the write transaction: the rows, the staged rows' outcomes, the
  // products' opening stock; the report gets the counts, errors and warnings.
  void write(db::Connection& c, const std::string& batch_id, const std::string& company_id, Report& r) {
    settle(c, accounts_.write(c), made_[kAccounts], StagingTable::Account);
    settle(c, partners_.write(c), made_[kContacts], StagingTable::Contact);
    settle(c, products_.write(c), made_[kProducts], StagingTable::Product);
    db::write_staged_row_outcomes(c);
    report(made_[kAccounts], counts_[kAccounts], r.accounts, r);
    report(made_[kContacts], counts_[kContacts], r.contacts, r);
    report(made_[kProducts], counts_[kProducts], r.products, r);
    openings(c, batch_id, company_id, r);
  }

  // Each staged partner's live partner as the write leaves it (matched, made,
  // or none), as its staged row says; taken once, after the write.
  std::unordered_map<std::string, std::optional<std::string>> take_staged_contacts() {
    return std::move(contact_matched_);
  }

  static void discard(db::Connection& c) {
    ledger::AccountBatch::discard(c);
    db::PartnerBatch::discard(c);
    db::ProductBatch::discard(c);
    db::end_staged_row_outcomes(c);
  }

 private:
  enum { kAccounts, kContacts, kProducts };
  struct Made {
    std::string staged_id;
    std::string label;              // how the report names the row: what the file says of it
    std::optional<std::string> id;  // made under it
    std::string refusal;            // else why not
  };

  static std::string label_of(const db::CommitAccount& a) {
    std::string out = "Contul " + trimmed(a.account_code);
    if (const std::string n = trimmed(a.account_name); !n.empty()) out += " (" + n + ")";
    return out;
  }
  static std::string label_of(const db::CommitContact& k) {
    std::string out = "Partenerul " + trimmed(k.legal_name);
    if (const std::string cui = trimmed(k.cui_canonical); !cui.empty()) out += " (CUI " + cui + ")";
    return out;
  }
  static std::string label_of(const db::CommitProduct& p) {
    std::string out = "Produsul " + trimmed(p.name);
    if (const std::string code = trimmed(p.code); !code.empty()) out += " (cod " + code + ")";
    return out;
  }

  std::string resolution(const std::string& id, const std::string& staged) const {
    const auto it = resolved_.find(id);
    return it == resolved_.end() ? staged : it->second->resolution;
  }

  // The staged row as the commit leaves it: its resolution, with the live
  // row made for it or the error it got.
  void outcome(db::Connection& c, StagingTable t, const std::string& id, const std::optional<std::string>& made,
               const std::optional<std::string>& error) {
    const auto it = resolved_.find(id);
    if (t == StagingTable::Contact)
      contact_matched_[id] = error ? (it == resolved_.end() ? std::nullopt : it->second->matched) : made;
    const std::string key = it == resolved_.end() ? std::string() : it->second->key;
    if (error) {
      db::keep_staged_row_outcome(c, t, id, key, it == resolved_.end() ? std::nullopt : it->second->matched, "ERROR",
                                  error);
    } else {
      db::keep_staged_row_outcome(c, t, id, key, made, it == resolved_.end() ? "NEW" : it->second->resolution,
                                  it == resolved_.end() ? std::nullopt : it->second->error);
    }
  }

  // Counts the row unless it is NEW; a NEW one without `required` is an error.
  bool to_make(db::Connection& c, StagingTable t, const std::string& id, const std::string& staged_resolution,
               bool has_required, const char* required, CommitCounts& n) {
    const std::string rs = resolution(id, staged_resolution);
    if (rs == "MATCH") {
      ++n.matched;
      return false;
    }
    if (rs != "NEW") {
      ++n.skipped;
      return false;
    }
    if (!has_required) {
      outcome(c, t, id, std::nullopt, std::string(required));
      ++n.errors;
      return false;
    }
    return true;
  }

  template <class Row, class Added>
  void kept(db::Connection& c, StagingTable t, const Row& row, const Added& added, int kind) {
    outcome(c, t, row.id, added.id, added.id ? std::nullopt : std::optional<std::string>(added.refusal));
    made_[kind].push_back({row.id, label_of(row), added.id, added.refusal});
  }

  void plan_accounts(db::Connection& c, const std::string& batch_id, const db::CommitPart& part) {
    for (const auto& a : db::commit_accounts(c, batch_id, part)) {
      if (!to_make(c, StagingTable::Account, a.id, a.resolution, !trimmed(a.account_code).empty(),
                   "contul nu are cod", counts_[kAccounts]))
        continue;
      ledger::AccountInput in;
      in.account_code = trimmed(a.account_code);
      in.account_name = a.account_name ? text::trim(*a.account_name) : std::string("(import)");
      in.account_class = a.account_class;
      in.active = true;
      kept(c, StagingTable::Account, a, accounts_.add(c, in), kAccounts);
    }
  }

  void plan_contacts(db::Connection& c, const std::string& batch_id, const std::string& company_id,
                     const db::CommitPart& part) {
    for (const auto& k : db::commit_contacts(c, batch_id, part)) {
      if (!to_make(c, StagingTable::Contact, k.id, k.resolution, !trimmed(k.legal_name).empty(),
                   "partenerul nu are denumire", counts_[kContacts]))
        continue;
      db::NewPartner p;
      p.company_id = company_id;
      const std::string type = text::upper(k.contact_type.value_or(""));
      p.contact_type = type == "SUPPLIER" ? "SUPPLIER" : type == "BOTH" ? "BOTH" : "CUSTOMER";
      p.cui = k.cui_canonical;
      p.legal_name = trimmed(k.legal_name);
      if (k.vat_payer) p.vat_payer = *k.vat_payer != 0;
      if (k.is_individual) p.is_individual = *k.is_individual != 0;
      p.address = k.address;
      p.city = k.city;
      p.county = k.county;
      p.country = k.country;
      p.email = k.email;
      p.phone = k.phone;
      vat_code_form(p);
      kept(c, StagingTable::Contact, k, partners_.add(c, p), kContacts);
    }
  }

  void plan_products(db::Connection& c, const std::string& batch_id, const db::CommitPart& part) {
    for (auto& p : db::commit_products(c, batch_id, part)) {
      if (!to_make(c, StagingTable::Product, p.id, p.resolution, !trimmed(p.name).empty(), "produsul nu are denumire",
                   counts_[kProducts]))
        continue;
      db::ProductInput in;
      in.name = trimmed(p.name);
      in.unit = p.unit;
      in.unit_price = money_amount(p.unit_price);
      in.vat_rate = normalized_amount(p.vat_rate);
      in.vat_category = p.vat_category;
      in.code = p.code;
      in.barcode = p.barcode;
      if (p.is_service) in.is_service = *p.is_service != 0;
      in.active = true;
      kept(c, StagingTable::Product, p, products_.add(c, in), kProducts);
      staged_products_.push_back(std::move(p));
    }
  }

  // The rows a writer's code took meanwhile come out as errors.
  void settle(db::Connection& c, const std::vector<std::pair<std::string, std::string>>& refused,
              std::vector<Made>& made, StagingTable t) {
    if (refused.empty()) return;
    std::unordered_map<std::string, std::string> by_id(refused.begin(), refused.end());
    for (auto& m : made)
      if (m.id)
        if (auto it = by_id.find(*m.id); it != by_id.end()) {
          m.id.reset();
          m.refusal = it->second;
          outcome(c, t, m.staged_id, std::nullopt, m.refusal);
        }
  }

  static void report(const std::vector<Made>& made, CommitCounts n, CommitCounts& out, Report& r) {
    for (const auto& m : made) {
      if (m.id) {
        ++n.created;
      } else {
        r.errors.push_back(m.label + ": " + m.refusal);
        ++n.errors;
      }
    }
    out = n;
  }

  // The source's stock quantity of a product made enters as an opening
  // receipt; the product's own stock figure is the stock engine's to keep.
  void openings(db::Connection& c, const std::string& batch_id, const std::string& company_id, Report& r) const {
    struct Opening {
      std::string product_id, name;
      Decimal qty;
    };
    std::vector<Opening> openings;
    std::vector<std::string> unreadable_stock;
    for (std::size_t i = 0; i < staged_products_.size(); ++i) {
      const auto& p = staged_products_[i];
      const auto& made = made_[kProducts][i];
      if (!made.id) continue;
      std::string q = trimmed(p.stock_qty);
      if (q.size() >= 2 && q.front() == '"' && q.back() == '"') q = text::trim(q.substr(1, q.size() - 2));
      if (q.empty() || q == "null" || (p.is_service && *p.is_service != 0)) continue;
      std::vector<std::string> ignored;
      const auto qty = parse_source_decimal(q, "stoc", ignored);
      if (!qty) {
        unreadable_stock.push_back(trimmed(p.name));
        continue;
      }
      if (*qty > Decimal{}) openings.push_back({*made.id, trimmed(p.name), *qty});
    }
    r.stock_unreadable.insert(r.stock_unreadable.end(), unreadable_stock.begin(), unreadable_stock.end());
    if (openings.empty()) return;
    // The products were made just now, so each card is empty: the stock
    // domain writes their first receipts at once, as its one-by-one writer
    // would value them.
    std::vector<stock::OpeningReceipt> receipts;
    receipts.reserve(openings.size());
    for (const auto& o : openings) receipts.push_back({o.product_id, o.qty});
    const RowOutcome out = in_savepoint(c, [&] {
      const std::string location = stock::ensure_default_gestiune(c, company_id);
      stock::write_opening_receipts(c, company_id, location, dates::local_today_text(), batch_id,
                                    std::string("Stoc inițial importat"), receipts);
    });
    std::vector<std::string> names;
    for (const auto& o : openings) names.push_back(o.name);
    if (out.ok) r.stock_opened.insert(r.stock_opened.end(), names.begin(), names.end());
    else r.stock_failed.emplace_back(out.error, std::move(names));
  }

  ledger::AccountBatch accounts_;
  db::PartnerBatch partners_;
  db::ProductBatch products_;
  std::unordered_map<std::string, const StagedResolution*> resolved_;
  CommitCounts counts_[3];
  std::vector<Made> made_[3];
  std::vector<db::CommitProduct> staged_products_;  // the products' staged rows, as made_[kProducts]
  std::unordered_map<std::string, std::optional<std::string>> contact_matched_;
};


}  // namespace


class BatchRows::Rows : public RowsOfPart {
 public:
  using RowsOfPart::RowsOfPart;
};

BatchRows::BatchRows(db::Connection& c, const std::string& batch_id, const std::string& company_id,
                     const Resolution& res, const db::CommitPart& part)
    : rows_(std::make_unique<Rows>(c, batch_id, company_id, res, part)) {}

BatchRows::~BatchRows() = default;

void BatchRows::write(db::Connection& c, const std::string& batch_id, const std::string& company_id, Report& r) {
  rows_->write(c, batch_id, company_id, r);
}

std::unordered_map<std::string, std::optional<std::string>> BatchRows::take_staged_contacts() {
  return rows_->take_staged_contacts();
}

void BatchRows::discard(db::Connection& c) { RowsOfPart::discard(c); }

}  // namespace tavorin::imports::detail
