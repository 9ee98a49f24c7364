#pragma once
// Match suggestions: for a line still unmatched, the open invoices whose open
// amount equals the line's (within 0.01) in the line's currency; issued ones
// for money in, received ones for money out; those whose number the line's
// reference names, or whose partner's fiscal code the line carries, first.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bank/bank_store.h"
#include "db/sqlite.h"
#include "support/decimal.h"

namespace tavorin::bank {

struct MatchSuggestion {
  std::string invoice_id;
  std::optional<std::string> invoice_number;
  std::optional<std::string> partner_name;
  std::string outstanding;
  std::string direction;   // "issued" or "received"
  bool high = false;       // HIGH when confirmed by number or fiscal code
  bool exact = false;      // EXACT: the line names the invoice's number and pays its open amount to the ban
};

// Whether the reference names the document's number: the last run of ASCII
// digits of the number (at least two of them) appears as a whole digit run of
// the reference, equal as written or without leading zeros.
bool reference_mentions_number(std::string_view reference, std::string_view number);

// The open documents of one side, read once and shared by every line of a
// listing: the candidates in their order and the paid sums by document.
struct CandidateSet {
  bool ok = false;  // false when reading them failed: no suggestions then
  std::vector<Candidate> rows;
  std::unordered_map<std::string, support::Decimal> paid;
};
CandidateSet load_candidates(db::Connection& c, bool issued, std::string_view company_id);

// The suggestions of one unmatched line against the side its amount selects.
std::vector<MatchSuggestion> suggest_matches(const TxnRow& line, const CandidateSet& issued,
                                             const CandidateSet& received);

}  // namespace tavorin::bank
