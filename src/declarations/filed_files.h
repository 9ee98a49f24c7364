#pragma once
// The filed declarations' files as the program keeps them, in the archive.
#include <filesystem>
#include <string_view>

#include "db/pool.h"
#include "support/pending_file.h"

namespace tavorin::decl {

// The bytes of `from` written to `to`, in pieces (a D406 file is large).
// Throws std::system_error when `from` cannot be read.
void copy_file_into(const std::filesystem::path& from, support::PendingFile& to);

// A copy of the file a filing of the company keeps, written whole at `dest`
// (a place validated as an export's). Errors: NotFound for no such filing,
// Validation when it keeps no file or its file is gone, Io for a failed copy.
void copy_filed_file(db::Pool& pool, std::string_view filing_id, std::string_view company_id,
                     const std::filesystem::path& dest);

}  // namespace tavorin::decl
