/*
 * Finds the BNR rate for documents that state none, and holds rates typed by people to a reference
 * rate. check_typed_rate turns away absurd numbers first, then typed_rate_verdict gets a reference
 * from rate_reference and passes it to judge_typed_rate, which touches neither feed nor database.
 * The reference comes from a stored month end or the feed; a feed failure is logged and the books'
 * nearest rate stands in. An invoice draft goes the same way through invoice_rate_finding, which
 * also looks for the user's kept confirmation. No connection acquired here is held while the feed
 * is asked.
 */
#include "fx/document_rate.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "error/app_error.h"
#include "fx/bnr.h"
#include "fx/bnr_feed.h"
#include "support/plausible.h"
#include "fx/fx_revaluation.h"
#include "fx/fx_store.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/log.h"
#include "support/text.h"

namespace tavorin::fx {

namespace {
constexpr const char* kTarget = "rovendra_desktop_lib::fx::document_rate";
}

std::optional<double> received_document_rate(db::Pool& pool, std::string_view currency, std::string_view date) {
  const std::string code = text::ascii_upper(text::trim(currency));
  if (code.empty() || code == "RON") return std::nullopt;
  try {
    // Inside the try on purpose: a refused date ends like a feed failure, logged and without a
    // rate, so the caller stores its document either way.
    check_bnr_date(date);
    auto src = bnr_source(pool);
    // Only ever shortens the limit: a source already set to wait less than the document limit
    // keeps its own.
    src.time_limit = std::min(src.time_limit, kDocumentRateTimeLimit);
    // As the forms ask: a daily file that cannot be fetched ends the lookup
    // (the archive is not tried on a feed that is down).
    const auto found = kept_bnr_rate(src, code, date);
    if (!found) {
      log::warn(kTarget, "No BNR rate for a received document — stored without a rate",
                {{"currency", code}, {"date", std::string(date)}});
      return std::nullopt;
    }
    {
      auto c = pool.acquire();
      // Throws when the rate is implausible against the books; the catch below turns that into no
      // rate, so a doubtful rate never reaches the document.
      check_rate_against_books(*c, code, date, found->rate);
    }
    return found->rate.to_double();
  } catch (const std::exception& e) {
    log::warn(kTarget, "BNR rate of a received document unavailable — stored without a rate",
              {{"currency", code}, {"date", std::string(date)}, {"error", e.what()}});
    return std::nullopt;
  }
}

namespace {

// A percentage as the refusals write it: one decimal at most, a comma ("5,5", "900").
std::string percent_text(const Decimal& p) {
  std::string s = p.round_dp(1).normalized().to_string();
  for (auto& ch : s)
    if (ch == '.') ch = ',';
  return s;
}

std::string rate_text(const Decimal& d) { return d.normalized().to_string(); }

}  // namespace

RateVerdict judge_typed_rate(std::string_view field, std::string_view currency, const Decimal& rate, TypedRate kind,
                             const std::optional<RateReference>& ref) {
  const std::string code = text::ascii_upper(text::trim(currency));
  if (code.empty() || code == "RON") return {};
  const std::string lead =
      std::string(field) + ": " + rate_text(rate) + " lei pentru 1 " + code;
  // A reference outside the sane range counts as no reference. This also guarantees that the
  // division by ref->rate further down never meets a zero.
  if (!ref || !bnr_rate_in_range(ref->rate)) {
    // Nothing to hold it to but the band the currency has kept for decades.
    const auto band = support::currency_rate_band(code);
    // A currency without a band is accepted here because nothing is left to compare it with;
    // check_typed_rate has already held the rate to the general range.
    if (!band || support::rate_in_currency_band(code, rate)) return {};
    return {RateVerdict::Outcome::Refuse, lead + " nu este un curs plauzibil — un curs al monedei " + code +
                                              " este între " + band->lo.to_string() + " și " +
                                              band->hi.to_string() + " lei (cursul BNR nu a putut fi consultat)."};
  }
  const RateLimits base = kind == TypedRate::Payment ? kPaymentRateLimits : kDocumentRateLimits;
  // Whole 30-day steps, counted only for a stored month end. At 65 days this gives 2, so a
  // document's limits of 3 and 20 % become 5 and 30 %; at 29 days they stay as they are.
  const int months = ref->stored ? std::max(0, ref->days_apart) / 30 : 0;
  const Decimal ask = Decimal::from_int(base.ask_percent + months);
  const Decimal refuse = Decimal::from_int(base.refuse_percent + 5 * months);
  const Decimal hundred = Decimal::from_int(100);
  // Both sides of the comparisons are multiplied instead of divided, so no rounding decides a
  // verdict. Against 5 lei a document at 5.15 gives 15, not above 3 × 5, and is taken; 5.16 gives
  // 16 and is asked about; 6.01 gives 101, above 20 × 5, and is refused.
  const Decimal move = (rate - ref->rate).abs() * hundred;  // in hundredths of the BNR rate
  const std::string bnr = "cursul BNR din " + ref->date + (ref->stored ? " (cel mai apropiat din evidențe)" : "");
  // Rounded for the message only; the verdict never reads it.
  const std::string off = percent_text(Decimal::divide(move, ref->rate, 2));
  // Refusal is tested before the question, since a move beyond the wider limit is beyond the
  // narrower one too and would otherwise be offered for confirmation.
  if (move > refuse * ref->rate)
    return {RateVerdict::Outcome::Refuse,
            lead + " nu este un curs plauzibil — " + bnr + " este " + rate_text(ref->rate) + ", iar " +
                (kind == TypedRate::Payment ? "cursul băncii la o plată" : "cursul unui document") +
                " nu se abate de la el cu mai mult de " + refuse.to_string() + " % (aici " + off + " %)."};
  if (move > ask * ref->rate)
    return {RateVerdict::Outcome::Confirm, lead + " se abate cu " + off + " % de la " + bnr + " (" +
                                               rate_text(ref->rate) + "). " + kRateConfirmText};
  // A move exactly on the ask limit ends here as Ok, because both comparisons are strict.
  return {};
}

std::optional<RateReference> rate_reference(db::Pool& pool, std::string_view currency, std::string_view date) {
  const std::string code = text::ascii_upper(text::trim(currency));
  if (code.empty() || code == "RON") return std::nullopt;
  // A text that is no full date skips the feed and goes to the books, where a leading "YYYY-MM" is
  // enough to find a neighbour.
  if (dates::parse_date(date)) {
    {
      // The books already hold the BNR rate of a month's end they revalued at.
      auto c = pool.acquire();
      // The stored day is the month's last weekday, so for a month ending on a Sunday only the
      // Friday before matches; the Sunday itself goes on to the feed. The answer is marked as not
      // stored, which keeps the limits unwidened.
      if (const auto s = nearest_stored_rate(*c, code, date); s && s->days_apart == 0)
        return RateReference{s->rate, s->month_end, false, 0};
    }
    try {
      auto src = bnr_source(pool);
      src.time_limit = std::min(src.time_limit, kDocumentRateTimeLimit);
      // A feed that is down ends the lookup at once: the page waits on it.
      if (const auto found = kept_bnr_rate(src, code, date)) {
        {
          auto c = pool.acquire();
          // A feed rate that the books contradict throws here, is logged below, and the nearest
          // stored rate takes its place as reference.
          check_rate_against_books(*c, code, date, found->rate);
        }
        return RateReference{found->rate, found->published, false, 0};
      }
    } catch (const std::exception& e) {
      log::warn(kTarget, "No BNR rate to hold a typed rate to — the books' nearest is used",
                {{"currency", code}, {"date", std::string(date)}, {"error", e.what()}});
    }
  }
  auto c = pool.acquire();
  // Marked as stored with its distance in days, which is what makes judge_typed_rate widen its
  // limits and name the rate's origin in the message.
  if (const auto s = nearest_stored_rate(*c, code, date)) return RateReference{s->rate, s->month_end, true, s->days_apart};
  return std::nullopt;
}

RateVerdict typed_rate_verdict(db::Pool& pool, std::string_view field, std::string_view currency,
                               std::string_view date, const Decimal& rate, TypedRate kind) {
  const std::string code = text::ascii_upper(text::trim(currency));
  if (code.empty() || code == "RON") return {};
  return judge_typed_rate(field, code, rate, kind, rate_reference(pool, code, date));
}

RateVerdict::Outcome check_typed_rate(db::Pool& pool, std::string_view field, std::string_view currency,
                                      std::string_view date, const Decimal& rate, TypedRate kind, bool confirmed) {
  const std::string code = text::ascii_upper(text::trim(currency));
  if (code.empty() || code == "RON") return RateVerdict::Outcome::Ok;
  // Tested before the reference is looked up, so an absurd number is refused without waiting on
  // the feed.
  if (!bnr_rate_in_range(rate))
    throw AppError::validation(std::string(field) + ": cursul introdus nu este un număr plauzibil pentru " + code + ".");
  const RateVerdict v = typed_rate_verdict(pool, field, currency, date, rate, kind);
  // Confirmation lifts only the question; a refused rate stays refused even when `confirmed` is
  // true.
  if (v.outcome == RateVerdict::Outcome::Refuse || (v.outcome == RateVerdict::Outcome::Confirm && !confirmed))
    throw AppError::validation(v.reason);
  return v.outcome;
}

namespace {

// NaN and the infinities give none, which callers must treat as a refusal or as a rate that cannot
// match.
std::optional<Decimal> rate_of(double rate) {
  return std::isfinite(rate) ? Decimal::from_double_text(rate, 12) : std::nullopt;
}

}  // namespace

RateVerdict::Outcome check_typed_rate(db::Pool& pool, std::string_view field, std::string_view currency,
                                      std::string_view date, double rate, TypedRate kind, bool confirmed) {
  const std::string code = text::ascii_upper(text::trim(currency));
  if (code.empty() || code == "RON") return RateVerdict::Outcome::Ok;
  const auto d = rate_of(rate);
  if (!d)
    throw AppError::validation(std::string(field) + ": cursul introdus nu este un număr plauzibil pentru " + code + ".");
  return check_typed_rate(pool, field, code, date, *d, kind, confirmed);
}

namespace {

// What a confirmation is kept and compared as: the currency in capitals, the
// day trimmed, the rate as its shortest decimal text.
store::RateConfirmation confirmation_of(std::string_view currency, std::string_view date, double rate) {
  // Saving and comparing both come through here, so the two texts agree: 4.970 and 4.97 are the
  // same rate. A rate that cannot be converted becomes an empty text.
  const auto d = rate_of(rate);
  return {text::ascii_upper(text::trim(currency)), text::trim(date), d ? d->normalized().to_string() : std::string()};
}

}  // namespace

void keep_invoice_rate_confirmation(db::Connection& conn, std::string_view invoice_id, std::string_view currency,
                                    std::string_view date, double rate) {
  store::keep_invoice_rate_confirmation(conn, invoice_id, confirmation_of(currency, date, rate), now_unix());
}

bool invoice_rate_confirmed(db::Connection& conn, std::string_view invoice_id, std::string_view currency,
                            std::string_view date, double rate) {
  const auto kept = store::invoice_rate_confirmation(conn, invoice_id);
  if (!kept) return false;
  const auto asked = confirmation_of(currency, date, rate);
  // An empty rate text never counts as confirmed, even against a kept empty one. Changing the
  // currency, day or rate makes the earlier yes lapse.
  return !asked.rate.empty() && kept->currency == asked.currency && kept->day == asked.day && kept->rate == asked.rate;
}

std::optional<std::string> invoice_rate_finding(db::Pool& pool, std::string_view invoice_id,
                                                std::string_view currency, std::string_view issue_date,
                                                std::optional<double> rate, bool credit_note) {
  const std::string code = text::ascii_upper(text::trim(currency));
  if (code.empty() || code == "RON" || !rate || credit_note) return std::nullopt;
  const std::string day = text::trim(issue_date);
  const auto d = rate_of(*rate);
  // The same test as in check_typed_rate, repeated because this path asks for the verdict directly
  // and returns a text instead of throwing.
  if (!d || !bnr_rate_in_range(*d))
    return std::string(kTypedRateField) + ": cursul introdus nu este un număr plauzibil pentru " + code + ".";
  const RateVerdict v = typed_rate_verdict(pool, kTypedRateField, code, day, *d, TypedRate::Document);
  if (v.outcome == RateVerdict::Outcome::Ok) return std::nullopt;
  // Returned before the kept confirmation is read, so a yes on the draft cannot let a refused rate
  // through.
  if (v.outcome == RateVerdict::Outcome::Refuse) return v.reason;
  {
    // The connection is taken only now because typed_rate_verdict acquires its own and may wait on
    // the feed.
    auto c = pool.acquire();
    if (invoice_rate_confirmed(*c, invoice_id, code, day, *rate)) return std::nullopt;
  }
  std::string reason = v.reason;
  // judge_typed_rate ends a question with kRateConfirmText. Cutting exactly that sentence leaves
  // the space before it, so the draft's closing sentence can be appended directly.
  if (reason.ends_with(kRateConfirmText)) reason.resize(reason.size() - std::string_view(kRateConfirmText).size());
  return reason + kDraftRateConfirmText;
}

void check_invoice_rate(db::Pool& pool, std::string_view invoice_id, std::string_view currency,
                        std::string_view issue_date, std::optional<double> rate, bool credit_note) {
  // The finding's text is the refusal unchanged, so showing a finding and enforcing it cannot
  // differ in wording.
  if (auto finding = invoice_rate_finding(pool, invoice_id, currency, issue_date, rate, credit_note))
    throw AppError::validation(*finding);
}

}  // namespace tavorin::fx
