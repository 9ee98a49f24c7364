#include "exchange/csv_imports.h"

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "companies/companies.h"
#include "contacts/partner_writes.h"
#include "error/app_error.h"
#include "exchange/csv_rows.h"
#include "exchange/exchange_rules.h"
#include "invoices/issued.h"
#include "support/csv.h"
#include "support/dates.h"
#include "support/fiscal_code.h"
#include "support/test_hooks.h"
#include "support/text.h"

namespace tavorin::exchange {

namespace {

// The pause points of one import's storing pass, for the tests that stop or
// kill the program in the middle of a file.
struct PausePoints {
  const char* before_commit;  // inside the part that stores the middle row
  const char* mid_rows;       // after that part's commit, no connection held
};

// Stores `count` checked rows in parts: each part a write transaction of its
// own, of at most kCsvPartRows rows and about kCsvPartTime, after which the
// write lock and the connection go back, so another client's save waits for
// one part at most instead of the whole file. Each part waits for its turn in
// the write queue holding no connection. `store(c, i)` writes row i on the
// part's transaction (a row it refuses it rolls back itself, with its
// message); `part_begins(c)` runs first in every part's transaction. Parts
// already committed stay whatever happens to a later one.
void store_in_parts(db::Pool& pool, std::size_t count, const PausePoints& points,
                    const std::function<void(db::Connection&)>& part_begins,
                    const std::function<void(db::Connection&, std::size_t)>& store) {
  const std::size_t half = count / 2;
  std::size_t next = 0;
  while (next < count) {
    const std::size_t first = next;
    {
      auto conn = pool.acquire_for_write();
      db::Transaction tx(*conn);
      part_begins(*conn);
      const auto started = std::chrono::steady_clock::now();
      do {
        store(*conn, next++);
      } while (next < count && next - first < kCsvPartRows &&
               std::chrono::steady_clock::now() - started < kCsvPartTime);
      if (first <= half && half < next) test_hooks::pause_point(points.before_commit);
      tx.commit();
    }
    if (first <= half && half < next) test_hooks::pause_point(points.mid_rows);
  }
}

// Runs `write` under a savepoint of the part's transaction: a refusal
// (Validation) rolls back that row's writes alone and answers its text; any
// other fault goes up and ends the import, the parts committed before staying.
template <class F>
std::optional<std::string> in_row_savepoint(db::Connection& c, F&& write) {
  db::Savepoint sp(c, "csv_row");
  try {
    write();
  } catch (const AppError& e) {
    if (e.kind() != AppError::Kind::Validation) throw;
    return e.text();  // the savepoint rolls the row back
  }
  sp.release();
  return std::nullopt;
}

// The company's partners as the invoice rows find them: by code key, or by
// name among those without a code. Read again inside a part's transaction the
// first time a row of that part finds no partner, so that one another client
// saved meanwhile (or an earlier import made) is found instead of made twice.
class PartnerIndex {
 public:
  explicit PartnerIndex(std::string company_id) : company_id_(std::move(company_id)) {}
  void part_begins() { fresh_ = false; }
  // The partner's id, or none when the company has no such partner.
  std::optional<std::string> find(db::Connection& c, const std::string& key, const std::string& name) {
    auto& index = key.empty() ? by_name_ : by_key_;
    const std::string& lookup = key.empty() ? name : key;
    auto it = index.find(lookup);
    if (it == index.end() && !fresh_) {
      load(c);
      it = index.find(lookup);
    }
    if (it == index.end()) return std::nullopt;
    return it->second;
  }
  void made(const std::string& key, const std::string& name, const std::string& id) {
    (key.empty() ? by_name_ : by_key_).emplace(key.empty() ? name : key, id);
  }
  // A made partner whose row was rolled back.
  void forget(const std::string& key, const std::string& name) {
    (key.empty() ? by_name_ : by_key_).erase(key.empty() ? name : key);
  }

 private:
  void load(db::Connection& c) {
    by_key_.clear();
    by_name_.clear();
    for (const auto& p : db::list_partner_keys(c, company_id_)) {
      const std::string key = p.cui ? fiscal::cui_match_key(*p.cui) : std::string();
      if (!key.empty()) {
        by_key_.emplace(key, p.id);
      } else {
        by_name_.emplace(p.legal_name, p.id);
      }
    }
    fresh_ = true;
  }
  std::string company_id_;
  std::unordered_map<std::string, std::string> by_key_, by_name_;
  bool fresh_ = false;
};

}  // namespace

Json CsvImportResult::to_json() const {
  Json out = Json::object();
  out["imported"] = imported;
  out["errors"] = errors;
  return out;
}

CsvImportResult import_contacts_csv(db::Pool& pool, std::string_view content, const std::string& company_id,
                                    bool dry_run) {
  const CsvFile f = read_csv_file(content);
  CsvImportResult result;
  std::vector<PartnerRow> kept;
  {
    // The checks read one moment of the books, without the write lock.
    auto conn = pool.acquire();
    db::Connection& c = *conn;
    db::Transaction snapshot(c, db::Transaction::Mode::Deferred);
    const db::Company company = db::load_company(c, company_id);
    const std::string own_key = fiscal::cui_match_key(company.cui);

    std::unordered_set<std::string> keys, names_without_code;
    for (const auto& p : db::list_partner_keys(c, company_id)) {
      const std::string key = p.cui ? fiscal::cui_match_key(*p.cui) : std::string();
      if (!key.empty()) {
        keys.insert(key);
      } else {
        names_without_code.insert(p.legal_name);
      }
    }
    snapshot.commit();

    bool failed = false;
    for (const auto& r : f.records) {
      auto checked = check_partner_row(r, company_id, own_key);
      if (!checked.row) {
        result.errors.push_back(csv_line(r.row) + checked.error);
        failed = true;
        continue;
      }
      PartnerRow& p = *checked.row;
      const bool repeat =
          p.key.empty() ? !names_without_code.insert(p.partner.legal_name).second : !keys.insert(p.key).second;
      if (repeat) {
        result.errors.push_back(csv_line(r.row) + "partenerul «" + p.partner.legal_name +
                                "» există deja — nu a fost importat din nou.");
        continue;
      }
      kept.push_back(std::move(p));
    }
    if (failed) return result;  // a file with a row in error stores nothing
  }
  if (dry_run) {
    result.imported = static_cast<std::int64_t>(kept.size());
    return result;
  }
  // A partner saved meanwhile under the same code is refused by add_partner
  // with its message; the others are stored.
  store_in_parts(
      pool, kept.size(), {"exchange.contacts_csv.before_commit", "exchange.contacts_csv.mid_rows"},
      [](db::Connection&) {},
      [&](db::Connection& c, std::size_t i) {
        const PartnerRow& p = kept[i];
        if (auto refused = in_row_savepoint(c, [&] { db::add_partner(c, p.partner); })) {
          result.errors.push_back(csv_line(p.row) + *refused);
        } else {
          ++result.imported;
        }
      });
  return result;
}

// ---- invoices -------------------------------------------------------------------

CsvImportResult import_invoices_csv(db::Pool& pool, std::string_view content, const std::string& company_id,
                                    bool dry_run) {
  const db::Company company = db::load_company(pool, company_id);

  csv::DialectReader probe(content);
  {
    std::vector<std::string> h;
    std::string err;
    if (probe.next(h, err) == csv::DialectReader::Status::Error)
      throw AppError::other("Eroare citire header CSV: " + err);
  }
  const CsvFile f = read_csv_file(content);
  const InvoiceColumns cols = invoice_columns(f.header);

  CsvImportResult result;
  std::vector<InvoiceRow> kept;
  {
    // The checks read one moment of the books, without the write lock. A
    // number stored by an earlier import of the file (one stopped part-way
    // included) is passed over here, so importing the file again stores only
    // the rest.
    auto conn = pool.acquire();
    db::Connection& c = *conn;
    db::Transaction snapshot(c, db::Transaction::Mode::Deferred);
    bool failed = false;
    std::set<std::pair<std::string, std::int64_t>> numbers_in_file;
    for (const auto& r : f.records) {
      auto checked = check_invoice_row(r, cols, company_id, company.cui);
      if (!checked.row) {
        result.errors.push_back(csv_line(r.row) + checked.error);
        failed = true;
        continue;
      }
      InvoiceRow& row = *checked.row;
      const std::string& series = row.input.series;
      if (!numbers_in_file.insert({series, row.number}).second ||
          db::invoice_number_in_use(c, company_id, series, row.number)) {
        result.errors.push_back(csv_line(r.row) + "factura " + series + "-" + std::to_string(row.number) +
                                " există deja — nu a fost importată din nou.");
        continue;
      }
      kept.push_back(std::move(row));
    }
    snapshot.commit();
    if (failed) return result;  // a file with a row in error stores nothing
  }
  if (dry_run) {
    result.imported = static_cast<std::int64_t>(kept.size());
    return result;
  }

  // Each row whole in its part: its partner (when new), the invoice, its line
  // and the company's counter, which insert_invoice_with_number raises in the
  // same transaction, so a stop between parts leaves the counter at the
  // highest number stored. A row refused (a month locked, a number saved by
  // another client since the checks) is rolled back alone, with its message.
  PartnerIndex partners(company_id);
  store_in_parts(
      pool, kept.size(), {"exchange.invoices_csv.before_commit", "exchange.invoices_csv.mid_rows"},
      [&](db::Connection&) { partners.part_begins(); },
      [&](db::Connection& c, std::size_t i) {
        InvoiceRow& row = kept[i];
        const std::string key = fiscal::cui_match_key(row.customer_cui);
        bool made = false;
        auto refused = in_row_savepoint(c, [&] {
          std::optional<std::string> partner = partners.find(c, key, row.customer_name);
          if (!partner) {
            db::NewPartner p;
            p.company_id = company_id;
            p.contact_type = "CUSTOMER";
            p.cui = row.customer_cui.empty()
                        ? std::nullopt
                        : std::optional<std::string>(fiscal::stored_fiscal_code(row.customer_cui));
            p.legal_name = row.customer_name;
            partner = db::add_partner(c, p).id;
            partners.made(key, row.customer_name, *partner);
            made = true;
          }
          row.input.contact_id = *partner;
          invoicing::insert_invoice_with_number(c, row.input, row.number);
        });
        if (refused) {
          if (made) partners.forget(key, row.customer_name);
          result.errors.push_back(csv_line(row.row) + *refused);
        } else {
          ++result.imported;
        }
      });
  return result;
}

}  // namespace tavorin::exchange
