#include "background/background_store.h"

#include "support/ids.h"

namespace tavorin::db {

std::optional<std::string> claim_spv_message(Connection& c, const std::string& company_id,
                                             const std::string& message_id, const std::string& title,
                                             const std::string& body, std::int64_t now) {
  require_transaction(c, "claim_spv_message");
  const auto id = new_id();
  auto st = c.prepare(
      "INSERT OR IGNORE INTO notifications (id, notification_type, title, body, data, created_at) "
      "VALUES (?1, 'SPV_MESSAGE', ?2, ?3, ?4, ?5)");
  st.bind(1, id).bind(2, title).bind(3, body).bind(4, "spv_msg_" + message_id).bind(5, now);
  if (st.run() == 0) return std::nullopt;
  auto p = c.prepare(
      "INSERT INTO spv_claims_pending (notification_id, message_id, company_id, claimed_at) VALUES (?1, ?2, ?3, ?4)");
  p.bind(1, id).bind(2, message_id).bind(3, company_id).bind(4, now);
  p.run();
  return id;
}

std::optional<std::string> claim_spv_message(Pool& pool, const std::string& company_id, const std::string& message_id,
                                             const std::string& title, const std::string& body, std::int64_t now) {
  return with_transaction(pool, [&](Connection& c) {
    return claim_spv_message(c, company_id, message_id, title, body, now);
  });
}

void settle_spv_claim(Connection& c, const std::string& notification_id) {
  require_transaction(c, "settle_spv_claim");
  auto st = c.prepare("DELETE FROM spv_claims_pending WHERE notification_id = ?1");
  st.bind(1, notification_id);
  st.run();
}

void settle_spv_claim(Pool& pool, const std::string& notification_id) {
  with_transaction(pool, [&](Connection& c) { settle_spv_claim(c, notification_id); });
}

void release_spv_claim(Connection& c, const std::string& notification_id) {
  require_transaction(c, "release_spv_claim");
  auto st = c.prepare("DELETE FROM notifications WHERE id = ?1 AND notification_type = 'SPV_MESSAGE'");
  st.bind(1, notification_id);
  st.run();
}

void release_spv_claim(Pool& pool, const std::string& notification_id) {
  with_transaction(pool, [&](Connection& c) { release_spv_claim(c, notification_id); });
}

std::int64_t release_pending_spv_claims(Connection& c, const std::string& company_id) {
  require_transaction(c, "release_pending_spv_claims");
  auto st = c.prepare(
      "DELETE FROM notifications WHERE notification_type = 'SPV_MESSAGE' AND id IN "
      "(SELECT notification_id FROM spv_claims_pending WHERE company_id = ?1)");
  st.bind(1, company_id);
  const std::int64_t n = st.run();
  auto left = c.prepare("DELETE FROM spv_claims_pending WHERE company_id = ?1");
  left.bind(1, company_id);
  left.run();
  return n;
}

std::int64_t release_pending_spv_claims(Pool& pool, const std::string& company_id) {
  return with_transaction(pool, [&](Connection& c) { return release_pending_spv_claims(c, company_id); });
}

void rewrite_notification(Connection& c, const std::string& notification_id, const std::string& title,
                          const std::string& body) {
  require_transaction(c, "rewrite_notification");
  auto st = c.prepare("UPDATE notifications SET title = ?1, body = ?2 WHERE id = ?3");
  st.bind(1, title).bind(2, body).bind(3, notification_id);
  st.run();
}

void rewrite_notification(Pool& pool, const std::string& notification_id, const std::string& title,
                          const std::string& body) {
  with_transaction(pool, [&](Connection& c) { rewrite_notification(c, notification_id, title, body); });
}

bool insert_notification_once(Connection& c, const std::string& type, const std::string& title, const std::string& body,
                              const std::string& data, std::int64_t now) {
  require_transaction(c, "insert_notification_once");
  auto st = c.prepare(
      "INSERT OR IGNORE INTO notifications (id, notification_type, title, body, data, created_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  st.bind(1, new_id()).bind(2, type).bind(3, title).bind(4, body).bind(5, data).bind(6, now);
  return st.run() > 0;
}

bool insert_notification_once(Pool& pool, const std::string& type, const std::string& title, const std::string& body,
                              const std::string& data, std::int64_t now) {
  return with_transaction(pool, [&](Connection& c) { return insert_notification_once(c, type, title, body, data, now); });
}

std::int64_t count_unread_notifications(Pool& pool, const std::string& type) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT COUNT(*) FROM notifications WHERE notification_type = ?1 AND is_read = 0");
  st.bind(1, type);
  return st.step() ? st.get_int(0) : 0;
}

}  // namespace tavorin::db
