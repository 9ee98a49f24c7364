#include "background/background_store.h"

#include "system/notifications.h"

namespace tavorin::db {

std::optional<std::string> claim_spv_message(Connection& c, const std::string& company_id,
                                             const std::string& message_id, const std::string& title,
                                             const std::string& body, std::int64_t now) {
  require_transaction(c, "claim_spv_message");
  auto id = notifications::insert_notification_once(c, "SPV_MESSAGE", title, body, "spv_msg_" + message_id, now);
  if (!id) return std::nullopt;
  auto p = c.prepare(
      "INSERT INTO spv_claims_pending (notification_id, message_id, company_id, claimed_at) VALUES (?1, ?2, ?3, ?4)");
  p.bind(1, *id).bind(2, message_id).bind(3, company_id).bind(4, now);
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
  notifications::delete_notification_of_type(c, notification_id, "SPV_MESSAGE");
}

void release_spv_claim(Pool& pool, const std::string& notification_id) {
  with_transaction(pool, [&](Connection& c) { release_spv_claim(c, notification_id); });
}

std::int64_t release_pending_spv_claims(Connection& c, const std::string& company_id) {
  require_transaction(c, "release_pending_spv_claims");
  auto st = c.prepare("SELECT notification_id FROM spv_claims_pending WHERE company_id = ?1");
  st.bind(1, company_id);
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.get_text(0));
  std::int64_t n = 0;
  for (const auto& id : ids) n += notifications::delete_notification_of_type(c, id, "SPV_MESSAGE");
  auto left = c.prepare("DELETE FROM spv_claims_pending WHERE company_id = ?1");
  left.bind(1, company_id);
  left.run();
  return n;
}

std::int64_t release_pending_spv_claims(Pool& pool, const std::string& company_id) {
  return with_transaction(pool, [&](Connection& c) { return release_pending_spv_claims(c, company_id); });
}

}  // namespace tavorin::db
