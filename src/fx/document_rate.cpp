#include "fx/document_rate.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "error/app_error.h"
#include "fx/bnr.h"
#include "fx/bnr_feed.h"
#include "support/plausible.h"
#include "fx/fx_revaluation.h"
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
    check_bnr_date(date);
    auto src = bnr_source(pool);
    src.time_limit = std::min(src.time_limit, kDocumentRateTimeLimit);
    // As the forms ask: a daily file that cannot be fetched ends the lookup
    // (the archive is not tried on a feed that is down).
    const auto found = find_bnr_rate(src, code, date, BnrVoice::Command);
    if (!found) {
      log::warn(kTarget, "No BNR rate for a received document — stored without a rate",
                {{"currency", code}, {"date", std::string(date)}});
      return std::nullopt;
    }
    {
      auto c = pool.acquire();
      check_rate_against_books(*c, code, date, found->rate);
    }
    return found->rate.to_double();
  } catch (const std::exception& e) {
    log::warn(kTarget, "BNR rate of a received document unavailable — stored without a rate",
              {{"currency", code}, {"date", std::string(date)}, {"error", e.what()}});
    return std::nullopt;
  }
}

void check_typed_rate(std::string_view currency, double rate) {
  const std::string code = text::ascii_upper(text::trim(currency));
  if (code.empty() || code == "RON") return;
  const auto d = std::isfinite(rate) ? Decimal::from_double_text(rate, 12) : std::nullopt;
  auto bounds = [&]() -> std::pair<std::string, std::string> {
    if (const auto b = support::currency_rate_band(code)) return {b->lo.to_string(), b->hi.to_string()};
    return {kBnrMinRate, kBnrMaxRate};
  };
  if (!d || !bnr_rate_in_range(*d) || !support::rate_in_currency_band(code, *d)) {
    const auto [lo, hi] = bounds();
    throw AppError::validation("Cursul " + (d ? d->normalized().to_string() : std::string("introdus")) +
                               " nu este plauzibil pentru " + code + ": trebuie să fie între " + lo + " și " + hi +
                               " lei pentru o unitate.");
  }
}

}  // namespace tavorin::fx
