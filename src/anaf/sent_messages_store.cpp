/*
 * Remembers in the database which sent messages were already read, looked up by environment and
 * message id. The lookup answers none for a message with no row, while a row without invoice
 * fields says the message was read and is not an invoice of ours, so a caller must tell the two
 * apart. The pool form of the write only opens a transaction around the connection form.
 */
#include "anaf/sent_messages_store.h"

namespace tavorin::db {

std::optional<SentMessageRead> find_sent_message_read(Pool& pool, std::string_view environment,
                                                      std::string_view message_id) {
  auto c = pool.acquire();
  auto st = c->prepare(
      "SELECT upload_id, invoice_number, issue_date, seller_code FROM anaf_sent_messages_read "
      "WHERE environment = ?1 AND message_id = ?2");
  st.bind(1, environment).bind(2, message_id);
  if (!st.step()) return std::nullopt;
  return SentMessageRead{st.get_text(0), st.opt_text(1), st.opt_text(2), st.opt_text(3)};
}

// Expects the caller's open transaction, so that the row is committed or dropped together with the
// caller's other writes on the same connection.
void record_sent_message_read(Connection& c, std::string_view environment, std::string_view message_id,
                              std::string_view company_id, const SentMessageRead& r, std::int64_t at) {
  require_transaction(c, "record_sent_message_read");
  c.prepare(
       "INSERT OR REPLACE INTO anaf_sent_messages_read (environment, message_id, company_id, upload_id, "
       "invoice_number, issue_date, seller_code, read_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)")
      .bind(1, environment)
      .bind(2, message_id)
      .bind(3, company_id)
      .bind(4, r.upload_id)
      .bind(5, r.invoice_number)
      .bind(6, r.issue_date)
      .bind(7, r.seller_code)
      .bind(8, at)
      .run();
}

void record_sent_message_read(Pool& pool, std::string_view environment, std::string_view message_id,
                              std::string_view company_id, const SentMessageRead& r, std::int64_t at) {
  with_transaction(pool, [&](Connection& c) { record_sent_message_read(c, environment, message_id, company_id, r, at); });
}

}  // namespace tavorin::db
