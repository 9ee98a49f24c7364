#include "fx/bnr.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "db/settings.h"
#include "error/app_error.h"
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

std::string bnr_download(const BnrSource& src, std::string_view path, BnrVoice voice) {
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
        throw AppError::other((cmd ? "Eroare citire răspuns BNR: " : "Eroare citire BNR: ") + std::string(e.what()));
      default: throw AppError::other("Eroare rețea BNR (" + url + "): " + e.what());
    }
  }
  if (reply.status < 200 || reply.status > 299)
    throw AppError::other((cmd ? "BNR a returnat HTTP " : "BNR HTTP ") + reply.status_text() + " pentru " + url);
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

Decimal bnr_rate_lookup(const BnrSource& src, std::string_view currency, std::string_view date, BnrVoice voice) {
  if (auto r = find_bnr_rate(src, currency, date, voice)) return r->rate;
  throw AppError::validation(bnr_not_found_text(currency, date));
}

}  // namespace tavorin::fx
