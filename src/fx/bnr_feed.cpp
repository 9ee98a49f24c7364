#include "fx/bnr_feed.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <vector>

#include "support/dates.h"
#include "support/plausible.h"

#include "support/text.h"
#include "support/xml_pull.h"

namespace tavorin::fx {

namespace {

std::uint32_t read_multiplier(const std::optional<std::string>& v) {
  if (!v) return 1;
  std::string_view s = *v;
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return 1;
  std::uint32_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || n == 0) return 1;
  return n;
}

// The value of a `Rate` of the asked currency as the feed wrote it.
struct Quote {
  std::string date;
  std::string text;
  std::uint32_t multiplier = 1;
  bool readable = true;  // entity references resolved, no markup inside
};

// A value quoted in a message: short enough to read whatever the feed held.
std::string shown(std::string_view value) {
  const std::string t = text::trim(value);
  const std::size_t cut = text::char_offset(t, 40);
  return cut < t.size() ? t.substr(0, cut) + "…" : t;
}

// The rate a quote gives for one unit, when it is a usable one.
std::optional<Decimal> value_of(const Quote& q) {
  const std::string_view value = support::trim_xml_space(q.text);
  std::optional<Decimal> d = q.readable ? Decimal::parse(value) : std::nullopt;
  if (d && q.multiplier != 1) {
    Decimal v = *d / Decimal::from_int(q.multiplier);
    if (v.scale() > 6) v = v.round_dp(6);
    d = v;
  }
  if (!d || !bnr_rate_in_range(*d)) return std::nullopt;
  return d;
}

}  // namespace

BnrReading read_bnr_feed(std::string_view xml, std::string_view currency, std::string_view date) {
  using E = support::XmlPull::Event;
  support::XmlPull r(xml);
  BnrReading out;
  bool root_seen = false, root_ok = false;
  std::string cube_date;
  bool in_range = false;
  std::optional<Quote> open;  // the matching `Rate` being read
  std::vector<Quote> quotes;  // every matching `Rate` in range, in the order read
  auto offer = [&](Quote q) { quotes.push_back(std::move(q)); };
  for (;;) {
    const auto ev = r.next();
    if (ev == E::Error) return out;  // not usable
    if (ev == E::Eof) break;
    if (ev == E::Start || ev == E::Empty) {
      const auto name = r.local_name();
      if (!root_seen) {
        root_seen = true;
        root_ok = name == "DataSet";
      }
      if (open) {
        open->readable = false;  // markup inside a rate's value
        continue;
      }
      if (name == "Cube") {
        cube_date = r.attribute("date").value_or("");
        if (!cube_date.empty() && cube_date <= date) out.publishes_by = true;
        in_range = ev == E::Start && !cube_date.empty() && cube_date <= date;
      } else if (name == "Rate" && in_range) {
        const auto cur = r.attribute("currency");
        if (cur && text::iequals_ascii(*cur, currency)) {
          Quote q{cube_date, {}, read_multiplier(r.attribute("multiplier")), true};
          if (ev == E::Empty)
            offer(std::move(q));  // quoted without a value
          else
            open = std::move(q);
        }
      }
    } else if (ev == E::End) {
      const auto name = r.local_name();
      if (open && name == "Rate") {
        offer(std::move(*open));
        open.reset();
      } else if (name == "Cube") {
        in_range = false;
      }
    } else if ((ev == E::Text || ev == E::CData) && open) {
      if (ev == E::CData) {
        open->text += r.raw_text();
      } else if (auto resolved = support::resolve_references(r.raw_text())) {
        open->text += *resolved;
      } else {
        open->readable = false;
        open->text += r.raw_text();
      }
    }
  }
  if (!root_ok) return out;
  out.usable = true;
  // The latest publication; of two of the same date the first read stands.
  const Quote* best = nullptr;
  for (const auto& q : quotes)
    if (!best || q.date > best->date) best = &q;
  if (!best) return out;
  const std::optional<Decimal> d = value_of(*best);
  if (!d) {
    out.bad_value = shown(best->text);
    return out;
  }
  out.rate = BnrRate{*d, best->date};
  // The publication before it with a usable value, likewise.
  const Quote* before = nullptr;
  std::optional<Decimal> before_value;
  for (const auto& q : quotes) {
    if (q.date >= best->date || (before && q.date <= before->date)) continue;
    if (auto v = value_of(q)) {
      before = &q;
      before_value = v;
    }
  }
  if (before) out.neighbour = BnrRate{*before_value, before->date};
  return out;
}

std::optional<BnrRate> parse_bnr_xml(std::string_view xml, std::string_view currency, std::string_view date) {
  BnrReading r = read_bnr_feed(xml, currency, date);
  if (!r.usable) return std::nullopt;
  return std::move(r.rate);
}

bool bnr_rate_in_range(const Decimal& rate) {
  static const Decimal lo = Decimal::parse_or_zero(kBnrMinRate), hi = Decimal::parse_or_zero(kBnrMaxRate);
  return rate >= lo && rate <= hi;
}

bool bnr_rate_plausible(const Decimal& rate, const Decimal& earlier) {
  if (!bnr_rate_in_range(earlier)) return true;  // nothing sound to compare with
  const Decimal f = Decimal::from_int(kBnrPlausibleFactor);
  return rate * f >= earlier && rate <= earlier * f;
}

bool bnr_move_plausible(std::string_view currency, const Decimal& rate, const Decimal& earlier, int days) {
  if (!bnr_rate_in_range(earlier)) return true;  // nothing sound to compare with
  if (!bnr_rate_plausible(rate, earlier)) return false;
  // Either way alike: the larger of the two below the smaller times 1 + the
  // allowed move (a day that leaps and the day that falls back are both off).
  const Decimal& hi = rate > earlier ? rate : earlier;
  const Decimal& lo = rate > earlier ? earlier : rate;
  const Decimal hundred = Decimal::from_int(100);
  if (support::currency_rate_band(currency))
    return hi * hundred < lo * Decimal::from_int(120 + 5 * std::max(0, days / 30));
  if (days < 30) return hi * hundred < lo * Decimal::from_int(150);
  return true;
}

int days_apart(std::string_view a, std::string_view b) {
  const auto da = dates::parse_date(a), db = dates::parse_date(b);
  if (!da || !db) return 0;
  const auto n = (std::chrono::sys_days(*da) - std::chrono::sys_days(*db)).count();
  return static_cast<int>(n < 0 ? -n : n);
}

std::string bnr_implausible_text(std::string_view currency, std::string_view date, const Decimal& rate,
                                 std::string_view when, const Decimal& other) {
  return "Cursul BNR pentru " + std::string(currency) + " la " + std::string(date) + " (" + rate.to_string() +
         ") nu este plauzibil față de cursul din " + std::string(when) + " (" + other.to_string() + ").";
}

std::string bnr_unreadable_text(std::string_view date) {
  return "Cursul BNR pentru " + std::string(date) + " nu a putut fi citit";
}

std::string bnr_invalid_rate_text(std::string_view currency, std::string_view date, std::string_view value) {
  return "Cursul BNR pentru " + std::string(currency) + " la " + std::string(date) + " nu este valid: «" +
         std::string(value) + "»";
}

}  // namespace tavorin::fx
