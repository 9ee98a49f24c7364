/*
 * Runs small HTTP services on loopback that stand in for two company lookups, VIES and the ANAF
 * register. The shared base records each request, then sends the scripted reply if one is set, or
 * else asks the derived class for an answer() computed from the request body. Handler threads and
 * tests share the log and the script under mu_. Shutting down raises stopping_ and signals cv_, so
 * that held-back replies end before the server thread is joined.
 */
#include "fakes/lookup_fakes.h"

namespace tavorin::fakes {

// Does not throw: a body that is not JSON gives a discarded value, which the caller can test for.
Json Recorded::json() const { return Json::parse(body, nullptr, false); }

FakeService::FakeService(std::string path) {
  // Registered before the catch-all routes because httplib takes the first pattern that matches;
  // the other way round ".*" would answer this path with 404.
  server_.Post(path, [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
  // Anything else is recorded too, so a wrong path or method shows in the checks.
  auto other = [this](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lk(mu_);
    // Uses the same log as handle(), so a stray request also shows up in requests() and
    // last_body(). A script has no effect on it.
    requests_.push_back({req.method, req.path, req.body, req.get_header_value("Content-Type"),
                         req.get_header_value("Accept")});
    res.status = 404;
    res.set_content("<html><body>Not Found</body></html>", "text/html");
  };
  server_.Get(".*", other);
  server_.Post(".*", other);
  // Bound before the thread starts, so port_ is set by the time base() can be called.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

FakeService::~FakeService() { shut_down(); }

void FakeService::shut_down() {
  {
    std::lock_guard lk(mu_);
    // A repeated call returns here, so the destructor may follow an explicit shut-down without
    // stopping or joining twice.
    if (stopping_) return;
    stopping_ = true;
  }
  // Wakes stalled and trickling replies; the join below would otherwise wait for handlers that
  // never finish.
  cv_.notify_all();
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string FakeService::base() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeService::script(Scripted s) {
  std::lock_guard lk(mu_);
  // Replaces an earlier script and stays in force for every request to the service path until
  // unscript().
  scripted_ = std::move(s);
}

void FakeService::unscript() {
  std::lock_guard lk(mu_);
  scripted_.reset();
}

std::vector<Recorded> FakeService::requests() {
  std::lock_guard lk(mu_);
  return requests_;
}

Json FakeService::last_body() {
  std::lock_guard lk(mu_);
  // With no request yet this is a JSON null, which differs from the discarded value that a
  // malformed body gives.
  return requests_.empty() ? Json() : requests_.back().json();
}

void FakeService::handle(const httplib::Request& req, httplib::Response& res) {
  std::unique_lock lk(mu_);
  // Recorded before the reply is chosen, so stalled and failing requests are in the log as well.
  requests_.push_back(
      {req.method, req.path, req.body, req.get_header_value("Content-Type"), req.get_header_value("Accept")});
  if (!scripted_) {
    auto a = answer(req.body);
    res.status = a.status;
    res.set_content(a.body, "application/json");
    return;
  }
  // Copied because the trickle provider outlives this call, and script() may replace the original
  // in the meantime.
  const Scripted s = *scripted_;
  switch (s.delivery) {
    case Scripted::Delivery::Whole:
      res.status = s.status;
      res.set_content(s.body, s.content_type);
      return;
    case Scripted::Delivery::Stall:
      // Gives up mu_ while it sleeps, so tests can still read the log; only shut_down() ends the
      // wait.
      cv_.wait(lk, [&] { return stopping_; });
      res.status = 503;
      return;
    case Scripted::Delivery::Trickle:
      lk.unlock();
      res.status = s.status;
      res.set_chunked_content_provider(s.content_type, [this, s](std::size_t offset, httplib::DataSink& sink) {
        std::unique_lock l(mu_);
        // Returning false at shutdown cuts the reply short. In normal running one gap passes
        // before each byte and one more before the end, so an empty body still takes one gap.
        if (cv_.wait_for(l, s.gap, [&] { return stopping_; })) return false;
        l.unlock();
        if (offset >= s.body.size()) {
          sink.done();
          return true;
        }
        return sink.write(s.body.data() + offset, 1);
      });
      return;
  }
}

// ---- VIES ---------------------------------------------------------------------

void FakeVies::add_valid(const std::string& country, const std::string& number, std::string name,
                         std::string address) {
  // The key is the two parts joined, "DE" and "123456789" giving "DE123456789", and answer() has
  // to join them the same way. Adding a key again replaces its name and address.
  known_[country + number] = {std::move(name), std::move(address)};
}

// Builds the failure body with one wrapper per code, in the given order: {"INVALID_INPUT"} gives
// "errorWrappers":[{"error":"INVALID_INPUT"}]. It sets no HTTP status; the caller pairs it with
// one.
std::string FakeVies::errors(const std::vector<std::string>& codes) {
  Json wrappers = Json::array();
  for (auto& c : codes) {
    Json w = Json::object();
    w["error"] = c;
    wrappers.push_back(std::move(w));
  }
  Json j = Json::object();
  j["actionSucceed"] = false;
  j["errorWrappers"] = std::move(wrappers);
  return j.dump();
}

// valid, name and address are taken as JSON values, so a test can also send null or an unexpected
// type. The request date is fixed, so equal arguments give equal text.
std::string FakeVies::reply(const std::string& country, const std::string& number, const Json& valid,
                            const Json& name, const Json& address) {
  Json j = Json::object();
  j["countryCode"] = country;
  j["vatNumber"] = number;
  j["requestDate"] = "2026-12-15T10:00:00.000Z";
  j["valid"] = valid;
  j["requestIdentifier"] = "";
  j["name"] = name;
  j["address"] = address;
  j["traderName"] = "---";
  j["traderStreet"] = "---";
  j["traderPostalCode"] = "---";
  j["traderCity"] = "---";
  j["traderCompanyType"] = "---";
  j["traderNameMatch"] = "NOT_PROCESSED";
  return j.dump();
}

FakeService::Answer FakeVies::answer(const std::string& body) {
  const Json req = Json::parse(body, nullptr, false);
  // The types are checked first because the conversions to std::string below throw on anything
  // else.
  if (!req.is_object() || !req.contains("countryCode") || !req["countryCode"].is_string() ||
      !req.contains("vatNumber") || !req["vatNumber"].is_string())
    return {400, errors({"INVALID_INPUT"})};
  const std::string country = req["countryCode"];
  const std::string number = req["vatNumber"];
  auto it = known_.find(country + number);
  // An unknown number is a normal answer, not an error: status 200 with valid false and "---" for
  // name and address.
  if (it == known_.end()) return {200, reply(country, number, false, "---", "---")};
  return {200, reply(country, number, true, it->second.name, it->second.address)};
}

// ---- ANAF register --------------------------------------------------------------

void FakeAnafRegister::add_company(std::uint64_t cui, Json item) { known_[cui] = std::move(item); }

void FakeAnafRegister::not_found_as_text(bool on) { not_found_text_ = on; }

// Makes a complete entry that a test can alter before passing it to add_company(). Only the four
// arguments vary. The county goes into scod_JudetAuto alone, while the county name and the address
// texts stay constant.
Json FakeAnafRegister::item(std::uint64_t cui, const std::string& name, const std::string& locality,
                            const std::string& county) {
  Json general = Json::object();
  general["cui"] = cui;
  general["data"] = "2026-12-15";
  general["denumire"] = name;
  general["adresa"] = "MUN. CLUJ-NAPOCA, STR. MEMORANDUMULUI, NR.28";
  general["nrRegCom"] = "J12/1234/2010";
  general["telefon"] = "0264123456";
  general["fax"] = "";
  general["codPostal"] = "400114";
  general["act"] = "";
  general["stare_inregistrare"] = "INREGISTRAT din data 01.02.2010";
  general["data_inregistrare"] = "2010-02-01";
  general["cod_CAEN"] = "6201";
  general["iban"] = "";
  general["statusRO_e_Factura"] = true;
  general["organFiscalCompetent"] = "Administrația Județeană a Finanțelor Publice Cluj";
  general["forma_de_proprietate"] = "PROPR.PRIVATA-CAPITAL PRIVAT AUTOHTON";
  general["forma_organizare"] = "PERSOANA JURIDICA";
  general["forma_juridica"] = "SOCIETATE COMERCIALĂ CU RĂSPUNDERE LIMITATĂ";

  // The defaults describe a company registered for VAT, without cash accounting or split VAT, and
  // not inactive.
  Json vat = Json::object();
  vat["scpTVA"] = true;
  vat["perioade_TVA"] = Json::array();
  Json cash = Json::object();
  cash["dataInceputTvaInc"] = "";
  cash["statusTvaIncasare"] = false;
  Json inactive = Json::object();
  inactive["dataInactivare"] = "";
  inactive["statusInactivi"] = false;
  Json split = Json::object();
  split["statusSplitTVA"] = false;
  Json seat = Json::object();
  seat["sdenumire_Strada"] = "Str. Memorandumului";
  seat["snumar_Strada"] = "28";
  seat["sdenumire_Localitate"] = locality;
  seat["scod_Localitate"] = "1";
  seat["sdenumire_Judet"] = "CLUJ";
  seat["scod_Judet"] = "12";
  seat["scod_JudetAuto"] = county;
  seat["stara"] = "";
  seat["sdetalii_Adresa"] = "";
  seat["scod_Postal"] = "400114";

  Json j = Json::object();
  j["date_generale"] = std::move(general);
  j["inregistrare_scop_Tva"] = std::move(vat);
  j["inregistrare_RTVAI"] = std::move(cash);
  j["stare_inactiv"] = std::move(inactive);
  j["inregistrare_SplitTVA"] = std::move(split);
  j["adresa_sediu_social"] = std::move(seat);
  j["adresa_domiciliu_fiscal"] = Json::object();
  return j;
}

// The cod field belongs to the body and stays 200 here; the HTTP status is set separately by
// answer().
std::string FakeAnafRegister::reply(const Json& found, const Json& not_found) {
  Json j = Json::object();
  j["cod"] = 200;
  j["message"] = "SUCCESS";
  j["found"] = found;
  j["notFound"] = not_found;
  return j.dump();
}

FakeService::Answer FakeAnafRegister::answer(const std::string& body) {
  const Json req = Json::parse(body, nullptr, false);
  auto refused = [] {
    Json e = Json::object();
    e["cod"] = 400;
    e["message"] = "Lista de CUI-uri nu este corectă";
    return Answer{400, e.dump()};
  };
  // An empty list is refused just like a body that is not an array.
  if (!req.is_array() || req.empty()) return refused();
  Json found = Json::array();
  Json not_found = Json::array();
  for (const auto& q : req) {
    // One bad entry refuses the whole list, even when earlier ones were found. The cui must be a
    // non-negative JSON integer, so "123" in quotes and -5 both fail. The date only has to be a
    // string and does not affect the reply.
    if (!q.is_object() || !q.contains("cui") || !q["cui"].is_number_unsigned() || !q.contains("data") ||
        !q["data"].is_string())
      return refused();
    const auto cui = q["cui"].get<std::uint64_t>();
    auto it = known_.find(cui);
    // Both lists follow the order of the query, and a cui asked twice is reported twice. A missing
    // 123 is listed as the number 123, or as the text "123" after not_found_as_text(true).
    if (it != known_.end()) found.push_back(it->second);
    else if (not_found_text_) not_found.push_back(std::to_string(cui));
    else not_found.push_back(cui);
  }
  return {200, reply(found, not_found)};
}

}  // namespace tavorin::fakes
