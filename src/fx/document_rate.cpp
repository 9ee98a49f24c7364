#include "fx/document_rate.h"

#include <algorithm>
#include <string>

#include "fx/bnr.h"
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

}  // namespace tavorin::fx
