#pragma once
// dBASE III tables written byte by byte for the import tests: a 32-byte head,
// one 32-byte descriptor per column, 0x0D, the records and the end mark 0x1A.
#include <string>
#include <vector>

namespace tavorin::fixture {

struct DbfColumn {
  std::string name;
  char type;
  unsigned char length;
};

inline std::string le16(unsigned v) {
  return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}
inline std::string le32(unsigned v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// Records as raw field bytes (padded to each column's length); a record whose
// first value is "*" is marked deleted.
inline std::string make_dbf(const std::vector<DbfColumn>& cols, const std::vector<std::vector<std::string>>& rows,
                            unsigned char code_page = 0x00, bool end_mark = true) {
  unsigned rec_len = 1;
  for (const auto& c : cols) rec_len += c.length;
  const unsigned header_len = 32 + 32 * static_cast<unsigned>(cols.size()) + 1;
  std::string h(32, '\0');
  h[0] = 0x03;
  h.replace(4, 4, le32(static_cast<unsigned>(rows.size())));
  h.replace(8, 2, le16(header_len));
  h.replace(10, 2, le16(rec_len));
  h[29] = static_cast<char>(code_page);
  for (const auto& c : cols) {
    std::string d(32, '\0');
    d.replace(0, c.name.size(), c.name);
    d[11] = c.type;
    d[16] = static_cast<char>(c.length);
    h += d;
  }
  h += '\x0D';
  for (const auto& r : rows) {
    std::string rec = " ";
    std::size_t start = 0;
    if (!r.empty() && r[0] == "*") {
      rec = "*";
      start = 1;
    }
    for (std::size_t i = 0; i < cols.size(); ++i) {
      std::string v = i + start < r.size() ? r[i + start] : "";
      v.resize(cols[i].length, ' ');
      rec += v;
    }
    h += rec;
  }
  if (end_mark) h += '\x1A';
  return h;
}

}  // namespace tavorin::fixture
