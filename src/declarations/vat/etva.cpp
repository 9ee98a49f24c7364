/*
 * Downloads the pre-filled VAT statement from ANAF, compares its figures with the company's own,
 * and sets the year's turnover against the cash-VAT ceiling. The download obtains a token, sends
 * the request, refreshes and resends once after a 401, then passes the body to etva_json_files.
 * The comparison and the ceiling check do not depend on the download or on each other: they work
 * on the figures handed in and return JSON. Money stays decimal until it is formatted, except for
 * the ceiling's running total, which is in whole lei.
 */
#include "declarations/vat/etva.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "anaf/client.h"
#include "anaf/http.h"
#include "anaf/tokens.h"
#include "ledger/fx_vat.h"
#include "support/fiscal_constants.h"
#include "support/json_args.h"
#include "support/log.h"
#include "support/text.h"
#include "support/fiscal_code.h"

namespace tavorin::decl {

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::anaf_decl::etva";
constexpr const char* kSendPrefix = "Cerere e-TVA decont eșuată: ";

std::string env_or(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  // A variable set to an empty string counts as unset. Trailing slashes are cut because the caller
  // appends a path that begins with one.
  std::string s = v && *v ? v : fallback;
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

std::string status_refusal(long status) {
  return "Eroare comunicare ANAF e-TVA (" + anaf::status_text(status) + "). Verificați perioada/permisiunile.";
}

// Two decimals, zero as "0.00".
std::string money(const Decimal& d) {
  // Rounding comes before the zero test, so -0.004 prints as "0.00" and never with a minus sign.
  const Decimal r = d.round_dp(2);
  return r.is_zero() ? "0.00" : r.to_fixed(2);
}

// Empty or unreadable text counts as zero, so a figure the user left out is compared as 0 instead
// of raising an error.
Decimal read_figure(std::string_view text) { return Decimal::parse(text::trim(text)).value_or(Decimal()); }

}  // namespace

std::string etva_base(bool test_mode) {
  return test_mode ? env_or("TAVORIN_ANAF_ETVA_TEST_BASE", "https://api.anaf.ro/test")
                   : env_or("TAVORIN_ANAF_ETVA_BASE", "https://api.anaf.ro");
}

std::vector<EtvaJsonFile> fetch_etva_precompletat(db::Pool& pool, std::mutex& token_lock, const db::Company& company,
                                                  std::int32_t an, std::uint32_t luna, bool test_mode) {
  std::string token = anaf::valid_access_token(pool, token_lock, company.id);
  anaf::AnafClient client;
  client.base_url = etva_base(test_mode);
  client.http = anaf::build_pinned_client(std::chrono::seconds(30), &client.build_error);
  const std::string url = client.base_url + "/decont/ws/v1/info?" +
                          anaf::form_encode({{"cui", fiscal::without_ro_prefix(company.cui)},
                                             {"an", std::to_string(an)},
                                             {"luna", std::to_string(luna)}});
  anaf::ReplyPolicy policy;
  policy.send_prefix = kSendPrefix;
  policy.rate_limited = status_refusal(429);
  policy.server_log = "e-TVA: eroare server ANAF";
  policy.other_log = "e-TVA: răspuns neașteptat";

  // Both attempts share the URL and the policy; only the bearer token differs.
  auto send = [&](const std::string& bearer) {
    return anaf::send_with_retries(client, anaf::HttpRequest{"GET", url, {}, {}}, bearer, policy);
  };
  anaf::Exchange ex = send(token);
  if (ex.kind == anaf::FailureKind::Unauthorized && !ex.ok()) {
    std::optional<std::string> fresh;
    try {
      // The refresh is given the token that was just refused. If it throws, the cause goes to the
      // log and the caller sees only the unauthorized error.
      fresh = anaf::force_token_refresh(pool, token_lock, company.id, token);
    } catch (const std::exception& e) {
      log::warn(kTarget, "Token refresh after 401 failed", {{"company", company.id}, {"error", e.what()}});
    }
    if (!fresh) throw AppError::other(anaf::kUnauthorized);
    ex = send(*fresh);
  }
  // Covers the first attempt and the one after a refresh alike: a second 401 ends here and is not
  // tried again.
  if (!ex.ok()) {
    switch (ex.kind) {
      case anaf::FailureKind::Unauthorized: throw AppError::other(anaf::kUnauthorized);
      case anaf::FailureKind::TooLarge: throw AppError::other(kEtvaTooLarge);
      case anaf::FailureKind::RateLimited:
      case anaf::FailureKind::ServerError:
      case anaf::FailureKind::OtherStatus: throw AppError::other(status_refusal(ex.status));
      // The remaining kinds carry their own message in ex.error.
      default: throw AppError::other(ex.error);
    }
  }
  // The body's size is checked before the archive is opened; the limits on unpacked data are
  // applied separately in etva_json_files.
  if (ex.response->body.size() > kEtvaMaxBody) throw AppError::other(kEtvaTooLarge);
  return etva_json_files(ex.response->body);
}

EtvaPrecompletat EtvaPrecompletat::decode(const Json& v) {
  args::expect_object(v, "EtvaPrecompletat");
  EtvaPrecompletat p;
  if (auto it = v.find("collectedVat"); it != v.end()) p.collected_vat = args::decode<std::string>(*it);
  if (auto it = v.find("deductibleVat"); it != v.end()) p.deductible_vat = args::decode<std::string>(*it);
  return p;
}

Json etva_reconciliation(std::string_view period_from, std::string_view period_to, const Decimal& collected,
                         const Decimal& deductible, const EtvaPrecompletat& p, bool cash_vat) {
  const Decimal pc = read_figure(p.collected_vat), pd = read_figure(p.deductible_vat);
  struct Line {
    const char* label;
    Decimal d, p;
  } lines[] = {{"TVA colectată", collected, pc},
               {"TVA deductibilă", deductible, pd},
               {"TVA de plată / de recuperat", collected - deductible, pc - pd}};
  const Json note = cash_vat ? Json("TVA la încasare: divergența față de precompletat (construit pe datele e-Factura, "
                                    "nu pe încasare) este așteptată.")
                             : Json(nullptr);
  Json out = Json::object();
  out["periodFrom"] = period_from;
  out["periodTo"] = period_to;
  Json arr = Json::array();
  bool any = false;
  for (const auto& l : lines) {
    // Positive when the company's own figure is the larger one.
    const Decimal diff = l.d - l.p;
    Decimal pct;
    // The percentage is relative to the pre-filled figure. When that is zero there is nothing to
    // divide by: a difference then counts as 100 percent, and no difference as 0.
    if (!l.p.is_zero()) pct = diff.abs() / l.p.abs() * Decimal::from_int(100);
    else if (!diff.is_zero()) pct = Decimal::from_int(100);
    // Both thresholds must be met: 30000 against 24000 differs by 6000 and 25 percent, so it is
    // significant; 106000 against 100000 also differs by 6000 but only 6 percent, so it is not.
    // The test uses the unrounded percentage: 19.96 is shown rounded to 20 yet stays below the
    // threshold.
    const bool significant = diff.abs() >= Decimal::from_int(5000) && pct >= Decimal::from_int(20);
    any = any || significant;
    Json o = Json::object();
    o["label"] = l.label;
    o["d300"] = money(l.d);
    o["precompletat"] = money(l.p);
    o["diff"] = money(diff);
    o["diffPct"] = pct.round_dp(1).to_string();
    o["significant"] = significant;
    o["note"] = note;
    arr.push_back(std::move(o));
  }
  out["lines"] = std::move(arr);
  out["anySignificant"] = any;
  out["cashVat"] = cash_vat;
  return out;
}

std::string plafon_window_start(std::string_view as_of) {
  // The cut after four bytes must not split a UTF-8 character, so a continuation byte in fifth
  // place gives the bare suffix; 'x' stands in when there is no fifth byte. "2024-05-31" gives
  // "2024-01-01".
  if (as_of.size() < 4 || text::is_continuation_byte(as_of.size() > 4 ? as_of[4] : 'x')) return "-01-01";
  return std::string(as_of.substr(0, 4)) + "-01-01";
}

Json cash_vat_plafon(bool on_cash_vat, const std::vector<invoicing::TurnoverInvoice>& invoices, std::string_view as_of) {
  // The map's key order is what makes the breach search below run from the earliest month to the
  // latest.
  std::map<std::string, Decimal> months;
  Decimal total;
  std::int64_t skipped = 0;
  for (const auto& inv : invoices) {
    const auto rate = ledger::usable_rate(inv.exchange_rate);
    if (ledger::lacks_usable_rate(inv.currency, rate)) {
      ++skipped;
      continue;
    }
    const Decimal lei = ledger::amount_in_ron(inv.subtotal, inv.currency, rate);
    months[inv.month] += lei;
    total += lei;
  }
  const auto ceiling = fiscal::ceiling_on(fiscal::Ceiling::CashVat, as_of);
  const std::int64_t plafon = ceiling ? ceiling->amount.to_int64().value_or(0) : 0;

  std::optional<std::string> breach;
  std::int64_t running = 0;
  for (const auto& [ym, sum] : months) {
    const std::int64_t whole = sum.round_dp(0).to_int64().value_or(0);
    // On overflow the total stays at the limit on the side of the month just added, instead of
    // wrapping round and changing sign.
    if (__builtin_add_overflow(running, whole, &running))
      running = whole > 0 ? INT64_MAX : INT64_MIN;
    // Only a total strictly above the ceiling is a breach; reaching it exactly is not. The search
    // ends at the first such month, even if later credits bring the total down again.
    if (running > plafon) {
      breach = ym;
      break;
    }
  }
  Json out = Json::object();
  out["onCashVat"] = on_cash_vat;
  out["caRon"] = total.round_dp(2).to_fixed(2);  // "1000000.00" whatever the invoices stored ("1000000")
  out["plafonLei"] = plafon;
  out["exceeded"] = breach.has_value();
  Json breach_month = nullptr, deadline = nullptr, stops = nullptr;
  if (breach) {
    const std::string& b = *breach;
    const long long y = b.size() >= 4 ? std::strtoll(b.substr(0, 4).c_str(), nullptr, 10) : 0;
    const long m = b.size() >= 7 ? std::strtol(b.substr(5, 2).c_str(), nullptr, 10) : 0;
    // Both dates fall in the month after the breach, and December moves into the next year:
    // "2024-12" gives 2025-01-20 and 2025-01-31.
    const long long ny = m == 12 ? y + 1 : y;
    const long nm = m == 12 ? 1 : m + 1;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02ld-20", ny, nm);
    breach_month = b;
    deadline = std::string(buf);
    const std::chrono::year_month next{std::chrono::year{static_cast<int>(ny)},
                                       std::chrono::month{static_cast<unsigned>(nm)}};
    // The calendar supplies the month's length: a breach in "2024-01" gives 2024-02-29.
    const std::chrono::year_month_day last{next / std::chrono::last};
    if (next.ok() && last.ok()) {
      std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(last.year()),
                    static_cast<unsigned>(last.month()), static_cast<unsigned>(last.day()));
      stops = std::string(buf);
    } else {
      // An empty string marks a breach whose following month is no valid date; null is kept for no
      // breach at all.
      stops = "";
    }
  }
  out["breachMonth"] = breach_month;
  out["notificareDeadline"] = deadline;
  out["cashVatStopsAfter"] = stops;
  out["skippedNoRate"] = skipped;
  return out;
}

}  // namespace tavorin::decl
