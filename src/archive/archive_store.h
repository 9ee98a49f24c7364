#pragma once
// The document paths the invoice rows hold, as the archive commands read and
// re-point them (invoices and received invoices, columns xml_path and pdf_path).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"

namespace tavorin::archive {

// One document file a row names, with the fingerprint recorded when it was
// written (none for a file written before fingerprints were kept).
struct DocumentFile {
  std::string path;
  std::optional<std::string> sha256;
  std::optional<std::int64_t> size;
  std::string issue_date;  // "" when the row has none
};

// The company's document files: each issued invoice's XML then PDF, then each
// received invoice's XML then PDF, rows in the database's order, paths that
// are null or empty left out.
std::vector<DocumentFile> list_company_documents(db::Pool& pool, std::string_view company_id);

// Every path the rows of every company hold, for the backup's check that each
// named file is packed.
std::vector<std::string> list_all_document_paths(db::Connection& c);

// On the caller's transaction: every stored path that lies under `old_root`
// (compared with backslashes read as slashes) points under `new_root`
// instead, the part below the root kept. Answers the rows changed.
std::int64_t repoint_paths_under(db::Connection& c, const std::string& old_root, const std::string& new_root);

// The restore's rewrite: every stored path that holds one of the markers
// "/sent/" and "/received/" (then `archive_root`) or "/invoices/" and
// "/receipts/" (then `data_root`), backslashes read as slashes, becomes the
// root followed by the path from the marker's first occurrence. On the
// caller's transaction; answers the rows changed.
std::int64_t rewrite_restored_paths(db::Connection& c, const std::string& archive_root, const std::string& data_root);

// One issued invoice's files for the company export, newest first (issue
// date, then number, both descending); every invoice of the company.
struct InvoiceFiles {
  std::string full_number;
  std::optional<std::string> xml_path, pdf_path;
};
std::vector<InvoiceFiles> list_company_invoice_files(db::Pool& pool, std::string_view company_id);

// The accounting documents that must still be kept: rows of the book tables
// (invoices, received invoices, receipts, journals, payments' instruments,
// statements, stock and asset documents, payroll and declarations by their
// day or period) dated on or after `first_kept_day` ("YYYY-MM-DD"; periods
// "YYYY-MM" compared by their text). Tables this database lacks count 0.
std::int64_t count_retained_documents(db::Connection& c, const std::string& first_kept_day);

// The company ids, for the credential entries kept per company.
std::vector<std::string> list_company_ids(db::Connection& c);

// Every table but the migration record emptied in one transaction, with
// foreign-key enforcement off on the connection for it (on again after).
// Answers the names, in byte order. Throws db::Error; nothing is emptied then.
std::vector<std::string> empty_every_table(db::Connection& c);

// "VACUUM" then "PRAGMA wal_checkpoint(TRUNCATE)": no deleted row's bytes
// stay in the file or its log.
void compact_database(db::Connection& c);

}  // namespace tavorin::archive
