#pragma once
// SAGA's partner and article tables as DBF files (dBASE III/IV, FoxPro): the
// container read from the bytes with every header number checked against the
// file's length, the text encoding guessed from the Romanian letters, the
// columns recognised by name or through the user's map, and one staged row
// per record. Pure functions over the bytes.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/staged.h"
#include "support/text_decoding.h"

namespace tavorin::imports {

struct DbfField {
  std::string name;  // as the file spells it
  char type = 'C';
  std::size_t offset = 0, length = 0;  // within the record, after the deletion flag
  int decimals = 0;
};

struct DbfValue {
  char type = 'C';
  bool null = true;
  std::string text;    // character and memo text, date digits, date-time text
  double number = 0;   // N, F, B
  std::int64_t integer = 0;  // I; Y in ten-thousandths
  bool logical = false;
};

using DbfRecord = std::vector<DbfValue>;  // one value per field, in field order

// A table opened over bytes that must outlive it.
class DbfTable {
 public:
  // Throws std::runtime_error with the reason when the header cannot be read
  // (lengths beyond the file, no terminator, an unsupported code page when no
  // encoding is given).
  DbfTable(std::string_view bytes, std::optional<text::Encoding> encoding);
  const std::vector<DbfField>& fields() const { return fields_; }
  text::Encoding encoding() const { return encoding_; }
  std::uint32_t record_count() const { return count_; }
  bool has_memo() const { return has_memo_; }

  enum class Next { Record, Deleted, Unreadable, End };
  // The next record; `error` holds the reason of an unreadable one.
  Next next(DbfRecord& out, std::string& error);

 private:
  std::string_view bytes_;
  std::vector<DbfField> fields_;
  text::Encoding encoding_ = text::Encoding::Windows1250;
  std::uint32_t count_ = 0;
  std::size_t header_len_ = 0, record_len_ = 0, index_ = 0;
  bool has_memo_ = false, ended_ = false;
};

// The encoding a DBF header's code-page mark (byte 29) names; none for one
// this reader does not know.
std::optional<text::Encoding> dbf_code_page(unsigned char mark);

// 0 CP852, 1 windows-1250, 2 UTF-8, or none: the candidate whose decoding of
// the first `sample` records (0: all) holds most Romanian letters.
std::optional<int> detect_dbf_encoding(std::string_view bytes, std::size_t sample);

std::string dbf_value_text(const DbfValue& v);
std::string dbf_record_json(const std::vector<DbfField>& fields, const DbfRecord& r);

using ColumnMap = std::map<std::string, std::string>;

// `file_name` is the table's file name, which says whose partners it holds
// (FURNIZ.DBF: suppliers). AppError Other "SAGA DBF: nu se poate deschide
// fișierul: {}" for a header that cannot be read.
StagedImport read_saga_dbf(std::string_view bytes, const std::optional<ColumnMap>& column_map,
                           std::string_view file_name = {});

struct DbfColumn {
  std::string name, sample;
};
// Every column with the value of the first readable record; AppError Other
// "SAGA DBF: citire header eșuată: {}" for a header that cannot be read.
std::vector<DbfColumn> detect_dbf_columns(std::string_view bytes);

}  // namespace tavorin::imports
