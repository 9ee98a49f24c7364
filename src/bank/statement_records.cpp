/*
 * Holds what the statement readers share: refusals, the size limit, text decoding, line hashes,
 * the balance check and the account form. It is also the entry point that picks a reader:
 * parse_statement detects the format when none is given and passes the bytes on. Refusals leave as
 * validation errors, so a reader that calls one does not continue.
 */
#include "bank/statement_records.h"

#include <algorithm>

#include "bank/siphash.h"
#include "error/app_error.h"
#include "support/ro_forms.h"
#include "support/text.h"
#include "support/text_decoding.h"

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

// The 0xff byte ends each part and cannot occur in UTF-8 text, so characters cannot shift from one
// part to the next unnoticed. A missing reference and an empty one hash alike.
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
  // Two zero balances are taken as not given: the answer is none, neither true nor false.
  if (opening.is_zero() && closing.is_zero()) return std::nullopt;
  return (opening + sum_of(lines) - closing).is_zero();
}

// Drops blanks and keeps what follows the last slash, in capitals: "abcd/ro49 aaaa" gives
// "RO49AAAA". A slash at the very end does not cut, so the key does not become empty by it.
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
  return "Verificarea soldurilor: sold inițial " + support::ro_amount(opening) + " + rulaj " + support::ro_amount(sum_of(lines)) +
         " \u2260 sold final " + support::ro_amount(closing);
}

std::string decode_statement_text(std::string_view bytes) {
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  // Valid UTF-8 is tried first, then a byte order mark of another encoding; Windows-1250 is the
  // last resort for unmarked bytes.
  if (text::valid_utf8(bytes)) return std::string(bytes);
  if (auto bom = text::byte_order_mark(bytes); bom && bom->encoding != text::Encoding::Utf8)
    return text::decode_text(bytes.substr(bom->length), bom->encoding);
  return text::decode_text(bytes, text::Encoding::Windows1250);
}

std::vector<std::string> non_empty_lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack its line break.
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
  // Both a message start and a balance or line field are required, so a CSV that merely contains
  // ":20:" is not taken for MT940.
  const bool block = head.substr(0, 3) == "{1:" || head.find(":20:") != std::string_view::npos;
  const bool body = head.find(":60F:") != std::string_view::npos || head.find(":60M:") != std::string_view::npos ||
                    head.find(":61:") != std::string_view::npos;
  if (block && body) return "MT940";
  return "CSV";
}

ParsedStatement parse_statement(std::string_view upper_format, std::string_view bytes) {
  // Recurses once at most, because detection answers with one of the three names handled below.
  if (upper_format.empty() || upper_format == "AUTO") return parse_statement(detect_statement_format(bytes), bytes);
  if (upper_format == "MT940") return parse_mt940(bytes);
  if (upper_format == "CAMT053") return parse_camt053(bytes);
  if (upper_format == "CSV") {
    check_statement_size(bytes.size());
    // A recognised bank layout goes to its own reader; the general CSV reader takes the rest.
    if (auto m = detect_bank_profile(non_empty_lines(decode_statement_text(bytes)))) return parse_bank_profile(bytes, *m);
    return parse_bank_csv(bytes);
  }
  throw AppError::validation("Format necunoscut: '" + std::string(upper_format) + "'. Acceptat: MT940, CAMT053, CSV.");
}

}  // namespace tavorin::bank
