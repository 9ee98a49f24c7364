#include "fx/bnr.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <list>
#include <map>
#include <mutex>

#include "db/settings.h"
#include "error/app_error.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/http_client.h"
#include "support/text.h"

namespace tavorin::fx {

BnrSource bnr_source(db::Pool& pool) {
  BnrSource s;
  s.base_url = net::env_text("TAVORIN_BNR_BASE_URL", "");
  if (s.base_url.empty()) {
    std::optional<std::string> setting;
    try {
      setting = db::read_setting(pool, "bnr_base_url");
    } catch (const std::exception&) {
    }
    s.base_url = setting && !text::trim(*setting).empty() ? std::string(text::trim(*setting)) : "https://curs.bnr.ro";
  }
  s.ca_file = net::env_text("TAVORIN_BNR_CA_FILE", "");
  s.time_limit = net::env_millis("TAVORIN_BNR_TIMEOUT_MS", std::chrono::milliseconds(15000));
  return s;
}

std::string bnr_archive_path(int year) {
  return "/files/xml/years/nbrfxrates" + std::to_string(year) + ".xml";
}

namespace {

// The download, telling whether a failure is the feed being out of reach (no
// connection, no answer in time, a server error) rather than an answer.
std::string download(const BnrSource& src, std::string_view path, BnrVoice voice, bool& unreachable) {
  unreachable = false;
  const bool cmd = voice == BnrVoice::Command;
  const std::string url = src.base_url + std::string(path);
  net::HttpOptions opt;
  opt.time_limit = src.time_limit;
  opt.max_body = kBnrMaxBody;
  opt.ca_file = src.ca_file;
  const char* too_large =
      cmd ? "Răspuns BNR prea mare (peste 25 MiB) — descărcare respinsă." : "Răspuns BNR prea mare (>25 MiB)";
  net::HttpReply reply;
  try {
    reply = net::get(src.base_url, path, opt);
  } catch (const net::HttpError& e) {
    using F = net::HttpError::Failure;
    switch (e.failure()) {
      case F::Build:
        throw AppError::other((cmd ? "Eroare creare client HTTP BNR: " : "Eroare client HTTP BNR: ") +
                              std::string(e.what()));
      case F::TooLarge: throw AppError::other(too_large);
      case F::Read:
        unreachable = true;
        throw AppError::other((cmd ? "Eroare citire răspuns BNR: " : "Eroare citire BNR: ") + std::string(e.what()));
      default:
        unreachable = true;
        throw AppError::other("Eroare rețea BNR (" + url + "): " + e.what());
    }
  }
  if (reply.status < 200 || reply.status > 299) {
    unreachable = reply.status >= 500 || reply.status == 429;
    throw AppError::other((cmd ? "BNR a returnat HTTP " : "BNR HTTP ") + reply.status_text() + " pentru " + url);
  }
  if (reply.body.size() > kBnrMaxBody) throw AppError::other(too_large);
  for (std::size_t i = 0; i < reply.body.size();) {
    char32_t cp = 0;
    const std::size_t n = text::decode_one(reply.body, i, cp);
    if (n == 0)
      throw AppError::other("Răspuns BNR non-UTF-8: secvență invalidă la octetul " + std::to_string(i));
    i += n;
  }
  return std::move(reply.body);
}

}  // namespace

std::string bnr_download(const BnrSource& src, std::string_view path, BnrVoice voice) {
  bool unreachable = false;
  return download(src, path, voice, unreachable);
}

void check_bnr_date(std::string_view date) {
  const std::string format = "Data '" + std::string(date) + "' nu este în format YYYY-MM-DD";
  if (date.size() < 4) throw AppError::validation(format);
  const auto year = date.substr(0, 4);
  for (char c : year)
    if (c < '0' || c > '9') {
      // The first four bytes are all ASCII only when none is a digit's
      // stand-in; a multi-byte character among them is a format fault.
      if (static_cast<unsigned char>(c) >= 0x80) throw AppError::validation(format);
      throw AppError::validation("Anul '" + std::string(year) + "' din data '" + std::string(date) +
                                 "' nu este valid");
    }
  if (!dates::parse_date(date)) throw AppError::validation(format);
}

std::string bnr_not_found_text(std::string_view currency, std::string_view date) {
  return "Cursul BNR pentru " + std::string(currency) + " la " + std::string(date) + " nu a fost găsit";
}

namespace {

// What a downloaded document says, or the failure of the feed it is: a
// document that is none, a value that is no rate, or a day too far from the
// publication before it (a misplaced point, another currency's figure).
std::optional<BnrRate> rate_in(const BnrReading& r, std::string_view currency, std::string_view date) {
  if (!r.usable) throw AppError::other(bnr_unreadable_text(date));
  if (r.bad_value) throw AppError::other(bnr_invalid_rate_text(currency, date, *r.bad_value));
  if (r.rate && r.neighbour &&
      !bnr_move_plausible(currency, r.rate->rate, r.neighbour->rate, days_apart(r.rate->published, r.neighbour->published)))
    throw AppError::other(
        bnr_implausible_text(currency, date, r.rate->rate, r.neighbour->published, r.neighbour->rate));
  return r.rate;
}

}  // namespace

std::optional<BnrRate> find_bnr_rate(const BnrSource& src, std::string_view currency, std::string_view date,
                                     BnrVoice voice) {
  if (text::iequals_ascii(currency, "RON")) return BnrRate{Decimal::from_int(1), std::string(date)};
  check_bnr_date(date);
  std::optional<BnrReading> daily;
  if (voice == BnrVoice::Command) {
    daily = read_bnr_feed(bnr_download(src, kBnrDailyPath, voice), currency, date);
  } else {
    try {
      daily = read_bnr_feed(bnr_download(src, kBnrDailyPath, voice), currency, date);
    } catch (const AppError&) {
      // The archive holds the same publications; a failed daily file is not the answer.
    }
    // So is a daily file that is no feed document: the archive of the same year decides.
    if (daily && !daily->usable) daily.reset();
  }
  if (daily)
    if (auto r = rate_in(*daily, currency, date)) return r;
  int year = 0;
  std::from_chars(date.data(), date.data() + 4, year);
  const BnrReading archive = read_bnr_feed(bnr_download(src, bnr_archive_path(year), voice), currency, date);
  if (auto r = rate_in(archive, currency, date)) return r;
  // Only a date before the year's first publication (1 and 2 January) takes
  // the last publication of the year before; a whole archive that has
  // publications by the date but no rate of the currency answers none.
  if (year > 0 && !archive.publishes_by)
    return rate_in(read_bnr_feed(bnr_download(src, bnr_archive_path(year - 1), voice), currency, date), currency,
                   date);
  return std::nullopt;
}

namespace {

// What the feed answered in this process, per feed address: a published rate
// of a past day never changes, so neither does the answer for that day nor a
// year's archive for the days before it was fetched.
class FeedMemory {
 public:
  struct Archive {
    std::string text;
    std::string fetched_on;  // Romania's day when it was fetched
  };

  std::optional<std::optional<BnrRate>> answer(const std::string& key) {
    std::lock_guard lk(mu_);
    const auto it = answers_.find(key);
    if (it == answers_.end()) return std::nullopt;
    return it->second;
  }
  void keep_answer(const std::string& key, const std::optional<BnrRate>& r) {
    std::lock_guard lk(mu_);
    if (answers_.size() >= kBnrKeptAnswers) {
      // The oldest half goes: lookups cluster on the days being worked on.
      const std::size_t drop = answers_.size() / 2;
      for (std::size_t i = 0; i < drop && !answer_order_.empty(); ++i) {
        answers_.erase(answer_order_.front());
        answer_order_.pop_front();
      }
    }
    if (answers_.emplace(key, r).second) answer_order_.push_back(key);
  }

  // The archive of `key` when it holds every publication up to `date`: a past
  // year's always, this year's for the days before the one it was fetched on.
  std::optional<std::string> archive(const std::string& key, std::string_view date, bool past_year) {
    std::lock_guard lk(mu_);
    for (auto it = archives_.begin(); it != archives_.end(); ++it) {
      if (it->first != key) continue;
      if (!past_year && !(date < it->second.fetched_on)) return std::nullopt;
      archives_.splice(archives_.begin(), archives_, it);  // the latest used first
      return archives_.front().second.text;
    }
    return std::nullopt;
  }
  void keep_archive(const std::string& key, std::string text, std::string fetched_on) {
    std::lock_guard lk(mu_);
    archives_.remove_if([&](const auto& a) { return a.first == key; });
    archives_.emplace_front(key, Archive{std::move(text), std::move(fetched_on)});
    while (archives_.size() > kBnrKeptArchives) archives_.pop_back();
  }

  // The failure the feed at `base` answered less than kBnrDownMemory ago.
  std::optional<std::string> down(const std::string& base, Clock::time_point now) {
    std::lock_guard lk(mu_);
    const auto it = down_.find(base);
    if (it == down_.end()) return std::nullopt;
    if (now >= it->second.first || now + kBnrDownMemory < it->second.first) {
      // Past the minute, or a clock set back: the feed is asked again.
      down_.erase(it);
      return std::nullopt;
    }
    return it->second.second;
  }
  void mark_down(const std::string& base, Clock::time_point now, std::string message) {
    std::lock_guard lk(mu_);
    down_[base] = {now + kBnrDownMemory, std::move(message)};
  }
  void mark_up(const std::string& base) {
    std::lock_guard lk(mu_);
    down_.erase(base);
  }

 private:
  std::mutex mu_;
  std::map<std::string, std::optional<BnrRate>, std::less<>> answers_;
  std::list<std::string> answer_order_;
  std::list<std::pair<std::string, Archive>> archives_;
  std::map<std::string, std::pair<Clock::time_point, std::string>, std::less<>> down_;
};

FeedMemory& feed_memory() {
  static FeedMemory m;
  return m;
}

// One document through the memory of a feed that is down: while it is, the
// failure it answered is answered again at once.
std::string kept_download(const BnrSource& src, std::string_view path) {
  FeedMemory& m = feed_memory();
  if (auto failure = m.down(src.base_url, clock().now())) throw AppError::other(*failure);
  bool unreachable = false;
  try {
    std::string body = download(src, path, BnrVoice::Command, unreachable);
    m.mark_up(src.base_url);
    return body;
  } catch (const AppError& e) {
    if (unreachable) m.mark_down(src.base_url, clock().now(), e.text());
    throw;
  }
}

// A year's archive, from memory when it holds the date's publications.
std::string kept_archive(const BnrSource& src, int year, std::string_view date, std::string_view today) {
  FeedMemory& m = feed_memory();
  const std::string key = src.base_url + "|" + std::to_string(year);
  const bool past_year = year < std::stoi(std::string(today.substr(0, 4)));
  if (auto text = m.archive(key, date, past_year)) return std::move(*text);
  std::string text = kept_download(src, bnr_archive_path(year));
  // Only a whole feed document is kept: a broken one is the feed's fault of the moment.
  if (read_bnr_feed(text, "", date).usable) m.keep_archive(key, text, std::string(today));
  return text;
}

}  // namespace

std::optional<BnrRate> kept_bnr_rate(const BnrSource& src, std::string_view currency, std::string_view date) {
  if (text::iequals_ascii(currency, "RON")) return BnrRate{Decimal::from_int(1), std::string(date)};
  check_bnr_date(date);
  const std::string code = text::ascii_upper(text::trim(currency));
  const std::string today = dates::local_today_text();
  FeedMemory& m = feed_memory();
  const std::string key = src.base_url + "|" + code + "|" + std::string(date);
  if (auto kept = m.answer(key)) return *kept;
  int year = 0;
  std::from_chars(date.data(), date.data() + 4, year);
  const bool past_year = year < std::stoi(today.substr(0, 4));
  // The year's archive: the one in memory when it holds the day's
  // publications, else fetched. Only a date before the year's first
  // publication takes the year before's.
  const auto from_archive = [&](std::string text) {
    const BnrReading archive = read_bnr_feed(text, code, date);
    auto r = rate_in(archive, code, date);
    if (!r && year > 0 && !archive.publishes_by)
      r = rate_in(read_bnr_feed(kept_archive(src, year - 1, date, today), code, date), code, date);
    return r;
  };
  std::optional<BnrRate> found;
  if (auto text = m.archive(src.base_url + "|" + std::to_string(year), date, past_year)) {
    found = from_archive(std::move(*text));
  } else {
    // The daily file first, as the forms ask: one that cannot be fetched
    // ends the lookup (the archive is not tried on a feed that is down).
    found = rate_in(read_bnr_feed(kept_download(src, kBnrDailyPath), code, date), code, date);
    if (!found) found = from_archive(kept_archive(src, year, date, today));
  }
  // Final once its day is past, or once the day's own publication is out
  // (today's rate comes after 13:00 and may be asked again until then).
  if (date < today || (found && found->published == date)) m.keep_answer(key, found);
  return found;
}

Decimal bnr_rate_lookup(const BnrSource& src, std::string_view currency, std::string_view date, BnrVoice voice) {
  if (auto r = find_bnr_rate(src, currency, date, voice)) return r->rate;
  throw AppError::validation(bnr_not_found_text(currency, date));
}

}  // namespace tavorin::fx
