#pragma once
// The official exchange rates of the National Bank of Romania, read from its
// XML feed: the daily file (the latest publication) and the yearly archives
// (every publication of a year). find_bnr_rate downloads what it needs each
// time; kept_bnr_rate answers what it can from what the feed answered before.
// Two voices share the road: the lookup of the month-end
// revaluation and the command of the document forms, which word their
// failures differently and differ on a failed daily download (the lookup
// falls back to the archive, the command answers the failure).
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "db/pool.h"
#include "fx/bnr_feed.h"
#include "support/decimal.h"

namespace tavorin::fx {

using support::Decimal;

// Where and how the feed is fetched: TAVORIN_BNR_BASE_URL, else the setting
// "bnr_base_url", else https://curs.bnr.ro; TAVORIN_BNR_CA_FILE;
// TAVORIN_BNR_TIMEOUT_MS per request (15 s).
struct BnrSource {
  std::string base_url;
  std::string ca_file;
  std::chrono::milliseconds time_limit{15000};
};
BnrSource bnr_source(db::Pool& pool);

inline constexpr std::size_t kBnrMaxBody = 26214400;  // 25 MiB

enum class BnrVoice { Lookup, Command };

// The feed paths.
inline constexpr const char* kBnrDailyPath = "/nbrfxrates.xml";
std::string bnr_archive_path(int year);  // "/files/xml/years/nbrfxrates2025.xml"

// One feed document as text; AppError Other with the voice's texts on a
// network failure, a status outside 2xx (a redirect is not followed), a body
// above 25 MiB (announced or read) or one that is not UTF-8.
std::string bnr_download(const BnrSource& src, std::string_view path, BnrVoice voice);

// The date refusals, before anything is downloaded: shorter than 4 bytes or
// the year not four ASCII digits ("Anul '{}' din data '{}' nu este valid"),
// then anything but a real calendar day "YYYY-MM-DD" ("Data '{}' nu este în
// format YYYY-MM-DD").
void check_bnr_date(std::string_view date);

// The rate on or before `date`: the daily file, else that year's archive,
// else (a date before the year's first publication) the previous year's.
// "RON" is 1 without any check or download. None when no feed has a rate for
// the currency. Download failures are AppError (the lookup voice drops a
// failure of the daily file and reads the archive), and so is a document that
// is no feed document (Other, bnr_unreadable_text: never a reason to read
// another year), a value that is no usable rate (Other,
// bnr_invalid_rate_text) and a rate too far from the publication before it
// in the same document (Other, bnr_implausible_text; bnr_move_plausible).
std::optional<BnrRate> find_bnr_rate(const BnrSource& src, std::string_view currency, std::string_view date,
                                     BnrVoice voice);

// find_bnr_rate in the command voice, through what the feed answered before
// in this process (per feed address): a published rate of a past day never
// changes, so the answer for a day before today is kept, and today's once its
// own publication is out (after 13:00, Romania's time); a year's archive is
// kept for the days before the one it was fetched on (a past year's for all),
// the latest kBnrKeptArchives of them. A feed that failed to answer (no
// connection, no answer within the time limit, a server error) is not asked
// again for kBnrDownMemory: its failure is answered at once.
inline constexpr std::chrono::seconds kBnrDownMemory{60};
inline constexpr std::size_t kBnrKeptAnswers = 4096;
inline constexpr std::size_t kBnrKeptArchives = 4;
std::optional<BnrRate> kept_bnr_rate(const BnrSource& src, std::string_view currency, std::string_view date);

// find_bnr_rate as an answer: the rate, or AppError Validation "Cursul BNR
// pentru {} la {} nu a fost găsit" with the currency and date as passed.
Decimal bnr_rate_lookup(const BnrSource& src, std::string_view currency, std::string_view date,
                        BnrVoice voice = BnrVoice::Lookup);

std::string bnr_not_found_text(std::string_view currency, std::string_view date);

}  // namespace tavorin::fx
