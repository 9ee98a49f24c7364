#pragma once
// The intake's judgement of a supplier's document once read: whether it can
// be taken in as an invoice at all, and whether its payable total agrees
// with its lines. Pure functions of the reader's summary.
#include <optional>
#include <string>

#include "ubl/reader.h"

namespace tavorin::background {

// Why a supplier's document cannot be taken in as an invoice (its XML does
// not parse, or it names no supplier code or no readable total); none when
// it can. A document without its number is still taken in, as before.
std::optional<std::string> unreadable_reason(const ubl::ReceivedUblSummary& s);
// Why a readable invoice's payable total disagrees with its lines (more than
// one leu above their value with VAT, which no prepayment or rounding
// explains); none when it agrees or states no lines.
std::optional<std::string> total_disagreement(const ubl::ReceivedUblSummary& s);

}  // namespace tavorin::background
