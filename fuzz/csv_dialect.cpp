// The CSV dialect of the partner and invoice imports, fed arbitrary bytes.
// Reading always ends; every record but the last moves the reader on; the
// fields of a record written back with the dialect's own quoting read back
// as the same fields; and the column search stays within the header.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "support/csv.h"

using tavorin::csv::DialectReader;

namespace {

std::string write_record(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ';';
    out += '"';
    for (char c : fields[i]) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  DialectReader reader(in);
  std::vector<std::string> fields;
  std::string error;
  std::size_t records = 0;
  std::vector<std::string> header;
  for (;;) {
    const auto st = reader.next(fields, error);
    if (st == DialectReader::Status::End) break;
    // Each record consumes at least one byte: more records than bytes means a loop.
    if (++records > size + 1) std::abort();
    if (st == DialectReader::Status::Error) {
      if (error.empty() || !fields.empty()) std::abort();
      continue;
    }
    if (fields.empty()) std::abort();
    if (header.empty()) header = fields;
    // Quoted and read again: the same fields, one record, then the end.
    const std::string again = write_record(fields);
    DialectReader back(again);
    std::vector<std::string> got;
    std::string err;
    if (back.next(got, err) != DialectReader::Status::Record || got != fields) {
      // A record of one empty field writes as "" which reads back the same;
      // anything else that differs is a fault.
      std::abort();
    }
    if (back.next(got, err) != DialectReader::Status::End) std::abort();
  }
  for (std::string_view name : {"company_cui", "vat_rate", ""})
    if (auto at = tavorin::csv::find_column(header, name); at && *at >= header.size()) std::abort();
  return 0;
}
