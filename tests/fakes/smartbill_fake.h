#pragma once
// Namespace: tavorin::fakes (FakeSmartbill).
// A local stand-in for SmartBill's invoice resource, on loopback with a free
// port: POST /SBORO/api/invoice with Basic authorisation and a JSON body. It
// issues each accepted invoice under the next number of its series and
// answers {number, series, url}, records every request and every invoice it
// issued, and can be told to answer as SmartBill does when things go wrong.
// Its look-ups answer whatever the mode: GET /SBORO/api/series (the series
// with their next numbers) and GET /SBORO/api/invoice/paymentstatus (an
// issued invoice's total; 400 for a number that holds none).
#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavorin::fakes {

class FakeSmartbill {
 public:
  enum class Mode {
    Issue,     // a 200 {number, series, url} for a well-formed request
    Refuse,    // 400 with `body`
    NotJson,   // 200 with an HTML page: SmartBill took the invoice, the answer is unreadable
    Stall,     // nothing until the fake stops
    TooMany,   // 429 with a JSON error
    OnlyNumber,  // 200 {number, series}, without url
    ServerError,  // 500 with a JSON error
  };
  struct Request {
    std::string method, path, authorization, content_type, body;
  };
  struct Issued {
    std::string number, series, url;
    std::string total;  // computed from the lines as SmartBill does, two decimals
  };

  FakeSmartbill();
  ~FakeSmartbill();
  FakeSmartbill(const FakeSmartbill&) = delete;
  FakeSmartbill& operator=(const FakeSmartbill&) = delete;

  // The base to configure: "http://127.0.0.1:<port>/SBORO/api".
  std::string base() const;
  void set_mode(Mode m, std::string body = {});
  std::vector<Request> requests();
  std::vector<Issued> issued();
  // The user and token the fake accepts; any other authorisation gets 401.
  void set_account(std::string user, std::string token);
  // The answer of GET /SBORO/api/stocks (the company's stock list) in mode Issue.
  void set_stocks(std::string json);
  // A series the account has (listed by GET /series), numbered from 1001.
  void add_series(const std::string& series);
  // An invoice issued in SmartBill by someone else (its own screens): takes
  // the series' next number.
  Issued issue_other(const std::string& series, const std::string& total);

 private:
  void handle(const httplib::Request& req, httplib::Response& res);
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;
  Mode mode_ = Mode::Issue;
  std::string mode_body_;
  std::string expected_auth_;
  std::string stocks_ = R"({"list":[]})";
  std::vector<Request> requests_;
  std::vector<Issued> issued_;
  std::map<std::string, int> next_;
  Issued issue_locked(const std::string& series, std::string total);
};

}  // namespace tavorin::fakes
