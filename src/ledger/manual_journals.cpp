/*
 * Checks a typed note line by line, then posts it as one journal. Amounts, account codes and sides
 * are settled in memory first, so a malformed line is refused before a transaction is opened. The
 * chart check and the posting then share one transaction. Whether debits equal credits is not
 * tested here: that refusal comes out of the posting call and is only reworded.
 */
#include "ledger/manual_journals.h"

#include <algorithm>

#include "error/app_error.h"
#include "ledger/accounts.h"
#include "ledger/posting.h"
#include "support/ids.h"
#include "support/test_hooks.h"
#include "support/text.h"

namespace tavorin::ledger {

ManualLineInput ManualLineInput::decode(const tavorin::args::Json& v) {
  args::expect_object(v, "ManualLineInput");
  return {args::field<std::string>(v, "accountCode"), args::field<std::string>(v, "debit"),
          args::field<std::string>(v, "credit")};
}

// A minus sign gets through here, since the limit is tested on the absolute value;
// create_manual_journal refuses negatives itself, with its own message.
std::optional<support::Decimal> parse_manual_amount(std::string_view text) {
  std::string t = text::trim(text);
  if (t.empty()) return support::Decimal{};
  std::replace(t.begin(), t.end(), ',', '.');
  auto d = support::Decimal::parse(t);
  // "12,50" has become 12.50 and passes; "12,505" has scale 3 and is refused, not rounded.
  if (!d || d->scale() > 2) return std::nullopt;
  // Far beyond any real amount, and large enough for the sums of a note to
  // leave the decimal's range.
  static const support::Decimal kLimit = support::Decimal::from_int(1'000'000'000'000'000);
  if (d->abs() >= kLimit) return std::nullopt;
  return d;
}

namespace {

std::string line_text(std::size_t n, std::string_view rest) { return "Linia " + std::to_string(n) + std::string(rest); }

}  // namespace

std::string create_manual_journal(db::Pool& pool, std::string_view company_id, std::string_view date,
                                  std::string_view description, const std::vector<ManualLineInput>& lines) {
  const std::string day = validate_iso_date("Data notei", date);
  if (lines.size() < 2) throw AppError::validation("Nota contabilă trebuie să aibă cel puțin 2 linii.");
  // Amounts carry at most two decimals, so the smallest one above zero, 0.01, exceeds this: "above
  // the threshold" means "filled in".
  const support::Decimal threshold = *support::Decimal::parse("0.001");
  std::vector<GlPostingLine> posting;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    const std::size_t n = i + 1;
    std::string code = text::trim(l.account_code);
    if (code.empty()) throw AppError::validation(line_text(n, " nu are un cod de cont selectat."));
    auto debit = parse_manual_amount(l.debit);
    if (!debit) throw AppError::validation(line_text(n, ": suma debit invalidă «" + l.debit + "»."));
    auto credit = parse_manual_amount(l.credit);
    if (!credit) throw AppError::validation(line_text(n, ": suma credit invalidă «" + l.credit + "»."));
    // Has to precede the two side checks: they would take -5 for an empty side, and -5 against a
    // credit of 10 would pass.
    if (debit->is_negative() || credit->is_negative())
      throw AppError::validation(line_text(n, ": sumele debit/credit nu pot fi negative."));
    if (*debit > threshold && *credit > threshold)
      throw AppError::validation(
          line_text(n, ": o linie contabilă nu poate avea atât debit cât și credit completate."));
    if (!(*debit > threshold) && !(*credit > threshold))
      throw AppError::validation(line_text(n, ": completați suma debit SAU suma credit (nu ambele zero)."));
    posting.push_back({std::move(code), *debit, *credit});
  }
  GlPosting h;
  h.company_id = std::string(company_id);
  h.journal_id = "NC";
  h.journal_type = "MANUAL";
  h.source_type = "MANUAL";
  // Fixed before the transaction, so the id returned at the end is the one the journal was posted
  // with.
  h.source_id = new_id();
  h.transaction_date = day;
  h.description = text::trim(description);
  return db::with_transaction(pool, [&](db::Connection& c) {
    // The chart is read inside the write, so an account removed meanwhile is
    // not posted to.
    const auto accounts = list_company_accounts(c, company_id);
    // Codes are compared in their trimmed form. With an empty chart every code is refused, a
    // program account's too.
    for (const auto& l : posting) {
      const bool in_chart = std::any_of(accounts.begin(), accounts.end(),
                                        [&](const Account& a) { return a.account_code == l.account_code; });
      // The accounts the program itself posts to join a chart that has any
      // accounts with their first posting.
      if (!in_chart && !(is_program_account(l.account_code) && !accounts.empty()))
        throw AppError::validation("Contul «" + l.account_code +
                                   "» nu există în planul de conturi al companiei. Verificați codul sau adăugați "
                                   "contul mai întâi.");
    }
    test_hooks::pause_point("ledger.manual.before_post");
    try {
      post_gl_journal(c, h, posting);
    } catch (const AppError& e) {
      // The imbalance is recognised only by this word in the message; rewording it where it is
      // raised would let the plain posting error through instead.
      if (e.display().find("dezechilibrat") != std::string::npos)
        throw AppError::validation("Nota nu este echilibrată — verificați că Σdebit = Σcredit. Detaliu: " + e.display());
      throw;
    }
    return h.source_id;
  });
}

}  // namespace tavorin::ledger
