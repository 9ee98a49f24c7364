#pragma once
// WinMentor's TXT export packages: bracketed sections of key=value lines with
// new partners, new articles and invoices with their lines. A pure function of
// the bytes that never fails: what it cannot use is left out, most of it with
// a warning.
#include <string>
#include <string_view>

#include "import/staged.h"

namespace tavorin::imports {

StagedImport read_winmentor_txt(std::string_view bytes);

}  // namespace tavorin::imports
