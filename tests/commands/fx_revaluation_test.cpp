// The BNR rates and the month-end revaluation through the dispatcher, against
// a local fake of the BNR feed over HTTPS: the feed reader, the download's
// refusals, the lookup's roads, and a company's months revalued and chained.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <future>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "fakes/bnr_fake.h"
#include "fx/bnr.h"
#include "fx/fx_revaluation.h"
#include "support/app_fixture.h"
#include "support/books/books.h"
#include "support/decimal.h"
#include "support/fiscal_constants.h"
#include "support/test_hooks.h"
#include "support/serve_process.h"
#include "db/sqlite.h"

namespace tavorin {
namespace {

using fakes::FakeBnr;
using fixture::exec;
using fixture::q_int;
using fixture::q_text;
using fixture::TestApp;

std::string compact(const Json& j) { return j.dump(); }

// ---- the feed reader ---------------------------------------------------------------

TEST(BnrFeed, PicksTheLatestPublicationOnOrBeforeTheDateInAnyNamespace) {
  const std::string archive = FakeBnr::archive_xml({
      {"2025-11-13", {{"EUR", "5.0700"}, {"HUF", "1.2991", 100}}},
      {"2025-11-14", {{"EUR", "5.0812"}, {"HUF", "1.3100", 100}, {"JPY", "2.9000", 100}}},
      {"2025-11-14", {{"EUR", "9.9999"}}},  // a second set of the same day: the first stands
      {"2025-11-17", {{"EUR", "5.0900"}}},
  });
  struct Case {
    const char* currency;
    const char* date;
    const char* want;  // "" = none
  } cases[] = {
      {"EUR", "2025-11-15", "5.0812|2025-11-14"},  // Saturday: the Friday before
      {"eur", "2025-11-14", "5.0812|2025-11-14"},
      {"EUR", "2025-12-31", "5.0900|2025-11-17"},  // after the last publication: the last one
      {"EUR", "2025-11-12", ""},
      {"HUF", "2025-11-13", "0.012991|2025-11-13"},  // per 100 units, exactly
      {"JPY", "2025-11-20", "0.0290|2025-11-14"},
      {"USD", "2025-11-20", ""},
      {"EURO", "2025-11-20", ""},
  };
  for (const auto& c : cases) {
    const auto r = fx::parse_bnr_xml(archive, c.currency, c.date);
    EXPECT_EQ(r ? r->rate.to_string() + "|" + r->published : "", c.want) << c.currency << " " << c.date;
  }
  // The daily file's shape: several lines, the http namespace, a prefix.
  const std::string daily = FakeBnr::daily_xml({"2026-01-30", {{"EUR", "4.9771"}}});
  EXPECT_EQ(fx::parse_bnr_xml(daily, "EUR", "2026-01-30")->rate.to_string(), "4.9771");
  const std::string prefixed =
      R"(<b:DataSet xmlns:b="https://www.bnr.ro/xsd"><b:Body><b:Cube date="2026-01-05"><b:Rate currency="EUR"> 5.0 &#x30;1 </b:Rate></b:Cube></b:Body></b:DataSet>)";
  EXPECT_FALSE(fx::parse_bnr_xml(prefixed, "EUR", "2026-01-05"));  // "5.0 01" is no decimal
  const std::string spaced =
      R"(<b:DataSet xmlns:b="https://www.bnr.ro/xsd"><b:Cube date="2026-01-05"><b:Rate currency="EUR"> 5.0&#x30;1 </b:Rate></b:Cube></b:DataSet>)";
  EXPECT_EQ(fx::parse_bnr_xml(spaced, "EUR", "2026-01-05")->rate.to_string(), "5.001");
}

TEST(BnrFeed, AMultiplierThatIsNoPositiveWholeNumberCountsAsOne) {
  for (const char* m : {"0", "abc", "-1", "", "4294967296"}) {
    const std::string x = std::string(R"(<DataSet><Cube date="2026-01-05"><Rate currency="HUF" multiplier=")") + m +
                          R"(">1.2991</Rate></Cube></DataSet>)";
    EXPECT_EQ(fx::parse_bnr_xml(x, "HUF", "2026-01-05")->rate.to_string(), "1.2991") << m;
  }
  const std::string plus = R"(<DataSet><Cube date="2026-01-05"><Rate currency="HUF" multiplier="+100">1.2991</Rate></Cube></DataSet>)";
  EXPECT_EQ(fx::parse_bnr_xml(plus, "HUF", "2026-01-05")->rate.to_string(), "0.012991");
}

// A document that is no whole feed document is a failure of the feed, and the
// value of the latest publication must be a rate: what was read before a
// fault, or an older publication, never stands in for it.
TEST(BnrFeed, OnlyAWholeFeedWithAUsableLatestValueGivesARate) {
  auto doc = [](const std::string& cubes) { return "<?xml version=\"1.0\"?><DataSet><Body>" + cubes + "</Body></DataSet>"; };
  auto eur = [](const std::string& date, const std::string& value) {
    return "<Cube date=\"" + date + "\"><Rate currency=\"EUR\">" + value + "</Rate></Cube>";
  };
  const std::string good = eur("2026-01-05", "4.9771");
  struct Case {
    std::string name, xml, want;  // "unusable", "bad «…»", "none", or rate|published
  } cases[] = {
      {"whole", doc(good), "4.9771|2026-01-05"},
      {"an HTML page", "<!DOCTYPE html><html><body>Mentenanță</body></html>", "unusable"},
      {"HTML without a doctype", "<html><body><p>Cube</p></body></html>", "unusable"},
      {"cut off", doc(good).substr(0, 80), "unusable"},
      {"a fault after the rate", "<DataSet>" + good + "<Cube date=\"2026-01-06\"><Rate currency=EUR>5.1</Rate></Cube></DataSet>",
       "unusable"},
      {"empty", "", "unusable"},
      {"no publication yet", "<DataSet><Header/><Body/></DataSet>", "none"},
      {"zero", doc(eur("2026-01-05", "0")), "bad «0»"},
      {"negative", doc(eur("2026-01-05", "-4.97")), "bad «-4.97»"},
      {"an exponent", doc(eur("2026-01-05", "1e20")), "bad «1e20»"},
      {"huge", doc(eur("2026-01-05", "100000000000000000000")), "bad «100000000000000000000»"},
      {"no value", doc(eur("2026-01-05", "")), "bad «»"},
      {"markup in the value", doc(eur("2026-01-05", "4.<b>9</b>")), "bad «4.9»"},
      {"words", doc(eur("2026-01-05", "indisponibil")), "bad «indisponibil»"},
      {"below the range per unit", doc(R"(<Cube date="2026-01-05"><Rate currency="EUR" multiplier="100">0.00001</Rate></Cube>)"),
       "bad «0.00001»"},
      {"an older bad value", doc(eur("2026-01-02", "0") + good), "4.9771|2026-01-05"},
      // A bad value on the latest day is not passed over for the day before.
      {"a bad latest value", doc(good + eur("2026-01-06", "-1")), "bad «-1»"},
  };
  for (const auto& c : cases) {
    const auto r = fx::read_bnr_feed(c.xml, "EUR", "2026-01-09");
    const std::string got = !r.usable        ? "unusable"
                            : r.bad_value    ? "bad «" + *r.bad_value + "»"
                            : r.rate         ? r.rate->rate.to_string() + "|" + r.rate->published
                                             : "none";
    EXPECT_EQ(got, c.want) << c.name;
    EXPECT_EQ(fx::parse_bnr_xml(c.xml, "EUR", "2026-01-09").has_value(), got.find('|') != std::string::npos) << c.name;
  }
  // The range and the distance from an earlier rate.
  auto d = [](const char* s) { return support::Decimal::parse_or_zero(s); };
  EXPECT_TRUE(fx::bnr_rate_in_range(d("0.000270")));   // a rupiah
  EXPECT_TRUE(fx::bnr_rate_in_range(d("612.5000")));   // a gram of gold
  EXPECT_FALSE(fx::bnr_rate_in_range(d("0.0000009")));
  EXPECT_FALSE(fx::bnr_rate_in_range(d("100000.01")));
  EXPECT_TRUE(fx::bnr_rate_plausible(d("19.9084"), d("4.9771")));   // exactly four times
  EXPECT_FALSE(fx::bnr_rate_plausible(d("19.9085"), d("4.9771")));
  EXPECT_TRUE(fx::bnr_rate_plausible(d("1.2443"), d("4.9771")));
  EXPECT_FALSE(fx::bnr_rate_plausible(d("0.4977"), d("4.9771")));  // a decimal point moved
  EXPECT_TRUE(fx::bnr_rate_plausible(d("0.4977"), d("0")));        // nothing sound to compare with
}

// The publication a day is held to: the latest one before it that quotes the
// currency with a usable value (of two of the same date the first read).
TEST(BnrFeed, TheNeighbourIsThePublicationBeforeTheChosenOneWithAUsableValue) {
  const std::string xml =
      R"(<DataSet><Body><Cube date="2026-01-28"><Rate currency="EUR">4.9771</Rate><Rate currency="HUF" )"
      R"(multiplier="100">1.2991</Rate></Cube><Cube date="2026-01-29"><Rate currency="EUR">5.9726</Rate>)"
      R"(<Rate currency="HUF" multiplier="100">bad</Rate></Cube><Cube date="2026-01-29"><Rate currency="EUR">)"
      R"(4.9800</Rate></Cube><Cube date="2026-01-30"><Rate currency="EUR">4.9780</Rate><Rate currency="HUF" )"
      R"(multiplier="100">1.3000</Rate></Cube></Body></DataSet>)";
  auto neighbour = [&](const char* currency, const char* date) {
    const auto r = fx::read_bnr_feed(xml, currency, date);
    return r.neighbour ? r.neighbour->published + " " + r.neighbour->rate.to_string() : std::string("none");
  };
  EXPECT_EQ(neighbour("EUR", "2026-01-30"), "2026-01-29 5.9726");
  EXPECT_EQ(neighbour("HUF", "2026-01-30"), "2026-01-28 0.012991");
  EXPECT_EQ(neighbour("EUR", "2026-01-29"), "2026-01-28 4.9771");
  EXPECT_EQ(neighbour("EUR", "2026-01-28"), "none");
  // The daily file holds one publication: nothing to hold it to there.
  EXPECT_EQ(fx::read_bnr_feed(FakeBnr::daily_xml({"2026-01-30", {{"EUR", "4.9780"}}}), "EUR", "2026-01-30").neighbour.has_value(),
            false);
}

// ---- the download and the lookup ------------------------------------------------------

// A feed of 2025 and 2026 as BNR publishes it: no publication on 1 and 2
// January; EUR moves by month so that the month ends tell apart.
struct Feed {
  FakeBnr bnr;
  fx::BnrSource src;
  Feed() {
    src.base_url = bnr.base();
    src.ca_file = bnr.ca_file();
    src.time_limit = std::chrono::milliseconds(3000);
    auto y2025 = FakeBnr::weekdays(2025, {{"EUR", "5.0800"}, {"USD", "4.4000"}}, "2025-01-03", "");
    for (auto& p : y2025)
      if (p.date == "2025-11-14") p.rates[0].value = "5.0812";
    bnr.set_document(FakeBnr::archive_path(2025), FakeBnr::archive_xml(y2025));
    auto y2026 = FakeBnr::weekdays(2026, {{"EUR", "4.9771"}, {"USD", "4.3000"}, {"HUF", "1.2991", 100}},
                                   "2026-01-05", "2026-12-14");
    for (auto& p : y2026) {
      if (p.date >= "2026-02") p.rates[0].value = "4.9800";
      if (p.date >= "2026-03") p.rates[0].value = "4.9500";
      if (p.date >= "2026-04") p.rates[0].value = "5.0000";
    }
    bnr.set_document(FakeBnr::archive_path(2026), FakeBnr::archive_xml(y2026));
    bnr.set_document(FakeBnr::daily_path(),
                     FakeBnr::daily_xml({"2026-12-15", {{"EUR", "5.0900"}, {"HUF", "1.3000", 100}}}));
  }
};

// The command reads its address from the environment, as the walks set it.
struct CommandFeed : Feed {
  TestApp t;
  CommandFeed() {
    setenv("TAVORIN_BNR_BASE_URL", bnr.base().c_str(), 1);
    setenv("TAVORIN_BNR_CA_FILE", bnr.ca_file().c_str(), 1);
    setenv("TAVORIN_BNR_TIMEOUT_MS", "3000", 1);
    t.sign_in("admin");
  }
  ~CommandFeed() {
    unsetenv("TAVORIN_BNR_BASE_URL");
    unsetenv("TAVORIN_BNR_CA_FILE");
    unsetenv("TAVORIN_BNR_TIMEOUT_MS");
  }
  std::string fetch(const std::string& currency, const std::string& date) {
    auto r = t.call("fetch_bnr_rate", {{"currency", currency}, {"date", date}});
    return r.ok ? r.value.dump() : r.value.value("message", r.value.dump());
  }
  std::string asked() {
    std::string out;
    for (const auto& p : bnr.requests()) out += (out.empty() ? "" : " ") + p;
    bnr.clear_requests();
    return out;
  }
};

TEST(BnrRates, TheCommandAnswersTheRateOfTheDateFromTheDailyFileOrTheArchives) {
  CommandFeed f;
  const std::string daily = "/nbrfxrates.xml";
  const std::string a25 = "/files/xml/years/nbrfxrates2025.xml", a26 = "/files/xml/years/nbrfxrates2026.xml";
  struct Case {
    std::string currency, date, want, asked;
  } cases[] = {
      {"ron", "abc", "Date invalide: Data cursului invalidă: 'abc' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).", ""},
      {"Ron", "2026-01-05", "1", ""},
      {"eur", "2026-12-15", "5.09", daily},
      {"EUR", "2026-12-19", "5.09", daily},                             // a later Saturday: the latest publication
      {"EUR", "2025-11-15", "5.0812", daily + " " + a25},               // a past Saturday: its Friday
      {"EUR", "2026-01-30", "4.9771", daily + " " + a26},
      {"HUF", "2026-06-01", "0.012991", daily + " " + a26},
      {"EUR", "2026-01-02", "5.08", daily + " " + a26 + " " + a25},     // before the year's first publication
      {"XYZ", "2026-03-02", "Date invalide: Cursul BNR pentru XYZ la 2026-03-02 nu a fost găsit", daily + " " + a26},
      {"EUR", "26-01-05", "Date invalide: Data cursului invalidă: '26-01-05' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).", ""},
      {"EUR", "abc", "Date invalide: Data cursului invalidă: 'abc' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).", ""},
      {"EUR", "2026/01/05", "Date invalide: Data cursului invalidă: '2026/01/05' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).", ""},
      {"EUR", "2026-02-30", "Date invalide: Data cursului invalidă: '2026-02-30' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(f.fetch(c.currency, c.date), c.want) << c.currency << " " << c.date;
    EXPECT_EQ(f.asked(), c.asked) << c.currency << " " << c.date;
  }
}

// A day of the feed a fifth off the publication before it is a misplaced
// point or another currency's figure, never a rate the books take. The
// largest move of a currency the books mostly hold between two publications
// was the franc's 18.6 % of 15 January 2015; another currency may move more
// (the rouble lost a third within ten days of March 2022), but not by half.
TEST(BnrRates, ADayTooFarFromThePublicationBeforeItIsRefused) {
  CommandFeed f;
  const std::string a26 = "/files/xml/years/nbrfxrates2026.xml";
  auto year = [&](const std::string& eur, const std::string& try_) {
    auto pubs = FakeBnr::weekdays(2026, {{"EUR", "4.9771"}, {"TRY", "0.1200"}}, "2026-01-05", "2026-12-14");
    for (auto& p : pubs)
      if (p.date == "2026-03-10") {
        p.rates[0].value = eur;
        p.rates[1].value = try_;
      }
    f.bnr.set_document(a26, FakeBnr::archive_xml(pubs));
  };
  struct Case {
    std::string eur, try_, want_eur, want_try;
  } cases[] = {
      {"5.9726", "0.1799",  // +20.0 % and +49.9 %
       "Cursul BNR pentru EUR la 2026-03-10 (5.9726) nu este plauzibil față de cursul din 2026-03-09 (4.9771).",
       "0.1799"},
      {"4.1475", "0.1800",  // the day before a fifth above it, and +50 %
       "Cursul BNR pentru EUR la 2026-03-10 (4.1475) nu este plauzibil față de cursul din 2026-03-09 (4.9771).",
       "Cursul BNR pentru TRY la 2026-03-10 (0.1800) nu este plauzibil față de cursul din 2026-03-09 (0.1200)."},
      {"5.9227", "0.0801", "5.9227", "0.0801"},  // +19.0 %, and the day before 49.8 % above
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.eur + " " + c.try_);
    year(c.eur, c.try_);
    EXPECT_EQ(f.fetch("EUR", "2026-03-10"), c.want_eur);
    EXPECT_EQ(f.fetch("TRY", "2026-03-10"), c.want_try);
  }
  // The day before is held to its own neighbour; the day after, back where it
  // was, is as far from the leap as the leap from it.
  year("5.9726", "0.1200");
  EXPECT_EQ(f.fetch("EUR", "2026-03-09"), "4.9771");
  EXPECT_EQ(f.fetch("EUR", "2026-03-11"),
            "Cursul BNR pentru EUR la 2026-03-11 (4.9771) nu este plauzibil față de cursul din 2026-03-10 (5.9726).");
}

TEST(BnrRates, FailedDownloadsAreReportedWithTheirStatusAndNeverFollowed) {
  CommandFeed f;
  const std::string url = f.bnr.base() + "/nbrfxrates.xml";
  FakeBnr::Reply r404;
  r404.status = 404;
  r404.body = "<html>nope</html>";
  f.bnr.script("/nbrfxrates.xml", r404);
  EXPECT_EQ(f.fetch("EUR", "2026-12-15"), "BNR a returnat HTTP 404 Not Found pentru " + url);
  f.asked();
  // The lookup of the revaluation reads the archive instead.
  EXPECT_EQ(fx::bnr_rate_lookup(f.src, "EUR", "2026-01-30").to_string(), "4.9771");
  EXPECT_EQ(f.asked(), "/nbrfxrates.xml /files/xml/years/nbrfxrates2026.xml");

  FakeBnr::Reply moved;
  moved.status = 302;
  moved.headers = {{"Location", "/files/xml/years/nbrfxrates2026.xml"}};
  moved.body = "<html><body>Moved</body></html>";
  moved.content_type = "text/html";
  f.bnr.script("/nbrfxrates.xml", moved);
  EXPECT_EQ(f.fetch("EUR", "2026-12-15"), "BNR a returnat HTTP 302 Found pentru " + url);
  EXPECT_EQ(f.asked(), "/nbrfxrates.xml");

  FakeBnr::Reply e500;
  e500.status = 500;
  f.bnr.script("/files/xml/years/nbrfxrates2026.xml", e500);
  f.bnr.unscript("/nbrfxrates.xml");
  try {
    fx::bnr_rate_lookup(f.src, "EUR", "2026-01-30");
    ADD_FAILURE() << "no failure";
  } catch (const AppError& e) {
    EXPECT_EQ(e.text(), "BNR HTTP 500 Internal Server Error pentru " + f.bnr.base() +
                                         "/files/xml/years/nbrfxrates2026.xml");
  }
}

TEST(BnrRates, BodiesUpToTheCapAreReadAndLargerOnesRefusedReadOrAnnounced) {
  Feed f;
  f.src.time_limit = std::chrono::milliseconds(60000);  // 25 MiB over TLS on a loaded machine
  auto message = [&](const std::string& path, fx::BnrVoice v) {
    try {
      return "read " + std::to_string(fx::bnr_download(f.src, path, v).size());
    } catch (const AppError& e) {
      return e.text();
    }
  };
  FakeBnr::Reply at_cap;
  at_cap.body.assign(fx::kBnrMaxBody, 'a');
  f.bnr.script("/at", at_cap);
  FakeBnr::Reply over = at_cap;
  over.body.push_back('a');
  f.bnr.script("/over", over);
  FakeBnr::Reply announced;
  announced.delivery = FakeBnr::Reply::Delivery::AnnouncedOnly;
  announced.announced = fx::kBnrMaxBody + 1;
  f.bnr.script("/announced", announced);
  FakeBnr::Reply latin;
  latin.body = "<DataSet>Bucure\xBAti</DataSet>";
  f.bnr.script("/latin", latin);
  EXPECT_EQ(message("/at", fx::BnrVoice::Lookup), "read 26214400");
  EXPECT_EQ(message("/over", fx::BnrVoice::Lookup), "Răspuns BNR prea mare (>25 MiB)");
  EXPECT_EQ(message("/over", fx::BnrVoice::Command), "Răspuns BNR prea mare (peste 25 MiB) — descărcare respinsă.");
  EXPECT_EQ(message("/announced", fx::BnrVoice::Command),
            "Răspuns BNR prea mare (peste 25 MiB) — descărcare respinsă.");
  EXPECT_EQ(message("/latin", fx::BnrVoice::Lookup), "Răspuns BNR non-UTF-8: secvență invalidă la octetul 15");
}

TEST(BnrRates, AStalledDailyFileLeavesTheLookupTheArchiveAndTheCommandTheNetworkText) {
  CommandFeed f;
  setenv("TAVORIN_BNR_TIMEOUT_MS", "300", 1);
  f.src.time_limit = std::chrono::milliseconds(300);
  FakeBnr::Reply stall;
  stall.delivery = FakeBnr::Reply::Delivery::Stall;
  f.bnr.script("/nbrfxrates.xml", stall);
  EXPECT_EQ(fx::bnr_rate_lookup(f.src, "EUR", "2026-01-30").to_string(), "4.9771");
  EXPECT_EQ(f.fetch("EUR", "2026-01-30"),
            "Eroare rețea BNR (" + f.bnr.base() + "/nbrfxrates.xml): no complete reply within 300 ms");
  // A trickle that outlasts the limit is the same failure.
  FakeBnr::Reply trickle;
  trickle.delivery = FakeBnr::Reply::Delivery::Trickle;
  trickle.body = FakeBnr::daily_xml({"2026-12-15", {{"EUR", "5.0900"}}});
  trickle.gap = std::chrono::milliseconds(20);
  f.bnr.script("/nbrfxrates.xml", trickle);
  EXPECT_EQ(f.fetch("EUR", "2026-12-15"),
            "Eroare rețea BNR (" + f.bnr.base() + "/nbrfxrates.xml): no complete reply within 300 ms");
  // Nothing listening.
  fx::BnrSource refused = f.src;
  refused.base_url = "https://127.0.0.1:1";
  try {
    fx::bnr_rate_lookup(refused, "EUR", "2026-01-30");
    ADD_FAILURE() << "no failure";
  } catch (const AppError& e) {
    EXPECT_EQ(e.text().rfind("Eroare rețea BNR (https://127.0.0.1:1/files/xml/years/nbrfxrates2026.xml): ", 0), 0u)
        << e.text();
  }
}

// The current year's files broken the ways a server or a feed breaks: the
// command and the lookup refuse, naming the date or the value, and never go
// to the year before; only a date before the year's first publication does.
TEST(BnrRates, ABrokenFeedIsRefusedAndNeverAnsweredFromTheYearBefore) {
  CommandFeed f;
  const std::string daily = "/nbrfxrates.xml";
  const std::string a25 = "/files/xml/years/nbrfxrates2025.xml", a26 = "/files/xml/years/nbrfxrates2026.xml";
  FakeBnr::Reply html;
  html.body = "<!DOCTYPE html><html><head><title>BNR</title></head><body>Pagina nu este disponibilă</body></html>";
  html.content_type = "text/html";
  auto lookup = [&](const std::string& date) {
    try {
      return fx::bnr_rate_lookup(f.src, "EUR", date).to_string();
    } catch (const AppError& e) {
      return e.text();
    }
  };
  auto with_eur = [](const std::string& value) {
    auto pubs = FakeBnr::weekdays(2026, {{"EUR", "4.9771"}, {"USD", "4.3000"}}, "2026-01-05", "2026-12-14");
    for (auto& p : pubs)
      if (p.date == "2026-01-30") p.rates[0].value = value;
    return FakeBnr::archive_xml(pubs);
  };
  struct Case {
    std::string name;
    std::optional<std::string> daily_body, archive_body;  // none: the feed's own
    bool html_daily = false, html_archive = false;
    std::string date, want, asked, lookup;
  } cases[] = {
      {"an HTML page for both files of the year", {}, {}, true, true, "2026-01-30",
       "Cursul BNR pentru 2026-01-30 nu a putut fi citit", daily, "Cursul BNR pentru 2026-01-30 nu a putut fi citit"},
      {"an HTML archive", {}, {}, false, true, "2026-01-30", "Cursul BNR pentru 2026-01-30 nu a putut fi citit",
       daily + " " + a26, "Cursul BNR pentru 2026-01-30 nu a putut fi citit"},
      // The lookup takes the archive of the same year when the daily file is a page.
      {"an HTML daily file", {}, {}, true, false, "2026-01-30", "Cursul BNR pentru 2026-01-30 nu a putut fi citit",
       daily, "4.9771"},
      {"a zero rate", {}, with_eur("0"), false, false, "2026-01-30",
       "Cursul BNR pentru EUR la 2026-01-30 nu este valid: «0»", daily + " " + a26,
       "Cursul BNR pentru EUR la 2026-01-30 nu este valid: «0»"},
      {"a negative rate", {}, with_eur("-4.97"), false, false, "2026-02-01",  // a Sunday: the Friday's value
       "Cursul BNR pentru EUR la 2026-02-01 nu este valid: «-4.97»", daily + " " + a26,
       "Cursul BNR pentru EUR la 2026-02-01 nu este valid: «-4.97»"},
      {"1e20", {}, with_eur("1e20"), false, false, "2026-01-30",
       "Cursul BNR pentru EUR la 2026-01-30 nu este valid: «1e20»", daily + " " + a26,
       "Cursul BNR pentru EUR la 2026-01-30 nu este valid: «1e20»"},
      {"10^20 written out", {}, with_eur("100000000000000000000"), false, false, "2026-01-30",
       "Cursul BNR pentru EUR la 2026-01-30 nu este valid: «100000000000000000000»", daily + " " + a26,
       "Cursul BNR pentru EUR la 2026-01-30 nu este valid: «100000000000000000000»"},
      {"a zero in the daily file", FakeBnr::daily_xml({"2026-12-15", {{"EUR", "0.0000"}}}), {}, false, false,
       "2026-12-15", "Cursul BNR pentru EUR la 2026-12-15 nu este valid: «0.0000»", daily,
       "Cursul BNR pentru EUR la 2026-12-15 nu este valid: «0.0000»"},
      // The neighbouring days of a bad one are read as they are.
      {"the day before a bad one", {}, with_eur("0"), false, false, "2026-01-29", "4.9771", daily + " " + a26,
       "4.9771"},
      // Before the year's first publication: the year before's last rate.
      {"1 January", {}, {}, false, false, "2026-01-01", "5.08", daily + " " + a26 + " " + a25, "5.0800"},
      {"1 January, the new archive still empty", {}, FakeBnr::archive_xml({}), false, false, "2026-01-01", "5.08",
       daily + " " + a26 + " " + a25, "5.0800"},
      {"1 January, the old archive a page", {}, {}, false, false, "2026-01-01",
       "Cursul BNR pentru 2026-01-01 nu a putut fi citit", daily + " " + a26 + " " + a25,
       "Cursul BNR pentru 2026-01-01 nu a putut fi citit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f.bnr.unscript(daily);
    f.bnr.unscript(a25);
    f.bnr.unscript(a26);
    f.bnr.set_document(daily, FakeBnr::daily_xml({"2026-12-15", {{"EUR", "5.0900"}, {"HUF", "1.3000", 100}}}));
    f.bnr.set_document(a26, FakeBnr::archive_xml(FakeBnr::weekdays(
                                2026, {{"EUR", "4.9771"}, {"USD", "4.3000"}}, "2026-01-05", "2026-12-14")));
    if (c.daily_body) f.bnr.set_document(daily, *c.daily_body);
    if (c.archive_body) f.bnr.set_document(a26, *c.archive_body);
    if (c.html_daily) f.bnr.script(daily, html);
    if (c.html_archive) f.bnr.script(a26, html);
    if (c.name == "1 January, the old archive a page") f.bnr.script(a25, html);
    EXPECT_EQ(f.fetch("EUR", c.date), c.want);
    EXPECT_EQ(f.asked(), c.asked);
    EXPECT_EQ(lookup(c.date), c.lookup);
    f.asked();
  }
}

// ---- the month-end revaluation ---------------------------------------------------------

TEST(FxRevaluation, TheMonthEndIsTheLastWeekdayAndBadPeriodsAreRefusedBeforeAnythingIsRead) {
  struct Case {
    const char* period;
    const char* want;
  } cases[] = {
      {"2026-01", "2026-01-30"},
      {"2025-08", "2025-08-29"},
      {"2024-02", "2024-02-29"},
      {"2026-05", "2026-05-29"},
      {"2026-1", "Perioadă invalidă «2026-1» — formatul așteptat este YYYY-MM."},
      {"2026/01", "Perioadă invalidă «2026/01» — formatul așteptat este YYYY-MM."},
      {"--2026-", "Perioadă invalidă «--2026-» — formatul așteptat este YYYY-MM."},
      {"-202601", "Anul din perioadă invalid: «»"},
      {"2026-13", "Perioadă în afara intervalului valid: «2026-13»"},
      {"1899-12", "Perioadă în afara intervalului valid: «1899-12»"},
      {"02026-1", "Perioadă invalidă «02026-1» — formatul așteptat este YYYY-MM."},
  };
  for (const auto& c : cases) {
    std::string got;
    try {
      fx::check_period_form(c.period);
      got = fx::month_end_banking_day(c.period);
    } catch (const AppError& e) {
      got = e.text();
    }
    EXPECT_EQ(got, c.want) << c.period;
  }
}

TEST(FxRevaluation, NoteLinesFollowTheSidesOfTheDifferences) {
  using fx::FxInvoiceRevaluation;
  using fx::FxTreasuryRevaluation;
  auto d = [](const char* s) { return support::Decimal::parse_or_zero(s); };
  std::vector<FxInvoiceRevaluation> inv = {
      {"a", "EUR", "123456", "ISSUED", d("600"), d("4.9771"), d("4.95"), d("2986.26"), d("2970"), d("16.26")},
      {"b", "EUR", "RO9", "ISSUED", {}, {}, {}, {}, {}, d("-5.00")},
      {"c", "EUR", "RO8", "RECEIVED", {}, {}, {}, {}, {}, d("-3.00")},
      {"e", "EUR", "RO8", "RECEIVED", {}, {}, {}, {}, {}, d("2.00")},
  };
  std::vector<FxTreasuryRevaluation> tr = {{"5124", "EUR", "BANK", "5124", {}, {}, {}, {}, d("-45.80")},
                                           {"5314", "USD", "CASH", "5314", {}, {}, {}, {}, d("1.10")}};
  std::string got;
  for (const auto& l : fx::fx_note_lines(inv, tr))
    got += l.account_code + " " + l.debit.to_string() + "/" + l.credit.to_string() + " " +
           l.partner_cui.value_or("-") + " " + l.currency.value_or("-") + "\n";
  EXPECT_EQ(got,
            "4111 16.26/0 123456 -\n"
            "4111 0/5.00 RO9 -\n"
            "401 3.00/0 RO8 -\n"
            "401 0/2.00 RO8 -\n"
            "5124 0/45.80 - EUR\n"
            "5314 1.10/0 - USD\n"
            "665 52.80/0 - -\n"
            "765 0/20.36 - -\n");
}

// A company with its customers (the first of fiscal code 1234565) and the BNR fake; its invoices and payments made
// through the commands (issued ones marked validated, received ones through the
// SPV inbox) and booked by the month's ledger generation (book()), its money in
// a foreign currency by the payments of a partner of its own (money()).
struct Books : CommandFeed {
  books::Books bk{t};
  std::string co = bk.co;
  std::map<std::string, std::string> partners;  // "k-1" → its contact id
  std::map<std::string, std::string> issue_dates;
  std::vector<std::string> manual;  // the manual journals' ids
  std::vector<std::pair<std::string, std::string>> money_payments;  // ("issued" or "received", the payment's id)
  int next = 1;
  bool chart = false;
  Books() { partners["k-1"] = bk.partner().name("Client SRL").cui("1234565").make(); }
  const std::string& partner(const std::string& label) {
    if (!partners.count(label))
      partners[label] = label == "treasury" ? bk.partner().both().name("Trezor SRL").cui("RO16341004").make()
                                            : bk.partner().name("Beta SRL").cui("RO18547290").make();
    return partners.at(label);
  }
  // A series of its own for each invoice ("FA", "FB", ...): a series dates its invoices in the order of their numbers.
  std::string series() {
    std::string out;
    for (int n = next++; n > 0; n = (n - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
    return "F" + out;
  }
  // An invoice of `total` without VAT (an export) at its own rate; a credit
  // note of `storno_of` when given, which credits it whole. A rate of "NULL"
  // is written over the made invoice, as an earlier version stored one.
  std::string issued(const std::string& total, const std::string& currency, const std::string& rate,
                     const std::string& date, const std::string& storno_of = "", const std::string& status = "VALIDATED",
                     const std::string& contact = "k-1") {
    if (!storno_of.empty()) {
      const auto now = t.clock().now();
      bk.on(date);
      const std::string note = bk.storno(storno_of, "Retur", false);
      // Back to the test's day, signed in afresh (the session idled out over the months).
      t.clock().set(now);
      t.sign_in("admin");
      return note;
    }
    books::Line l;
    l.name = "Servicii";
    l.unit_price = total;
    l.vat_rate = "0";
    l.category = "G";
    auto inv = bk.invoice().to(partner(contact)).series(series()).date(date).due(date).line(l);
    const bool no_rate = rate == "NULL" && currency != "RON";
    inv.currency(currency, rate == "NULL" ? (no_rate ? "4.95" : "") : rate);
    const std::string id = status == "DRAFT" ? inv.draft() : inv.marked();
    if (no_rate) exec(t, "UPDATE invoices SET exchange_rate = NULL WHERE id = '" + id + "'");
    issue_dates[id] = date;
    return id;
  }
  std::string received(const std::string& total, const std::string& currency, const std::string& rate,
                       const std::string& date, const std::string& status = "APPROVED",
                       const std::string& issuer = "RO222") {
    const std::string id = bk.received()
                               .from(issuer, "Furnizor SRL")
                               .date(date)
                               .currency(currency, rate == "NULL" ? "" : rate)
                               .line("Marfă", total, "0", "G")
                               .make();
    bk.ok("update_received_status", {{"id", id}, {"companyId", co}, {"status", status}});
    issue_dates[id] = date;
    return id;
  }
  // A payment in the invoice's currency at its own rate, never before the invoice.
  void pay(const std::string& invoice, const std::string& amount, const std::string& date,
           const std::string& currency = "EUR") {
    const Json inv = bk.ok("get_invoice", {{"id", invoice}, {"companyId", co}})["invoice"];
    auto p = bk.payment(invoice, amount).bank().date(std::max(date, issue_dates.at(invoice)));
    if (currency != "RON") p.currency(currency, inv["exchangeRate"].dump());
    p.make();
  }
  void pay_received(const std::string& invoice, const std::string& amount, const std::string& date,
                    const std::string& currency = "EUR") {
    const Json ri = bk.ok("get_received_invoice", {{"id", invoice}, {"companyId", co}});
    auto p = bk.supplier_payment(invoice, amount).bank().date(std::max(date, issue_dates.at(invoice)));
    if (currency != "RON") p.currency(currency, ri["exchangeRate"].dump());
    p.make();
  }
  // Money of a foreign currency coming into (or going out of) the bank (5124)
  // or the cash box (5314), as it really comes: an invoice to Trezor SRL (or a
  // purchase from it, through the SPV inbox) of `foreign` at `rate`, settled
  // whole on its day at that rate by a payment in the currency. Closed the day
  // it is made, the document is never revalued, and the partners the tests
  // follow keep their balances; the month's generation books the payment's
  // currency line, `foreign` units for round2(foreign × rate) lei.
  std::string money(bool in, bool cash, const std::string& currency, const std::string& foreign,
                    const std::string& rate, const std::string& date) {
    const std::string doc = in ? issued(foreign, currency, rate, date, "", "VALIDATED", "treasury")
                               : received(foreign, currency, rate, date, "APPROVED", "RO16341004");
    auto p = in ? bk.payment(doc, foreign) : bk.supplier_payment(doc, foreign);
    const std::string id = p.method(cash ? "cash" : "transfer").date(date).currency(currency, rate).make();
    money_payments.emplace_back(in ? "issued" : "received", id);
    return id;
  }
  // A manual note of two lines, without a currency (a note has none).
  void note(const std::string& debit_account, const std::string& credit_account, const std::string& amount,
            const std::string& date) {
    if (!chart) bk.ok("seed_standard_accounts", {{"companyId", co}});
    chart = true;
    manual.push_back(bk.ok("create_manual_journal",
                           {{"companyId", co}, {"date", date}, {"description", "Notă"},
                            {"lines", {{{"accountCode", debit_account}, {"debit", amount}, {"credit", ""}},
                                       {{"accountCode", credit_account}, {"debit", ""}, {"credit", amount}}}}}));
  }
  // A cash line in a foreign currency as an earlier version stored it (its
  // currency in blanks and lower case), against 4111.
  void old_cash_line(const std::string& debit, const std::string& credit, const std::string& currency,
                     const std::string& foreign, const std::string& date) {
    const std::string j = "j-" + std::to_string(next++);
    manual.push_back(j);
    exec(t, "INSERT INTO gl_journal (id, company_id, journal_id, journal_type, transaction_id, transaction_date, "
            "source_type, source_id) VALUES ('" + j + "', '" + co + "', 'CASA', 'MANUAL', 'T" + j + "', '" + date +
                "', 'MANUAL', '" + j + "')");
    exec(t, "INSERT INTO gl_entry (id, journal_pk, record_id, account_code, debit, credit, currency_code, "
            "amount_fx_foreign) VALUES ('" + j + "-1', '" + j + "', 1, '5314', '" + debit + "', '" + credit + "', '" +
                currency + "', '" + foreign + "'), ('" + j + "-2', '" + j + "', 2, '4111', '" + credit + "', '" + debit +
                "', NULL, NULL)");
  }
  // The month's ledger generation ("2026-01"), as the accountant runs it before the revaluation.
  void book(const std::string& period) {
    static const std::map<std::string, std::string> last = {{"01", "31"}, {"02", "28"}, {"03", "31"}};
    bk.generate_ledger(period + "-01", period + "-" + last.at(period.substr(5)));
  }
  cmd::Reply run(const std::string& period) {
    return t.call("compute_fx_revaluation", {{"companyId", co}, {"period", period}});
  }
  std::string note(const std::string& period) {
    return q_text(t, "SELECT group_concat(line, ' | ') FROM (SELECT e.record_id || ' ' || e.account_code || ' ' || "
                     "e.debit || '/' || e.credit || ' ' || COALESCE(e.partner_cui,'-') || ' ' || "
                     "COALESCE(e.currency_code,'-') || ' ' || COALESCE(e.amount_fx_foreign,'-') AS line FROM gl_entry e "
                     "JOIN gl_journal j ON j.id = e.journal_pk WHERE j.company_id = '" + co +
                     "' AND j.source_type = 'FX_REVAL' AND j.source_id = 'FX_REVAL-" + period +
                     "' ORDER BY e.record_id)");
  }
  std::string registers(const std::string& period) {
    return q_text(t, "SELECT COALESCE(group_concat(r, ' | '), '') FROM (SELECT * FROM (SELECT invoice_kind || ' ' || currency || ' ' || "
                     "foreign_outstanding || ' ' || prior_rate || '>' || month_end_rate || ' ' || prior_lei || '>' || "
                     "revalued_lei || ' ' || diff_lei AS r FROM fx_revaluation WHERE company_id = '" + co +
                     "' AND period = '" + period + "' ORDER BY invoice_kind, invoice_id) UNION ALL SELECT * FROM (SELECT "
                     "treasury_kind || ' ' || gl_account || ' ' || currency || ' ' || foreign_balance || ' ' || "
                     "prior_lei || '>' || revalued_lei || ' ' || diff_lei FROM fx_treasury_revaluation WHERE "
                     "company_id = '" + co + "' AND period = '" + period + "' ORDER BY treasury_kind, currency))");
  }
};

TEST(FxRevaluation, AMonthRevaluesOpenInvoicesAndBankAndTheNextStartsWhereItEnded) {
  Books b;
  const auto inv = b.issued("1000.00", "EUR", "4.95", "2026-01-10");
  b.pay(inv, "400.00", "2026-01-20");  // 1,980.00 lei into the bank
  // With it the bank holds 2,000 EUR for 10,000.00 lei.
  b.money(true, false, "EUR", "1600.00", "5.0125", "2026-01-15");
  b.book("2026-01");
  auto r = b.run("2026-01");
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(compact(r.value),
            R"({"period":"2026-01","rowsPosted":1,"totalFavorable":"16.26","totalUnfavorable":"0","netDiff":"16.26",)"
            R"("glSourceId":"FX_REVAL-2026-01","monthEndDate":"2026-01-30","treasuryRowsPosted":1,)"
            R"("treasuryFavorable":"0","treasuryUnfavorable":"45.80","skippedNoRate":[],"treasuryNoCurrency":[]})");
  EXPECT_EQ(b.note("2026-01"),
            "1 4111 16.26/0.00 1234565 - - | 2 5124 0.00/45.80 - EUR 0.00 | 3 665 45.80/0.00 - - - | "
            "4 765 0.00/16.26 - - -");
  EXPECT_EQ(q_text(b.t, "SELECT journal_id || ' ' || journal_type || ' ' || transaction_id || ' ' || transaction_date "
                        "FROM gl_journal WHERE source_type = 'FX_REVAL'"),
            "RV FX_REVAL FX_REVAL-2026-01 2026-01-30");
  EXPECT_EQ(b.registers("2026-01"),
            "ISSUED EUR 600.00 4.95>4.9771 2970.00>2986.26 16.26 | BANK 5124 EUR 2000.00 10000.00>9954.20 -45.80");

  // February: 1000 EUR paid in at 4.9780 is a movement, not a difference.
  b.money(true, false, "EUR", "1000.00", "4.978", "2026-02-10");
  b.book("2026-02");
  r = b.run("2026-02");
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(b.registers("2026-02"),
            "ISSUED EUR 600.00 4.9771>4.9800 2986.26>2988.00 1.74 | BANK 5124 EUR 3000.00 14932.20>14940.00 7.80");
  const std::string first_ids = q_text(b.t, "SELECT group_concat(id) FROM fx_revaluation WHERE period = '2026-02'");
  // The same month again: the same figures under new ids, one note.
  r = b.run("2026-02");
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(b.registers("2026-02"),
            "ISSUED EUR 600.00 4.9771>4.9800 2986.26>2988.00 1.74 | BANK 5124 EUR 3000.00 14932.20>14940.00 7.80");
  EXPECT_NE(q_text(b.t, "SELECT group_concat(id) FROM fx_revaluation WHERE period = '2026-02'"), first_ids);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'FX_REVAL'"), 2);
  // After each run the currency lines of 5124 hold round2(foreign × rate).
  EXPECT_EQ(q_text(b.t, "SELECT printf('%.2f', SUM(CAST(debit AS REAL)) - SUM(CAST(credit AS REAL))) FROM gl_entry "
                        "WHERE account_code = '5124' AND currency_code = 'EUR'"),
            "14940.00");

  // January cannot be run again under February's figures.
  r = b.run("2026-01");
  EXPECT_EQ(r.value.value("message", ""),
            "Date invalide: Reevaluarea lunii 2026-01 nu mai poate fi refăcută: lunile 2026-02 au fost reevaluate ulterior.");

  // Paid in full in March (600 EUR at its 4.95: 2,970.00 lei), the invoice
  // drops out; the bank still moves.
  b.pay(inv, "600.00", "2026-03-05");
  b.book("2026-03");
  r = b.run("2026-03");
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["rowsPosted"], 0);
  EXPECT_EQ(b.registers("2026-03"), "BANK 5124 EUR 3600.00 17910.00>17820.00 -90.00");
}

TEST(FxRevaluation, SignsSumsAndTheItemsLeftOut) {
  Books b;
  // March ends at 4.9500: the receivable loses 5.00, the payable gains 3.00.
  b.issued("100.00", "EUR", "5.00", "2026-03-02");
  b.received("60.00", "EUR", "5.00", "2026-03-03");
  b.received("70.00", "EUR", "5.00", "2026-03-03", "REJECTED");  // never booked
  b.issued("50.00", "CHF", "1.5", "2026-03-04");                    // a currency the feed does not publish
  b.issued("80.00", "EUR", "NULL", "2026-03-04");                   // no rate of its own: never booked
  b.note("5124", "4111", "500.00", "2026-03-05");                   // a manual line without a currency
  auto r = b.run("2026-03");
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["totalFavorable"], "3.00");
  EXPECT_EQ(r.value["totalUnfavorable"], "5.00");
  EXPECT_EQ(r.value["netDiff"], "-2.00");
  EXPECT_EQ(r.value["rowsPosted"], 2);
  EXPECT_EQ(compact(r.value["skippedNoRate"]), R"j(["FB-0002 (CHF)"])j");
  EXPECT_EQ(r.value["treasuryNoCurrency"].size(), 1u);
  EXPECT_EQ(r.value["treasuryRowsPosted"], 0);
  EXPECT_EQ(b.registers("2026-03"),
            "ISSUED EUR 100.00 5>4.9500 500.00>495.00 -5.00 | RECEIVED EUR 60.00 5>4.9500 300.00>297.00 -3.00");
}

TEST(FxRevaluation, CashAndCreditNotesAndARunFindingNothingClearsTheMonth) {
  Books b;
  const auto inv = b.issued("500.00", "EUR", "4.90", "2026-01-05");
  b.issued("-500.00", "EUR", "4.90", "2026-01-20", inv);  // credits it whole
  b.money(true, true, "USD", "100.00", "4.30", "2026-01-06");   // 430.00 lei
  b.old_cash_line("0.00", "429.90", " usd", "100.00", "2026-01-07");  // lei left on a zero balance
  b.book("2026-01");
  auto r = b.run("2026-01");
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["rowsPosted"], 0);
  EXPECT_EQ(b.registers("2026-01"), "CASH 5314 USD 0.00 0.10>0.00 -0.10");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'FX_REVAL'"), 1);
  // The cash went: nothing to revalue, the register and the note go.
  for (const auto& j : b.manual)
    ASSERT_TRUE(b.t.call("delete_manual_journal", {{"companyId", b.co}, {"sourceId", j}}).ok) << j;
  for (const auto& [kind, id] : b.money_payments)
    ASSERT_TRUE(kind == "issued" ? b.t.call("delete_payment", {{"paymentId", id}, {"companyId", b.co}}).ok
                                 : b.t.call("delete_received_payment", {{"id", id}, {"companyId", b.co}}).ok)
        << id;
  r = b.run("2026-01");
  ASSERT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(r.value["treasuryRowsPosted"], 0);
  EXPECT_EQ(b.registers("2026-01"), "");
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'FX_REVAL'"), 0);
}

TEST(FxRevaluation, LockedUnpublishedAndBadMonthsStoreNothing) {
  Books b;
  b.issued("1000.00", "EUR", "4.95", "2026-01-10");
  ASSERT_TRUE(b.t.call("lock_period", {{"companyId", b.co}, {"period", "2026-01"}, {"note", nullptr}}).ok);
  struct Case {
    const char* period;
    const char* want;
  } cases[] = {
      {"2026-01", "Perioada ianuarie 2026 este blocată manual — reevaluarea valutară ar modifica cifrele "
                  "declarate. Deblocați perioada pentru a o reposta."},
      {"2026-12", "Cursul BNR din ultima zi bancară a lunii 2026-12 (2026-12-31) nu este încă publicat."},
      {"2026-1", "Perioada invalidă: '2026-1' — folosiți o lună reală (AAAA-LL)."},
      {"2026-13", "Perioada invalidă: '2026-13' — folosiți o lună reală (AAAA-LL)."},
  };
  for (const auto& c : cases) {
    auto r = b.run(c.period);
    EXPECT_FALSE(r.ok) << c.period;
    EXPECT_EQ(r.value.value("message", ""), "Date invalide: " + std::string(c.want)) << c.period;
  }
  EXPECT_EQ(q_int(b.t, "SELECT (SELECT COUNT(*) FROM fx_revaluation) + (SELECT COUNT(*) FROM gl_journal WHERE "
                       "source_type = 'FX_REVAL')"),
            0);
  // A failed download fails the run.
  FakeBnr::Reply e500;
  e500.status = 500;
  b.bnr.script("/files/xml/years/nbrfxrates2026.xml", e500);
  auto r = b.run("2026-02");
  EXPECT_EQ(r.value.value("message", ""),
            "BNR HTTP 500 Internal Server Error pentru " + b.bnr.base() + "/files/xml/years/nbrfxrates2026.xml");
}

TEST(FxRevaluation, ParallelRunsLeaveOneNoteAndOneRegister) {
  Books b;
  const auto inv = b.issued("1000.00", "EUR", "4.95", "2026-01-10");
  b.money(true, false, "EUR", "2000.00", "5", "2026-01-15");
  b.book("2026-01");
  std::vector<std::thread> ts;
  std::vector<cmd::Reply> replies(3);
  for (int i = 0; i < 3; ++i) ts.emplace_back([&, i] { replies[i] = b.run("2026-01"); });
  for (auto& th : ts) th.join();
  for (const auto& r : replies) EXPECT_TRUE(r.ok) << compact(r.value);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'FX_REVAL'"), 1);
  EXPECT_EQ(q_int(b.t, "SELECT COUNT(*) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE "
                       "j.source_type = 'FX_REVAL'"),
            4);
  EXPECT_EQ(b.registers("2026-01"),
            "ISSUED EUR 1000.00 4.95>4.9771 4950.00>4977.10 27.10 | BANK 5124 EUR 2000.00 10000.00>9954.20 -45.80");
  (void)inv;
}

// A rate the feed cannot vouch for is never posted: a broken value of the
// month end refuses the run with its message and leaves the books as they
// were, and so does a value too far from the rate the books already hold for
// the currency; the command of the forms refuses it the same way.
TEST(FxRevaluation, ARateTheFeedCannotVouchForIsNeverPosted) {
  CommandFeed f;
  books::Books b(f.t);
  const std::string co = b.co;
  b.invoice().line("Servicii", "1000.00").currency("EUR", "4.95").date("2026-01-10").due("2026-03-10").marked();

  const std::string a26 = "/files/xml/years/nbrfxrates2026.xml";
  auto year_with = [](const std::string& jan30, const std::string& feb27) {
    auto pubs = FakeBnr::weekdays(2026, {{"EUR", "4.9771"}, {"USD", "4.3000"}}, "2026-01-05", "2026-12-14");
    for (auto& p : pubs) {
      if (p.date == "2026-01-30") p.rates[0].value = jan30;
      if (p.date >= "2026-02") p.rates[0].value = feb27;
    }
    return FakeBnr::archive_xml(pubs);
  };
  auto run = [&](const std::string& period) {
    auto r = f.t.call("compute_fx_revaluation", {{"companyId", co}, {"period", period}});
    return r.ok ? std::string("ok") : r.value.value("message", r.value.dump());
  };
  auto stored = [&] {
    return std::to_string(q_int(f.t, "SELECT COUNT(*) FROM gl_journal WHERE source_type = 'FX_REVAL'")) + " notes, " +
           std::to_string(q_int(f.t, "SELECT COUNT(*) FROM fx_revaluation")) + " rows";
  };
  FakeBnr::Reply html;
  html.body = "<html><body>Serviciu indisponibil</body></html>";
  html.content_type = "text/html";
  struct Case {
    std::string value;
    bool page = false;
    std::string want;
  } broken[] = {
      {"0", false, "Cursul BNR pentru EUR la 2026-01-30 nu este valid: «0»"},
      {"-4.97", false, "Cursul BNR pentru EUR la 2026-01-30 nu este valid: «-4.97»"},
      {"1e20", false, "Cursul BNR pentru EUR la 2026-01-30 nu este valid: «1e20»"},
      {"4.9771", true, "Cursul BNR pentru 2026-01-30 nu a putut fi citit"},
  };
  for (const auto& c : broken) {
    SCOPED_TRACE(c.value);
    f.bnr.set_document(a26, year_with(c.value, "4.9800"));
    if (c.page) f.bnr.script(a26, html);
    EXPECT_EQ(run("2026-01"), c.want);
    EXPECT_EQ(stored(), "0 notes, 0 rows");
    f.bnr.unscript(a26);
  }

  // A sound January is posted and its rate becomes what February is held to.
  f.bnr.set_document(a26, year_with("4.9771", "49.8000"));
  ASSERT_EQ(run("2026-01"), "ok");
  EXPECT_EQ(stored(), "1 notes, 1 rows");
  const std::string too_far =
      "Cursul BNR pentru EUR la 2026-02-27 (49.8000) nu este plauzibil față de cursul din 2026-01 (4.9771).";
  EXPECT_EQ(run("2026-02"), too_far);
  EXPECT_EQ(f.fetch("EUR", "2026-02-27"), too_far);
  EXPECT_EQ(stored(), "1 notes, 1 rows");
  // A currency the books never held has nothing to be held to.
  EXPECT_EQ(f.fetch("USD", "2026-02-27"), "4.3");
  // A euro a fifth above January's month end four weeks before is no move it
  // ever made; 19 % is still one a currency of its kind made (the franc's
  // 18.6 % of 15 January 2015).
  f.bnr.set_document(a26, year_with("4.9771", "5.9726"));
  EXPECT_EQ(f.fetch("EUR", "2026-02-27"),
            "Cursul BNR pentru EUR la 2026-02-27 (5.9726) nu este plauzibil față de cursul din 2026-01 (4.9771).");
  f.bnr.set_document(a26, year_with("4.9771", "5.9227"));
  EXPECT_EQ(f.fetch("EUR", "2026-02-27"), "5.9227");
  f.bnr.set_document(a26, year_with("4.9771", "4.9800"));
  EXPECT_EQ(run("2026-02"), "ok");
  EXPECT_EQ(stored(), "2 notes, 2 rows");
}

// The euro rate of a year's last publication, as the fiscal table holds it for
// the ceilings when the feed cannot be reached.
TEST(YearEndEurRate, TheTableAnswersTheYearsItHoldsAndNamesTheOnesItDoesNot) {
  TestApp t;
  t.sign_in("viewer");
  struct Case {
    int year;
    const char* want;
  } cases[] = {
      {2025, R"({"year":2025,"date":"2025-12-31","rate":"5.0985"})"},
      {2023, R"({"year":2023,"date":"2023-12-29","rate":"4.9746"})"},  // the 31st a Sunday: the Friday
      {2019, R"({"kind":"Validation","message":"Date invalide: Cursul EUR din ultima zi bancară a anului 2019 nu este cunoscut de program."})"},
      {2026, R"({"kind":"Validation","message":"Date invalide: Cursul EUR din ultima zi bancară a anului 2026 nu este cunoscut de program."})"},
  };
  for (const auto& c : cases) EXPECT_EQ(t.call("get_year_end_eur_rate", {{"year", c.year}}).value.dump(), c.want) << c.year;
  EXPECT_EQ(fiscal::year_end_rate("eur", 2024).value_or(support::Decimal{}).to_string(), "4.9741");
  EXPECT_FALSE(fiscal::year_end_rate("USD", 2024).has_value());
}

// ---- invariants over random books ------------------------------------------------

using support::Decimal;

Decimal dec(const std::string& text) { return Decimal::parse_or_zero(text); }

struct LedgerLine {
  std::string account, currency, partner, source_id, date;
  Decimal debit, credit, foreign;
};

std::vector<LedgerLine> ledger_lines(TestApp& t, const std::string& co) {
  auto c = t.state().pool->acquire();
  auto st = c->prepare(
      "SELECT e.account_code, COALESCE(e.currency_code, ''), COALESCE(e.partner_cui, ''), j.source_id, "
      "j.transaction_date, e.debit, e.credit, COALESCE(e.amount_fx_foreign, '0') FROM gl_entry e JOIN gl_journal j "
      "ON j.id = e.journal_pk WHERE j.company_id = ?1");
  st.bind(1, co);
  std::vector<LedgerLine> out;
  while (st.step())
    out.push_back({st.get_text(0), st.get_text(1), st.get_text(2), st.get_text(3), st.get_text(4), dec(st.get_text(5)),
                   dec(st.get_text(6)), dec(st.get_text(7))});
  return out;
}

// Each partner's 4111 (debit − credit) and 401 (credit − debit) balance up to a day.
std::map<std::string, Decimal> partner_balances(TestApp& t, const std::string& co, const std::string& upto) {
  std::map<std::string, Decimal> out;
  for (const auto& l : ledger_lines(t, co)) {
    if (l.partner.empty() || l.date > upto) continue;
    if (l.account == "4111") out["4111 " + l.partner] += l.debit - l.credit;
    if (l.account == "401") out["401 " + l.partner] += l.credit - l.debit;
  }
  return out;
}

// Each register row's difference, summed by the partner account it moves.
std::map<std::string, Decimal> register_moves(TestApp& t, const std::string& co, const std::string& period) {
  auto c = t.state().pool->acquire();
  auto st = c->prepare(
      "SELECT r.invoice_kind, COALESCE(k.cui, ri.issuer_cui), r.diff_lei FROM fx_revaluation r "
      "LEFT JOIN invoices i ON r.invoice_kind = 'ISSUED' AND i.id = r.invoice_id LEFT JOIN contacts k ON k.id = i.contact_id "
      "LEFT JOIN received_invoices ri ON r.invoice_kind = 'RECEIVED' AND ri.id = r.invoice_id "
      "WHERE r.company_id = ?1 AND r.period = ?2");
  st.bind(1, co).bind(2, period);
  std::map<std::string, Decimal> out;
  while (st.step()) out[(st.get_text(0) == "ISSUED" ? "4111 " : "401 ") + st.get_text(1)] += dec(st.get_text(2));
  return out;
}

// Random companies in lei, euro and dollars: invoices both ways at rates of four
// or six places, part payments, bank and cash lines in both currencies and in lei.
// After each month's run every treasury currency holds round2(foreign × rate) in
// lei, each partner's balance moves by exactly the differences registered for
// it, the note balances, and running the month again changes only ids.
TEST(FxRevaluation, RandomBooksKeepTheTreasuryAtTheRateAndThePartnersAtTheirDifferences) {
  const std::map<std::string, std::map<std::string, std::string>> rate = {
      {"2026-01", {{"EUR", "4.9771"}, {"USD", "4.3000"}}},
      {"2026-02", {{"EUR", "4.9800"}, {"USD", "4.3000"}}},
      {"2026-03", {{"EUR", "4.9500"}, {"USD", "4.3000"}}}};
  const std::map<std::string, std::string> month_end = {
      {"2026-01", "2026-01-30"}, {"2026-02", "2026-02-27"}, {"2026-03", "2026-03-31"}};
  for (unsigned seed : {11u, 29u, 47u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Books b;
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto money = [&](int max_lei) { return std::to_string(1 + pick(max_lei)) + "." + std::to_string(10 + pick(90)); };
    auto day = [&](int month) { return "2026-0" + std::to_string(month) + "-" + std::to_string(10 + pick(18)); };
    const char* const currencies[] = {"EUR", "USD", "RON"};
    auto rate_text = [&](const std::string& cur) {
      if (cur == "RON") return std::string("NULL");
      const std::string base = cur == "EUR" ? "4.9" : "4.2";
      return base + std::to_string(100 + pick(900)) + (pick(2) ? std::to_string(10 + pick(90)) : "");
    };
    for (int i = 0; i < 8; ++i) {
      const std::string cur = currencies[pick(3)];
      const std::string total = money(5000);
      const auto inv = b.issued(total, cur, rate_text(cur), day(1 + pick(2)), "", "VALIDATED", pick(2) ? "k-1" : "k-2");
      if (pick(2)) b.pay(inv, money(static_cast<int>(dec(total).to_double() / 2) + 1), day(1 + pick(3)), cur);
    }
    for (int i = 0; i < 6; ++i) {
      const std::string cur = currencies[pick(3)];
      const std::string total = money(3000);
      const auto ri = b.received(total, cur, rate_text(cur), day(1 + pick(2)), "APPROVED", pick(2) ? "RO222" : "RO333");
      if (pick(2)) b.pay_received(ri, money(static_cast<int>(dec(total).to_double() / 2) + 1), day(1 + pick(3)), cur);
    }
    for (int i = 0; i < 8; ++i) {
      const bool cash = pick(2), in = pick(3) != 0;
      const std::string cur = currencies[pick(2)];
      const std::string foreign = money(2000);
      b.money(in, cash, cur, foreign, rate_text(cur), day(1 + pick(3)));
    }
    b.note("5121", "4111", "800.00", day(1));

    for (const std::string period : {"2026-01", "2026-02", "2026-03"}) {
      SCOPED_TRACE(period);
      const std::string end = month_end.at(period);
      b.book(period);
      const auto before = partner_balances(b.t, b.co, end);
      auto r = b.run(period);
      ASSERT_TRUE(r.ok) << compact(r.value);
      EXPECT_TRUE(r.value["skippedNoRate"].empty()) << compact(r.value);

      // The treasury at the month-end rate, one (account, currency) at a time.
      std::map<std::string, std::pair<Decimal, Decimal>> held;  // lei, foreign
      for (const auto& l : ledger_lines(b.t, b.co)) {
        if ((l.account != "5124" && l.account != "5314") || l.date > end) continue;
        auto& [lei, foreign] = held[l.account + " " + l.currency];
        lei += l.debit - l.credit;
        foreign += l.debit.is_zero() ? -l.foreign : l.foreign;
      }
      for (const auto& [key, h] : held) {
        const Decimal want = (h.second * dec(rate.at(period).at(key.substr(5)))).round_dp(2);
        EXPECT_EQ(h.first.to_fixed(2), want.to_fixed(2)) << key << " foreign " << h.second.to_string();
      }

      // Each partner moves by its registered differences, and by nothing else.
      const auto after = partner_balances(b.t, b.co, end);
      const auto moves = register_moves(b.t, b.co, period);
      std::set<std::string> partners;
      for (const auto& m : {before, after, moves})
        for (const auto& [k, v] : m) partners.insert(k);
      for (const auto& k : partners) {
        auto at = [&](const std::map<std::string, Decimal>& m) { return m.count(k) ? m.at(k) : Decimal{}; };
        EXPECT_EQ((at(after) - at(before)).to_fixed(2), at(moves).to_fixed(2)) << k;
      }

      // The note balances to the ban.
      Decimal debit, credit;
      for (const auto& l : ledger_lines(b.t, b.co))
        if (l.source_id == "FX_REVAL-" + period) debit += l.debit, credit += l.credit;
      EXPECT_EQ(debit.to_fixed(2), credit.to_fixed(2));
    }

    // March again: the same note and registers, under new ids.
    const std::string note = b.note("2026-03"), registers = b.registers("2026-03");
    const std::string ids = q_text(b.t, "SELECT COALESCE(group_concat(id), '') FROM fx_treasury_revaluation WHERE period = '2026-03'");
    ASSERT_TRUE(b.run("2026-03").ok);
    EXPECT_EQ(b.note("2026-03"), note);
    EXPECT_EQ(b.registers("2026-03"), registers);
    if (!ids.empty()) {
      EXPECT_NE(q_text(b.t, "SELECT group_concat(id) FROM fx_treasury_revaluation WHERE period = '2026-03'"), ids);
    }
  }
}

// A run and lock_period on the same month: the lock waits for the run's
// transaction (it never lands between the note and the registers) and a run
// after the lock stores nothing. Raced freely, the month ends either revalued
// whole and locked, or locked with nothing of the run.
TEST(FxRevaluation, ARunRacingTheMonthsLockEitherFinishesWholeOrStoresNothing) {
  const std::string locked =
      "Date invalide: Perioada ianuarie 2026 este blocată manual — reevaluarea valutară ar modifica cifrele "
      "declarate. Deblocați perioada pentru a o reposta.";
  auto books = [] {
    auto b = std::make_unique<Books>();
    b->issued("1000.00", "EUR", "4.95", "2026-01-10");
    b->money(true, false, "EUR", "2000.00", "5", "2026-01-15");
    b->book("2026-01");
    return b;
  };
  auto lock = [](Books& b) { return b.t.call("lock_period", {{"companyId", b.co}, {"period", "2026-01"}}); };
  auto stored = [](Books& b) {
    return q_int(b.t, "SELECT (SELECT COUNT(*) FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk WHERE "
                      "j.source_type = 'FX_REVAL') * 10 + (SELECT COUNT(*) FROM fx_revaluation) + "
                      "(SELECT COUNT(*) FROM fx_treasury_revaluation)");
  };
  const std::int64_t whole = 4 * 10 + 2;  // four note lines, one invoice row, one bank row

  {
    SCOPED_TRACE("the lock asked while the run holds its note");
    auto b = books();
    test_hooks::arm("fx.revaluation.after_note");
    auto run = std::async(std::launch::async, [&] { return b->run("2026-01"); });
    ASSERT_TRUE(test_hooks::wait_reached("fx.revaluation.after_note", std::chrono::seconds(10)));
    auto locking = std::async(std::launch::async, [&] { return lock(*b); });
    EXPECT_EQ(locking.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    test_hooks::release("fx.revaluation.after_note");
    const auto r = run.get();
    const auto l = locking.get();
    EXPECT_TRUE(r.ok) << compact(r.value);
    EXPECT_TRUE(l.ok) << compact(l.value);
    EXPECT_EQ(stored(*b), whole);
    EXPECT_EQ(b->run("2026-01").value.value("message", ""), locked);
    EXPECT_EQ(stored(*b), whole);
  }
  {
    SCOPED_TRACE("raced freely");
    for (int i = 0; i < 4; ++i) {
      auto b = books();
      auto run = std::async(std::launch::async, [&] { return b->run("2026-01"); });
      auto locking = std::async(std::launch::async, [&] { return lock(*b); });
      const auto r = run.get();
      EXPECT_TRUE(locking.get().ok);
      EXPECT_EQ(q_int(b->t, "SELECT COUNT(*) FROM period_locks WHERE period = '2026-01'"), 1);
      if (r.ok) {
        EXPECT_EQ(stored(*b), whole);
      } else {
        EXPECT_EQ(r.value.value("message", ""), locked);
        EXPECT_EQ(stored(*b), 0);
      }
    }
  }
}

TEST(FxRevaluation, TheListsSendTheRowsAsStored) {
  Books b;
  b.issued("1000.00", "USD", "4.20", "2026-01-10");
  b.issued("1000.00", "EUR", "4.95", "2026-01-10");
  b.received("100.00", "EUR", "4.90", "2026-01-11");
  ASSERT_TRUE(b.run("2026-01").ok);
  auto l = b.t.call("list_fx_revaluations", {{"companyId", b.co}, {"period", "2026-01"}});
  ASSERT_TRUE(l.ok);
  std::string order;
  for (const auto& row : l.value) order += row["invoiceKind"].get<std::string>() + "/" + row["currency"].get<std::string>() + " ";
  EXPECT_EQ(order, "ISSUED/EUR ISSUED/USD RECEIVED/EUR ");
  EXPECT_EQ(l.value[0]["monthEndRate"], "4.9771");
  EXPECT_TRUE(l.value[0]["createdAt"].is_number_integer());
  auto keys = std::string();
  for (auto& [k, v] : l.value[0].items()) keys += k + ",";
  EXPECT_EQ(keys, "id,companyId,period,invoiceId,invoiceKind,currency,foreignOutstanding,monthEndRate,priorRate,"
                  "revaluedLei,priorLei,diffLei,createdAt,");
  EXPECT_EQ(b.t.call("list_fx_revaluations", {{"companyId", b.co}, {"period", "2026-1"}}).value["kind"], "Validation");
  EXPECT_EQ(b.t.call("list_fx_treasury_revaluations", {{"companyId", b.co}, {"period", "2026-01"}}).value.dump(), "[]");
}

// Killed between the note and the registers, a run leaves neither: the note
// and the registers are one transaction. TAVORIN_FX_CRASH_LOOPS repeats it.
TEST(FxRevaluationCrash, AKillBetweenTheNoteAndTheRegistersLeavesTheMonthAsItWas) {
  Feed feed;
  setenv("TAVORIN_BNR_BASE_URL", feed.bnr.base().c_str(), 1);
  setenv("TAVORIN_BNR_CA_FILE", feed.bnr.ca_file().c_str(), 1);
  fixture::TempDir dir;
  const auto data = dir.path() / "data";
  fixture::migrated_data_folder(data);
  auto count = [&](const std::string& sql) {
    auto c = db::Connection::open((data / "data.db").string());
    auto st = c.prepare(sql);
    return st.step() ? st.get_int(0) : -1;
  };
  const char* loops_env = std::getenv("TAVORIN_FX_CRASH_LOOPS");
  const int loops = loops_env ? std::max(1, std::atoi(loops_env)) : 1;
  std::string company;
  for (int i = 0; i < loops; ++i) {
    fixture::Serve s(data, {"--test-hooks"});
    ASSERT_GT(s.port, 0) << s.first_line;
    ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
    if (company.empty()) {
      auto co = s.post("/ipc/create_company",
                       R"({"input":{"cui":"RO12345674","legalName":"Firma Mea SRL","address":"Str. 1","city":"Cluj","county":"Cluj"}})");
      ASSERT_EQ(co.first, 200) << co.second;
      company = Json::parse(co.second)["id"];
      // One export invoice of 1000.00 EUR at 4.95, made and marked validated through the commands.
      auto ok = [&](const std::string& command, const Json& args) {
        auto r = s.post("/ipc/" + command, args.dump());
        if (r.first != 200) throw std::runtime_error(command + ": " + r.second);
        return Json::parse(r.second);
      };
      const std::string contact =
          ok("create_contact", {{"input", {{"companyId", company}, {"contactType", "CUSTOMER"}, {"legalName", "Client SRL"},
                                           {"cui", "1234565"}, {"address", "Bd. Independenței 12"}, {"city", "Iași"},
                                           {"county", "Iași"}, {"country", "RO"}}}})["id"];
      const std::string inv =
          ok("create_invoice_draft",
             {{"input", {{"companyId", company}, {"contactId", contact}, {"series", "F"}, {"issueDate", "2026-01-10"},
                         {"dueDate", "2026-01-10"}, {"currency", "EUR"}, {"exchangeRate", 4.95},
                         {"lines", {{{"name", "Servicii"}, {"quantity", 1}, {"unit", "H87"}, {"unitPrice", 1000.0},
                                     {"vatRate", 0}, {"vatCategory", "G"}}}}}}})["id"];
      for (const char* status : {"QUEUED", "VALIDATED"})
        ok("set_invoice_status", {{"id", inv}, {"companyId", company}, {"status", status}, {"message", nullptr}});
    }
    ASSERT_EQ(s.post("/test/pause", R"({"name":"fx.revaluation.after_note"})").first, 200);
    std::thread run([&] {
      s.post("/ipc/compute_fx_revaluation", R"({"companyId":")" + company + R"(","period":"2026-01"})",
             std::chrono::seconds(30));
    });
    auto reached = s.post("/test/pause/wait", R"({"name":"fx.revaluation.after_note","timeoutMs":20000})");
    EXPECT_EQ(reached.second, R"({"name":"fx.revaluation.after_note","reached":true})");
    kill(s.pid, SIGKILL);
    EXPECT_EQ(s.wait_exit(), -SIGKILL);
    run.join();
    EXPECT_EQ(count("SELECT COUNT(*) FROM gl_journal WHERE source_type = 'FX_REVAL'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fx_revaluation"), 0);
  }
  fixture::Serve s(data, {"--test-hooks"});
  ASSERT_GT(s.port, 0);
  ASSERT_EQ(s.post("/test/session", R"({"role":"admin"})").first, 200);
  auto r = s.post("/ipc/compute_fx_revaluation", R"({"companyId":")" + company + R"(","period":"2026-01"})");
  EXPECT_EQ(r.first, 200) << r.second;
  EXPECT_EQ(Json::parse(r.second)["totalFavorable"], "27.10");
  EXPECT_EQ(count("SELECT COUNT(*) FROM gl_journal WHERE source_type = 'FX_REVAL'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM fx_revaluation"), 1);
  unsetenv("TAVORIN_BNR_BASE_URL");
  unsetenv("TAVORIN_BNR_CA_FILE");
}

}  // namespace
}  // namespace tavorin
