#pragma once
// The stage, preview and commit of an import batch. The stage parses the file
// and writes the batch with its staged rows and their resolution in short
// transactions; the commit re-resolves and creates everything in parts of a
// bounded number of rows, each its own short write transaction recorded with
// what it wrote, and happens once per batch: a commit stopped part-way is
// resumed by the next call, from the first row no part committed.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"
#include "import/import_store.h"
#include "import/saga_dbf.h"

namespace tavorin::imports {

// The canonical source name ("SAGA_DBF") of a request text in any letter case;
// Validation "Unknown import source: {}" otherwise.
std::string canonical_source(std::string_view source);

// The batch's counts by resolution, as the JSON of the stage, the preview and counts_json.
Json count_batch(db::Connection& c, std::string_view batch_id);
// The same with the invoices' counts as the caller has them.
Json count_batch(db::Connection& c, std::string_view batch_id, const db::ResolutionCountsRow& invoices);

// Rewrites the resolution of every staged row of the batch against the
// company's live data, on the caller's transaction.
void resolve_batch(db::Connection& c, std::string_view batch_id);

Json stage_import(db::Pool& pool, std::string_view company_id, std::string_view source,
                  const std::vector<std::string>& paths, const std::optional<ColumnMap>& column_map);
// A batch is its company's: the preview and the commit answer NotFound for a
// batch of another company (or none), so the page of one company never shows
// or commits the rows staged for another.
Json preview_import(db::Pool& pool, std::string_view company_id, std::string_view batch_id);
// With `keep_source_figures` (the user's choice in the preview) an issued
// invoice whose lines do not give the amounts its source states is created
// with the source's amounts and named in the report's warnings, line by line;
// without it, it is refused naming the same lines.
Json commit_import(db::Pool& pool, std::string_view company_id, std::string_view batch_id,
                   bool keep_source_figures = false);
Json detect_columns(std::string_view source, const std::vector<std::string>& paths);

// How many staged rows (an invoice with its lines) one part of a commit writes
// at most; tests and benches set another (0: the program's own).
std::size_t commit_part_rows();
void set_commit_part_rows(std::size_t rows);

inline constexpr const char* kBatchCommitted = "Lotul de import a fost deja importat.";
// A second call for a batch whose commit is under way.
inline constexpr const char* kBatchBeingCommitted =
    "Importul acestui lot este deja în curs. Așteptați să se încheie, apoi verificați rezultatul.";
inline constexpr const char* kBatchEmpty = "Lotul nu conține înregistrări de importat.";

}  // namespace tavorin::imports
