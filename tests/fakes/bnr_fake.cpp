/*
 * Serves exchange-rate XML from a background thread and builds the texts to serve. A request is
 * logged first, then answered by the script for its path, else by the document stored there, else
 * with 404. Tests change those maps while handler threads read them, so both sides take mu_;
 * stopping_ and cv_ under the same mutex let the destructor wake replies that are being held back.
 * The static builders chain: weekdays() makes publications, archive_xml() turns them into text,
 * and set_document() puts that under a path.
 */
#include "fakes/bnr_fake.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "fakes/test_tls.h"

namespace tavorin::fakes {

FakeBnr::FakeBnr(bool tls) {
  if (tls) {
    // mkdtemp() overwrites the six X characters in place, so it needs a writable string. The new
    // name gives each instance its own folder.
    std::string tmpl = (std::filesystem::temp_directory_path() / "tavorin-fake-bnr-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("fake BNR: no temporary folder");
    dir_ = tmpl;
    const auto cert = make_self_signed_cert(dir_);
    server_ = std::make_unique<httplib::SSLServer>(cert.cert_pem.c_str(), cert.key_pem.c_str());
    ca_file_ = cert.cert_pem.string();
    scheme_ = "https";
  } else {
    server_ = std::make_unique<httplib::Server>();
    scheme_ = "http";
  }
  if (!server_->is_valid()) throw std::runtime_error("fake BNR: server");
  // Sends small writes at once; otherwise the single bytes of a trickled reply could be gathered
  // into larger packets.
  server_->set_tcp_nodelay(true);
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("fake BNR: no port");
  // The constructor waits below until the server runs. stop() has no effect on a server that is
  // not yet running, so destroying the object too early would leave join() waiting for good.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeBnr::~FakeBnr() {
  {
    // Set under the mutex, so a handler cannot test the flag, miss the notification and then sleep
    // on. This has to come before stop() and join(), because the server thread ends only once its
    // stalled handlers have returned.
    std::lock_guard lk(mu_);
    stopping_ = true;
  }
  cv_.notify_all();
  server_->stop();
  if (thread_.joinable()) thread_.join();
  if (!dir_.empty()) {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
}

std::string FakeBnr::base() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }
std::string FakeBnr::ca_file() const { return ca_file_; }

void FakeBnr::set_document(const std::string& path, std::string xml) {
  std::lock_guard lk(mu_);
  documents_[path] = std::move(xml);
}

// A script hides the document of the same path without removing it, and answers every request
// until unscript(); it is not used up by one reply.
void FakeBnr::script(const std::string& path, Reply r) {
  std::lock_guard lk(mu_);
  scripts_[path] = std::move(r);
}

void FakeBnr::unscript(const std::string& path) {
  std::lock_guard lk(mu_);
  scripts_.erase(path);
}

std::vector<std::string> FakeBnr::requests() {
  std::lock_guard lk(mu_);
  return requests_;
}

void FakeBnr::clear_requests() {
  std::lock_guard lk(mu_);
  requests_.clear();
}

std::string FakeBnr::archive_path(int year) { return "/files/xml/years/nbrfxrates" + std::to_string(year) + ".xml"; }

namespace {

std::string rate_xml(const FakeBnr::Rate& r) {
  std::string x = "<Rate currency=\"" + r.currency + "\"";
  // Zero means no attribute. HUF 1.2991 with 100 gives <Rate currency="HUF"
  // multiplier="100">1.2991</Rate>.
  if (r.multiplier) x += " multiplier=\"" + std::to_string(r.multiplier) + "\"";
  return x + ">" + r.value + "</Rate>";
}

}  // namespace

std::string FakeBnr::daily_xml(const Publication& p) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<DataSet xmlns=\"http://www.bnr.ro/xsd\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://www.bnr.ro/xsd nbrfxrates.xsd\">\n"
      "\t<Header>\n\t\t<Publisher>National Bank of Romania</Publisher>\n\t\t<PublishingDate>" +
      p.date + "</PublishingDate>\n\t\t<MessageType>DR</MessageType>\n\t</Header>\n\t<Body>\n"
               "\t\t<Subject>Reference rates</Subject>\n\t\t<OrigCurrency>RON</OrigCurrency>\n"
               "\t\t<Cube date=\"" +
      p.date + "\">\n";
  for (const auto& r : p.rates) x += "\t\t\t" + rate_xml(r) + "\n";
  return x + "\t\t</Cube>\n\t</Body>\n</DataSet>\n";
}

std::string FakeBnr::archive_xml(const std::vector<Publication>& ps) {
  std::string x =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><DataSet xmlns=\"https://www.bnr.ro/xsd\"><Header>"
      "<Publisher>National Bank of Romania</Publisher><MessageType>DR</MessageType></Header><Body>"
      "<Subject>Reference rates</Subject><OrigCurrency>RON</OrigCurrency>";
  for (const auto& p : ps) {
    x += "<Cube date=\"" + p.date + "\">";
    for (const auto& r : p.rates) x += rate_xml(r);
    x += "</Cube>";
  }
  return x + "</Body></DataSet>";
}

std::vector<FakeBnr::Publication> FakeBnr::weekdays(int year, const std::vector<Rate>& rates, const std::string& from,
                                                    const std::string& last) {
  using namespace std::chrono;
  std::vector<Publication> out;
  // Walks day by day until the year changes. For 2026 with from "2026-01-03", a Saturday, the
  // first date returned is "2026-01-05".
  for (sys_days d{year_month_day{std::chrono::year{year}, January, day{1}}};
       year_month_day{d}.year() == std::chrono::year{year}; d += days{1}) {
    const weekday w{d};
    if (w == Saturday || w == Sunday) continue;
    const year_month_day ymd{d};
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    const std::string t = buf;
    // Zero-padded year-month-day text sorts like the dates themselves, so string comparison is
    // enough. Dates only grow, so the first one past last ends the loop; an empty last sets no
    // end.
    if (t < from) continue;
    if (!last.empty() && t > last) break;
    out.push_back({t, rates});
  }
  return out;
}

void FakeBnr::handle(const httplib::Request& req, httplib::Response& res) {
  std::unique_lock lk(mu_);
  requests_.push_back(req.path);
  auto sit = scripts_.find(req.path);
  if (sit == scripts_.end()) {
    auto dit = documents_.find(req.path);
    if (dit == documents_.end()) {
      res.status = 404;
      res.set_content("<html><body>Not Found</body></html>", "text/html");
      return;
    }
    res.status = 200;
    res.set_content(dit->second, "application/xml");
    return;
  }
  // A copy, because the trickle provider below runs after this method has returned, when the
  // script may have been replaced.
  const Reply s = sit->second;
  for (const auto& [k, v] : s.headers) res.set_header(k, v);
  switch (s.delivery) {
    case Reply::Delivery::Whole:
      res.status = s.status;
      res.set_content(s.body, s.content_type);
      return;
    case Reply::Delivery::Stall:
      // Waiting releases mu_, so other requests and the setters go on meanwhile.
      cv_.wait(lk, [&] { return stopping_; });
      res.status = 503;
      return;
    case Reply::Delivery::Trickle:
      lk.unlock();
      res.status = s.status;
      res.set_chunked_content_provider(s.content_type, [this, s](std::size_t offset, httplib::DataSink& sink) {
        std::unique_lock l(mu_);
        // True means the fake is stopping, and returning false breaks off the reply. Otherwise the
        // gap has passed: "abc" takes four waits, three for its bytes and one before the end is
        // signalled.
        if (cv_.wait_for(l, s.gap, [&] { return stopping_; })) return false;
        l.unlock();
        if (offset >= s.body.size()) {
          sink.done();
          return true;
        }
        return sink.write(s.body.data() + offset, 1);
      });
      return;
    case Reply::Delivery::AnnouncedOnly:
      lk.unlock();
      res.status = s.status;
      res.set_content_provider(s.announced, s.content_type,
                               [](std::size_t, std::size_t length, httplib::DataSink& sink) {
                                 static const std::string chunk(64 * 1024, 'x');
                                 // Sends at most 64 KiB per call and never more than is still
                                 // owed: 100000 announced bytes go out as 65536 and then 34464.
                                 return sink.write(chunk.data(), std::min(length, chunk.size()));
                               });
      return;
  }
}

}  // namespace tavorin::fakes
