#pragma once
// The monthly check that the invoices' XML files are where the database says.
#include <cstdint>

#include "state/app.h"

namespace tavorin::background {

// One pass: counts the recorded XML paths whose file-system entry cannot be
// read (a directory counts as present, an empty path as missing) and, when
// some are missing, shows "Verificare arhivă" with their number. Reads only
// metadata; writes nothing. Answers the number missing.
std::int64_t check_archive_files(App& app);

}  // namespace tavorin::background
