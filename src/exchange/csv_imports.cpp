#include "exchange/csv_imports.h"

#include <map>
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

// The rows of one import in file order: each either an error (nothing of the
// file is stored), a passed-over repeat, or a row to store.
enum class Outcome { Error, Skipped, Kept };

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
  auto conn = pool.acquire();
  db::Connection& c = *conn;
  // One snapshot for the checks and, in the real import, the writes.
  db::Transaction tx(c, dry_run ? db::Transaction::Mode::Deferred : db::Transaction::Mode::Immediate);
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

  bool failed = false;
  std::vector<PartnerRow> kept;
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

  if (failed) return result;  // rolled back: nothing stored
  if (dry_run) {
    result.imported = static_cast<std::int64_t>(kept.size());
    return result;
  }
  std::size_t done = 0;
  for (const auto& p : kept) {
    try {
      db::add_partner(c, p.partner);
    } catch (const AppError& e) {
      if (e.kind() != AppError::Kind::Validation) throw;
      result.errors.push_back(csv_line(p.row) + e.text());
      result.imported = 0;
      return result;  // rolled back
    }
    if (++done == kept.size() / 2) test_hooks::pause_point("exchange.contacts_csv.mid_rows");
  }
  test_hooks::pause_point("exchange.contacts_csv.before_commit");
  tx.commit();
  result.imported = static_cast<std::int64_t>(kept.size());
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
  auto conn = pool.acquire();
  db::Connection& c = *conn;
  db::Transaction tx(c, dry_run ? db::Transaction::Mode::Deferred : db::Transaction::Mode::Immediate);

  bool failed = false;
  std::set<std::pair<std::string, std::int64_t>> numbers_in_file;
  std::vector<InvoiceRow> kept;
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

  if (failed) return result;
  if (dry_run) {
    result.imported = static_cast<std::int64_t>(kept.size());
    return result;
  }

  // Partners found by code key, or by name among those without a code;
  // a partner the file introduces is created once and found by later rows.
  std::unordered_map<std::string, std::string> by_key, by_name;
  for (const auto& p : db::list_partner_keys(c, company_id)) {
    const std::string key = p.cui ? fiscal::cui_match_key(*p.cui) : std::string();
    if (!key.empty()) {
      by_key.emplace(key, p.id);
    } else {
      by_name.emplace(p.legal_name, p.id);
    }
  }
  std::size_t done = 0;
  for (auto& row : kept) {
    try {
      const std::string key = fiscal::cui_match_key(row.customer_cui);
      auto& index = key.empty() ? by_name : by_key;
      const std::string& lookup = key.empty() ? row.customer_name : key;
      auto it = index.find(lookup);
      if (it == index.end()) {
        db::NewPartner p;
        p.company_id = company_id;
        p.contact_type = "CUSTOMER";
        p.cui = row.customer_cui.empty() ? std::nullopt
                                         : std::optional<std::string>(fiscal::stored_fiscal_code(row.customer_cui));
        p.legal_name = row.customer_name;
        it = index.emplace(lookup, db::add_partner(c, p).id).first;
      }
      row.input.contact_id = it->second;
      invoicing::insert_invoice_with_number(c, row.input, row.number);
    } catch (const AppError& e) {
      if (e.kind() != AppError::Kind::Validation) throw;
      result.errors.push_back(csv_line(row.row) + e.text());
      return result;  // rolled back: nothing stored
    }
    if (++done == kept.size() / 2) test_hooks::pause_point("exchange.invoices_csv.mid_rows");
  }
  test_hooks::pause_point("exchange.invoices_csv.before_commit");
  tx.commit();
  result.imported = static_cast<std::int64_t>(kept.size());
  return result;
}

}  // namespace tavorin::exchange
