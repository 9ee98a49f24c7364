#pragma once
// Small operations the import readers, the resolve step and the commit share:
// the comparable form of a fiscal code, the number of a foreign invoice, the
// reading of amounts, dates and yes/no flags written by other programs, the id
// that marks an imported received invoice, and the reading of the chosen file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/dates.h"
#include "support/decimal.h"

namespace tavorin::imports {

using support::Decimal;

// Trimmed, upper-cased, one leading "RO" dropped, trimmed again, leading
// zeros dropped ("0" when only zeros were left). " ro 0012345 " gives 12345.
std::string canonical_cui(std::string_view text);

// Every ASCII digit of the text joined and read as a signed 64-bit number
// (FV-2024/0015 gives 20240015); none without a digit or beyond the range.
std::optional<std::int64_t> invoice_number_digits(std::string_view text);

// An amount as other programs write it: with "," and "." both present the
// last one is the decimal separator and the other is dropped; a lone "," is
// the separator. None for anything else, with the warning
// "xml_common: nu pot parsa '{}' ca număr pentru câmpul '{}'" when the text
// was not empty.
std::optional<Decimal> parse_source_decimal(std::string_view text, std::string_view field,
                                            std::vector<std::string>& warnings);

// The date forms the XML exports write (2026-03-05, 05.03.2026, 5.3.2026,
// 05-03-2026) and those of the WinMentor packages (05.03.2026, 5.3.2026, and
// the ISO form).
inline constexpr unsigned kXmlDateForms =
    dates::kIsoDate | dates::kDottedDate | dates::kShortDotted | dates::kDashedDayFirst;
inline constexpr unsigned kWinMentorDateForms = dates::kIsoDate | dates::kDottedDate | dates::kShortDotted;

// A date of the source read by the program's one date reader: its ISO form
// when it names a real day in one of `forms`; otherwise the text as written
// (trimmed), with the warning "xml_common: dată invalidă '{}' pentru câmpul
// '{}': {reason} — stocată nemodificată", so that the commit refuses it.
std::string normalize_source_date(std::string_view text, std::string_view field,
                                  std::vector<std::string>& warnings, unsigned forms = kXmlDateForms);

// Why a staged date is no date (none when it is an ISO real day): the reason of
// the reader of `forms` for the text as staged.
std::optional<std::string> staged_date_problem(const std::optional<std::string>& staged, unsigned forms);

// Money as the program stores it: exact, at least two decimals ("35.00",
// "1000.50", "1.005").
std::string money_text(const Decimal& d);

// "D", "1", "DA", "YES", "TRUE" (trimmed, any case) are true.
bool parse_source_flag(std::string_view text);


// "import-" and 32 hex digits of SHA-256 over the company id, a line feed and
// the staged invoice's raw JSON: the mark of a received invoice the import
// created, the same whenever the same data is staged again for that company.
std::string import_download_id(std::string_view company_id, std::string_view raw_json);

// The largest file the import reads.
inline constexpr std::uint64_t kMaxSourceFileBytes = 256ull * 1024 * 1024;

// The bytes of the first path: Validation "At least one file path is required"
// for none; Validation "Fișierul nu poate fi importat: {} (doar fișiere
// obișnuite, cel mult 256 MiB)." for anything but a regular file within the
// limit; Other "Cannot read file {}: {}" when it cannot be read.
std::string read_source_file(const std::vector<std::string>& paths);

// "{}" placeholders filled left to right.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values);

}  // namespace tavorin::imports
