/*
 * Holds the SQL for claims on SPV messages, supplier files kept apart as unreadable, and received
 * invoices flagged for their total. A claim is a notification plus a row in spv_claims_pending:
 * settling drops the pending row alone, releasing removes the notification. The writers that take
 * a Connection demand an open transaction, so their rows commit or roll back with the caller's
 * other work; the Pool overloads of the claim functions open one themselves.
 */
#include "background/background_store.h"

#include "system/notifications.h"

namespace tavorin::db {

std::optional<std::string> claim_spv_message(Connection& c, const std::string& company_id,
                                             const std::string& message_id, const std::string& title,
                                             const std::string& body, std::int64_t now) {
  require_transaction(c, "claim_spv_message");
  // The insert itself decides who gets the message: when the key is taken there is no id, and the
  // function leaves before writing a pending row.
  auto id = notifications::insert_notification_once(c, notifications::kSpvMessageType, title, body,
                                                    notifications::spv_message_key(message_id), now, company_id);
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

// Deleting a mark that is not there is no error, so settling a claim a second time changes
// nothing.
void settle_spv_claim(Connection& c, const std::string& notification_id) {
  require_transaction(c, "settle_spv_claim");
  auto st = c.prepare("DELETE FROM spv_claims_pending WHERE notification_id = ?1");
  st.bind(1, notification_id);
  st.run();
}

void settle_spv_claim(Pool& pool, const std::string& notification_id) {
  with_transaction(pool, [&](Connection& c) { settle_spv_claim(c, notification_id); });
}

// Removing the notification frees its key, which is what lets claim_spv_message succeed for the
// same message later.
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
  // The ids are collected to the end before the first delete, so no row is removed while the
  // SELECT is still stepping.
  std::vector<std::string> ids;
  while (st.step()) ids.push_back(st.get_text(0));
  std::int64_t n = 0;
  for (const auto& id : ids) n += notifications::delete_notification_of_type(c, id, "SPV_MESSAGE");
  // Clears the company's marks that are still left, such as one whose notification was already
  // gone. These are not added to the answer, which sums only what the notification deletes return.
  auto left = c.prepare("DELETE FROM spv_claims_pending WHERE company_id = ?1");
  left.bind(1, company_id);
  left.run();
  return n;
}

std::int64_t release_pending_spv_claims(Pool& pool, const std::string& company_id) {
  return with_transaction(pool, [&](Connection& c) { return release_pending_spv_claims(c, company_id); });
}

bool insert_unreadable_received_file(Connection& c, const UnreadableReceivedFile& f) {
  require_transaction(c, "insert_unreadable_received_file");
  // OR IGNORE turns a uniqueness conflict into zero changed rows, so comparing with 1 tells a new
  // record from one already kept. The intake relies on this to answer Duplicate before it puts any
  // file in place.
  return c.cached(
              "INSERT OR IGNORE INTO unreadable_received_files (id, company_id, anaf_download_id, anaf_index, "
              "message_date, archive_path, xml_path, archive_sha256, archive_size, reason, created_at) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")
             .bind(1, f.id)
             .bind(2, f.company_id)
             .bind(3, f.anaf_download_id)
             .bind(4, f.anaf_index)
             .bind(5, f.message_date)
             .bind(6, f.archive_path)
             .bind(7, f.xml_path)
             .bind(8, f.archive_sha256)
             .bind(9, f.archive_size)
             .bind(10, f.reason)
             .bind(11, f.created_at)
             .run() == 1;
}

// The intake asks this before taking the write lock, to avoid staging files needlessly, and again
// inside the transaction, where the answer counts.
bool unreadable_received_file_exists(Connection& c, std::string_view company_id, std::string_view anaf_download_id) {
  auto st = c.cached("SELECT 1 FROM unreadable_received_files WHERE company_id = ?1 AND anaf_download_id = ?2");
  st.bind(1, company_id).bind(2, anaf_download_id);
  return st.step();
}

std::vector<UnreadableReceivedFile> list_unreadable_received_files(Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  // Files recorded in the same second share created_at; rowid then puts the later insert first.
  auto st = c->prepare(
      "SELECT id, company_id, anaf_download_id, anaf_index, message_date, archive_path, xml_path, archive_sha256, "
      "archive_size, reason, created_at FROM unreadable_received_files WHERE company_id = ?1 "
      "ORDER BY created_at DESC, rowid DESC");
  st.bind(1, company_id);
  std::vector<UnreadableReceivedFile> out;
  // Keeps a NULL column as an empty optional, distinct from stored empty text.
  auto opt = [&](int i) { return st.is_null(i) ? std::nullopt : std::optional<std::string>(st.get_text(i)); };
  while (st.step()) {
    UnreadableReceivedFile f;
    f.id = st.get_text(0);
    f.company_id = st.get_text(1);
    f.anaf_download_id = st.get_text(2);
    f.anaf_index = opt(3);
    f.message_date = opt(4);
    f.archive_path = st.get_text(5);
    f.xml_path = opt(6);
    f.archive_sha256 = st.get_text(7);
    f.archive_size = st.get_int(8);
    f.reason = st.get_text(9);
    f.created_at = st.get_int(10);
    out.push_back(std::move(f));
  }
  return out;
}

// Sets the column that list_flagged_received_totals filters on. The invoice row must exist by
// then: an UPDATE that matches no row raises no error.
void flag_received_total(Connection& c, std::string_view received_invoice_id, std::string_view why) {
  require_transaction(c, "flag_received_total");
  c.cached("UPDATE received_invoices SET total_check = ?2 WHERE id = ?1").bind(1, received_invoice_id).bind(2, why).run();
}

// Read through the company's invoices still NEW, in the table's own order: the
// index by issue date the planner otherwise takes (to spare the sort) visits
// every received invoice of the company's years, each a look-up at a scattered
// place of the table, some 40 ms on ten years of books at every opening of the
// received invoices page. Those held are few; sorting them costs nothing.
std::vector<FlaggedReceivedTotal> list_flagged_received_totals(Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  // INDEXED BY makes SQLite reject the statement when it cannot use that index, so renaming or
  // dropping the index breaks this list. The number is document_number unless that is null or
  // empty, then series and number joined: AB and 12 give AB12.
  auto st = c->cached(
      "SELECT id, COALESCE(NULLIF(document_number, ''), COALESCE(series, '') || COALESCE(number, '')), issuer_name, "
      "total_amount, currency, total_check FROM received_invoices INDEXED BY idx_received_company_status "
      "WHERE company_id = ?1 AND status = 'NEW' AND total_check IS NOT NULL ORDER BY issue_date DESC, id");
  st.bind(1, company_id);
  std::vector<FlaggedReceivedTotal> out;
  // Filled by position: the SELECT's columns must keep the order of the struct's members, since
  // all six are strings and a swap would still compile.
  while (st.step())
    out.push_back({st.get_text(0), st.get_text(1), st.get_text(2), st.get_text(3), st.get_text(4), st.get_text(5)});
  return out;
}

}  // namespace tavorin::db
