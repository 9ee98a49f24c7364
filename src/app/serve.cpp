/*
 * Turns the command line into options and runs the program without a window until something
 * requests an exit. A signal travels from its handler through a pipe to a waiting thread, which
 * calls request_exit; the calling thread sits in wait_for_exit meanwhile. Setup comes before the
 * bridge starts, and the restart handover is written only after the bridge has stopped.
 */
#include "app/serve.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <thread>

#include "support/clock.h"
#include "support/log.h"
#include "app/program.h"
#include "app/restart.h"
#include "app/startup.h"

namespace tavorin {

std::optional<ServeOptions> parse_command_line(const std::vector<std::string>& args, bool& desktop) {
  ServeOptions o;
  desktop = true;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Advances the loop's own index to consume the next argument, whatever it looks like:
    // `--data-dir --port` sets the folder to "--port".
    auto value = [&](const char* flag) -> std::optional<std::string> {
      if (i + 1 >= args.size()) {
        std::cerr << "tavorin: " << flag << " needs a value\n";
        return std::nullopt;
      }
      return args[++i];
    };
    // Accepted only as the first argument; anywhere else "serve" ends in the unknown-argument
    // branch.
    if (a == "serve" && i == 0) {
      desktop = false;
    } else if (a == "--data-dir") {
      auto v = value("--data-dir");
      if (!v) return std::nullopt;
      o.data_dir = *v;
    } else if (a == "--port") {
      auto v = value("--port");
      if (!v) return std::nullopt;
      try {
        size_t used = 0;
        int p = std::stoi(*v, &used);
        // stoi stops at the first character it cannot use, so "80a" gives used = 2 against a size
        // of 3 and is refused. This throw and stoi's own exceptions share the catch below.
        if (used != v->size() || p < 0 || p > 65535) throw std::out_of_range("port");
        o.port = p;
      } catch (...) {
        std::cerr << "tavorin: --port takes a number from 0 to 65535\n";
        return std::nullopt;
      }
    } else if (a == "--token-file") {
      auto v = value("--token-file");
      if (!v) return std::nullopt;
      o.token_file = *v;
    } else if (a == "--test-hooks") {
      o.test_hooks = true;
    } else if (a == "--clock-offset-ms") {
      auto v = value("--clock-offset-ms");
      if (!v) return std::nullopt;
      try {
        size_t used = 0;
        const long long ms = std::stoll(*v, &used);
        if (used != v->size()) throw std::invalid_argument("offset");
        o.clock_offset_ms = ms;
      } catch (...) {
        std::cerr << "tavorin: --clock-offset-ms takes a whole number of milliseconds\n";
        return std::nullopt;
      }
    } else if (a == "--autostart") {
      // Passed by the launch-at-login entry; a start at login is like any other.
    } else {
      std::cerr << "tavorin: unknown argument " << a << "\n"
                << "usage: tavorin [serve] [--data-dir DIR] [--port N] [--token-file FILE]\n";
      return std::nullopt;
    }
  }
  return o;
}

int run_serve(const ServeOptions& o) {
  // SIGINT and SIGTERM end the program cleanly. The handler only wakes a
  // thread of ours through a pipe: libraries start threads of their own before
  // main (the web engine does), so no signal mask can keep the signal away
  // from every thread, but a handler catches it wherever it lands.
  static int sig_pipe[2] = {-1, -1};
  if (::pipe2(sig_pipe, O_CLOEXEC) != 0) {
    std::cerr << "tavorin: cannot create a pipe\n";
    return 1;
  }
  struct sigaction sa {};
  // The pipe is static so that the lambda captures nothing and converts to a plain handler
  // pointer. write is one of the few calls allowed inside a signal handler.
  sa.sa_handler = [](int) {
    const char c = 1;
    (void)!::write(sig_pipe[1], &c, 1);
  };
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  // With SIGPIPE ignored, writing to a connection the other end has closed fails with EPIPE
  // instead of killing the process.
  signal(SIGPIPE, SIG_IGN);

  // Set before the program is built, so that construction and setup already run on the shifted
  // time.
  if (o.clock_offset_ms) set_clock(std::make_shared<ShiftedClock>(std::chrono::milliseconds(*o.clock_offset_ms)));
  Program program = build_program(o);
  App& app = *program.app;
  setup_app(app, nullptr);

  std::thread([&app] {
    char c;
    // A read interrupted by a signal is retried; a byte, or any other failure, goes on to the exit
    // request.
    while (::read(sig_pipe[0], &c, 1) < 0 && errno == EINTR) {
    }
    app.request_exit(0);
  }).detach();

  bridge::Bridge& bridge = *program.bridge;
  try {
    bridge.start();
  } catch (const std::exception& e) {
    log::error("rovendra_desktop_lib", "Bridge could not start", {{"err", e.what()}});
    std::cerr << "tavorin: " << e.what() << "\n";
    return 1;
  }
  // Follows a successful start, so a bridge that fails to start leaves no newly written token
  // file.
  if (o.token_file && !write_token_file(*o.token_file, program.token)) {
    std::cerr << "tavorin: cannot write the token file " << *o.token_file << "\n";
    return 1;
  }
  std::printf("Tavorin listening on %s\n", bridge.url().c_str());
  if (o.print_token_url)
    std::printf("Deschideți în browser: %s#token=%s\n", bridge.url().c_str(), program.token.c_str());
  // stdout is block-buffered when it is not a terminal; without the flush a parent process reading
  // it would not see these lines during the wait.
  std::fflush(stdout);

  const int code = app.wait_for_exit();
  // Asked of the bridge because o.port may be 0, a value hand_over_for_restart refuses.
  const int port = bridge.port();
  bridge.stop();
  if (code == App::kRestartExitCode) hand_over_for_restart({program.token, port});
  return code;
}

}  // namespace tavorin
