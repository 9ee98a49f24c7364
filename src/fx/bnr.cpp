#include "fx/bnr.h"

#include <charconv>
#include <cstdint>
#include <limits>

#include "db/settings.h"
#include "error/app_error.h"
#include "support/dates.h"
#include "support/http_client.h"
#include "support/text.h"
#include "support/xml_pull.h"

namespace tavorin::fx {

namespace {

bool same_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (text::ascii_upper(a[i]) != text::ascii_upper(b[i])) return false;
  return true;
}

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

// Whether the document has a publication dated on or before `date`.
bool publishes_by(std::string_view xml, std::string_view date) {
  support::XmlPull r(xml);
  for (;;) {
    const auto ev = r.next();
    if (ev == support::XmlPull::Event::Eof || ev == support::XmlPull::Event::Error) return false;
    if ((ev == support::XmlPull::Event::Start || ev == support::XmlPull::Event::Empty) && r.local_name() == "Cube") {
      const auto d = r.attribute("date");
      if (d && !d->empty() && *d <= date) return true;
    }
  }
}

}  // namespace

std::optional<BnrRate> parse_bnr_xml(std::string_view xml, std::string_view currency, std::string_view date) {
  support::XmlPull r(xml);
  std::string cube_date;
  bool in_range = false;
  bool matching = false;
  std::uint32_t multiplier = 1;
  std::optional<BnrRate> best;
  std::uint32_t best_multiplier = 1;
  for (;;) {
    const auto ev = r.next();
    if (ev == support::XmlPull::Event::Eof || ev == support::XmlPull::Event::Error) break;
    using E = support::XmlPull::Event;
    if (ev == E::Start || ev == E::Empty) {
      const auto name = r.local_name();
      if (name == "Cube") {
        cube_date = r.attribute("date").value_or("");
        in_range = ev == E::Start && !cube_date.empty() && cube_date <= date;
        matching = false;
      } else if (name == "Rate") {
        matching = false;
        if (ev == E::Start && in_range) {
          const auto cur = r.attribute("currency");
          if (cur && same_ascii_ci(*cur, currency)) {
            matching = true;
            multiplier = read_multiplier(r.attribute("multiplier"));
          }
        }
      }
    } else if (ev == E::End) {
      const auto name = r.local_name();
      if (name == "Cube") in_range = false;
      if (name == "Rate") matching = false;
    } else if ((ev == E::Text || ev == E::CData) && matching) {
      std::optional<std::string> resolved =
          ev == E::Text ? support::resolve_references(r.raw_text()) : std::optional<std::string>(r.raw_text());
      if (!resolved) {
        matching = false;
        continue;
      }
      const auto value = support::trim_xml_space(*resolved);
      if (value.empty()) continue;
      const auto d = Decimal::parse(value);
      matching = false;
      if (!d) continue;
      if (!best || cube_date > best->published) {
        best = BnrRate{*d, cube_date};
        best_multiplier = multiplier;
      }
    }
  }
  if (!best) return std::nullopt;
  if (best_multiplier != 1) {
    Decimal q = best->rate / Decimal::from_int(best_multiplier);
    if (q.scale() > 6) q = q.round_dp(6);
    best->rate = q;
  }
  return best;
}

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

std::optional<BnrRate> find_bnr_rate(const BnrSource& src, std::string_view currency, std::string_view date,
                                     BnrVoice voice) {
  if (same_ascii_ci(currency, "RON")) return BnrRate{Decimal::from_int(1), std::string(date)};
  check_bnr_date(date);
  std::optional<std::string> daily;
  if (voice == BnrVoice::Command) {
    daily = bnr_download(src, kBnrDailyPath, voice);
  } else {
    try {
      daily = bnr_download(src, kBnrDailyPath, voice);
    } catch (const AppError&) {
      // The archive holds the same publications; a failed daily file is not the answer.
    }
  }
  if (daily)
    if (auto r = parse_bnr_xml(*daily, currency, date)) return r;
  int year = 0;
  std::from_chars(date.data(), date.data() + 4, year);
  const std::string archive = bnr_download(src, bnr_archive_path(year), voice);
  if (auto r = parse_bnr_xml(archive, currency, date)) return r;
  // A date before the year's first publication (1 and 2 January) takes the
  // last publication of the year before.
  if (year > 0 && !publishes_by(archive, date))
    if (auto r = parse_bnr_xml(bnr_download(src, bnr_archive_path(year - 1), voice), currency, date)) return r;
  return std::nullopt;
}

Decimal bnr_rate_lookup(const BnrSource& src, std::string_view currency, std::string_view date, BnrVoice voice) {
  if (auto r = find_bnr_rate(src, currency, date, voice)) return r->rate;
  throw AppError::validation(bnr_not_found_text(currency, date));
}

}  // namespace tavorin::fx
