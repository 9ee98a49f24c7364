/*
 * Builds indented XML in a growable buffer and hands it to a sink in chunks. The element methods
 * compute their byte count first, take that room once and fill it in place. The line break before
 * an element is owed by whatever was written before it, so the first thing written starts at byte
 * zero. start raises the depth and end lowers it, so calls must nest, and finish must come last
 * because bytes below the chunk size reach the sink only there. Amounts are checked for size and
 * turned into text before they are written.
 */
#include "declarations/saft/saft_writer.h"

#include <algorithm>
#include <cstring>

#include "declarations/decl_forms.h"
#include "error/app_error.h"
#include "support/xml_writer.h"

namespace tavorin::decl::saft {

// Exactly cap_ bytes still fit. A refused chunk is not appended in part, because the size is
// tested first.
void CappedBuffer::put(std::string_view bytes) {
  if (buf_.size() + bytes.size() > cap_) throw AppError::validation(kPreviewTooLarge);
  buf_.append(bytes);
}

// Counts the n bytes as used at once, so the caller must fill every one of them. The pointer holds
// only until the next call, which may move the buffer. With 65,000 bytes used of 69,632, asking
// for 10,000 doubles the capacity to 139,264; a request beyond the double gets just what it needs.
char* Writer::room(std::size_t n) {
  if (used_ + n > cap_) {
    const std::size_t cap = std::max(cap_ * 2, used_ + n);
    std::unique_ptr<char[]> grown(new char[cap]);
    if (used_ > 0) std::memcpy(grown.get(), buf_.get(), used_);
    buf_ = std::move(grown);
    cap_ = cap;
  }
  char* p = buf_.get() + used_;
  used_ += n;
  return p;
}

// Writes as many bytes as line_break_size gives for the same depth, so both must change together:
// at depth 2, one line feed and four blanks.
char* Writer::line_break(char* p, int depth) const {
  if (!pending_break_) return p;
  *p++ = '\n';
  const std::size_t n = static_cast<std::size_t>(depth) * 2;
  std::memset(p, ' ', n);
  return p + n;
}

namespace {

char* put(char* p, std::string_view s) {
  // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
  if (!s.empty()) std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

}  // namespace

void Writer::flush_if_full() {
  if (used_ < kChunk) return;
  sink_.put(std::string_view(buf_.get(), used_));
  used_ = 0;
}

void Writer::declaration() {
  static constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  char* p = room(line_break_size(depth_) + kDeclaration.size());
  put(line_break(p, depth_), kDeclaration);
  pending_break_ = true;
}

void Writer::start(std::string_view name, std::string_view xmlns) {
  static constexpr std::string_view kXmlns = " xmlns=\"";
  const std::size_t attr = xmlns.empty() ? 0 : kXmlns.size() + xmlns.size() + 1;
  char* p = line_break(room(line_break_size(depth_) + name.size() + 2 + attr), depth_);
  *p++ = '<';
  p = put(p, name);
  if (!xmlns.empty()) {
    p = put(put(p, kXmlns), xmlns);
    *p++ = '"';
  }
  *p = '>';
  // Raised after the tag is placed, so the tag sits at its parent's indentation and its children
  // one step deeper.
  ++depth_;
  pending_break_ = true;
  flush_if_full();
}

void Writer::end(std::string_view name) {
  if (depth_ == 0) throw support::xml_write_error("end tag </" + std::string(name) + "> with no open element");
  // Lowered before the line break, so the end tag lines up with its start tag. Only the depth is
  // tested, so the caller must pass the name it opened.
  --depth_;
  char* p = line_break(room(line_break_size(depth_) + name.size() + 3), depth_);
  *p++ = '<';
  *p++ = '/';
  p = put(p, name);
  *p = '>';
  pending_break_ = true;
  flush_if_full();
}

void Writer::element(std::string_view name, std::string_view value) {
  char* p = line_break(room(line_break_size(depth_) + name.size() * 2 + 5 + value.size()), depth_);
  *p++ = '<';
  p = put(p, name);
  *p++ = '>';
  p = put(p, value);
  *p++ = '<';
  *p++ = '/';
  p = put(p, name);
  *p = '>';
  pending_break_ = true;
  flush_if_full();
}

namespace {

// Printable ASCII with nothing to escape: most texts of the file (codes,
// dates, amounts), appended as they are.
bool plain_ascii(std::string_view v) {
  for (const char ch : v) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b > 0x7E || b == '&' || b == '<' || b == '>' || b == '"' || b == '\'') return false;
  }
  return true;
}

}  // namespace

void Writer::text(std::string_view name, std::string_view value) {
  if (plain_ascii(value))
    element(name, value);
  else
    element(name, support::escape_xml_text(value));
}

void Writer::text_cut(std::string_view name, std::string_view value, std::size_t limit) {
  // The size is in bytes and the limit in characters; for plain ASCII they agree. Any other value
  // is cut before text escapes it, so the cut cannot split an entity.
  if (value.size() <= limit && plain_ascii(value))
    text(name, value);
  else
    text(name, support::truncate_xml_text(value, limit));
}

void Writer::empty(std::string_view name) {
  start(name);
  end(name);
}

namespace {

// The sixteen digits before the decimals of the schema's monetary amounts.
const Decimal& checked_money(const Decimal& v, std::string_view name) { return decl::field_amount(v, name, 16); }

}  // namespace

void Writer::money(std::string_view name, const Decimal& v) { text(name, decimal_text(checked_money(v, name))); }

void Writer::amount(std::string_view name, const Decimal& ron) {
  // Checked and formatted before start, so a refused amount leaves no half-open element behind.
  const std::string t = decimal_text(checked_money(ron, name));
  start(name);
  text("Amount", t);
  text("CurrencyCode", "RON");
  text("CurrencyAmount", t);
  end(name);
}

void Writer::amount_text(std::string_view name, std::string_view t) {
  start(name);
  text("Amount", t);
  text("CurrencyCode", "RON");
  text("CurrencyAmount", t);
  end(name);
}

bool money_as_stored(std::string_view t) {
  std::size_t i = 0;
  if (!t.empty() && t[0] == '-') i = 1;
  const std::size_t digits_start = i;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  const std::size_t digits = i - digits_start;
  if (digits == 0 || digits > 16) return false;
  if (digits > 1 && t[digits_start] == '0') return false;
  // The length is tested first, which keeps the three index reads inside the text. "-12.50" passes
  // with i at 3 and size 6; "5.1" fails here, and "007.10" already failed on its leading zero.
  if (t.size() != i + 3 || t[i] != '.' || t[i + 1] < '0' || t[i + 1] > '9' || t[i + 2] < '0' || t[i + 2] > '9')
    return false;
  // "-0.00" is written "0.00".
  return digits_start == 0 || !zero_money_text(t);
}

bool zero_money_text(std::string_view t) {
  for (const char ch : t)
    if (ch >= '1' && ch <= '9') return false;
  return true;
}

void Writer::tax_information(std::string_view type, std::string_view code, const Decimal& percentage,
                             const Decimal& base, const Decimal& tax) {
  start("TaxInformation");
  text("TaxType", type);
  text("TaxCode", code);
  text("TaxPercentage", decimal_text(percentage));
  money("TaxBase", base);
  amount("TaxAmount", tax);
  end("TaxInformation");
}

void Writer::finish() {
  if (depth_ != 0) throw support::xml_write_error("the document ends with elements still open");
  *room(1) = '\n';
  sink_.put(std::string_view(buf_.get(), used_));
  used_ = 0;
}

std::string cut(std::string_view text, std::size_t limit) {
  // Within the limit and of printable ASCII, a text loses nothing.
  if (text.size() <= limit && plain_ascii(text)) return std::string(text);
  return support::truncate_xml_text(text, limit);
}

std::string fixed_cut(const Decimal& v, int dp) {
  // Cutting the absolute value and adding the sign afterwards turns -12.349 into "-12.34".
  const std::string s = v.abs().to_fixed(dp, support::Rounding::TowardZero);
  return v.is_negative() && !v.is_zero() ? "-" + s : s;
}

Balance balance_of(const Decimal& net) {
  // The side is chosen after rounding: -0.004 becomes zero and counts as a debit of zero, while
  // -12.345 gives a credit of 12.35.
  const Decimal r = net.round_dp(2);
  if (r.is_negative() && !r.is_zero()) return {false, r.abs()};
  return {true, r.abs()};
}

void write_balance(Writer& w, std::string_view prefix, const Decimal& net) {
  const Balance b = balance_of(net);
  const std::string name = std::string(prefix) + (b.debit ? "DebitBalance" : "CreditBalance");
  w.text(name, checked_money(b.amount, name).to_fixed(2));
}

}  // namespace tavorin::decl::saft
