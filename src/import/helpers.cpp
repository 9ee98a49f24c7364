/*
 * Brings text written by other accounting programs into the forms the import compares and stores,
 * and reads the chosen file's bytes. The source readers hand back a value, or nothing, and put
 * their remarks in the caller's warnings, so one bad amount or date does not stop a file. Only the
 * file reading throws. The messages with varying parts are built by one placeholder filler.
 */
#include "import/helpers.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>

#include "error/app_error.h"
#include "support/file_hash.h"
#include "support/text.h"

namespace tavorin::imports {

// A value is copied in without being scanned again, so a source text that itself holds "{}" takes
// no later value. Placeholders beyond the values stay as written; surplus values are ignored.
std::string fill(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string out;
  out.reserve(pattern.size() + 32);
  auto it = values.begin();
  std::size_t i = 0;
  while (i < pattern.size()) {
    if (pattern.compare(i, 2, "{}") == 0 && it != values.end()) {
      out += *it++;
      i += 2;
    } else {
      out += pattern[i++];
    }
  }
  return out;
}

std::string canonical_cui(std::string_view s) {
  std::string t = text::upper(text::trim(s));
  // Only one prefix goes: "RORO12" becomes "RO12".
  if (t.size() >= 2 && t.compare(0, 2, "RO") == 0) t = t.substr(2);
  t = text::trim(t);
  if (t.empty()) return t;
  std::size_t z = 0;
  while (z < t.size() && t[z] == '0') ++z;
  // A code of zeros alone stays distinct from an empty one, which was returned above.
  if (z == t.size()) return "0";
  return t.substr(z);
}

std::optional<std::int64_t> invoice_number_digits(std::string_view s) {
  bool any = false;
  std::int64_t v = 0;
  bool over = false;
  for (char c : s) {
    if (c < '0' || c > '9') continue;
    any = true;
    const int d = c - '0';
    // Tested before multiplying, since signed overflow is undefined. With v at 922337203685477580,
    // a 7 still fits and an 8 does not.
    if (v > (std::numeric_limits<std::int64_t>::max() - d) / 10) over = true;
    if (!over) v = v * 10 + d;
  }
  if (!any || over) return std::nullopt;
  return v;
}

std::optional<Decimal> parse_source_decimal(std::string_view original, std::string_view field,
                                            std::vector<std::string>& warnings) {
  std::string t(original);
  const auto last_comma = t.rfind(',');
  const auto last_point = t.rfind('.');
  if (last_comma != std::string::npos && last_point != std::string::npos) {
    std::string u;
    // In "1.234,56" the comma comes last, so the other branch drops the point and gives "1234.56";
    // "1,234.56" comes here and gives the same.
    if (last_point > last_comma) {
      for (char c : t)
        if (c != ',') u += c;
    } else {
      for (char c : t)
        if (c != '.') u += (c == ',' ? '.' : c);
    }
    t = std::move(u);
  } else if (last_comma != std::string::npos) {
    for (char& c : t)
      if (c == ',') c = '.';
  }
  std::string trimmed = text::trim(t);
  bool plus = !trimmed.empty() && trimmed.front() == '+';
  if (plus) trimmed.erase(0, 1);
  std::optional<Decimal> d;
  // One leading plus was removed above; "+-5" is refused here instead of being read as -5.
  if (!(plus && !trimmed.empty() && trimmed.front() == '-')) d = Decimal::parse(trimmed);
  if (!d && !original.empty())
    warnings.push_back(fill("xml_common: nu pot parsa '{}' ca număr pentru câmpul '{}'", {original, field}));
  return d;
}

std::string normalize_source_date(std::string_view text_in, std::string_view field,
                                  std::vector<std::string>& warnings, unsigned forms) {
  const std::string t = text::trim(text_in);
  if (t.empty()) return t;
  const dates::SourceDate d = dates::read_source_date(t, forms);
  if (d.date) return dates::to_text(*d.date);
  warnings.push_back(fill("xml_common: dată invalidă '{}' pentru câmpul '{}': {} — stocată nemodificată",
                          {t, field, d.reason}));
  return t;
}

std::optional<std::string> staged_date_problem(const std::optional<std::string>& staged, unsigned forms) {
  if (!staged || dates::parse_date(*staged)) return std::nullopt;
  const dates::SourceDate d = dates::read_source_date(*staged, forms);
  // A real day in another form than the stored one: still not what the
  // program stores, say which form it takes.
  if (d.date) return "nu are forma aaaa-ll-zz";
  return d.reason;
}

std::string money_text(const Decimal& d) {
  const Decimal n = d.normalized();
  // Padding applies only below two decimals, so to_fixed never has digits to round away.
  return n.scale() < 2 ? n.to_fixed(2) : n.to_string();
}

bool parse_source_flag(std::string_view s) {
  const std::string t = text::upper(text::trim(s));
  return t == "D" || t == "1" || t == "DA" || t == "YES" || t == "TRUE";
}


std::string import_download_id(std::string_view company_id, std::string_view raw_json) {
  std::string msg(company_id);
  // The separator keeps the two parts from running together: "ab" with "c" and "a" with "bc" hash
  // differently.
  msg += '\n';
  msg += raw_json;
  return "import-" + support::sha256_hex(msg).substr(0, 32);
}

std::string read_source_file(const std::vector<std::string>& paths) {
  if (paths.empty()) throw AppError::validation("Alegeți cel puțin un fișier de importat.");
  const std::string& path = paths.front();
  auto refuse = [&](std::string_view why) {
    throw AppError::validation(
        fill("Fișierul nu poate fi importat: {} (doar fișiere obișnuite, cel mult 256 MiB).", {why}));
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    throw AppError::other(fill("Cannot read file {}: {}", {path, std::strerror(errno)}));
  if (!S_ISREG(st.st_mode)) refuse(path);
  // Checked before the buffer is allocated, so the limit also bounds the memory taken.
  if (static_cast<std::uint64_t>(st.st_size) > kMaxSourceFileBytes) refuse(path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AppError::other(fill("Cannot read file {}: {}", {path, std::strerror(errno)}));
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(st.st_size));
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Cut to what was really read, in case the file shrank after stat; bytes added since then are
  // left out.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

}  // namespace tavorin::imports
