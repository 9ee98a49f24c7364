// The VIES check and the register look-up through the guard and the
// dispatcher, against local stand-ins of both services: what is sent, how each
// reply is read, and how the failures of the services come back.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

#include "fakes/lookup_fakes.h"
#include "fakes/test_tls.h"
#include "support/http_client.h"
#include "support/app_fixture.h"

using namespace tavorin;
using fakes::FakeAnafRegister;
using fakes::FakeVies;
using fakes::Scripted;
using fixture::TestApp;
using fixture::validation;
using fixture::kNotFound;

namespace {

class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    set(value);
  }
  ~EnvVar() { set(old_); }

 private:
  void set(const std::optional<std::string>& v) {
    if (v) ::setenv(name_, v->c_str(), 1);
    else ::unsetenv(name_);
    ::tzset();
  }
  const char* name_;
  std::optional<std::string> old_;
};

std::string other(const std::string& text) { return R"({"kind":"Other","message":")" + text + R"("})"; }
constexpr const char* kOutage = " — serviciul VIES este temporar indisponibil. Încercați din nou.";

int closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// Both services on loopback, the program pointed at them, a viewer signed in
// (the least role that may look up).
struct Lookups {
  FakeVies vies;
  FakeAnafRegister anaf;
  EnvVar vies_base{"TAVORIN_VIES_BASE_URL", vies.base()};
  EnvVar anaf_base{"TAVORIN_ANAF_WS_BASE_URL", anaf.base()};
  EnvVar limit{"TAVORIN_LOOKUP_TIMEOUT_MS", std::nullopt};
  TestApp t;
  Lookups() { t.sign_in("viewer"); }

  std::string check(const std::string& country, const std::string& number) {
    return t.call_text("validate_vies", {{"countryCode", country}, {"vatNumber", number}});
  }
  std::string lookup(const std::string& cui) { return t.call_text("fetch_anaf_company_data", {{"cui", cui}}); }
};

std::string starts(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }

// ---- VIES -----------------------------------------------------------------------

TEST(Vies, NormalisesCountryAndNumberBeforeSending) {
  Lookups l;
  struct Case {
    const char* country;
    const char* number;
    const char* sent_country;
    const char* sent_number;
  } cases[] = {
      {" de ", "DE 123.456-789", "DE", "123456789"},
      {"gr", "EL123456789", "EL", "123456789"},
      {"gr", "GR123456789", "EL", "GR123456789"},  // only the prefix EL is the country's
      {"DE", "DEDE123", "DE", "DE123"},             // the prefix goes once
      {"DE", "de", "DE", ""},
      {"DE", "d", "DE", "D"},
      {"ro", "ro 1234565", "RO", "1234565"},  // Romania is not refused here
      {"\tfr\u00a0", "fr 12/345_678 90", "FR", "1234567890"},
      {"it", "it 12ăș", "IT", "12ĂȘ"},  // letters with diacritics stay, upper-cased
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.number);
    Json want = Json::object();
    want["valid"] = false;
    want["name"] = nullptr;
    want["address"] = nullptr;
    want["countryCode"] = c.sent_country;
    want["vatNumber"] = c.sent_number;
    EXPECT_EQ(l.check(c.country, c.number), compact(want));
    const auto r = l.vies.requests().back();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, FakeVies::kPath);
    EXPECT_EQ(r.content_type, "application/json");
    EXPECT_EQ(r.accept, "application/json");
    Json body = Json::object();
    body["countryCode"] = c.sent_country;
    body["vatNumber"] = c.sent_number;
    EXPECT_EQ(r.body, compact(body));  // the two members, in this order
  }
}

TEST(Vies, AKnownNumberIsValidWithTheServicesNameAndAddress) {
  Lookups l;
  l.vies.add_valid("DE", "123456789", "  Beispiel GmbH ", "Hauptstr. 1\n10115 Berlin\n");
  EXPECT_EQ(l.check("de", "DE123456789"),
            R"({"valid":true,"name":"Beispiel GmbH","address":"Hauptstr. 1\n10115 Berlin","countryCode":"DE",)"
            R"("vatNumber":"123456789"})");
}

TEST(Vies, ACountryCodeOtherThanTwoLettersIsRefusedBeforeAnyRequest) {
  Lookups l;
  for (const char* cc : {"D", "DEU", "1A", "", "ÄB", " d e ", "D1"})
    EXPECT_EQ(l.check(cc, "123"), validation(std::string("Cod de țară invalid: '") + cc +
                                              "' — trebuie să fie exact 2 litere (ex: DE, FR, IT)."))
        << cc;
  EXPECT_TRUE(l.vies.requests().empty());
}

TEST(Vies, RepliesOfTheService) {
  Lookups l;
  const auto ok = [](bool valid, const Json& name, const Json& address) {
    Json j = Json::object();
    j["valid"] = valid;
    j["name"] = name;
    j["address"] = address;
    j["countryCode"] = "DE";
    j["vatNumber"] = "123";
    return compact(j);
  };
  const std::string good = R"({"valid":true,"name":"X GmbH","address":"Y")";
  struct Case {
    const char* what;
    int status;
    std::string body;
    std::string want;
  } cases[] = {
      {"outage code", 200, FakeVies::errors({"MS_UNAVAILABLE"}), other(std::string("VIES: MS_UNAVAILABLE") + kOutage)},
      {"two outage codes", 200, FakeVies::errors({"TIMEOUT", "GLOBAL_MAX_CONCURRENT_REQ"}),
       other(std::string("VIES: TIMEOUT, GLOBAL_MAX_CONCURRENT_REQ") + kOutage)},
      {"input refused", 200, FakeVies::errors({"INVALID_INPUT"}), validation("VIES: INVALID_INPUT")},
      {"outage and refusal", 200, FakeVies::errors({"TIMEOUT", "INVALID_INPUT"}),
       validation("VIES: TIMEOUT, INVALID_INPUT")},
      {"error body with status 400", 400, FakeVies::errors({"INVALID_REQUESTER_INFO"}),
       validation("VIES: INVALID_REQUESTER_INFO")},
      {"outage with status 500", 500, FakeVies::errors({"SERVICE_UNAVAILABLE"}),
       other(std::string("VIES: SERVICE_UNAVAILABLE") + kOutage)},
      {"empty errorWrappers", 200, good + R"(,"errorWrappers":[]})", ok(true, "X GmbH", "Y")},
      {"wrapper without error", 200, good + R"(,"errorWrappers":[{"message":"m"}]})", ok(true, "X GmbH", "Y")},
      {"wrapper with empty error", 200, good + R"(,"errorWrappers":[{"error":""}]})", ok(true, "X GmbH", "Y")},
      {"wrappers of other forms", 200, good + R"(,"errorWrappers":["TIMEOUT",{"error":5},null]})",
       ok(true, "X GmbH", "Y")},
      {"skipped wrappers beside a code", 200, R"({"errorWrappers":[{"error":""},"x",{"error":"TIMEOUT"}]})",
       other(std::string("VIES: TIMEOUT") + kOutage)},
      {"errorWrappers not an array", 200, good + R"(,"errorWrappers":{"error":"TIMEOUT"}})", ok(true, "X GmbH", "Y")},
      {"placeholders and blanks", 200, R"({"valid":true,"name":"---","address":"  "})", ok(true, nullptr, nullptr)},
      {"name of another type", 200, R"({"valid":true,"name":5,"address":" --- "})", ok(true, nullptr, nullptr)},
      {"valid as text", 200, R"({"valid":"true","name":"X"})", ok(false, "X", nullptr)},
      {"valid missing", 200, R"({"name":"X"})", ok(false, "X", nullptr)},
      {"array", 200, R"([{"valid":true}])", ok(false, nullptr, nullptr)},
      {"number", 200, "5", ok(false, nullptr, nullptr)},
  };
  for (auto& c : cases) {
    Scripted s;
    s.status = c.status;
    s.body = c.body;
    l.vies.script(s);
    EXPECT_EQ(l.check("DE", "123"), c.want) << c.what;
  }
}

TEST(Vies, ABodyThatIsNotJsonIsAParseError) {
  Lookups l;
  for (auto [status, body] : {std::pair{500, std::string("<html><body>Internal Server Error</body></html>")},
                              std::pair{200, std::string()}, std::pair{200, std::string(R"({"valid":true} x)")}}) {
    Scripted s;
    s.status = status;
    s.body = body;
    s.content_type = "text/html";
    l.vies.script(s);
    auto r = l.t.call("validate_vies", {{"countryCode", "DE"}, {"vatNumber", "123"}});
    ASSERT_FALSE(r.ok);
    EXPECT_EQ(r.value["kind"], "Other") << body;
    const std::string msg = r.value["message"];
    EXPECT_EQ(starts(msg, 28), "VIES response parse error: [") << msg;
  }
}

// ---- failures of the exchange, for both look-ups ---------------------------------

struct Call {
  const char* what;
  std::function<std::string(Lookups&)> run;
  std::function<void(Lookups&, Scripted)> script;
  std::string prefix;  // of the message of a failed exchange
};

const Call kBoth[] = {
    {"VIES", [](Lookups& l) { return l.check("DE", "123"); }, [](Lookups& l, Scripted s) { l.vies.script(s); },
     "VIES request failed: "},
    {"register", [](Lookups& l) { return l.lookup("12345678"); }, [](Lookups& l, Scripted s) { l.anaf.script(s); },
     ""},
};

TEST(LookupExchange, AStalledOrTricklingServiceFailsWithinTheLimit) {
  for (auto& call : kBoth) {
    for (auto delivery : {Scripted::Delivery::Stall, Scripted::Delivery::Trickle}) {
      SCOPED_TRACE(call.what + std::string(delivery == Scripted::Delivery::Stall ? " stall" : " trickle"));
      Lookups l;
      EnvVar limit("TAVORIN_LOOKUP_TIMEOUT_MS", "300");
      Scripted s;
      s.delivery = delivery;
      s.body = std::string(200, ' ') + "{}";  // a byte every 50 ms: ten seconds in all
      s.gap = std::chrono::milliseconds(50);
      call.script(l, s);
      const auto start = std::chrono::steady_clock::now();
      const std::string got = call.run(l);
      const auto took = std::chrono::steady_clock::now() - start;
      EXPECT_EQ(got, other(call.prefix + "no complete reply within 300 ms"));
      EXPECT_GE(took, std::chrono::milliseconds(250));
      EXPECT_LT(took, std::chrono::seconds(3));
    }
  }
}

TEST(LookupExchange, AReplyOverOneMebibyteIsRefused) {
  for (auto& call : kBoth) {
    Lookups l;
    Scripted s;
    s.body = R"({"x":")" + std::string(1024 * 1024, 'x') + R"("})";
    call.script(l, s);
    EXPECT_EQ(call.run(l), other(call.prefix + "reply larger than 1048576 bytes")) << call.what;
  }
}

TEST(LookupExchange, NoServiceAndAnUnusableAddress) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(closed_port());
  {
    Lookups l;
    EnvVar v("TAVORIN_VIES_BASE_URL", closed);
    EnvVar a("TAVORIN_ANAF_WS_BASE_URL", closed);
    EXPECT_EQ(l.check("DE", "123"), other("VIES request failed: could not connect to " + closed));
    EXPECT_EQ(l.lookup("12345678"), other("could not connect to " + closed));
  }
  {
    // A client that cannot be made for the address answers its own text, unprefixed.
    Lookups l;
    EnvVar v("TAVORIN_VIES_BASE_URL", "ftp://127.0.0.1:1");
    EnvVar a("TAVORIN_ANAF_WS_BASE_URL", "ftp://127.0.0.1:1");
    EXPECT_EQ(l.check("DE", "123"), other("'ftp' scheme is not supported."));
    EXPECT_EQ(l.lookup("12345678"), other("'ftp' scheme is not supported."));
  }
}

TEST(LookupExchange, APathInTheBaseAddressPrefixesTheRequest) {
  Lookups l;
  EnvVar v("TAVORIN_VIES_BASE_URL", l.vies.base() + "/proxy/");
  EnvVar a("TAVORIN_ANAF_WS_BASE_URL", l.anaf.base() + "/proxy");
  l.check("DE", "1");
  l.lookup("1");
  EXPECT_EQ(l.vies.requests().at(0).path, std::string("/proxy") + FakeVies::kPath);
  EXPECT_EQ(l.anaf.requests().at(0).path, std::string("/proxy") + FakeAnafRegister::kPath);
}

// The client speaks TLS and checks the server's certificate: trusted when its
// authority is given, refused against the system's authorities.
TEST(LookupExchange, HttpsWithTheServerCertificateChecked) {
  fixture::TempDir dir;
  const auto cert = fakes::make_self_signed_cert(dir.path());
  httplib::SSLServer server(cert.cert_pem.c_str(), cert.key_pem.c_str());
  ASSERT_TRUE(server.is_valid());
  server.Post(FakeVies::kPath, [](const httplib::Request&, httplib::Response& res) {
    res.set_content(FakeVies::reply("DE", "123", true, "X GmbH", "Y"), "application/json");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread th([&] { server.listen_after_bind(); });
  const std::string base = "https://127.0.0.1:" + std::to_string(port);

  net::HttpOptions opt;
  opt.time_limit = std::chrono::milliseconds(5000);
  opt.ca_file = cert.cert_pem.string();
  const auto reply = net::post_json(base, FakeVies::kPath, R"({"countryCode":"DE","vatNumber":"123"})", opt);
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(Json::parse(reply.body)["valid"], true);

  {
    Lookups l;
    EnvVar v("TAVORIN_VIES_BASE_URL", base);
    EXPECT_EQ(l.check("DE", "123"), other("VIES request failed: the certificate of " + base + " could not be verified"));
  }
  server.stop();
  th.join();
}

// ---- ANAF register ---------------------------------------------------------------

TEST(AnafLookup, SendsTheCodeAsANumberWithTodaysLocalDate) {
  Lookups l;
  EnvVar tz("TZ", "Europe/Bucharest");
  struct Case {
    const char* typed;
    const char* sent;  // the number as JSON
    const char* reply_cui;
  } cases[] = {
      {" ro 123 456 78 ", "12345678", "12345678"},
      {"0012345678", "12345678", "0012345678"},
      {"+123", "123", "+123"},
      {"Ro12345678", "12345678", "12345678"},
      {"18446744073709551615", "18446744073709551615", "18446744073709551615"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.typed);
    l.anaf.add_company(std::stoull(c.sent), FakeAnafRegister::item(std::stoull(c.sent), "Firma SRL", "Cluj", "CJ"));
    auto r = l.t.call("fetch_anaf_company_data", {{"cui", c.typed}});
    ASSERT_TRUE(r.ok) << compact(r.value);
    EXPECT_EQ(r.value["cui"], c.reply_cui);
    const auto req = l.anaf.requests().back();
    EXPECT_EQ(req.path, FakeAnafRegister::kPath);
    EXPECT_EQ(req.content_type, "application/json");
    EXPECT_EQ(req.accept, "application/json");
    EXPECT_EQ(req.body, std::string(R"([{"cui":)") + c.sent + R"(,"data":"2026-12-15"}])");
  }
  // 22:30 UTC is already the next day in Bucharest.
  l.t.clock().set(std::chrono::system_clock::from_time_t(fixture::kStartUnix + 12 * 3600 + 1800));
  l.t.sign_in("viewer");  // the old session has long expired
  const auto sent = l.anaf.requests().size();
  EXPECT_TRUE(l.t.call("fetch_anaf_company_data", {{"cui", "123"}}).ok);
  ASSERT_EQ(l.anaf.requests().size(), sent + 1);
  EXPECT_EQ(l.anaf.last_body()[0]["data"], "2026-12-16") << l.anaf.requests().back().body;
}

TEST(AnafLookup, ACodeThatIsNotAWholeNumberIsRefusedBeforeAnyRequest) {
  Lookups l;
  for (const char* typed : {"RORO123", "", "RO", " ro ", "12-34", "12\t34", "123456789012345678901",
                            "18446744073709551616", "-5", "+", "+-5", "12345678x", "١٢٣"})
    EXPECT_EQ(l.lookup(typed), compact(Json{{"kind", "Validation"}, {"message", std::string("Date invalide: CUI invalid: ") + typed}}))
        << typed;
  EXPECT_TRUE(l.anaf.requests().empty());
}

TEST(AnafLookup, RepliesThatMeanNotFound) {
  Lookups l;
  const Json item = FakeAnafRegister::item(12345678, "Firma SRL", "Cluj", "CJ");
  const Json found = Json::array({item});
  Json no_general = item;
  no_general.erase("date_generale");
  struct Case {
    const char* what;
    int status;
    std::string body;
  } cases[] = {
      {"empty found", 200, FakeAnafRegister::reply(Json::array(), Json::array({12345678}))},
      {"listed as text", 200, FakeAnafRegister::reply(found, Json::array({"12345678"}))},
      {"listed as number", 200, FakeAnafRegister::reply(found, Json::array({1, 12345678}))},
      {"first item without date_generale", 200, FakeAnafRegister::reply(Json::array({no_general, item}), Json::array())},
      {"first item not an object", 200, FakeAnafRegister::reply(Json::array({5, item}), Json::array())},
      {"found not an array", 200, R"({"found":{"date_generale":{}}})"},
      {"no found", 200, R"({"cod":200,"notFound":[]})"},
      {"error object, status 404", 404, R"({"cod":404,"message":"Not Found"})"},
      {"error object, status 500", 500, R"({"cod":500,"message":"Eroare"})"},
      {"empty object", 200, "{}"},
      {"array", 200, FakeAnafRegister::reply(found, Json::array()).insert(0, "[") + "]"},
      {"text", 200, R"("found")"},
  };
  for (auto& c : cases) {
    Scripted s;
    s.status = c.status;
    s.body = c.body;
    l.anaf.script(s);
    EXPECT_EQ(l.lookup("12345678"), kNotFound) << c.what;
  }
  // The service's own answer for a code it does not know, in either form.
  l.anaf.unscript();
  EXPECT_EQ(l.lookup("12345678"), kNotFound);
  l.anaf.not_found_as_text(true);
  EXPECT_EQ(l.lookup("RO 12345678"), kNotFound);
}

TEST(AnafLookup, NotFoundEntriesThatDoNotMatchTheCode) {
  Lookups l;
  const Json found = Json::array({FakeAnafRegister::item(12345678, "Firma SRL", "Cluj", "CJ")});
  struct Case {
    const char* typed;
    Json not_found;
  } cases[] = {
      {"12345678", Json::array({-12345678, 12345678.0, "012345678", "RO12345678", nullptr})},
      {"0012345678", Json::array({"12345678"})},  // compared with the code as typed, zeros and all
      {"+123", Json::array({"123"})},
  };
  for (auto& c : cases) {
    Scripted s;
    s.body = FakeAnafRegister::reply(found, c.not_found);
    l.anaf.script(s);
    auto r = l.t.call("fetch_anaf_company_data", {{"cui", c.typed}});
    EXPECT_TRUE(r.ok) << c.typed << ": " << compact(r.value);
  }
  // Zeros in front do not hide the number from a numeric entry.
  Scripted s;
  s.body = FakeAnafRegister::reply(found, Json::array({12345678}));
  l.anaf.script(s);
  EXPECT_EQ(l.lookup("0012345678"), kNotFound);
}

TEST(AnafLookup, TheRecordOfTheFirstItem) {
  Lookups l;
  Json item = FakeAnafRegister::item(12345678, "  Firma Exemplu SRL ", "Mun. Cluj-Napoca", " cj ");
  l.anaf.add_company(12345678, item);
  EXPECT_EQ(l.lookup("RO12345678"),
            R"({"cui":"12345678","legalName":"Firma Exemplu SRL","address":"MUN. CLUJ-NAPOCA, STR. MEMORANDUMULUI, )"
            R"(NR.28","city":"Cluj-Napoca","county":"CJ","postalCode":"400114","registryNumber":"J12/1234/2010",)"
            R"("phone":"0264123456","vatPayer":true,"cashVat":false,"efacturaRegistered":true,"active":true})");

  // Only the first item counts.
  Scripted s;
  s.body = FakeAnafRegister::reply(
      Json::array({item, FakeAnafRegister::item(12345678, "Alta SRL", "Turda", "CJ")}), Json::array());
  l.anaf.script(s);
  auto r = l.t.call("fetch_anaf_company_data", {{"cui", "12345678"}});
  EXPECT_EQ(r.value["legalName"], "Firma Exemplu SRL");
}

TEST(AnafLookup, FieldsOfTheItemTable) {
  Lookups l;
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    const char* key;
    Json want;
  } cases[] = {
      {"Municipiul", [](Json& i) { i["adresa_sediu_social"]["sdenumire_Localitate"] = "Municipiul Cluj-Napoca"; },
       "city", "Cluj-Napoca"},
      {"Oraș", [](Json& i) { i["adresa_sediu_social"]["sdenumire_Localitate"] = "Oraș Bragadiru"; }, "city",
       "Bragadiru"},
      {"Com.", [](Json& i) { i["adresa_sediu_social"]["sdenumire_Localitate"] = "Com. Florești"; }, "city",
       "Florești"},
      {"Sat", [](Json& i) { i["adresa_sediu_social"]["sdenumire_Localitate"] = "Sat Rădești"; }, "city", "Rădești"},
      {"sector", [](Json& i) { i["adresa_sediu_social"]["sdenumire_Localitate"] = "Sector 1 Mun. București"; },
       "city", "București"},
      {"capital in capitals", [](Json& i) { i["adresa_sediu_social"]["sdenumire_Localitate"] = "BUCUREȘTI"; },
       "city", "BUCUREȘTI"},
      {"kind without blank", [](Json& i) { i["adresa_sediu_social"]["sdenumire_Localitate"] = "Municipiul"; },
       "city", "Municipiul"},
      {"blanks around", [](Json& i) { i["adresa_sediu_social"]["sdenumire_Localitate"] = "  Mun.  Turda "; },
       "city", "Turda"},
      {"only the first prefix", [](Json& i) { i["adresa_sediu_social"]["sdenumire_Localitate"] = "Com. Sat Nou"; },
       "city", "Sat Nou"},
      {"no seat", [](Json& i) { i.erase("adresa_sediu_social"); }, "city", ""},
      {"locality not a text", [](Json& i) { i["adresa_sediu_social"]["sdenumire_Localitate"] = 7; }, "city", ""},
      {"no seat: county", [](Json& i) { i.erase("adresa_sediu_social"); }, "county", ""},
      {"inactive", [](Json& i) { i["stare_inactiv"]["statusInactivi"] = true; }, "active", false},
      {"no inactivity part", [](Json& i) { i.erase("stare_inactiv"); }, "active", true},
      {"inactivity as text", [](Json& i) { i["stare_inactiv"]["statusInactivi"] = "true"; }, "active", true},
      {"blank postal code", [](Json& i) { i["date_generale"]["codPostal"] = "   "; }, "postalCode", nullptr},
      {"no registry number", [](Json& i) { i["date_generale"].erase("nrRegCom"); }, "registryNumber", nullptr},
      {"phone as number", [](Json& i) { i["date_generale"]["telefon"] = 264123456; }, "phone", nullptr},
      {"VAT flag as text", [](Json& i) { i["inregistrare_scop_Tva"]["scpTVA"] = "true"; }, "vatPayer", false},
      {"cash VAT", [](Json& i) { i["inregistrare_RTVAI"]["statusTvaIncasare"] = true; }, "cashVat", true},
      {"name not a text", [](Json& i) { i["date_generale"]["denumire"] = nullptr; }, "legalName", ""},
  };
  for (auto& c : cases) {
    Json item = FakeAnafRegister::item(12345678, "Firma SRL", "Mun. Cluj-Napoca", "CJ");
    c.change(item);
    Scripted s;
    s.body = FakeAnafRegister::reply(Json::array({item}), Json::array());
    l.anaf.script(s);
    auto r = l.t.call("fetch_anaf_company_data", {{"cui", "12345678"}});
    ASSERT_TRUE(r.ok) << c.what << ": " << compact(r.value);
    EXPECT_EQ(r.value[c.key], c.want) << c.what;
  }
}

TEST(AnafLookup, AGeneralPartThatIsNotAnObjectCountsAsMissing) {
  Lookups l;
  Json item = FakeAnafRegister::item(12345678, "Firma SRL", "Com. Florești", "CJ");
  item["date_generale"] = nullptr;
  item["inregistrare_RTVAI"]["statusTvaIncasare"] = true;
  Scripted s;
  s.body = FakeAnafRegister::reply(Json::array({item}), Json::array());
  l.anaf.script(s);
  EXPECT_EQ(l.lookup("12345678"),
            R"({"cui":"12345678","legalName":"","address":"","city":"Florești","county":"CJ","postalCode":null,)"
            R"("registryNumber":null,"phone":null,"vatPayer":true,"cashVat":true,"efacturaRegistered":false,)"
            R"("active":true})");
}

TEST(AnafLookup, AnHtmlErrorPageIsTheParsersText) {
  Lookups l;
  Scripted s;
  s.status = 500;
  s.body = "<html><body>Eroare interna</body></html>";
  s.content_type = "text/html";
  l.anaf.script(s);
  auto r = l.t.call("fetch_anaf_company_data", {{"cui", "12345678"}});
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.value["kind"], "Other");
  EXPECT_EQ(starts(r.value["message"], 27), "[json.exception.parse_error") << compact(r.value);
}

TEST(Lookups, NeedASignedInSession) {
  Lookups l;
  l.t.state().session->end();
  EXPECT_EQ(l.check("DE", "1"), R"("UNAUTHORIZED")");
  EXPECT_TRUE(l.vies.requests().empty());
}

}  // namespace
