#include "bridge/bridge.h"

#include <httplib.h>
#include <openssl/crypto.h>

#include <atomic>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <deque>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>

#include "support/log.h"
#include "bridge/bridge_server.h"
#include "bridge/plugins.h"
#include "bridge/test_routes.h"
#include "support/clock.h"
#include "support/ids.h"

namespace tavorin::bridge {

namespace {
constexpr const char* kTarget = "rovendra_desktop_lib::bridge";
constexpr const char* kJson = "application/json; charset=utf-8";

void send_json(httplib::Response& res, int status, const Json& j) {
  res.status = status;
  res.set_content(compact(j), kJson);
}

bool valid_event_name(const std::string& n) {
  if (n.empty() || n.size() > 64) return false;
  for (char c : n)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':')) return false;
  return true;
}
}  // namespace

std::string new_bridge_token() { return random_hex(32); }

bool token_equal(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

struct Bridge::Impl {
  App& app;
  BridgeOptions opts;
  BridgeServer svr;
  std::thread thread;
  std::atomic<bool> stopping{false};
  int port = 0;
  int listen_fd = -1;
  // Dialogs, files, opener, clipboard and theme. Without a desktop window the
  // tests script the dialogs' answers (through /test/dialog), and an empty
  // queue tells the page to use its browser fallback.
  PluginHost plugins;

  Impl(App& a, BridgeOptions o) : app(a), opts(std::move(o)), svr(limits_for(opts)), plugins(a, opts.ui) {}

  static ConnectionLimits limits_for(const BridgeOptions& o) {
    ConnectionLimits l;
    l.max_body = o.max_body;
    l.max_connections = o.max_connections;
    l.max_silent = o.max_silent;
    return l;
  }

  bool host_ok(const httplib::Request& req) const {
    const std::string host = req.get_header_value("Host");
    const std::string p = std::to_string(port);
    if (host != "127.0.0.1:" + p && host != "localhost:" + p) return false;
    if (req.has_header("Origin")) {
      const std::string origin = req.get_header_value("Origin");
      if (origin != "http://127.0.0.1:" + p && origin != "http://localhost:" + p) return false;
    }
    return true;
  }

  bool token_ok(const httplib::Request& req) const {
    return token_equal(req.get_header_value("X-Tavorin-Token"), opts.token);
  }

  void setup() {
    svr.set_socket_options([this](socket_t fd) {
      int yes = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      // Answers are small and the page waits for each one: no Nagle delay.
      // Accepted sockets inherit the option from the listening socket.
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      listen_fd = fd;
    });

    // Host and Origin first (a page on another site must not reach the bridge
    // through DNS rebinding), then the token for everything that is no asset.
    svr.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
      if (!host_ok(req)) {
        send_json(res, 403, Json("FORBIDDEN_ORIGIN"));
        return httplib::Server::HandlerResponse::Handled;
      }
      const bool api = req.path.rfind("/ipc/", 0) == 0 || req.path == "/events" ||
                       req.path.rfind("/plugin/", 0) == 0 || req.path.rfind("/test/", 0) == 0;
      if (api && !token_ok(req)) {
        send_json(res, 401, Json("INVALID_TOKEN"));
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });

    svr.Post(R"(/ipc/([^/]*))", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string name = req.matches[1];
      auto r = cmd::invoke_raw(app, name, req.body);
      res.status = r.ok ? 200 : 400;
      // Moved, not copied: a whole partner list is tens of megabytes.
      res.body = cmd::wire_text(std::move(r));
      res.set_header("Content-Type", kJson);
    });

    svr.Get("/events", [this](const httplib::Request&, httplib::Response& res) {
      auto sub = app.events().subscribe();
      res.set_header("Cache-Control", "no-store");
      res.set_chunked_content_provider(
          "text/event-stream",
          [this, sub](size_t, httplib::DataSink& sink) {
            static const std::string hello = ": connected\n\n";
            if (!sink.write(hello.data(), hello.size())) return false;
            // Nothing comes from the client on this connection: it has left
            // when its end is closed.
            while (!stopping && !BridgeServer::peer_gone()) {
              auto ev = sub->next(std::chrono::milliseconds(250));
              if (sub->closed()) break;
              if (!ev) continue;
              std::string block = "event: " + ev->name + "\ndata: " + compact(ev->payload) + "\n\n";
              if (!sink.write(block.data(), block.size())) break;
            }
            sink.done();
            return true;
          },
          [sub](bool) { sub->close(); });
    });

    svr.Post("/plugin/process/exit", [this](const httplib::Request& req, httplib::Response& res) {
      int code = 0;
      try {
        if (!req.body.empty()) {
          auto j = args::parse_strict(req.body);
          if (j.is_object() && j.contains("code")) code = args::decode<int>(j["code"]);
        }
      } catch (const std::exception& e) {
        send_json(res, 400, Json(std::string("invalid args: ") + e.what()));
        return;
      }
      send_json(res, 200, nullptr);
      app.request_exit(code);
    });

    // Which start of the program answers: a page waiting for the program to
    // come back after a restart knows the new one by it, before anyone has
    // signed in again.
    svr.Post("/plugin/process/instance", [](const httplib::Request&, httplib::Response& res) {
      static const std::string instance = random_hex(8);
      send_json(res, 200, Json(instance));
    });

    svr.Post("/plugin/event/emit", [this](const httplib::Request& req, httplib::Response& res) {
      try {
        auto j = args::parse_strict(req.body);
        auto name = args::field<std::string>(j, "event");
        if (!valid_event_name(name)) throw args::DecodeError("invalid event name");
        app.emit(name, j.contains("payload") ? j["payload"] : Json(nullptr));
        send_json(res, 200, nullptr);
      } catch (const std::exception& e) {
        send_json(res, 400, Json(std::string("invalid args: ") + e.what()));
      }
    });

    svr.Post(R"(/plugin/([a-z_-]+)/([a-z_]+))", [this](const httplib::Request& req, httplib::Response& res) {
      auto r = plugins.call(req.matches[1], req.matches[2], req.body);
      if (!r) {
        send_json(res, 404, Json("Plugin command " + req.path.substr(8) + " not found"));
        return;
      }
      send_json(res, r->status, r->body);
    });

    if (opts.test_hooks) setup_test_hooks();

    svr.Post(R"(/plugin/.*)", [](const httplib::Request& req, httplib::Response& res) {
      send_json(res, 404, Json("Plugin command " + req.path.substr(8) + " not found"));
    });

    svr.Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      if (!opts.assets) {
        res.status = 404;
        return;
      }
      auto a = assets::serve_asset(*opts.assets, req.path, opts.csp_policy);
      if (!a) {
        log::error(kTarget, "asset not found", {{"path", req.path}});
        res.status = 404;
        return;
      }
      const bool exact = std::string_view(req.path).substr(1) == a->asset_path;
      if (!exact) log::debug(kTarget, "asset fallback", {{"path", req.path}, {"served", a->asset_path}});
      if (a->csp) res.set_header("Content-Security-Policy", *a->csp);
      res.set_header("X-Content-Type-Options", "nosniff");
      // Files under /assets/ carry a hash of their content in their name and a new build
      // names them anew, so the web view may keep them for good and a restart reads them
      // from its cache. The page and any other file are asked for again each time.
      const bool hashed = exact && req.path.rfind("/assets/", 0) == 0;
      res.set_header("Cache-Control", hashed ? "public, max-age=31536000, immutable" : "no-cache");
      // The table stores every file as one Brotli stream: a browser that takes
      // Brotli gets the stored bytes as they are instead of a fresh compression.
      const auto* entry = assets::find_asset(*opts.assets, a->asset_path);
      if (entry && req.get_header_value("Accept-Encoding").find("br") != std::string::npos) {
        res.set_header("Content-Encoding", "br");
        res.set_header("Vary", "Accept-Encoding");
        // A sized content provider is sent as is; a plain body would be
        // compressed a second time by the HTTP library.
        const char* data = reinterpret_cast<const char*>(entry->data);
        res.set_content_provider(entry->size, a->mime, [data](size_t offset, size_t length, httplib::DataSink& sink) {
          return sink.write(data + offset, length);
        });
        return;
      }
      res.set_content(std::move(a->body), a->mime);
    });
  }

  void setup_test_hooks() {
    // Only with --test-hooks: the end-to-end tests move time and put a session
    // in place without waiting for real minutes.
    svr.Post("/test/clock", [](const httplib::Request& req, httplib::Response& res) {
      try {
        auto j = args::parse_strict(req.body);
        static std::shared_ptr<VirtualClock> virt;
        if (!virt) {
          virt = std::make_shared<VirtualClock>(clock().now());
          set_clock(virt);
        }
        if (j.contains("setUnix"))
          virt->set(Clock::time_point(std::chrono::seconds(args::decode<std::int64_t>(j["setUnix"]))));
        if (j.contains("advanceSecs"))
          virt->advance(std::chrono::seconds(args::decode<std::int64_t>(j["advanceSecs"])));
        send_json(res, 200, Json(now_unix()));
      } catch (const std::exception& e) {
        send_json(res, 400, Json(e.what()));
      }
    });
    svr.Post("/test/session", [this](const httplib::Request& req, httplib::Response& res) {
      try {
        auto j = args::parse_strict(req.body);
        auto state = app.state();
        if (!state) throw std::runtime_error("no state");
        if (j.value("end", false)) {
          state->session->end();
        } else {
          state->session->start(role_byte(args::field<std::string>(j, "role")),
                                args::field<std::optional<std::string>>(j, "userId").value_or("test-user"),
                                now_unix());
        }
        auto s = state->session->snapshot();
        Json out = Json::object();
        out["active"] = s.active;
        out["role"] = s.role;
        out["userId"] = s.user_id ? Json(*s.user_id) : Json(nullptr);
        out["lastActivity"] = s.last_activity;
        send_json(res, 200, out);
      } catch (const std::exception& e) {
        send_json(res, 400, Json(e.what()));
      }
    });
    svr.Post("/test/dialog", [this](const httplib::Request& req, httplib::Response& res) {
      try {
        auto j = args::parse_strict(req.body);
        auto answers = args::field<std::vector<Json>>(j, "answers");
        send_json(res, 200, Json(plugins.script_dialogs(answers)));
      } catch (const std::exception& e) {
        send_json(res, 400, Json(e.what()));
      }
    });
    svr.Post(R"(/test/desktop/([a-z_]+))", [this](const httplib::Request& req, httplib::Response& res) {
      std::optional<std::pair<int, Json>> r;
      if (opts.desktop_test_hook) r = opts.desktop_test_hook(req.matches[1], req.body);
      if (!r) {
        send_json(res, 404, Json("no desktop window"));
        return;
      }
      send_json(res, r->first, r->second);
    });
    svr.Post("/test/emit", [this](const httplib::Request& req, httplib::Response& res) {
      try {
        auto j = args::parse_strict(req.body);
        app.emit(args::field<std::string>(j, "event"), j.contains("payload") ? j["payload"] : Json(nullptr));
        send_json(res, 200, nullptr);
      } catch (const std::exception& e) {
        send_json(res, 400, Json(e.what()));
      }
    });
    // Pause points, one pass of a background task, the registrations.
    add_test_routes(svr, app);
  }
};

Bridge::Bridge(App& app, BridgeOptions opts) : impl_(std::make_unique<Impl>(app, std::move(opts))) {
  impl_->setup();
}

Bridge::~Bridge() { stop(); }

int Bridge::start() {
  auto& i = *impl_;
  if (i.opts.port == 0) {
    i.port = i.svr.bind_to_any_port(i.opts.host.c_str());
    if (i.port <= 0) throw std::runtime_error("cannot bind the bridge to " + i.opts.host);
  } else {
    if (!i.svr.bind_to_port(i.opts.host.c_str(), i.opts.port))
      throw std::runtime_error("port " + std::to_string(i.opts.port) + " is in use");
    i.port = i.opts.port;
  }
  port_ = i.port;
  // The HTTP library listens with a backlog of five; many clients connecting at
  // once (a page opening its event stream while queries start) would then see
  // dropped connections. Listening again on the same socket raises the backlog.
  if (i.listen_fd >= 0) {
    ::listen(i.listen_fd, SOMAXCONN);
    // A connection is handed over only once its first bytes have come (or
    // after a second without any): a flood of connections that send nothing
    // waits in the system's queue instead of in ours, so a page's call, which
    // writes right after it connects, never has to outlast the silent ones in
    // the waiting room. Those that do surface meet the room's budget as before.
    const int defer_seconds = 1;
    ::setsockopt(i.listen_fd, IPPROTO_TCP, TCP_DEFER_ACCEPT, &defer_seconds, sizeof defer_seconds);
  }
  i.thread = std::thread([&i] { i.svr.listen_after_bind(); });
  while (!i.svr.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port_;
}

void Bridge::stop() {
  if (!impl_) return;
  auto& i = *impl_;
  i.stopping = true;
  i.app.events().close_all();
  i.svr.wake_all();
  if (i.thread.joinable()) {
    i.svr.stop();
    i.thread.join();
  }
}

std::string Bridge::url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

}  // namespace tavorin::bridge
