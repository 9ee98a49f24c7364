#pragma once
// Namespace: tavorin::fakes (FakeBnr).
// A local stand-in for the BNR exchange-rate feed, over HTTPS on loopback with
// a throw-away certificate (or plain HTTP): the daily file "/nbrfxrates.xml"
// and the yearly archives "/files/xml/years/nbrfxrates{Y}.xml", each served
// from the document it was given. Paths can be scripted to fail the way a
// server does (an error status, a redirect to an HTML page, a body larger
// than announced or than the cap, bytes that are not UTF-8, a reply held back
// or trickled out), and every request is logged.
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavorin::fakes {

class FakeBnr {
 public:
  struct Reply {
    enum class Delivery {
      Whole,          // status and body at once
      Stall,          // nothing until the fake stops
      Trickle,        // the body one byte per `gap`
      AnnouncedOnly,  // Content-Length `announced`, then bytes until the client gives up
    };
    int status = 200;
    std::string body;
    std::string content_type = "application/xml";
    std::vector<std::pair<std::string, std::string>> headers;
    Delivery delivery = Delivery::Whole;
    std::chrono::milliseconds gap{50};
    std::size_t announced = 0;
  };

  // One publication: its date and (currency, value, multiplier or 0) rates.
  struct Rate {
    std::string currency, value;
    unsigned multiplier = 0;
  };
  struct Publication {
    std::string date;
    std::vector<Rate> rates;
  };

  // HTTPS with a certificate written into a fresh temporary folder, or plain HTTP.
  explicit FakeBnr(bool tls = true);
  ~FakeBnr();
  FakeBnr(const FakeBnr&) = delete;
  FakeBnr& operator=(const FakeBnr&) = delete;

  std::string base() const;     // "https://127.0.0.1:<port>"
  std::string ca_file() const;  // the certificate to trust; empty for plain HTTP

  void set_document(const std::string& path, std::string xml);
  void script(const std::string& path, Reply r);
  void unscript(const std::string& path);
  std::vector<std::string> requests();  // paths, in order
  void clear_requests();

  static std::string daily_path() { return "/nbrfxrates.xml"; }
  static std::string archive_path(int year);

  // The daily file as BNR writes it: several lines, the "http://" namespace.
  static std::string daily_xml(const Publication& p);
  // A yearly archive in one line, the "https://" namespace of the later years.
  static std::string archive_xml(const std::vector<Publication>& ps);
  // Every weekday of the year from its first banking day (3 January when the
  // 1st and 2nd are holidays), or up to `last` ("YYYY-MM-DD"), with the same rates.
  static std::vector<Publication> weekdays(int year, const std::vector<Rate>& rates, const std::string& from,
                                           const std::string& last);

 private:
  void handle(const httplib::Request& req, httplib::Response& res);
  std::filesystem::path dir_;
  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  std::string ca_file_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  bool stopping_ = false;
  std::map<std::string, std::string> documents_;
  std::map<std::string, Reply> scripts_;
  std::vector<std::string> requests_;
};

}  // namespace tavorin::fakes
