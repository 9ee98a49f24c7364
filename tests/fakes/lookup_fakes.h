#pragma once
// Namespace: tavorin::fakes (FakeVies, FakeAnafRegister, Scripted).
// Local stand-ins for the EU VIES REST service and the tax authority's VAT-payer
// web service, on loopback with a free port. Each speaks its service's request
// and reply forms, answers from the numbers it was given, records every request
// body, and can be told to fail the way the real services do: error codes,
// HTML error pages, a reply held back or trickled out byte by byte.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavorin::fakes {

using Json = nlohmann::ordered_json;

// A reply given instead of the protocol's own answer.
struct Scripted {
  enum class Delivery {
    Whole,    // status and body at once
    Stall,    // nothing at all until the fake stops
    Trickle,  // status and headers, then the body one byte per `gap`
  };
  int status = 200;
  std::string body;
  std::string content_type = "application/json";
  Delivery delivery = Delivery::Whole;
  std::chrono::milliseconds gap{100};
};

struct Recorded {
  std::string method, path, body, content_type, accept;
  Json json() const;  // the body parsed; discarded when it is not JSON
};

// One POST resource on 127.0.0.1; the subclasses give the protocol's answer.
class FakeService {
 public:
  explicit FakeService(std::string path);
  virtual ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  // The base address to configure, "http://127.0.0.1:<port>".
  std::string base() const;
  // Every following request gets this reply, until unscripted.
  void script(Scripted s);
  void unscript();
  std::vector<Recorded> requests();
  // The body of the latest request, parsed.
  Json last_body();

 protected:
  struct Answer {
    int status;
    std::string body;
  };
  // The service's own reply to a request body; called under the fake's lock.
  virtual Answer answer(const std::string& body) = 0;
  // Stops the server; subclasses call it first in their destructor.
  void shut_down();

 private:
  void handle(const httplib::Request& req, httplib::Response& res);
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;
  std::optional<Scripted> scripted_;
  std::vector<Recorded> requests_;
};

// The check-vat-number resource. A known number is valid with its name and
// address; any other is not valid. A body without the two texts is refused
// with status 400 and INVALID_INPUT, as the service does.
class FakeVies final : public FakeService {
 public:
  static constexpr const char* kPath = "/taxation_customs/vies/rest-api/check-vat-number";
  FakeVies() : FakeService(kPath) {}
  ~FakeVies() override { shut_down(); }

  void add_valid(const std::string& country, const std::string& number, std::string name, std::string address);

  // The service's reply to a failed check: {"actionSucceed": false, "errorWrappers": [...]}.
  static std::string errors(const std::vector<std::string>& codes);
  // A reply as the service writes it, with `valid`, `name` and `address` as given.
  static std::string reply(const std::string& country, const std::string& number, const Json& valid,
                           const Json& name, const Json& address);

 protected:
  Answer answer(const std::string& body) override;

 private:
  struct Known {
    std::string name, address;
  };
  std::map<std::string, Known> known_;  // country + number
};

// The VAT-payer resource of the public web service. Known codes come back in
// "found" with their full record, unknown ones in "notFound" (as numbers, or
// as texts when told so); a body that is not an array of {cui, data} is
// refused with status 400 and an error object without "found".
class FakeAnafRegister final : public FakeService {
 public:
  static constexpr const char* kPath = "/api/PlatitorTvaRest/v9/tva";
  FakeAnafRegister() : FakeService(kPath) {}
  ~FakeAnafRegister() override { shut_down(); }

  void add_company(std::uint64_t cui, Json item);
  void not_found_as_text(bool on);

  // A full result item as the service writes it; the four named parts can be
  // changed or removed by the tests afterwards.
  static Json item(std::uint64_t cui, const std::string& name, const std::string& locality,
                   const std::string& county);
  // A whole reply with these items and not-found entries.
  static std::string reply(const Json& found, const Json& not_found);

 protected:
  Answer answer(const std::string& body) override;

 private:
  std::map<std::uint64_t, Json> known_;
  bool not_found_text_ = false;
};

}  // namespace tavorin::fakes
