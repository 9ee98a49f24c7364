#pragma once
// The D406 audit file is written as it is read: one element after the other
// into a sink (a file, or a capped buffer for the preview), so a quarter of a
// million ledger lines costs the same memory as a month of ten. The layout is
// fixed to the byte: two blanks per open element, every start tag and every
// end tag that does not follow a text on a line of its own, an element with a
// text on one line.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "support/decimal.h"

namespace tavorin::decl::saft {

using support::Decimal;

// Where the bytes go. `put` may throw (a full disk, a capped buffer).
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void put(std::string_view bytes) = 0;
};

// The preview's buffer: past `cap` bytes it refuses with Validation
// kPreviewTooLarge.
class CappedBuffer : public Sink {
 public:
  explicit CappedBuffer(std::size_t cap) : cap_(cap) {}
  void put(std::string_view bytes) override;
  std::string take() { return std::move(buf_); }

 private:
  std::size_t cap_;
  std::string buf_;
};

// Discards the bytes and counts them: the aggregate pass and the re-check of
// the export write nothing.
class CountingSink : public Sink {
 public:
  void put(std::string_view bytes) override { bytes_ += bytes.size(); }
  std::size_t bytes() const { return bytes_; }

 private:
  std::size_t bytes_ = 0;
};

inline constexpr std::size_t kPreviewCap = 25u * 1024u * 1024u;
inline constexpr const char* kPreviewTooLarge =
    "Fișierul D406 depășește 25 MB și nu poate fi previzualizat — folosiți exportul oficial.";

class Writer {
 public:
  explicit Writer(Sink& sink) : sink_(sink), buf_(new char[kChunk + 4096]), cap_(kChunk + 4096) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void declaration();
  // <name> or, for the root, <name xmlns="...">.
  void start(std::string_view name, std::string_view xmlns = {});
  void end(std::string_view name);
  // <name>text</name>: the forbidden characters dropped, escaped once. Texts
  // from the books are cut first with `cut`.
  void text(std::string_view name, std::string_view value);
  // text(name, cut(value, limit)), without a copy of a value that loses
  // nothing to the cut.
  void text_cut(std::string_view name, std::string_view value, std::size_t limit);
  // A start tag directly followed by its end tag, on two lines.
  void empty(std::string_view name);
  // <name><Amount>..</Amount><CurrencyCode>RON</CurrencyCode><CurrencyAmount>..</CurrencyAmount></name>
  void amount(std::string_view name, const Decimal& ron);
  // <name>v</name> with two decimals. Amounts of the schema hold eighteen
  // digits, two of them decimals: a larger one is refused (AppError
  // Validation naming the element) before it is written, here and in
  // amount(), tax_information() and write_balance().
  void money(std::string_view name, const Decimal& v);
  // The same two, of an amount already in its written form (a text for which
  // money_as_stored holds): written as it is.
  void amount_text(std::string_view name, std::string_view two_decimals);
  void money_text(std::string_view name, std::string_view two_decimals) { text(name, two_decimals); }
  void tax_information(std::string_view type, std::string_view code, const Decimal& percentage, const Decimal& base,
                       const Decimal& tax);
  // The final line feed, and everything to the sink.
  void finish();
  int depth() const { return depth_; }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;
  // `n` bytes more at the buffer's end, to be filled by the caller.
  char* room(std::size_t n);
  // The line feed and indentation before an element, when one is due.
  char* line_break(char* p, int depth) const;
  std::size_t line_break_size(int depth) const {
    return pending_break_ ? 1 + static_cast<std::size_t>(depth) * 2 : 0;
  }
  // <name>value</name>, `value` already escaped.
  void element(std::string_view name, std::string_view value);
  void flush_if_full();
  Sink& sink_;
  // The bytes not yet given to the sink: filled in place, each element's
  // bytes counted first, since the file is written one short element at a
  // time and the appends of a string cost more than the copies.
  std::unique_ptr<char[]> buf_;
  std::size_t used_ = 0, cap_ = 0;
  int depth_ = 0;
  bool pending_break_ = false;
};

// The text without the XML-forbidden characters, at most `limit` characters.
std::string cut(std::string_view text, std::size_t limit);

// Whether a stored money text is already what money() and amount() write for
// its value: an optional "-", one to sixteen digits without a leading zero (a
// lone 0 aside), a point and two digits, and not a negative zero. Such a text
// is written as stored; any other is read into a Decimal and formatted.
bool money_as_stored(std::string_view text);
// For a text money_as_stored accepts: whether its value is zero.
bool zero_money_text(std::string_view text);

// Exactly `dp` decimals, cut toward zero, "-" kept on a negative value also
// when the cut leaves zero (-0.004 → "-0.00").
std::string fixed_cut(const Decimal& v, int dp);
inline std::string decimal_text(const Decimal& v) { return fixed_cut(v, 2); }

// Balances of the master files: rounded to cents half away from zero.
struct Balance {
  bool debit = true;
  Decimal amount;  // not negative
};
Balance balance_of(const Decimal& net);
// <OpeningDebitBalance> / <OpeningCreditBalance> (or Closing…).
void write_balance(Writer& w, std::string_view prefix, const Decimal& net);

}  // namespace tavorin::decl::saft
