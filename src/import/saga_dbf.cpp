/*
 * Reads a SAGA table in DBF format from memory and turns its rows into staged partners or staged
 * products. DbfTable checks the header and then hands out one record per call to next, keeping its
 * place between calls; it works on the caller's bytes, which must outlive it. The text encoding is
 * chosen beforehand by trial readings that count Romanian letters, with the header's own code page
 * as the fallback. Column names, helped by an optional user map, decide which fields a column
 * fills and whether the table holds partners or articles. A header that cannot be read is an
 * error, while a bad row becomes a warning and the reading goes on.
 */
#include "import/saga_dbf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "error/app_error.h"
#include "import/helpers.h"
#include "support/ids.h"
#include "support/text.h"

namespace tavorin::imports {

namespace {

// Low byte first: 0x41 0x01 gives 0x0141, or 321. The casts keep bytes from 0x80 up from being
// sign-extended. There is no bounds check, so the caller must know that both bytes exist.
std::uint16_t u16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Goes from the highest byte down, so each shift makes room for the next lower one. The caller
// guarantees four bytes.
std::uint32_t u32(std::string_view b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

std::uint64_t u64(std::string_view b, std::size_t at) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

std::string hex_byte(unsigned char c) {
  const char* d = "0123456789ABCDEF";
  return std::string("0x") + d[c >> 4] + d[c & 15];
}

// Strips blanks and NULs, the two kinds of padding expected in fixed-width fields; tabs and line
// breaks stay.
std::string ascii_trim(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\0')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\0')) --b;
  return std::string(s.substr(a, b - a));
}

// Writes the fewest digits that read back as the same value of type T, without an exponent. The
// type matters: 0.1 as a float gives "0.1", but the same float widened to double would give
// "0.10000000149011612".
template <class T>
std::string shortest(T v) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) return {};
  return std::string(buf, r.ptr);
}

// Julian day number to a calendar date (the proleptic Gregorian calendar).
std::string julian_text(std::uint32_t jd, std::uint32_t ms) {
  // Shifts the count to years that begin in March, which puts the leap day last. Day 2451545 gives
  // a = 2483589, b = 67, c = 36465, d = 99, e = 306 and m = 10.
  std::int64_t a = static_cast<std::int64_t>(jd) + 32044;
  std::int64_t b = (4 * a + 3) / 146097;
  std::int64_t c = a - 146097 * b / 4;
  std::int64_t d = (4 * c + 3) / 1461;
  std::int64_t e = c - 1461 * d / 4;
  std::int64_t m = (5 * e + 2) / 153;
  // m counts months from March as 0, so 10 and 11 are January and February of the next year. With
  // the values above this yields day 1, month 1, year 6700 + 99 - 4800 + 1 = 2000.
  const std::int64_t day = e - (153 * m + 2) / 5 + 1;
  const std::int64_t month = m + 3 - 12 * (m / 10);
  const std::int64_t year = 100 * b + d - 4800 + m / 10;
  // The time is in milliseconds since midnight and the fraction is dropped: 3723999 becomes 3723
  // seconds, or 01:02:03.
  const std::uint32_t secs = ms / 1000;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02u:%02u:%02u", static_cast<long long>(year),
                static_cast<long long>(month), static_cast<long long>(day), (secs / 3600) % 24, (secs / 60) % 60,
                secs % 60);
  return buf;
}

// The letters with cedilla count as well as those with comma below, because older code pages
// decode to the cedilla forms.
bool is_romanian_letter(char32_t c) {
  switch (c) {
    case 0x0102: case 0x0103: case 0x00C2: case 0x00E2: case 0x00CE: case 0x00EE:
    case 0x0218: case 0x0219: case 0x021A: case 0x021B:
    case 0x015E: case 0x015F: case 0x0162: case 0x0163:
      return true;
    default:
      return false;
  }
}

// Translates the index that detect_dbf_encoding returns. That function treats index 2 as UTF-8
// when scores tie, so the order here cannot change alone.
text::Encoding candidate_encoding(int i) {
  return i == 0 ? text::Encoding::Cp852 : i == 1 ? text::Encoding::Windows1250 : text::Encoding::Utf8;
}

}  // namespace

// UTF-8 is never an answer here; a table is read as UTF-8 only when the caller of the constructor
// asks for it.
std::optional<text::Encoding> dbf_code_page(unsigned char mark) {
  switch (mark) {
    case 0x64: case 0x40: case 0x1F: case 0x22: case 0x23: return text::Encoding::Cp852;
    case 0xC8: case 0x00: return text::Encoding::Windows1250;
    case 0x03: case 0x57: return text::Encoding::Windows1252;
    case 0x01: return text::Encoding::Cp437;
    case 0x02: return text::Encoding::Cp850;
    default: return std::nullopt;
  }
}

// Parses the fixed 32 bytes, then one 32-byte description per column up to the 0x0D mark. Whatever
// does not fit throws, so next can rely on the offsets found here.
DbfTable::DbfTable(std::string_view bytes, std::optional<text::Encoding> encoding) : bytes_(bytes) {
  if (bytes.size() < 32) throw std::runtime_error("antet DBF incomplet (" + std::to_string(bytes.size()) + " octeți)");
  count_ = u32(bytes, 4);
  header_len_ = u16(bytes, 8);
  record_len_ = u16(bytes, 10);
  // The smallest header is the 32 fixed bytes plus the end mark. The upper bound keeps the column
  // loop below inside the buffer.
  if (header_len_ < 33 || header_len_ > bytes.size())
    throw std::runtime_error("lungimea antetului (" + std::to_string(header_len_) +
                             ") nu se potrivește cu fișierul (" + std::to_string(bytes.size()) + " octeți)");
  if (record_len_ < 1) throw std::runtime_error("lungimea înregistrării este 0");
  // A given encoding wins and the header's mark is not even looked at, so a table with an unknown
  // mark can still be opened that way.
  if (encoding) {
    encoding_ = *encoding;
  } else {
    const auto cp = dbf_code_page(static_cast<unsigned char>(bytes[29]));
    if (!cp) throw std::runtime_error("pagina de cod " + hex_byte(static_cast<unsigned char>(bytes[29])) +
                                      " nu este suportată");
    encoding_ = *cp;
  }
  std::size_t at = 32, offset = 0;
  bool terminated = false;
  while (at < header_len_) {
    if (bytes[at] == '\x0D') {
      terminated = true;
      break;
    }
    // A description that would cross the end of the header ends the loop without the end mark,
    // which the check after the loop turns into an error.
    if (at + 32 > header_len_) break;
    DbfField f;
    const std::string_view raw_name = bytes.substr(at, 11);
    const auto nul = raw_name.find('\0');
    // The name ends at its first NUL, or takes all 11 bytes when there is none.
    f.name = text::decode(ascii_trim(raw_name.substr(0, nul)), text::Encoding::Windows1252).text;
    f.type = bytes[at + 11];
    f.length = static_cast<unsigned char>(bytes[at + 16]);
    f.decimals = static_cast<unsigned char>(bytes[at + 17]);
    // Character fields of FoxPro may run past 255: the decimals byte is the high part.
    if (f.type == 'C') f.length += static_cast<std::size_t>(f.decimals) << 8, f.decimals = 0;
    // Offsets count from the first byte after the deletion flag, which is why next adds 1 to them.
    f.offset = offset;
    offset += f.length;
    // strchr also finds the string's closing NUL, so a zero type byte needs its own test.
    if (!std::strchr("CNFDLMIBYTG0", f.type) || f.type == '\0')
      throw std::runtime_error("tip de câmp necunoscut " + hex_byte(static_cast<unsigned char>(f.type)) +
                               " (coloana " + f.name + ")");
    if (f.type == 'M') has_memo_ = true;
    fields_.push_back(std::move(f));
    at += 32;
  }
  if (!terminated) throw std::runtime_error("descrierea coloanelor nu se încheie în antet");
  // The extra byte is the deletion flag: columns of 10 and 8 bytes need a record of at least 19. A
  // longer record is accepted and its tail ignored.
  if (offset + 1 > record_len_)
    throw std::runtime_error("coloanele (" + std::to_string(offset + 1) + " octeți) nu încap în înregistrare (" +
                             std::to_string(record_len_) + " octeți)");
  index_ = 0;
}

// Reads the next record into out, which is complete only when Record is returned; after Unreadable
// it may be partly filled and error says why. The caller may go on after Deleted or Unreadable.
DbfTable::Next DbfTable::next(DbfRecord& out, std::string& error) {
  if (ended_ || index_ >= count_) return Next::End;
  const std::size_t start = header_len_ + index_ * record_len_;
  // Either the data has run out or the 0x1A end mark stands where a record should begin.
  if (start >= bytes_.size() || bytes_[start] == '\x1A') {
    ended_ = true;
    // An end mark closes the table quietly, even before the promised count. Bytes that simply stop
    // are reported once as Unreadable, and ended_ makes the following call return End.
    if (start < bytes_.size() || index_ >= count_) return Next::End;
    error = "fișierul se termină înainte de înregistrarea " + std::to_string(index_ + 1) + " din " +
            std::to_string(count_);
    return Next::Unreadable;
  }
  // Advanced before the record is examined, so a deleted or unreadable record is not met again and
  // a caller's loop makes progress.
  ++index_;
  if (start + record_len_ > bytes_.size()) {
    ended_ = true;
    error = "înregistrarea " + std::to_string(index_) + " este trunchiată";
    return Next::Unreadable;
  }
  const std::string_view rec = bytes_.substr(start, record_len_);
  if (rec[0] == '\x2A') return Next::Deleted;
  // Starts from fresh values, so nothing of the previous record remains; each case below clears
  // null only once it has a value.
  out.assign(fields_.size(), DbfValue{});
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    const DbfField& f = fields_[i];
    const std::string_view raw = rec.substr(1 + f.offset, f.length);
    DbfValue& v = out[i];
    v.type = f.type;
    switch (f.type) {
      case 'C': {
        auto d = text::decode(raw, encoding_);
        // Bad bytes make the record unreadable only under UTF-8; under the other encodings the
        // replaced text is kept.
        if (encoding_ == text::Encoding::Utf8 && d.replaced) {
          error = "text UTF-8 invalid în coloana " + f.name;
          return Next::Unreadable;
        }
        // Trailing NUL padding is not part of the value.
        std::string t = std::move(d.text);
        while (!t.empty() && t.back() == '\0') t.pop_back();
        v.text = std::move(t);
        v.null = false;
        break;
      }
      case 'N':
      case 'F': {
        const std::string t = ascii_trim(raw);
        // Blank means no value, and so does a field full of asterisks, the usual fill for a number
        // too wide for its column.
        if (t.empty() || t.find_first_not_of('*') == std::string::npos) break;
        double d = 0;
        const char* b = t.data();
        // from_chars does not accept a leading plus, so it is skipped: "+12.5" reads as 12.5.
        if (*b == '+') ++b;
        auto r = std::from_chars(b, t.data() + t.size(), d);
        // The whole text has to be consumed; "12,5" stops at the comma and makes the record
        // unreadable.
        if (r.ec != std::errc() || r.ptr != t.data() + t.size()) {
          error = "valoare numerică invalidă în coloana " + f.name + ": '" + text::utf8_lossy_per_byte(t) + "'";
          return Next::Unreadable;
        }
        v.number = f.type == 'F' ? static_cast<double>(static_cast<float>(d)) : d;
        v.null = false;
        break;
      }
      case 'D': {
        const std::string t = ascii_trim(raw);
        if (t.empty()) break;
        // Tests the shape alone, eight digits such as 20240131, and keeps them as text.
        if (t.size() != 8 || t.find_first_not_of("0123456789") != std::string::npos) {
          error = "dată invalidă în coloana " + f.name + ": '" + text::utf8_lossy_per_byte(t) + "'";
          return Next::Unreadable;
        }
        v.text = t;
        v.null = false;
        break;
      }
      case 'L': {
        // Anything else, such as a blank or "?", leaves the value null. The extra test on c is
        // there because strchr would also match a NUL byte.
        const char c = raw.empty() ? ' ' : raw[0];
        if (std::strchr("TtYy", c) && c) v.logical = true, v.null = false;
        else if (std::strchr("FfNn", c) && c) v.logical = false, v.null = false;
        break;
      }
      // The binary types are read only at their exact width, since u32 and u64 do not check
      // bounds. Another width leaves the value null and is no error.
      case 'I':
        if (raw.size() == 4) {
          v.integer = static_cast<std::int32_t>(u32(raw, 0));
          v.null = false;
        }
        break;
      case 'B':
        if (raw.size() == 8) {
          const std::uint64_t bits = u64(raw, 0);
          std::memcpy(&v.number, &bits, 8);
          v.null = false;
        }
        break;
      case 'Y':
        // Kept as the raw integer, in ten-thousandths; dbf_value_text does the scaling.
        if (raw.size() == 8) {
          v.integer = static_cast<std::int64_t>(u64(raw, 0));
          v.null = false;
        }
        break;
      case 'T':
        if (raw.size() == 8) {
          // The first four bytes are the day number and the last four the time of day. Day 0 is an
          // empty date and stays null.
          const std::uint32_t jd = u32(raw, 0), ms = u32(raw, 4);
          if (jd != 0) {
            v.text = julian_text(jd, ms);
            v.null = false;
          }
        }
        break;
      default:  // memo and general fields live in a separate file, never read
        break;
    }
  }
  return Next::Record;
}

std::string dbf_value_text(const DbfValue& v) {
  if (v.null) return {};
  switch (v.type) {
    case 'C':
    case 'M':
      return text::trim(v.text);
    case 'N':
    case 'B':
      return std::isfinite(v.number) ? shortest(v.number) : std::string();
    case 'F':
      return std::isfinite(v.number) ? shortest(static_cast<float>(v.number)) : std::string();
    case 'I':
      return std::to_string(v.integer);
    // Divides as a decimal and not as a double, so no digits drift: 123456 gives "12.3456" and
    // 15000 gives "1.5".
    case 'Y': {
      const Decimal d = Decimal::divide(Decimal::from_int(v.integer), Decimal::from_int(10000), 4);
      return d.normalized().to_string();
    }
    case 'L':
      return v.logical ? "true" : "false";
    default:
      return v.text;
  }
}

// Numbers, integers and logicals keep their JSON type and the rest becomes text; a null value is
// written as an empty string. Two columns of the same name share one slot, where the later one
// stays.
std::string dbf_record_json(const std::vector<DbfField>& fields, const DbfRecord& r) {
  nlohmann::json j = nlohmann::json::object();
  for (std::size_t i = 0; i < fields.size() && i < r.size(); ++i) {
    const DbfValue& v = r[i];
    auto& slot = j[fields[i].name];
    if (!v.null && (v.type == 'N' || v.type == 'F' || v.type == 'B')) {
      // JSON has no form for infinity or NaN, which a binary double column can hold, so they are
      // written as null.
      slot = std::isfinite(v.number) ? nlohmann::json(v.type == 'F' ? static_cast<double>(static_cast<float>(v.number))
                                                                   : v.number)
                                     : nlohmann::json(nullptr);
    } else if (!v.null && v.type == 'I') {
      slot = v.integer;
    } else if (!v.null && v.type == 'L') {
      slot = v.logical;
    } else {
      slot = dbf_value_text(v);
    }
  }
  try {
    // Invalid UTF-8 is replaced instead of making the dump throw, so one bad byte does not cost
    // the row its raw copy.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception&) {
    return "{}";
  }
}

// Reads the table once per candidate and returns the index of the one that shows the most Romanian
// letters, or none when no reading shows any. sample limits the records looked at, and 0 means all
// of them.
std::optional<int> detect_dbf_encoding(std::string_view bytes, std::size_t sample) {
  std::optional<int> best;
  std::size_t best_score = 0;
  for (int cand = 0; cand < 3; ++cand) {
    std::size_t score = 0;
    try {
      DbfTable t(bytes, candidate_encoding(cand));
      DbfRecord rec;
      std::string err;
      std::size_t used = 0;
      // Deleted records do not use up the sample, but unreadable ones do.
      while (sample == 0 || used < sample) {
        const auto n = t.next(rec, err);
        if (n == DbfTable::Next::End) break;
        if (n == DbfTable::Next::Deleted) continue;
        ++used;
        if (n == DbfTable::Next::Unreadable) continue;
        std::size_t letters = 0;
        bool replaced = false;
        for (const auto& v : rec) {
          if (v.type != 'C' || v.null) continue;
          // These three bytes are the replacement character U+FFFD. Finding it cancels the letters
          // of the whole record, since the candidate has misread part of it.
          if (v.text.find("\xEF\xBF\xBD") != std::string::npos) {
            replaced = true;
            break;
          }
          for (std::size_t i = 0; i < v.text.size();) {
            char32_t cp = 0;
            const std::size_t len = text::decode_one(v.text, i, cp);
            // Steps over a byte that does not decode, as the loop would otherwise stay at the same
            // place.
            if (len == 0) {
              ++i;
              continue;
            }
            if (is_romanian_letter(cp)) ++letters;
            i += len;
          }
        }
        if (!replaced) score += letters;
      }
    } catch (const std::exception&) {
      continue;
    }
    // Valid UTF-8 holding these letters is multi-byte text that a single-byte
    // reading only matches by chance: on a tie it wins.
    if (score > 0 && (score > best_score || (cand == 2 && score == best_score))) {
      best = cand;
      best_score = score;
    }
  }
  return best;
}

namespace {

// Partner and article fields share one type so that build_map and has_field serve both kinds of
// table.
enum class Field {
  Cui, Name, RegCom, Address, City, County, Country, Email, Phone, Individual, Code, Account,
  ArtCode, ArtName, Unit, VatRate, Price, Service, Barcode, StockQty,
};

// map_values are the targets a user's column map may name; auto_names are column names recognised
// without a map. Both are compared with upper-cased text, so new entries must be in upper case.
struct Names {
  Field field;
  std::vector<std::string_view> map_values, auto_names;
};

const std::vector<Names>& partner_names() {
  static const std::vector<Names> n = {
      {Field::Cui, {"CUI", "CIF", "COD_FISCAL"}, {"CUI", "CIF", "FISCAL", "COD_FISC", "CODFISCAL", "COD_FISCAL"}},
      {Field::Name, {"NAME", "DENUMIRE"}, {"DEN", "NUME", "FIRMA", "DENUMIRE", "DENUMIRE_", "NUMEFIRMA"}},
      {Field::RegCom, {"REG_COM"}, {"REGCOM", "NR_REG", "REG_COM", "NR_REG_COM"}},
      {Field::Address, {"ADRESA", "ADDRESS"}, {"ADR", "ADRESA", "STRADA"}},
      {Field::City, {"CITY", "LOCALITATE"}, {"ORAS", "LOCALIT", "LOCALITATE"}},
      {Field::County, {"JUDET", "COUNTY"}, {"JUD", "JUDET", "JUDETE"}},
      {Field::Country, {"TARA", "COUNTRY"}, {"TARA", "TARA_", "COUNTRY"}},
      {Field::Email, {"EMAIL"}, {"MAIL", "EMAIL", "E_MAIL"}},
      {Field::Phone, {"TEL", "PHONE"}, {"TEL", "FAX", "PHONE", "MOBIL", "TELEFON"}},
      {Field::Individual, {"PERSFIZ", "IS_INDIVIDUAL"}, {"PF", "IS_PF", "PERSFIZ", "PFIZICA", "PERS_FIZ"}},
      {Field::Code, {"COD", "CODE"}, {"ID", "COD", "CODP", "COD_PART"}},
      {Field::Account, {"ANALITIC"}, {"ANALITIC"}},
  };
  return n;
}

// ID, COD, DEN and DENUMIRE are also in the partner list, so a column may land in both maps;
// read_saga_dbf discounts such columns when it chooses the kind.
const std::vector<Names>& article_names() {
  static const std::vector<Names> n = {
      {Field::ArtCode, {"COD", "CODE"}, {"ID", "COD", "CODA", "COD_ART", "CODARTICOL"}},
      {Field::ArtName, {"NAME", "DENUMIRE"}, {"DEN", "DENUMIRE", "DESCRIERE", "NUMEARTICOL"}},
      {Field::Unit, {"UM", "UNIT"}, {"UM", "UNIT", "UNMS", "UNITATE"}},
      {Field::VatRate, {"VAT_RATE", "PROCTVA", "VATRATE"}, {"TVA", "PROCTVA", "COT_TVA", "COTA_TVA", "PROCENTTVA"}},
      {Field::Price, {"PRET", "PRICE"}, {"PRET", "PRET_V", "PRET_VANZ", "PRETVANZARE"}},
      {Field::Service, {"SERVICIU", "IS_SERVICE"}, {"TIP", "SERV", "IS_SERV", "SERVICIU"}},
      {Field::Barcode, {"BARCODE", "COD_BARE"}, {"EAN", "EAN13", "CODBARE", "BARCODE", "COD_BARE"}},
      {Field::StockQty, {"STOCK_QTY", "CANTITATE"}, {"QTY", "CANT", "STOC", "STOCURI", "CANTITATE"}},
  };
  return n;
}

using KindMap = std::vector<std::pair<std::size_t, Field>>;  // column index, field; file order

// Gives each column at most one field, though several columns may share a field. The user's map is
// asked first, by exact and then by upper-case name: {"X1": "denumire"} makes column X1 the
// partner's name.
KindMap build_map(const std::vector<DbfField>& cols, const std::optional<ColumnMap>& user,
                  const std::vector<Names>& names) {
  KindMap out;
  for (std::size_t i = 0; i < cols.size(); ++i) {
    std::optional<Field> f;
    if (user && !user->empty()) {
      auto it = user->find(cols[i].name);
      if (it == user->end()) it = user->find(text::upper(cols[i].name));
      if (it != user->end()) {
        const std::string v = text::upper(it->second);
        for (const auto& n : names)
          if (std::find(n.map_values.begin(), n.map_values.end(), v) != n.map_values.end()) f = n.field;
      }
    }
    // Also reached when the user's entry names a target this list does not know, so the column's
    // own name gets its chance.
    if (!f) {
      const std::string up = text::upper(cols[i].name);
      for (const auto& n : names)
        if (std::find(n.auto_names.begin(), n.auto_names.end(), up) != n.auto_names.end()) f = n.field;
    }
    if (f) out.emplace_back(i, *f);
  }
  return out;
}

bool has_field(const KindMap& m, Field f) {
  return std::any_of(m.begin(), m.end(), [&](const auto& e) { return e.second == f; });
}

// Works on the text form, so a logical column arrives as "true" and a numeric 1 as "1". Any other
// text counts as no, including "2".
bool dbf_truth(const std::string& t) {
  const std::string u = text::upper(text::trim(t));
  return u == "1" || u == "D" || u == "T" || u == "DA" || u == "YES" || u == "TRUE";
}

// What a partner is to the company, as SAGA's tables say it: its suppliers
// live in FURNIZ.DBF (clients in CLIENTI.DBF), and each partner carries its
// analytic account, a supplier's under 401/403/404/408, a client's under
// 411/413/418. None when neither says.
std::optional<std::string> role_of_table(std::string_view file_name) {
  // Cuts the folder at either kind of slash: "x\furniz01.dbf" becomes "FURNIZ01.DBF", which begins
  // with FURNIZ and gives SUPPLIER.
  const std::size_t slash = file_name.find_last_of("/\\");
  const std::string base = text::upper(slash == std::string_view::npos ? file_name : file_name.substr(slash + 1));
  if (base.rfind("FURNIZ", 0) == 0) return "SUPPLIER";
  if (base.rfind("CLIENT", 0) == 0) return "CUSTOMER";
  return std::nullopt;
}

std::optional<std::string> role_of_account(const std::string& account) {
  // Only the beginning is compared, so "401.00012" is a supplier's and "4111.5" a client's.
  const std::string a = text::trim(account);
  for (const char* s : {"401", "403", "404", "408"})
    if (a.rfind(s, 0) == 0) return "SUPPLIER";
  for (const char* s : {"411", "413", "418"})
    if (a.rfind(s, 0) == 0) return "CUSTOMER";
  return std::nullopt;
}

// A code written with "RO" before its digits is a VAT payer's.
bool written_as_vat_code(const std::string& raw, const std::string& canonical) {
  const std::string t = text::upper(text::trim(raw));
  return t.rfind("RO", 0) == 0 && !canonical.empty() &&
         canonical.find_first_not_of("0123456789") == std::string::npos;
}

std::string value_for(const DbfValue& v) {
  return v.type == 'C' ? text::trim(v.text) : dbf_value_text(v);
}

// Tries 16 records first, which is enough when the letters appear early. When nothing is detected,
// header_default is emptied, and that tells open_table to let the header decide.
text::Encoding choose_encoding(std::string_view bytes, std::optional<text::Encoding>& header_default) {
  if (auto c = detect_dbf_encoding(bytes, 16)) return candidate_encoding(*c);
  const std::size_t header_len = bytes.size() < 10 ? 0 : u16(bytes, 8);
  if (header_len <= bytes.size()) {
    const std::string_view data = bytes.substr(header_len);
    // The full reading is made only if some byte after the header is outside ASCII; without one
    // there is no accented letter to find.
    if (std::any_of(data.begin(), data.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      if (auto c = detect_dbf_encoding(bytes, 0)) return candidate_encoding(*c);
  }
  header_default.reset();
  return text::Encoding::Windows1250;  // unused: the header's own code page decides
}

DbfTable open_table(std::string_view bytes) {
  // The value put in here does not matter, only whether it is still set after choose_encoding.
  std::optional<text::Encoding> chosen = text::Encoding::Utf8;
  const text::Encoding e = choose_encoding(bytes, chosen);
  return DbfTable(bytes, chosen ? std::optional<text::Encoding>(e) : std::nullopt);
}

}  // namespace

StagedImport read_saga_dbf(std::string_view bytes, const std::optional<ColumnMap>& column_map,
                           std::string_view file_name) {
  StagedImport out;
  std::optional<DbfTable> table;
  try {
    table.emplace(open_table(bytes));
  } catch (const std::exception& e) {
    throw AppError::other(std::string("SAGA DBF: nu se poate deschide fișierul: ") + e.what());
  }
  const auto& cols = table->fields();
  if (cols.empty()) {
    out.warnings.push_back("SAGA DBF: fișier fără coloane.");
    return out;
  }
  const KindMap pmap = build_map(cols, column_map, partner_names());
  const KindMap amap = build_map(cols, column_map, article_names());
  bool partners = false;
  if (!pmap.empty() && amap.empty()) {
    partners = true;
  } else if (pmap.empty() && !amap.empty()) {
    partners = false;
  } else if (pmap.empty() && amap.empty()) {
    out.warnings.push_back(
        "SAGA DBF: nicio coloană recunoscută — fișierul nu este un DBF de parteneri sau articole SAGA, sau "
        "coloanele necesită un column_map explicit.");
    return out;
  } else {
    // Columns of both kinds: the kind with more columns of its own wins, a
    // tie reads partners.
    auto own = [](const KindMap& a, const KindMap& b) {
      // Counts the columns found in a but not in b. With DENUMIRE, UM and PRET the partners own 0
      // and the articles 2, as DENUMIRE belongs to both, so the table is read as articles.
      std::size_t n = 0;
      for (const auto& e : a)
        if (std::none_of(b.begin(), b.end(), [&](const auto& x) { return x.first == e.first; })) ++n;
      return n;
    };
    partners = own(pmap, amap) >= own(amap, pmap);
    out.warnings.push_back(std::string("SAGA DBF: fișier citit ca ") + (partners ? "parteneri" : "articole") + ".");
  }
  if (partners) {
    // A missing column is a warning and not an error; the rows are still staged without that
    // field.
    if (!has_field(pmap, Field::Cui))
      out.warnings.push_back(
          "SAGA DBF parteneri: câmpul CUI/CIF nu a fost găsit (COD_FISCAL/CUI/CIF). Deduplicarea după CUI va fi "
          "indisponibilă.");
    if (!has_field(pmap, Field::Name))
      out.warnings.push_back("SAGA DBF parteneri: câmpul DENUMIRE nu a fost găsit. Contactele importate nu vor avea nume.");
  } else if (!has_field(amap, Field::ArtName)) {
    out.warnings.push_back(
        "SAGA DBF articole: câmpul DENUMIRE nu a fost găsit. Produsele importate nu vor avea denumire.");
  }
  if (table->has_memo())
    out.warnings.push_back(
        "SAGA DBF: coloanele de tip memo nu sunt citite (fișierul .DBT/.FPT nu face parte din import).");

  // The file name gives a starting role for every row, which a recognised account in the row may
  // replace.
  const std::optional<std::string> table_role = role_of_table(file_name);
  DbfRecord rec;
  std::string err;
  for (;;) {
    const auto n = table->next(rec, err);
    if (n == DbfTable::Next::End) break;
    if (n == DbfTable::Next::Deleted) continue;
    if (n == DbfTable::Next::Unreadable) {
      out.warnings.push_back("SAGA DBF: rând necitibil: " + err);
      continue;
    }
    if (partners) {
      StagedContact c;
      c.id = new_id();
      c.source = "SAGA_DBF_PARTNER";
      c.raw_json = dbf_record_json(cols, rec);
      c.contact_type = "COMPANY";
      std::optional<std::string> role = table_role;
      // Columns are applied in file order. Empty values are skipped, so a blank second phone
      // column does not erase the first, while a filled one replaces it.
      for (const auto& [col, field] : pmap) {
        std::string t = value_for(rec[col]);
        if (t.empty()) continue;
        switch (field) {
          case Field::Cui:
            c.cui_raw = t;
            c.cui_canonical = canonical_cui(t);
            // A code that reduces to nothing leaves no key, so such rows are not taken for copies
            // of one another.
            c.dedup_key = c.cui_canonical->empty() ? Opt() : c.cui_canonical;
            break;
          case Field::RegCom:
            // The registration number is only a substitute for the partner's code. It fills an
            // empty slot and the Code case overwrites it, so the code wins whichever column comes
            // first.
            if (!c.source_code) c.source_code = t;
            break;
          case Field::Code: c.source_code = t; break;
          case Field::Individual:
            if (dbf_truth(t)) {
              c.is_individual = true;
              c.contact_type = "INDIVIDUAL";
            } else {
              c.is_individual = false;
            }
            break;
          case Field::Name: c.legal_name = t; break;
          case Field::Address: c.address = t; break;
          case Field::City: c.city = t; break;
          case Field::County: c.county = t; break;
          case Field::Country: c.country = t; break;
          case Field::Email: c.email = t; break;
          case Field::Phone: c.phone = t; break;
          case Field::Account:
            if (auto r = role_of_account(t)) role = r;
            break;
          default: break;
        }
      }
      // A supplier role replaces COMPANY or INDIVIDUAL, though is_individual keeps its value. A
      // customer role changes nothing here.
      if (role == "SUPPLIER") c.contact_type = "SUPPLIER";
      // cui_raw and cui_canonical are set together above, so testing the first is enough to read
      // the second.
      if (c.cui_raw && written_as_vat_code(*c.cui_raw, *c.cui_canonical)) c.vat_payer = true;
      out.contacts.push_back(std::move(c));
    } else {
      StagedProduct p;
      p.id = new_id();
      p.source = "SAGA_DBF_ARTICOL";
      p.raw_json = dbf_record_json(cols, rec);
      for (const auto& [col, field] : amap) {
        std::string t = value_for(rec[col]);
        if (t.empty()) continue;
        switch (field) {
          // The article's code is its source code and its deduplication key as well; a row without
          // one has neither.
          case Field::ArtCode: p.source_code = p.code = p.dedup_key = t; break;
          case Field::ArtName: p.name = t; break;
          case Field::Unit: p.unit = t; break;
          case Field::VatRate: p.vat_rate = t; break;
          case Field::Price: p.unit_price = t; break;
          case Field::Service: p.is_service = dbf_truth(t); break;
          case Field::Barcode: p.barcode = t; break;
          case Field::StockQty: p.stock_qty = t; break;
          default: break;
        }
      }
      out.products.push_back(std::move(p));
    }
  }
  return out;
}

// Gives the column names with a sample value each, opened through the same encoding choice as the
// import, so the names and texts are those read_saga_dbf will see.
std::vector<DbfColumn> detect_dbf_columns(std::string_view bytes) {
  std::optional<DbfTable> table;
  try {
    table.emplace(open_table(bytes));
  } catch (const std::exception& e) {
    throw AppError::other(std::string("SAGA DBF: citire header eșuată: ") + e.what());
  }
  DbfRecord rec;
  std::string err;
  bool have = false;
  for (;;) {
    const auto n = table->next(rec, err);
    if (n == DbfTable::Next::Deleted) continue;
    // Only deleted records are passed over. If the first other record is unreadable or the table
    // is empty, the columns come back with empty samples.
    have = n == DbfTable::Next::Record;
    break;
  }
  std::vector<DbfColumn> out;
  // rec has a slot for each column only after a Record, so have must be tested before it is
  // indexed.
  for (std::size_t i = 0; i < table->fields().size(); ++i)
    out.push_back({table->fields()[i].name, have ? dbf_value_text(rec[i]) : std::string()});
  return out;
}

}  // namespace tavorin::imports
