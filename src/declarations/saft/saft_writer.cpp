#include "declarations/saft/saft_writer.h"

#include "declarations/decl_forms.h"
#include "error/app_error.h"
#include "support/xml_writer.h"

namespace tavorin::decl::saft {

void CappedBuffer::put(std::string_view bytes) {
  if (buf_.size() + bytes.size() > cap_) throw AppError::validation(kPreviewTooLarge);
  buf_.append(bytes);
}

void Writer::line_break(int depth) {
  if (!pending_break_) return;
  buf_.push_back('\n');
  buf_.append(static_cast<std::size_t>(depth) * 2, ' ');
}

void Writer::flush_if_full() {
  if (buf_.size() < kChunk) return;
  sink_.put(buf_);
  buf_.clear();
}

void Writer::declaration() {
  line_break(depth_);
  buf_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  pending_break_ = true;
}

void Writer::start(std::string_view name, std::string_view xmlns) {
  line_break(depth_);
  buf_ += '<';
  buf_ += name;
  if (!xmlns.empty()) {
    buf_ += " xmlns=\"";
    buf_ += xmlns;
    buf_ += '"';
  }
  buf_ += '>';
  ++depth_;
  pending_break_ = true;
  flush_if_full();
}

void Writer::end(std::string_view name) {
  if (depth_ == 0) throw support::xml_write_error("end tag </" + std::string(name) + "> with no open element");
  --depth_;
  line_break(depth_);
  buf_ += "</";
  buf_ += name;
  buf_ += '>';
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
  line_break(depth_);
  buf_ += '<';
  buf_ += name;
  buf_ += '>';
  if (plain_ascii(value))
    buf_ += value;
  else
    buf_ += support::escape_xml_text(value);
  buf_ += "</";
  buf_ += name;
  buf_ += '>';
  pending_break_ = true;
  flush_if_full();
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
  const std::string t = decimal_text(checked_money(ron, name));
  start(name);
  text("Amount", t);
  text("CurrencyCode", "RON");
  text("CurrencyAmount", t);
  end(name);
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
  buf_.push_back('\n');
  sink_.put(buf_);
  buf_.clear();
}

std::string cut(std::string_view text, std::size_t limit) {
  // Within the limit and of printable ASCII, a text loses nothing.
  if (text.size() <= limit && plain_ascii(text)) return std::string(text);
  return support::truncate_xml_text(text, limit);
}

std::string fixed_cut(const Decimal& v, int dp) {
  const std::string s = v.abs().to_fixed(dp, support::Rounding::TowardZero);
  return v.is_negative() && !v.is_zero() ? "-" + s : s;
}

Balance balance_of(const Decimal& net) {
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
