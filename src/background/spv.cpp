#include "background/spv.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "anaf/submit.h"
#include "archive/archive_root.h"
#include "support/log.h"
#include "background/anaf_access.h"
#include "background/background_store.h"
#include "invoices/uploads.h"
#include "background/intake.h"
#include "background/supervisor.h"
#include "companies/companies.h"
#include "db/audit.h"
#include "db/settings.h"
#include "error/app_error.h"
#include "support/clock.h"
#include "support/fiscal_code.h"
#include "system/notifications.h"

namespace tavorin::background {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::background::spv";
constexpr const char* kLoopTarget = "rovendra_desktop_lib::background";

std::string describe(const std::exception& e) {
  if (const auto* a = dynamic_cast<const AppError*>(&e)) return a->debug();
  return e.what();
}

// The year folder: the first four bytes of data_creare when they end on a
// whole character, else "0000".
std::string year_of(const std::string& data_creare) {
  if (data_creare.size() < 4) return "0000";
  if (data_creare.size() > 4 && (static_cast<unsigned char>(data_creare[4]) & 0xC0) == 0x80) return "0000";
  return data_creare.substr(0, 4);
}

// Messages claimed in one transaction, then downloaded one after the other
// and taken in together: the intake writes a batch's invoices in one
// transaction, each message under a savepoint of its own.
constexpr std::size_t kClaimBatch = 64;
// The downloaded archives a batch holds before it is taken in.
constexpr std::size_t kIntakeBytes = 32u << 20;

// The messages' claims, in one transaction (none for a message another pass,
// or an earlier one, has). A claim that fails is passed over; one that takes
// the transaction with it passes over the rest of the batch.
std::vector<std::optional<std::string>> claim_batch(db::Pool& pool, const std::string& company_id,
                                                    const std::vector<const SpvMessage*>& batch) {
  std::vector<std::optional<std::string>> claims(batch.size());
  std::size_t done = 0;
  try {
    auto c = pool.acquire_for_write();
    db::Transaction tx(*c);
    for (; done < batch.size(); ++done) {
      const SpvMessage& m = *batch[done];
      try {
        db::Savepoint sp(*c, "spv_claim");
        claims[done] = db::claim_spv_message(*c, company_id, m.id, "Mesaj SPV nou: " + m.tip,
                                             m.detalii ? *m.detalii : "Mesaj primit la " + m.data_creare, now_unix());
        sp.release();
      } catch (const std::exception& e) {
        claims[done].reset();
        log::warn(kTarget, "Failed to claim SPV notification slot — skipping", {{"msg_id", m.id}, {"error", e.what()}});
        if (!c->in_transaction()) throw;
      }
    }
    tx.commit();
  } catch (const std::exception& e) {
    for (std::size_t i = 0; i < batch.size(); ++i) {
      if (i != done) log::warn(kTarget, "Failed to claim SPV notification slot — skipping", {{"msg_id", batch[i]->id}, {"error", e.what()}});
      claims[i].reset();
    }
  }
  return claims;
}

// The batch's claims given back (their notifications removed, so a later
// pass takes the messages again) and settled (the notification stays), in one
// transaction; each on its own when that fails.
struct Claim {
  std::string notification_id, message_id;
};
void close_claims(db::Pool& pool, const std::vector<Claim>& give_back, const std::vector<Claim>& settle) {
  if (give_back.empty() && settle.empty()) return;
  try {
    db::with_transaction(pool, [&](db::Connection& c) {
      for (const auto& k : give_back) db::release_spv_claim(c, k.notification_id);
      for (const auto& k : settle) db::settle_spv_claim(c, k.notification_id);
    });
    return;
  } catch (const std::exception&) {
  }
  for (const auto& k : give_back) {
    try {
      db::release_spv_claim(pool, k.notification_id);
    } catch (const std::exception& e) {
      log::warn(kTarget, "Failed to release SPV claim", {{"msg_id", k.message_id}, {"error", e.what()}});
    }
  }
  for (const auto& k : settle) {
    try {
      db::settle_spv_claim(pool, k.notification_id);
    } catch (...) {
    }
  }
}

// A part of a batch, downloaded: its messages for the intake, and the claims
// already known to go back (a failed download) or to stay notifications.
struct Downloaded {
  std::vector<IntakeItem> items;
  std::vector<Claim> give_back, settle;
  std::int64_t kept = 0;
};

// A part the intake never took: its messages' claims given back, for a later
// pass (the settled ones stay notifications).
void give_back_all(db::Pool& pool, Downloaded& d) {
  for (const auto& it : d.items) d.give_back.push_back({it.notification_id, it.message.id});
  close_claims(pool, d.give_back, d.settle);
}

// The downloaded parts from the downloads' thread to the intake, at most two
// waiting, so the archives held stay bounded.
class Handoff {
 public:
  // Waits for room; false (the part not taken) once the intake has stopped.
  bool put(Downloaded& d) {
    std::unique_lock lk(mu_);
    room_.wait(lk, [&] { return stop_ || parts_.size() < 2; });
    if (stop_) return false;
    parts_.push_back(std::move(d));
    d = Downloaded{};
    ready_.notify_all();
    return true;
  }
  std::optional<Downloaded> take() {
    std::unique_lock lk(mu_);
    ready_.wait(lk, [&] { return !parts_.empty() || done_; });
    if (parts_.empty()) return std::nullopt;
    Downloaded d = std::move(parts_.front());
    parts_.pop_front();
    room_.notify_all();
    return d;
  }
  void finish() {
    std::lock_guard lk(mu_);
    done_ = true;
    ready_.notify_all();
  }
  void fail(std::exception_ptr e) {
    std::lock_guard lk(mu_);
    error_ = std::move(e);
  }
  void stop() {
    std::lock_guard lk(mu_);
    stop_ = true;
    room_.notify_all();
  }
  bool stopped() {
    std::lock_guard lk(mu_);
    return stop_;
  }
  void rethrow() {
    std::lock_guard lk(mu_);
    if (error_) std::rethrow_exception(error_);
  }
  // What was never taken in, once the downloads have ended.
  std::deque<Downloaded> left() {
    std::lock_guard lk(mu_);
    return std::move(parts_);
  }

 private:
  std::mutex mu_;
  std::condition_variable ready_, room_;
  std::deque<Downloaded> parts_;
  bool done_ = false, stop_ = false;
  std::exception_ptr error_;
};

}  // namespace

std::int64_t sync_spv_for_company(App& app, db::Pool& pool, const std::string& company_id, bool test_mode) {
  auto state = app.state();
  std::mutex own_lock;
  std::mutex& lock = state ? *state->token_refresh_lock : own_lock;
  const auto access = anaf_access();
  if (!access.access_token || !access.list_received || !access.download)
    throw AppError::other("Conexiunea ANAF nu este disponibilă.");

  // The list and the downloads one after the other on the same connections,
  // closed when the pass ends.
  const auto connections = access.keep_connections ? access.keep_connections(test_mode) : nullptr;
  std::optional<std::string> token;
  try {
    token = access.access_token(pool, lock, company_id);
  } catch (const AppError&) {
    throw;
  } catch (const std::exception& e) {
    throw AppError::other(e.what());
  }
  if (!token) throw AppError::other("No token");
  std::string current = *token;

  const auto company = db::load_company(pool, company_id);

  std::vector<SpvMessage> messages;
  try {
    messages = with_token_retry(access, pool, lock, company_id, current, [&](const std::string& tk) {
      // The SPV names a company by the digits of its code, without "RO".
      return access.list_received(tk, fiscal::cui_match_key(company.cui), kSpvWindowDays, test_mode);
    });
  } catch (const std::exception& e) {
    if (std::string_view(e.what()) == kUnauthorized)
      log::info(kTarget, "ANAF 401 on list_messages — reîmprospătăm token", {{"company_id", company_id}});
    throw AppError::other(e.what());
  }

  const fs::path root = archive::archive_root(app, pool);
  // The company's own uploads are never received invoices, whatever the
  // listing holds.
  std::vector<const SpvMessage*> received;
  for (const auto& m : messages)
    if (m.tip != "FACTURA TRIMISA") received.push_back(&m);

  // The downloads run on a thread of their own, one request at a time as
  // before, while this one takes in what they brought: a batch's intake
  // waits for the disk, the next batch's downloads for the network.
  Handoff handoff;
  std::thread downloads([&] {
    try {
      for (std::size_t at = 0; at < received.size() && !handoff.stopped(); at += kClaimBatch) {
        const std::size_t upto = std::min(received.size(), at + kClaimBatch);
        const std::vector<const SpvMessage*> batch(received.begin() + static_cast<std::ptrdiff_t>(at),
                                                   received.begin() + static_cast<std::ptrdiff_t>(upto));
        const auto claims = claim_batch(pool, company_id, batch);
        for (const auto& claim : claims) {
          if (!claim) continue;
          try {
            app.emit("new_notification", platform::Json::object());
          } catch (...) {
          }
        }
        Downloaded part;
        std::size_t pending_bytes = 0;
        bool stopped = false;
        for (std::size_t i = 0; i < batch.size(); ++i) {
          if (!claims[i]) continue;
          const SpvMessage& m = *batch[i];
          if (stopped) {
            part.give_back.push_back({*claims[i], m.id});
            continue;
          }
          std::string zip;
          try {
            zip = with_token_retry(access, pool, lock, company_id, current,
                                   [&](const std::string& tk) { return access.download(tk, m.id, test_mode); });
          } catch (const std::exception& e) {
            if (std::string_view(e.what()) == kUnauthorized)
              log::info(kTarget, "ANAF 401 on download — reîmprospătăm token", {{"msg_id", m.id}});
            log::warn(kTarget, "download_message " + m.id + " failed: " + e.what());
            part.give_back.push_back({*claims[i], m.id});
            continue;
          }

          const std::string parts[] = {anaf::sanitize_path_component(company.cui),
                                       anaf::sanitize_path_component(year_of(m.data_creare)),
                                       anaf::sanitize_path_component(m.id)};
          bool usable = true;
          for (const auto& p : parts) usable = usable && anaf::usable_path_component(p);
          const fs::path folder = root / "received" / parts[0] / parts[1] / parts[2];
          if (!usable) {
            log::error(kTarget, "Archive path escape attempt for msg " + m.id + ": " + folder.string());
            part.settle.push_back({*claims[i], m.id});
            ++part.kept;  // stays a notification, like an archive without an invoice
            continue;
          }
          pending_bytes += zip.size();
          part.items.push_back({folder, {m.id, m.data_creare, m.id_solicitare}, std::move(zip), *claims[i]});
          // The archives held at once stay a few tens of MiB, however large each is.
          if (pending_bytes >= kIntakeBytes) {
            stopped = !handoff.put(part);
            pending_bytes = 0;
          }
        }
        if (!handoff.put(part)) give_back_all(pool, part);
      }
    } catch (...) {
      handoff.fail(std::current_exception());
    }
    handoff.finish();
  });
  // On any road out: the downloads stopped, and the claims of what they
  // brought but was never taken in given back.
  struct Join {
    Handoff& h;
    std::thread& t;
    db::Pool& pool;
    ~Join() {
      h.stop();
      t.join();
      for (auto& part : h.left()) give_back_all(pool, part);
    }
  } join{handoff, downloads, pool};

  std::int64_t kept = 0;
  while (auto part = handoff.take()) {
    kept += part->kept;
    if (!part->items.empty()) {
      const auto outcomes = intake_spv_messages(&app, pool, company_id, root, part->items);
      for (std::size_t i = 0; i < part->items.size(); ++i) {
        const Claim claim{part->items[i].notification_id, part->items[i].message.id};
        if (outcomes[i] == IntakeOutcome::Failed) {
          part->give_back.push_back(claim);
          continue;
        }
        if (outcomes[i] != IntakeOutcome::Stored) part->settle.push_back(claim);
        ++kept;
      }
    }
    close_claims(pool, part->give_back, part->settle);
  }
  handoff.rethrow();
  return kept;
}

namespace {

// A whole number: an optional sign, then digits, within 64 bits.
std::optional<std::int64_t> whole_number(const std::string& s) {
  std::string_view v(s);
  if (!v.empty() && v[0] == '+') v.remove_prefix(1);
  if (v.empty()) return std::nullopt;
  std::int64_t out = 0;
  const auto r = std::from_chars(v.data(), v.data() + v.size(), out);
  if (r.ec != std::errc() || r.ptr != v.data() + v.size()) return std::nullopt;
  if (v[0] == '-' && v.size() == 1) return std::nullopt;
  return out;
}

void stale_check(db::Pool& pool) {
  std::optional<std::string> stored;
  try {
    stored = db::read_setting(pool, "last_sync_at");
  } catch (...) {
    return;
  }
  if (!stored) return;
  const auto at = whole_number(*stored);
  if (!at) return;
  const std::int64_t elapsed = now_unix() - *at;
  if (elapsed < kStaleSyncSecs) return;
  std::int64_t unread = 0;
  try {
    unread = notifications::count_unread_notifications(pool, "spv_sync_stale");
  } catch (...) {
  }
  if (unread > 0) return;
  try {
    notifications::insert_notification(
        pool, "spv_sync_stale", "SPV nesincronizat de peste 45 de zile",
        "Ultima sincronizare SPV reușită a fost acum " + std::to_string(elapsed / 86400) +
            " zile. ANAF păstrează facturile primite DOAR 60 de zile — reconectați-vă și sincronizați înainte ca "
            "mesajele să fie șterse definitiv.",
        std::nullopt);
  } catch (...) {
  }
}

}  // namespace

SpvDailyResult spv_daily_pass(App& app) {
  SpvDailyResult out;
  auto state = app.state();
  if (!state) {
    log::warn(kLoopTarget, "SPV sync error: Other(\"AppState not available\")");
    return out;
  }
  auto& pool = *state->pool;
  bool test = false;
  try {
    test = db::get_bool_setting(pool, "use_anaf_test_env", false);
  } catch (...) {
  }
  std::vector<std::string> companies;
  try {
    companies = db::list_active_company_ids(pool);
    out.listed = true;
  } catch (const std::exception& e) {
    log::warn(kLoopTarget, "SPV sync error: " + describe(e));
  }
  for (const auto& id : companies) {
    if (!company_has_tokens(id)) continue;
    std::int64_t n = 0;
    try {
      n = sync_spv_for_company(app, pool, id, test);
      ++out.synchronised;
    } catch (const std::exception& e) {
      log::warn(kTarget, "SPV sync failed for company " + id + ": " + describe(e));
      continue;
    }
    out.new_messages += n;
    if (n <= 0) continue;
    try {
      app.emit("spv://new-messages", platform::Json(n));
    } catch (const std::exception& e) {
      log::warn(kTarget, std::string("Failed to emit spv://new-messages: ") + e.what());
    }
    notifications::show_os_notification(app, "received", "📥 Facturi noi primite",
                                        std::to_string(n) + " facturi noi descărcate din SPV.");
  }
  // Compared with the time before this run; a run in which no company
  // synchronised records nothing, so the notice keeps counting.
  stale_check(pool);
  if (out.synchronised == 0) return out;
  db::insert_audit_log(pool, "background_task_run", "background", "sync_spv_messages", std::nullopt,
                       R"({"result":"ok"})");
  try {
    db::put_setting_value(pool, "last_sync_at", std::to_string(now_unix()));
  } catch (...) {
  }
  if (app.tray()) {
    std::int64_t waiting = 0;
    try {
      waiting = db::count_submitted_invoices(pool);
    } catch (...) {
    }
    set_tray_tooltip(app, "Tavorin — " + std::to_string(waiting) + " în așteptare");
  }
  return out;
}

namespace {

std::int64_t spv_pass(App& app) { return spv_daily_pass(app).new_messages; }

const hooks::TaskRegistrar kSpvTask({.name = "sync_spv_messages",
                                     .order = kOrderSpv,
                                     .pass = spv_pass,
                                     .run = daily("sync_spv_messages", 4, 0, spv_pass)});

std::int64_t spv_contribution(const hooks::SyncContext& cx) {
  return sync_spv_for_company(cx.app, cx.pool, cx.company_id, cx.use_test_env);
}

// Claims a crash left open are given back before any pass runs.
const hooks::RecoveryRegistrar kPendingClaims({.name = "release_pending_spv_claims",
                                               .order = 10,
                                               .phase = hooks::RecoveryPhase::Blocking,
                                               .run = [](App&, db::Pool& pool, const std::string& company_id) {
                                                 return db::release_pending_spv_claims(pool, company_id);
                                               }});

const hooks::SyncRegistrar kSpvSync({.name = "anaf_spv_sync",
                                     .order = 20,
                                     .counts = hooks::SyncCount::NewReceived,
                                     .marks_sync = true,
                                     .applies = company_has_tokens,
                                     .run = spv_contribution});

}  // namespace

}  // namespace tavorin::background
