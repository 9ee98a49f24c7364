// tavorin_fake_bnr: the fake BNR feed as a program, for the end-to-end tests.
// It serves over HTTPS the daily file (dated on the last weekday up to today)
// and the archives of this year and the last, every weekday with EUR 4.9771,
// USD 4.3000 and HUF 1.2991 per 100, prints one JSON line {"base", "control",
// "caFile"} and serves until killed. The control server (plain HTTP on
// loopback):
//   POST /document {path, xml}
//   POST /script   {path, status, body, contentType, delivery: whole|stall|trickle|announced, gapMs, announced}
//   POST /unscript {path}
//   GET  /requests                      -> [path, ...]
#include "fakes/walk_clock.h"
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <iostream>

#include <nlohmann/json.hpp>

#include "fakes/bnr_fake.h"

using tavorin::fakes::FakeBnr;
using Json = nlohmann::ordered_json;

namespace {

httplib::Server* g_control = nullptr;
extern "C" void on_stop(int) {
  if (g_control) g_control->stop();
}

std::string today_text() {
  using namespace std::chrono;
  const auto now = floor<days>(tavorin::clock().now());
  sys_days d{now};
  while (weekday{d} == Saturday || weekday{d} == Sunday) d -= days{1};
  const year_month_day ymd{d};
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                static_cast<unsigned>(ymd.day()));
  return buf;
}

}  // namespace

int main() {
  std::signal(SIGPIPE, SIG_IGN);
  tavorin::fakes::use_walk_clock();
  FakeBnr fake(true);
  const std::vector<FakeBnr::Rate> rates = {{"EUR", "4.9771"}, {"USD", "4.3000"}, {"HUF", "1.2991", 100}};
  const std::string today = today_text();
  const int year = std::stoi(today.substr(0, 4));
  for (int y : {year - 1, year}) {
    const auto first = std::to_string(y) + "-01-03";
    fake.set_document(FakeBnr::archive_path(y), FakeBnr::archive_xml(FakeBnr::weekdays(y, rates, first, today)));
  }
  fake.set_document(FakeBnr::daily_path(), FakeBnr::daily_xml({today, rates}));

  httplib::Server control;
  auto body = [](const httplib::Request& req) { return Json::parse(req.body.empty() ? "{}" : req.body, nullptr, false); };
  auto reply = [](httplib::Response& res, const Json& j, int status = 200) {
    res.status = status;
    res.set_content(j.dump(), "application/json");
  };
  control.Post("/document", [&](const httplib::Request& req, httplib::Response& res) {
    Json j = body(req);
    if (j.is_discarded() || !j.contains("path") || !j.contains("xml")) return reply(res, {{"error", "path, xml"}}, 400);
    fake.set_document(j["path"].get<std::string>(), j["xml"].get<std::string>());
    reply(res, {{"ok", true}});
  });
  control.Post("/script", [&](const httplib::Request& req, httplib::Response& res) {
    Json j = body(req);
    if (j.is_discarded() || !j.contains("path")) return reply(res, {{"error", "path"}}, 400);
    FakeBnr::Reply r;
    r.status = j.value("status", 200);
    r.body = j.value("body", "");
    r.content_type = j.value("contentType", "application/xml");
    const std::string d = j.value("delivery", "whole");
    r.delivery = d == "stall"       ? FakeBnr::Reply::Delivery::Stall
                 : d == "trickle"   ? FakeBnr::Reply::Delivery::Trickle
                 : d == "announced" ? FakeBnr::Reply::Delivery::AnnouncedOnly
                                    : FakeBnr::Reply::Delivery::Whole;
    r.gap = std::chrono::milliseconds(j.value("gapMs", 50));
    r.announced = j.value("announced", 0);
    fake.script(j["path"].get<std::string>(), r);
    reply(res, {{"ok", true}});
  });
  control.Post("/unscript", [&](const httplib::Request& req, httplib::Response& res) {
    Json j = body(req);
    if (j.is_discarded() || !j.contains("path")) return reply(res, {{"error", "path"}}, 400);
    fake.unscript(j["path"].get<std::string>());
    reply(res, {{"ok", true}});
  });
  control.Get("/requests", [&](const httplib::Request&, httplib::Response& res) { reply(res, Json(fake.requests())); });

  const int port = control.bind_to_any_port("127.0.0.1");
  if (port <= 0) return 1;
  g_control = &control;
  std::signal(SIGTERM, on_stop);
  std::signal(SIGINT, on_stop);
  std::cout << Json{{"base", fake.base()}, {"control", "http://127.0.0.1:" + std::to_string(port)},
                    {"caFile", fake.ca_file()}}
                   .dump()
            << std::endl;
  control.listen_after_bind();
  return 0;
}
