#pragma once
// The exchange rate a received foreign-currency document takes when it states
// none itself: the BNR rate of its issue date, the rate an issued invoice's
// form takes for its own issue date (the latest publication on or before it).
#include <chrono>
#include <optional>
#include <string_view>

#include "db/pool.h"

namespace tavorin::fx {

// The intake waits at most this long for each answer of the feed: a message
// taken in from SPV must not wait on a slow feed.
inline constexpr std::chrono::milliseconds kDocumentRateTimeLimit{4000};

// The BNR rate of `currency` on `date`, or none when the document is in lei,
// its date is no date, or the feed cannot give a usable rate (offline, an
// error, no publication, a rate outside its bounds or implausible against the
// books). Never throws: a failure is logged and the document is stored
// without a rate, for the pre-filing checks to name and its page to set.
std::optional<double> received_document_rate(db::Pool& pool, std::string_view currency, std::string_view date);

// A rate typed for a document in `currency`: a figure the currency cannot
// have (outside the bounds of any rate, or outside the band of a currency
// that has one) is refused with AppError Validation naming the currency.
void check_typed_rate(std::string_view currency, double rate);

}  // namespace tavorin::fx
