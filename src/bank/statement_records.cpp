#include "bank/statement_records.h"

#include <algorithm>

#include "bank/siphash.h"
#include "error/app_error.h"
#include "support/text.h"

namespace tavorin::bank {

using support::Decimal;

void refuse_statement(std::string_view reason) {
  std::string t = "Extrasul nu a fost importat: ";
  t += reason;
  if (t.empty() || t.back() != '.') t += '.';
  throw AppError::validation(std::move(t));
}

void check_statement_size(std::size_t byte_count) {
  if (byte_count > kMaxStatementBytes) refuse_statement("fișierul depășește 10 MiB");
}

std::string txn_line_hash(std::string_view booking_date, const Decimal& amount,
                          const std::optional<std::string>& reference) {
  std::string msg;
  msg.reserve(booking_date.size() + 24 + (reference ? reference->size() : 0));
  msg += booking_date;
  msg += '\xff';
  msg += amount.to_string();
  msg += '\xff';
  if (reference) msg += *reference;
  msg += '\xff';
  return hex16(siphash13(0, 0, msg));
}

namespace {
Decimal sum_of(const std::vector<ParsedTransaction>& lines) {
  Decimal s;
  for (const auto& l : lines) s += l.amount;
  return s;
}
}  // namespace

std::optional<bool> statement_integrity_check(const Decimal& opening, const Decimal& closing,
                                              const std::vector<ParsedTransaction>& lines) {
  if (opening.is_zero() && closing.is_zero()) return std::nullopt;
  return (opening + sum_of(lines) - closing).is_zero();
}

std::string account_key(std::string_view account) {
  std::string t;
  for (char c : account)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') t += c;
  if (auto slash = t.rfind('/'); slash != std::string::npos && slash + 1 < t.size()) t = t.substr(slash + 1);
  return text::ascii_upper(t);
}

void refuse_several_accounts(std::string_view first, std::string_view second) {
  throw AppError::validation(std::string(kSeveralAccounts) + " (" + std::string(first) + ", " + std::string(second) +
                             ") — importați extrasul fiecărui cont separat.");
}

std::string integrity_warning(const Decimal& opening, const Decimal& closing,
                              const std::vector<ParsedTransaction>& lines) {
  return "Verificarea soldurilor: sold inițial " + opening.to_string() + " + rulaj " + sum_of(lines).to_string() +
         " \u2260 sold final " + closing.to_string();
}

namespace {

constexpr char16_t kCp1250High[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021, 0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A,
    0x0164, 0x017D, 0x0179, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122,
    0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154,
    0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD,
    0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA,
    0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4,
    0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9};

std::string from_cp1250(std::string_view b) {
  std::string out;
  out.reserve(b.size() + b.size() / 8);
  for (unsigned char c : b) {
    if (c < 0x80)
      out += static_cast<char>(c);
    else
      text::append_utf8(out, kCp1250High[c - 0x80]);
  }
  return out;
}

std::string from_utf16(std::string_view b, bool little) {
  std::string out;
  out.reserve(b.size());
  auto unit = [&](std::size_t i) -> char16_t {
    const auto lo = static_cast<unsigned char>(b[little ? i : i + 1]);
    const auto hi = static_cast<unsigned char>(b[little ? i + 1 : i]);
    return static_cast<char16_t>(lo | (hi << 8));
  };
  std::size_t i = 0;
  while (i + 1 < b.size()) {
    const char16_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 < b.size()) {
        const char16_t v = unit(i);
        if (v >= 0xDC00 && v <= 0xDFFF) {
          i += 2;
          text::append_utf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (v - 0xDC00));
          continue;
        }
      }
      text::append_utf8(out, 0xFFFD);
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      text::append_utf8(out, 0xFFFD);
    } else {
      text::append_utf8(out, u);
    }
  }
  if (i < b.size()) text::append_utf8(out, 0xFFFD);  // an odd last byte
  return out;
}

}  // namespace

std::string decode_statement_text(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (text::valid_utf8(bytes)) return std::string(bytes);
  if (bytes.substr(0, 2) == "\xFF\xFE") return from_utf16(bytes.substr(2), true);
  if (bytes.substr(0, 2) == "\xFE\xFF") return from_utf16(bytes.substr(2), false);
  return from_cp1250(bytes);
}

std::vector<std::string> non_empty_lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!text::trim(line).empty()) out.emplace_back(line);
    if (end == text.size()) break;
    start = end + 1;
  }
  return out;
}

std::string detect_statement_format(std::string_view bytes) {
  // Only the head of the file is looked at: a statement names its kind at once.
  std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 64 * 1024));
  if (head.substr(0, 3) == "\xEF\xBB\xBF") head.remove_prefix(3);
  while (!head.empty() && (head.front() == ' ' || head.front() == '\t' || head.front() == '\r' || head.front() == '\n'))
    head.remove_prefix(1);
  if (!head.empty() && head.front() == '<') return "CAMT053";
  const bool block = head.substr(0, 3) == "{1:" || head.find(":20:") != std::string_view::npos;
  const bool body = head.find(":60F:") != std::string_view::npos || head.find(":60M:") != std::string_view::npos ||
                    head.find(":61:") != std::string_view::npos;
  if (block && body) return "MT940";
  return "CSV";
}

ParsedStatement parse_statement(std::string_view upper_format, std::string_view bytes) {
  if (upper_format.empty() || upper_format == "AUTO") return parse_statement(detect_statement_format(bytes), bytes);
  if (upper_format == "MT940") return parse_mt940(bytes);
  if (upper_format == "CAMT053") return parse_camt053(bytes);
  if (upper_format == "CSV") {
    check_statement_size(bytes.size());
    if (auto m = detect_bank_profile(non_empty_lines(decode_statement_text(bytes)))) return parse_bank_profile(bytes, *m);
    return parse_bank_csv(bytes);
  }
  throw AppError::validation("Format necunoscut: '" + std::string(upper_format) + "'. Acceptat: MT940, CAMT053, CSV.");
}

}  // namespace tavorin::bank
