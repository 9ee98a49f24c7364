#pragma once
// The import's own tables: batches and their staged rows. Every function runs
// on the caller's connection (the stage and the commit each hold one write
// transaction around all of theirs). db::Error for a failing statement.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "error/app_error.h"
#include "import/staged.h"

namespace tavorin::db {

enum class StagingTable { Contact, Product, Account, Invoice };
const char* staging_table_name(StagingTable t);

// The staged rows of one table that one part of a commit takes: those staged
// after the row `after` (none: from the first) up to the row `through`
// itself (none: no row of the table). Rows are named by id, not by their
// place in the table, which a VACUUM renumbers; their order is the file's.
struct StagedSpan {
  bool whole = true;  // every row of the batch (the stage, the preview)
  std::optional<std::string> after, through;
};
// A part of a batch's commit: a span of each staging table.
struct CommitPart {
  StagedSpan accounts, contacts, products, invoices;
  bool empty() const {
    return !accounts.through && !contacts.through && !products.through && !invoices.through;
  }
};
inline const CommitPart kWholeBatch{};

// The parts of a batch's commit already written, each with the last staged
// row of each table written by it or a part before it (none: none yet), and
// its report (JSON) as the commit answers it.
struct CommittedPart {
  std::int64_t part = 0;
  std::optional<std::string> account_through, contact_through, product_through, invoice_through;
  std::string report_json;
};
std::vector<CommittedPart> load_committed_parts(Connection& c, std::string_view batch_id);
// The part after `last` (none: the first part), of at most `budget` rows (an
// invoice counts with its lines; a part holds at least one row): the
// accounts first, then the partners, the products and the invoices, in the
// order they were staged. Empty when every row is committed.
CommitPart next_commit_part(Connection& c, std::string_view batch_id, const CommittedPart* last, std::size_t budget);
// Records the part as written, on the transaction that wrote it; false when
// the batch already has a part of that number (another commit wrote it).
bool insert_committed_part(Connection& c, std::string_view batch_id, const CommittedPart& p, std::int64_t at);

// `status`: 'PARSED' for a batch written whole, 'STAGING' while a stage still
// writes it in parts (no command takes such a batch).
void insert_import_batch(Connection& c, std::string_view id, std::string_view company_id, std::string_view source,
                         std::string_view label, std::int64_t created_at, std::string_view status = "PARSED");
void set_import_batch_status(Connection& c, std::string_view id, std::string_view status);
// The batch and its staged rows.
void remove_import_batch(Connection& c, std::string_view id);
// The company's batches left 'STAGING' since before `before` (unix seconds):
// stages the program stopped in the middle of.
void remove_unfinished_import_batches(Connection& c, std::string_view company_id, std::int64_t before);
void set_import_column_map(Connection& c, std::string_view id, std::string_view json);
void insert_staged_contact(Connection& c, std::string_view batch_id, const imports::StagedContact& r);
void insert_staged_product(Connection& c, std::string_view batch_id, const imports::StagedProduct& r);
void insert_staged_account(Connection& c, std::string_view batch_id, const imports::StagedAccount& r);
void insert_staged_invoice(Connection& c, std::string_view batch_id, const imports::StagedInvoice& r);

struct ImportBatchRow {
  std::string company_id, status, source;
};
std::optional<ImportBatchRow> load_import_batch(Connection& c, std::string_view batch_id);
// PARSED -> COMMITTED with the time and the counts; answers whether it changed
// (false: another commit got there first).
bool mark_import_batch_committed(Connection& c, std::string_view batch_id, std::int64_t at, std::string_view counts);
// Whether the batch has any staged row.
bool has_staged_rows(Connection& c, std::string_view batch_id);

// Rows as the resolve step reads them.
struct ResolveContact {
  std::string id;
  std::optional<std::string> cui_canonical;
};
struct ResolveProduct {
  std::string id;
  std::optional<std::string> barcode, code, name, unit;
};
struct ResolveAccount {
  std::string id;
  std::optional<std::string> account_code, analytic_suffix;
};
struct ResolveInvoice {
  std::string id, direction, raw_json;
  std::optional<std::string> external_id, partner_cui_canonical, series, number, issue_date, total_amount;
};
std::vector<ResolveContact> resolve_contacts(Connection& c, std::string_view batch_id,
                                             const CommitPart& part = kWholeBatch);
std::vector<ResolveProduct> resolve_products(Connection& c, std::string_view batch_id,
                                             const CommitPart& part = kWholeBatch);
std::vector<ResolveAccount> resolve_accounts(Connection& c, std::string_view batch_id,
                                             const CommitPart& part = kWholeBatch);
std::vector<ResolveInvoice> resolve_invoices(Connection& c, std::string_view batch_id,
                                             const CommitPart& part = kWholeBatch);
void update_staged_resolution(Connection& c, StagingTable t, std::string_view id, std::string_view key,
                              const std::optional<std::string>& matched, std::string_view resolution,
                              const std::optional<std::string>& error);

struct ResolutionCountsRow {
  std::uint32_t new_ = 0, matched = 0, dup = 0, review = 0, error = 0;
};
ResolutionCountsRow count_staged_resolutions(Connection& c, StagingTable t, std::string_view batch_id);
// Up to ten rows of the table as sample objects (columns as members, in
// ascending order of their names; null for NULL).
Json staged_samples(Connection& c, StagingTable t, std::string_view batch_id);

// Rows as the commit reads them.
struct CommitAccount {
  std::string id, resolution;
  std::optional<std::string> account_code, account_name;
  std::optional<std::int64_t> account_class;
};
struct CommitContact {
  std::string id, resolution;
  std::optional<std::string> contact_type, cui_canonical, legal_name, country, address, city, county, email, phone;
  std::optional<std::int64_t> vat_payer, is_individual;
};
struct CommitProduct {
  std::string id, resolution;
  std::optional<std::string> name, unit, unit_price, vat_rate, vat_category, code, barcode, stock_qty;
  std::optional<std::int64_t> is_service;
};
struct CommitInvoice {
  std::string id, resolution, direction, raw_json;
  std::optional<std::string> partner_matched_id, partner_staging_id, partner_name, series, issue_date, currency,
      total_amount, vat_amount, subtotal_amount, due_date, number, full_number;
  std::optional<double> exchange_rate;
  std::optional<std::string> error;  // the resolve step's reason of a REVIEW row
  std::int64_t ordinal = 0;          // 1 for the file's first invoice, in staging order
  std::optional<std::string> dedup_key, matched_id;  // as stored
};
struct CommitLine {
  std::optional<std::string> name, quantity, unit, unit_price, vat_rate, vat_category, product_code;
  // The line's net and VAT as the source gave them (the reader's amount texts).
  std::optional<std::string> subtotal_amount, vat_amount;
  std::int64_t position = 0;
};
std::vector<CommitAccount> commit_accounts(Connection& c, std::string_view batch_id,
                                           const CommitPart& part = kWholeBatch);
std::vector<CommitContact> commit_contacts(Connection& c, std::string_view batch_id,
                                           const CommitPart& part = kWholeBatch);
std::vector<CommitProduct> commit_products(Connection& c, std::string_view batch_id,
                                           const CommitPart& part = kWholeBatch);
// In staging order (the order of the file).
std::vector<CommitInvoice> commit_invoices(Connection& c, std::string_view batch_id,
                                           const CommitPart& part = kWholeBatch);
std::vector<CommitLine> commit_invoice_lines(Connection& c, std::string_view invoice_staging_id);
// The lines of every staged invoice of the batch, by staging id, each in position order.
std::unordered_map<std::string, std::vector<CommitLine>> commit_batch_invoice_lines(Connection& c,
                                                                                   std::string_view batch_id);
// The staged contact's matched id; none when the row or the id is missing.
std::optional<std::string> staged_contact_matched_id(Connection& c, std::string_view staged_id);


void mark_staged_error(Connection& c, StagingTable t, std::string_view id, std::string_view message);
// The staged invoices' outcomes decided before the write, kept on the
// connection (temporary tables, which take no lock of the books) and written
// at once: the resolution of the rows whose resolution changes onto the staged
// rows, in one statement (without partners the stored ones stay), and the
// invoice each became or was found to be into their links
// (import_staging_invoice_link), in another.
void begin_staged_outcomes(Connection& c);
// A new invoice's partner as its resolution found it: live, or a new staged one.
struct StagedPartners {
  std::optional<std::string> matched, staging;
};
// Sets both (none clears).
void set_staged_invoice_partners(Connection& c, std::string_view id, const std::optional<std::string>& matched,
                                 const std::optional<std::string>& staging);
void keep_staged_outcome(Connection& c, std::string_view id, std::string_view key,
                         const std::optional<std::string>& matched, std::string_view resolution,
                         const std::optional<std::string>& error, const std::optional<StagedPartners>& partners);
// The live invoice the staged invoice became or was found to be; a link kept
// again replaces it.
void keep_staged_link(Connection& c, std::string_view id, std::string_view invoice_id);
void write_staged_outcomes(Connection& c);
void end_staged_outcomes(Connection& c);

// A staged invoice's resolution as the commit leaves it, in one statement;
// without partners the stored ones stay.
void write_staged_invoice(Connection& c, std::string_view id, std::string_view key,
                          const std::optional<std::string>& matched, std::string_view resolution,
                          const std::optional<std::string>& error, const std::optional<StagedPartners>& partners);

// The outcome of the batch's partner, product and account rows (their
// resolution, then the live row made or matched, or the error), kept on the
// connection as the commit plans them before the write lock, and written
// under it in one statement per table. A row kept again replaces its outcome.
void begin_staged_row_outcomes(Connection& c);
void keep_staged_row_outcome(Connection& c, StagingTable t, std::string_view id, std::string_view key,
                             const std::optional<std::string>& matched, std::string_view resolution,
                             const std::optional<std::string>& error);
void write_staged_row_outcomes(Connection& c);
void end_staged_row_outcomes(Connection& c);

}  // namespace tavorin::db
