#pragma once
// The document paths the invoice rows hold, as the archive commands read and
// re-point them (invoices and received invoices, columns xml_path and pdf_path).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"

namespace tavorin::archive {

// A stretch of the company's document files, each issued invoice's XML and
// PDF and each received invoice's XML and PDF whose path is neither null nor
// empty, with the fingerprint recorded when it was written (none for a file
// written before fingerprints were kept). Their texts lie one after the
// other in `text`, each file names its pieces by place: the files of ten
// years of books are read without a string of their own each.
struct DocumentFiles {
  struct File {
    // The order the check names files in: issued before received (`table` 0
    // and 1), rows by rowid, the XML before the PDF (`column` 0 and 1).
    std::uint8_t table = 0, column = 0;
    bool has_sha256 = false, has_size = false;
    std::int64_t rowid = 0;
    std::int64_t size = 0;
    std::size_t path = 0, sha256 = 0, issue_date = 0;  // places in `text`
    std::uint32_t path_len = 0, sha256_len = 0, issue_date_len = 0;
  };
  std::string text;
  std::vector<File> files;

  std::string_view path(const File& f) const { return {text.data() + f.path, f.path_len}; }
  std::optional<std::string_view> sha256(const File& f) const {
    return f.has_sha256 ? std::optional<std::string_view>(std::string_view(text.data() + f.sha256, f.sha256_len))
                        : std::nullopt;
  }
  std::optional<std::int64_t> size(const File& f) const {
    return f.has_size ? std::optional<std::int64_t>(f.size) : std::nullopt;
  }
  // "" when the row has none.
  std::string_view issue_date(const File& f) const { return {text.data() + f.issue_date, f.issue_date_len}; }
  // Whether `a` comes before `b` in the check's order.
  static bool before(const File& a, const File& b) {
    if (a.table != b.table) return a.table < b.table;
    if (a.rowid != b.rowid) return a.rowid < b.rowid;
    return a.column < b.column;
  }
};

// The company's document files, in one snapshot of both tables, handed to
// `take` as they are read, in stretches of at least `stretch` files (the last
// may be shorter; none when the company has no file), in no particular order.
void read_company_documents(db::Pool& pool, std::string_view company_id, std::size_t stretch,
                            const std::function<void(DocumentFiles&&)>& take);

// Every path the rows of every company hold, for the backup's check that each
// named file is packed.
std::vector<std::string> list_all_document_paths(db::Connection& c);

// On the caller's transaction: every stored path (the invoices' documents and
// the filed declarations' files) that lies under `old_root`
// (compared with backslashes read as slashes) points under `new_root`
// instead, the part below the root kept. Answers the rows changed.
std::int64_t repoint_paths_under(db::Connection& c, const std::string& old_root, const std::string& new_root);

// The restore's rewrite: every stored path that holds one of the markers
// "/sent/" and "/received/" (then `archive_root`) or "/invoices/" and
// "/receipts/" (then `data_root`), backslashes read as slashes, becomes the
// root followed by the path from the marker's first occurrence. On the
// caller's transaction; answers the rows changed. A filed declaration's path
// that ends as the program names the archive's copy
// ("declarations/<fiscal code>/<period>/<file>.xml") becomes `archive_root`
// followed by that ending.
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
