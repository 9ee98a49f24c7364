// The stage, the preview and the columns of an import batch.
#include "import/commit.h"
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


namespace tavorin::imports {

using namespace detail;

// ---- stage -------------------------------------------------------------------

namespace {

// How many staged rows (an invoice counts with its lines) one write
// transaction of the stage holds: a file of 50,000 invoices written and
// resolved in one transaction held the write lock for two seconds, and every
// save of the other clients waited behind it.
constexpr std::size_t kStageRowsAtOnce = 10000;
// A batch still 'STAGING' this long after it began is one the program stopped
// writing; a stage under way takes seconds.
constexpr std::int64_t kUnfinishedStageAge = 24 * 60 * 60;

// The batch's rows in transactions of about kStageRowsAtOnce rows each.
void write_batch(db::Pool& pool, std::string_view batch_id, const StagedImport& in) {
  auto c = pool.acquire();
  std::optional<db::Transaction> tx;
  std::size_t rows = 0;
  auto room = [&](std::size_t n) {
    if (tx && rows + n > kStageRowsAtOnce) {
      tx->commit();
      tx.reset();
      test_hooks::pause_point("import.stage.between_parts");
    }
    if (!tx) {
      tx.emplace(*c);
      rows = 0;
    }
    rows += n;
  };
  for (const auto& r : in.contacts) room(1), db::insert_staged_contact(*c, batch_id, r);
  for (const auto& r : in.products) room(1), db::insert_staged_product(*c, batch_id, r);
  for (const auto& r : in.accounts) room(1), db::insert_staged_account(*c, batch_id, r);
  for (const auto& r : in.invoices) room(1 + r.lines.size()), db::insert_staged_invoice(*c, batch_id, r);
  if (tx) tx->commit();
}

// The resolution written in parts as the rows were: the rows are the batch's
// own, which nobody reads until the stage answers.
void write_resolution(db::Pool& pool, const Resolution& res) {
  auto c = pool.acquire_for_write();
  for (std::size_t at = 0; at < res.rows.size(); at += kStageRowsAtOnce)
    db::with_transaction(*c, [&](db::Connection& c) {
      for (std::size_t i = at; i < std::min(res.rows.size(), at + kStageRowsAtOnce); ++i) {
        const auto& r = res.rows[i];
        db::update_staged_resolution(c, r.table, r.id, r.key, r.matched, r.resolution, r.error);
      }
    });
  std::vector<const std::pair<const std::string, std::pair<std::optional<std::string>, std::optional<std::string>>>*>
      partners;
  partners.reserve(res.invoice_partners.size());
  for (const auto& p : res.invoice_partners) partners.push_back(&p);
  for (std::size_t at = 0; at < partners.size(); at += kStageRowsAtOnce)
    db::with_transaction(*c, [&](db::Connection& c) {
      for (std::size_t i = at; i < std::min(partners.size(), at + kStageRowsAtOnce); ++i)
        db::set_staged_invoice_partners(c, partners[i]->first, partners[i]->second.first, partners[i]->second.second);
    });
}

}  // namespace

Json stage_import(db::Pool& pool, std::string_view company_id, std::string_view source,
                  const std::vector<std::string>& paths, const std::optional<ColumnMap>& column_map) {
  const std::string kind = canonical_source(source);
  const db::Company company = db::load_company(pool, company_id);
  const std::string company_cui = canonical_cui(company.cui);
  StagedImport staged;
  if (kind == "SMARTBILL_REST") {
    staged = parse_smartbill_products(fetch_smartbill(pool, company_id, company_cui));
  } else {
    const std::string bytes = read_source_file(paths);
    if (kind == "SMARTBILL_XML") staged = read_smartbill_xml(bytes, company_cui);
    else if (kind == "SAGA_XML") staged = read_saga_xml(bytes, company_cui);
    else if (kind == "SAGA_DBF") staged = read_saga_dbf(bytes, column_map, paths.front());
    else staged = read_winmentor_txt(bytes);
  }
  const std::string batch_id = new_id();
  // The batch is written in short transactions, each of its own, so that the
  // other clients' saves go on between them. Until the last one it is
  // 'STAGING', which no command takes (its id is not yet given to anyone); a
  // stage that fails removes what it wrote, and one that never finished (the
  // program stopped) is removed by a later stage of the company.
  db::with_transaction(pool, [&](db::Connection& c) {
    db::remove_unfinished_import_batches(c, company_id, now_unix() - kUnfinishedStageAge);
    db::insert_import_batch(c, batch_id, company_id, kind, kind + " import", now_unix(), "STAGING");
  });
  try {
    write_batch(pool, batch_id, staged);
    // The rows resolved against one moment of the books, read without the
    // write lock; the commit resolves them again under its own.
    Resolution res;
    {
      auto c = pool.acquire();
      db::Transaction snapshot(*c, db::Transaction::Mode::Deferred);
      invoicing::GivenNumberBatch numbers(*c, std::string(company_id));
      res = plan_resolution(*c, batch_id, numbers);
      invoicing::GivenNumberBatch::discard(*c);
      snapshot.commit();
    }
    write_resolution(pool, res);
    Json counts = db::with_transaction(pool, [&](db::Connection& c) {
      if (column_map) {
        Json m = Json::object();
        for (const auto& [k, v] : *column_map) m[k] = v;
        db::set_import_column_map(c, batch_id, compact(m));
      }
      Json n = count_batch(c, batch_id);
      db::set_import_batch_status(c, batch_id, "PARSED");
      return n;
    });
    Json out = Json::object();
    out["batchId"] = batch_id;
    out["counts"] = std::move(counts);
    out["warnings"] = staged.warnings;
    return out;
  } catch (...) {
    try {
      db::with_transaction(pool, [&](db::Connection& c) { db::remove_import_batch(c, batch_id); });
    } catch (...) {
      // Left 'STAGING': the next stage of the company removes it.
    }
    throw;
  }
}

Json preview_import(db::Pool& pool, std::string_view company_id, std::string_view batch_id) {
  auto c = pool.acquire();
  // One snapshot for the counts and the samples.
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  if (const auto batch = db::load_import_batch(*c, batch_id); !batch || batch->company_id != company_id)
    throw AppError::not_found();
  Json out = Json::object();
  out["batchId"] = batch_id;
  out["counts"] = count_batch(*c, batch_id);
  out["sampleContacts"] = db::staged_samples(*c, StagingTable::Contact, batch_id);
  out["sampleProducts"] = db::staged_samples(*c, StagingTable::Product, batch_id);
  out["sampleAccounts"] = db::staged_samples(*c, StagingTable::Account, batch_id);
  out["sampleInvoices"] = db::staged_samples(*c, StagingTable::Invoice, batch_id);
  // The issued invoices whose lines do not give the amounts the file states,
  // each with every line that differs: the user chooses here whether the
  // commit keeps the file's amounts or refuses these invoices.
  Json differences = Json::array();
  const VatByCode vat = vat_by_code(*c, batch_id);
  for (const auto& inv : db::commit_invoices(*c, batch_id)) {
    if (text::upper(inv.direction) != "ISSUED" || inv.resolution != "NEW") continue;
    std::vector<std::string> messages, unreadable;
    const IssuedLines mapped = issued_lines(*c, inv.id, vat, messages, &unreadable);
    if (!unreadable.empty() || mapped.lines.empty()) continue;
    std::vector<std::string> differ;
    try {
      differ = differing_lines(mapped, invoicing::compute_document_totals(mapped.lines, inv.issue_date.value_or(kNoIssueDate)));
    } catch (const AppError& e) {
      if (e.kind() == AppError::Kind::Database) throw;
      continue;  // the commit refuses it for its own reason
    }
    if (differ.empty()) continue;
    Json d = Json::object();
    d["stagingId"] = inv.id;
    d["document"] = invoice_of_file(inv);
    d["lines"] = differ;
    differences.push_back(std::move(d));
  }
  out["figureDifferences"] = std::move(differences);
  tx.commit();
  return out;
}

Json detect_columns(std::string_view source, const std::vector<std::string>& paths) {
  const std::string kind = canonical_source(source);
  Json out = Json::array();
  if (kind != "SAGA_DBF") return out;
  const std::string bytes = read_source_file(paths);
  for (const auto& col : detect_dbf_columns(bytes)) {
    Json o = Json::object();
    o["name"] = col.name;
    o["sample"] = col.sample;
    out.push_back(std::move(o));
  }
  return out;
}


}  // namespace tavorin::imports
