// The fake ANAF program of the end-to-end tests: its greeting line, its
// control server scripting the fake, and the wire layer talking to it.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "anaf/client.h"
#include "anaf/spv_api.h"
#include "anaf/status.h"
#include "anaf/upload.h"
#include "fakes/anaf_fake.h"
#include "support/test_paths.h"
#include "support/base64.h"

namespace tavorin {
namespace {

using Json = nlohmann::json;

// Runs the fake as a child process for as long as the object lives. The constructor blocks until
// the child has printed one line of JSON, which holds the addresses and the authority file the
// test needs; post and get then talk to its control server.
struct Program {
  pid_t pid = -1;
  Json hello;
  Program() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid = fork();
    if (pid == 0) {
      // The child's standard output becomes the pipe, which is how the greeting reaches the
      // parent.
      dup2(fds[1], 1);
      close(fds[0]);
      execl(TAVORIN_FAKE_ANAF_BIN, TAVORIN_FAKE_ANAF_BIN, static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit skips the exit handlers and buffered output the child
      // inherited from the test process.
      _exit(127);
    }
    // The parent must close its copy of the write end, or the read loop would never see the end of
    // the pipe if the child died without a greeting.
    close(fds[1]);
    std::string line;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(fds[0]);
    // Without exceptions, a missing or broken greeting becomes a discarded value, which the test's
    // is_object() check reports.
    hello = Json::parse(line, nullptr, false);
  }
  ~Program() {
    // After a failed fork pid is -1, and kill(-1, ...) would signal every process the user may
    // signal.
    if (pid > 0) {
      kill(pid, SIGTERM);
      int st = 0;
      // Waiting reaps the child, so none is left as a zombie.
      waitpid(pid, &st, 0);
    }
  }
  // Gives null when the server cannot be reached and a discarded value when the body is no JSON;
  // the HTTP status is not looked at.
  Json post(const std::string& path, const Json& body) {
    httplib::Client c(hello["control"].get<std::string>());
    auto r = c.Post(path.c_str(), body.dump(), "application/json");
    return r ? Json::parse(r->body, nullptr, false) : Json();
  }
  Json get(const std::string& path) {
    httplib::Client c(hello["control"].get<std::string>());
    auto r = c.Get(path.c_str());
    return r ? Json::parse(r->body, nullptr, false) : Json();
  }
};

TEST(AnafFakeProgram, ScriptedThroughItsControlServer) {
  Program p;
  ASSERT_TRUE(p.hello.is_object()) << "no greeting line";
  const std::string base = p.hello["base"];
  ::setenv("TAVORIN_ANAF_API_ROOT", base.c_str(), 1);
  ::setenv("TAVORIN_ANAF_CA_FILE", p.hello["caFile"].get<std::string>().c_str(), 1);
  EXPECT_EQ(p.hello["domain"], base.substr(8));
  fakes::WaitRecorder waits;
  // Created after the two variables are set, because the client takes its addresses from the
  // environment when it is made.
  auto client = anaf::new_anaf_client(true);

  const Json added = p.post("/received", {{"cif", "RO5"}, {"xml", "<Invoice/>"}, {"detalii", "Factura primita"}});
  auto list = anaf::list_messages(client, "tok", "RO5", 60, anaf::MessageFilter::Received);
  ASSERT_TRUE(list.ok()) << list.error();
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].id, added["id"]);

  // One scripted 429 makes the upload go out twice: the recorded wait is the 12 seconds of
  // Retry-After, and the second copy is filed.
  p.post("/script", {{"endpoint", "upload"}, {"status", 429}, {"headers", {{"Retry-After", "12"}}}});
  auto up = anaf::upload_invoice(client, "<Invoice xmlns:cbc=\"c\"><cbc:ID>FV-1</cbc:ID></Invoice>", "tok", "RO5");
  ASSERT_TRUE(up.ok) << up.error.text;
  EXPECT_EQ(waits.waits(), std::vector<int>{12});
  p.post("/state", {{"index", up.index}, {"stare", "nok"}, {"errors", {"CIFV"}}});
  auto st = anaf::check_status(client, "tok", up.index);
  ASSERT_TRUE(st.ok()) << st.error();
  EXPECT_EQ(st->stare, "nok");
  auto zip = anaf::download_message(client, "tok", *st->id_descarcare);
  ASSERT_TRUE(zip.ok()) << zip.error();
  EXPECT_EQ(anaf::rejection_reason_from_archive(*zip),
            "CIF-ul furnizorului nu este valid. Verificați formatul (RO + cifre, max 10 cifre).");

  const Json uploads = p.get("/uploads");
  // Only the filed copy is listed here, while the count per invoice further down includes the
  // refused one.
  ASSERT_EQ(uploads.size(), 1u);
  EXPECT_EQ(uploads[0]["invoiceNumber"], "FV-1");
  EXPECT_EQ(uploads[0]["testMode"], true);
  EXPECT_EQ(p.get("/upload-counts")["perInvoice"]["FV-1"], 2);  // the rate-limited copy and the filed one

  // Any message, a crafted archive included, goes in through the control
  // server and comes out of descarcare byte for byte; the downloads are counted.
  const std::string crafted = std::string("PK\x03\x04", 4) + "not really an archive";
  // Base64 carries the archive because a JSON string cannot hold arbitrary bytes.
  const Json msg = p.post("/message", {{"cif", "RO5"}, {"tip", "FACTURA PRIMITA"},
                                       {"zipBase64", support::base64_encode(crafted)}, {"idSolicitare", "77"}});
  const std::string id = msg["id"].get<std::string>();
  auto raw = anaf::download_message(client, "tok", id);
  ASSERT_TRUE(raw.ok()) << raw.error();
  EXPECT_EQ(*raw, crafted);
  EXPECT_EQ(p.get("/counts?message=" + id)["downloads"], 1);
}

}  // namespace
}  // namespace tavorin
