/*
 * Answers HTTP requests from state that the test's thread and the server's threads share under one
 * mutex. The constructor binds a port and starts the listening thread; both routes lead into
 * handle(), which records the request, picks a branch by method and path, and for the known paths
 * checks the authorisation before replying. Invoices posted over HTTP and those added by
 * issue_other() both go through issue_locked(), so they share the per-series counters and the list
 * that the payment look-up searches.
 */
#include "smartbill_fake.h"

#include <map>

#include "support/base64.h"
#include "support/decimal.h"

namespace tavorin::fakes {

FakeSmartbill::FakeSmartbill() {
  server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
  server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
  // Binding comes before the thread starts, so port_ is set and base() gives a full address as
  // soon as the constructor returns.
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
}

FakeSmartbill::~FakeSmartbill() {
  {
    std::lock_guard lk(mu_);
    stopping_ = true;
  }
  // A stalled handler sleeps on cv_ and the join below waits for running handlers, so the flag and
  // this wake-up must come first; otherwise destruction in Stall mode would hang.
  cv_.notify_all();
  server_.stop();
  if (thread_.joinable()) thread_.join();
}

std::string FakeSmartbill::base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/SBORO/api"; }

void FakeSmartbill::set_mode(Mode m, std::string body) {
  std::lock_guard lk(mu_);
  mode_ = m;
  mode_body_ = std::move(body);
}

// Until this is called expected_auth_ is empty, and handle() then accepts a request with any
// authorisation or none.
void FakeSmartbill::set_account(std::string user, std::string token) {
  std::lock_guard lk(mu_);
  expected_auth_ = "Basic " + support::base64_encode(user + ":" + token);
}

void FakeSmartbill::set_stocks(std::string json) {
  std::lock_guard lk(mu_);
  stocks_ = std::move(json);
}

void FakeSmartbill::add_series(const std::string& series) {
  std::lock_guard lk(mu_);
  // A series that already has a counter keeps it, so adding it again never hands out a number
  // twice.
  next_.try_emplace(series, 0);
}

// The caller must hold mu_. next_ holds how many invoices a series has had, so its first number is
// 1 + 1000 = 1001. A series not added before starts there too, and is listed from then on.
FakeSmartbill::Issued FakeSmartbill::issue_locked(const std::string& series, std::string total) {
  const std::string number = std::to_string(++next_[series] + 1000);
  Issued i{number, series, "https://cloud.smartbill.ro/core/factura/vizualizare/?s=" + series + "&n=" + number,
           std::move(total)};
  issued_.push_back(i);
  return i;
}

FakeSmartbill::Issued FakeSmartbill::issue_other(const std::string& series, const std::string& total) {
  std::lock_guard lk(mu_);
  return issue_locked(series, total);
}

namespace {

// The invoice's total as SmartBill computes it from the request: each line's
// value and VAT rounded to two decimals.
std::string total_of(const nlohmann::json& body) {
  using support::Decimal;
  Decimal sum = Decimal::from_int(0);
  if (!body.is_object() || !body.contains("products") || !body["products"].is_array()) return "0.00";
  for (const auto& p : body["products"]) {
    // A missing, non-text or unparsable amount counts as zero: "5" is read, a JSON number 5 is
    // not.
    auto num = [&](const char* k) {
      return p.contains(k) && p[k].is_string() ? Decimal::parse(p[k].get<std::string>()).value_or(Decimal::from_int(0))
                                               : Decimal::from_int(0);
    };
    // Rounding line by line changes the result: two lines of 3 x 1.11 at 19% give 3.33 + 0.63
    // each, 7.92 together, while VAT taken once on 6.66 would give 7.93.
    const Decimal value = (num("quantity") * num("price")).round_dp(2);
    sum += value + (value * num("taxPercentage")).div100().round_dp(2);
  }
  return sum.to_fixed(2);
}

std::string query(const httplib::Request& req, const char* k) {
  return req.has_param(k) ? req.get_param_value(k) : std::string();
}

}  // namespace

std::vector<FakeSmartbill::Request> FakeSmartbill::requests() {
  std::lock_guard lk(mu_);
  return requests_;
}

std::vector<FakeSmartbill::Issued> FakeSmartbill::issued() {
  std::lock_guard lk(mu_);
  return issued_;
}

void FakeSmartbill::handle(const httplib::Request& req, httplib::Response& res) {
  std::unique_lock lk(mu_);
  // Recorded before any check, so requests answered with 401 or 404, or still stalled, show up in
  // requests() too.
  requests_.push_back({req.method, req.path, req.get_header_value("Authorization"),
                       req.get_header_value("Content-Type"), req.body});
  if (req.method == "GET" && req.path == "/SBORO/api/stocks") {
    if (!expected_auth_.empty() && req.get_header_value("Authorization") != expected_auth_) {
      res.status = 401;
      res.set_content(R"({"errorText":"Autentificare esuata"})", "application/json");
      return;
    }
    switch (mode_) {
      case Mode::Stall:
        // The wait releases mu_, so other requests and the test's own calls go on meanwhile. A
        // later set_mode() does not end it; only the destructor sets stopping_.
        cv_.wait(lk, [&] { return stopping_; });
        res.status = 503;
        return;
      case Mode::ServerError:
        res.status = 500;
        res.set_content(R"({"errorText":"Eroare interna"})", "application/json");
        return;
      case Mode::NotJson:
        res.status = 200;
        res.set_content("<html><body>Mentenanta</body></html>", "text/html");
        return;
      // Refuse, TooMany and OnlyNumber affect only the invoice POST, so the stock list is served
      // normally in them.
      default:
        res.status = 200;
        res.set_content(stocks_, "application/json");
        return;
    }
  }
  if (req.method == "GET" && (req.path == "/SBORO/api/series" || req.path == "/SBORO/api/invoice/paymentstatus")) {
    if (!expected_auth_.empty() && req.get_header_value("Authorization") != expected_auth_) {
      res.status = 401;
      res.set_content(R"({"errorText":"Autentificare esuata"})", "application/json");
      return;
    }
    if (req.path == "/SBORO/api/series") {
      nlohmann::json list = nlohmann::json::array();
      for (const auto& [name, used] : next_)
        list.push_back({{"name", name}, {"nextNumber", std::to_string(used + 1001)}, {"type", "f"}});
      res.status = 200;
      res.set_content(nlohmann::json{{"errorText", ""}, {"list", list}}.dump(), "application/json");
      return;
    }
    const std::string series = query(req, "seriesname"), number = query(req, "number");
    for (const auto& i : issued_) {
      if (i.series == series && i.number == number) {
        res.status = 200;
        // The stored total is text and goes out as a JSON number, so a total passed to
        // issue_other() must be readable by std::stod.
        res.set_content(nlohmann::json{{"errorText", ""},
                                       {"number", i.number},
                                       {"series", i.series},
                                       {"invoiceTotalAmount", std::stod(i.total)},
                                       {"paidAmount", 0},
                                       {"unpaidAmount", std::stod(i.total)},
                                       {"paid", false}}
                            .dump(),
                        "application/json");
        return;
      }
    }
    res.status = 400;
    res.set_content(R"({"errorText":"Factura nu exista."})", "application/json");
    return;
  }
  if (req.method != "POST" || req.path != "/SBORO/api/invoice") {
    res.status = 404;
    res.set_content("<html><body>Not Found</body></html>", "text/html");
    return;
  }
  if (!expected_auth_.empty() && req.get_header_value("Authorization") != expected_auth_) {
    res.status = 401;
    res.set_content(R"({"errorText":"Autentificare esuata"})", "application/json");
    return;
  }
  // Malformed JSON gives a discarded value instead of an exception; is_object() is false for it,
  // which the code below relies on.
  const auto body = nlohmann::json::parse(req.body, nullptr, false);
  // Calls issue_locked() because handle() already holds mu_, which issue_other() would lock again.
  // Without a text seriesName the invoice is counted under the empty series.
  auto issue = [&]() -> Issued {
    const std::string series = body.is_object() && body.contains("seriesName") && body["seriesName"].is_string()
                                   ? body["seriesName"].get<std::string>()
                                   : std::string();
    return issue_locked(series, total_of(body));
  };
  switch (mode_) {
    case Mode::Stall:
      cv_.wait(lk, [&] { return stopping_; });
      res.status = 503;
      return;
    case Mode::ServerError:
      res.status = 500;
      res.set_content(R"({"errorText":"Eroare interna"})", "application/json");
      return;
    case Mode::Refuse:
      res.status = 400;
      res.set_content(mode_body_, "application/json");
      return;
    case Mode::TooMany:
      res.status = 429;
      res.set_content(R"({"errorText":"Too many requests"})", "application/json");
      return;
    case Mode::NotJson:
      // The invoice is recorded and its number used up although the reply names neither, so a
      // client can learn of it only through the look-ups.
      issue();
      res.status = 200;
      res.set_content("<html><body>OK</body></html>", "text/html");
      return;
    case Mode::OnlyNumber: {
      if (!body.is_object()) break;
      const Issued i = issue();
      res.status = 200;
      res.set_content(nlohmann::json{{"number", i.number}, {"series", i.series}}.dump(), "application/json");
      return;
    }
    case Mode::Issue:
      break;
  }
  // Checked before issue(), so a rejected request uses no number.
  if (!body.is_object() || !body.contains("products") || !body.contains("client")) {
    res.status = 400;
    res.set_content(R"({"errorText":"Cerere invalida"})", "application/json");
    return;
  }
  const Issued i = issue();
  res.status = 200;
  res.set_content(nlohmann::json{{"number", i.number}, {"series", i.series}, {"url", i.url}}.dump(),
                  "application/json");
}

}  // namespace tavorin::fakes
