/*
 * Keeps the record of each invoice's push to SmartBill and moves it between its states.
 * mark_smartbill_sending inserts the row; after that it is updated to PUSHED or UNCONFIRMED, or
 * deleted so that a later insert can succeed. Every writer first requires a transaction on the
 * connection, so the change commits together with whatever else the caller does in it.
 */
#include "integrations/smartbill_store.h"

#include "db/row.h"
#include "support/ids.h"

namespace tavorin::db {

std::optional<SmartbillPush> find_smartbill_push(Connection& c, std::string_view invoice_id) {
  auto st = c.cached(
      "SELECT state, number, url, started_at, finished_at, series_next FROM smartbill_pushes WHERE invoice_id = ?1");
  st.bind(1, invoice_id);
  if (!st.step()) return std::nullopt;
  SmartbillPush p;
  // The indexes follow the column order of the SELECT above; a column added in the middle shifts
  // all those after it.
  p.state = st.get_text(0);
  p.number = text_or_none(st, 1);
  p.url = text_or_none(st, 2);
  p.started_at = st.get_int(3);
  p.finished_at = st.opt_int(4);
  p.series_next = text_or_none(st, 5);
  return p;
}

bool mark_smartbill_sending(Connection& c, std::string_view company_id, std::string_view invoice_id,
                            const std::optional<std::string>& series_next, std::int64_t now) {
  require_transaction(c, "mark_smartbill_sending");
  // OR IGNORE turns a conflict with an existing row into zero changed rows, and that count is the
  // answer: 1 means this caller owns the push, 0 that it must not send.
  return c.cached(
              "INSERT OR IGNORE INTO smartbill_pushes (id, company_id, invoice_id, state, started_at, series_next) "
              "VALUES (?1, ?2, ?3, 'SENDING', ?4, ?5)")
             .bind(1, new_id())
             .bind(2, company_id)
             .bind(3, invoice_id)
             .bind(4, now)
             .bind(5, series_next)
             .run() > 0;
}

void mark_smartbill_pushed(Connection& c, std::string_view invoice_id, const std::optional<std::string>& number,
                           const std::optional<std::string>& url, std::int64_t now) {
  require_transaction(c, "mark_smartbill_pushed");
  // The row is matched by invoice alone, whatever its state, and an empty number or url overwrites
  // a stored one with NULL.
  c.cached("UPDATE smartbill_pushes SET state = 'PUSHED', number = ?2, url = ?3, finished_at = ?4 WHERE invoice_id = ?1")
      .bind(1, invoice_id)
      .bind(2, number)
      .bind(3, url)
      .bind(4, now)
      .run();
}

void mark_smartbill_unconfirmed(Connection& c, std::string_view invoice_id, std::int64_t now) {
  require_transaction(c, "mark_smartbill_unconfirmed");
  // number, url and series_next keep their values, so the series number noted before sending is
  // still there to settle the push later.
  c.cached("UPDATE smartbill_pushes SET state = 'UNCONFIRMED', finished_at = ?2 WHERE invoice_id = ?1")
      .bind(1, invoice_id)
      .bind(2, now)
      .run();
}

void clear_smartbill_sending(Connection& c, std::string_view invoice_id) {
  require_transaction(c, "clear_smartbill_sending");
  // The state condition protects a row that has become PUSHED or UNCONFIRMED: for those the delete
  // matches nothing.
  c.cached("DELETE FROM smartbill_pushes WHERE invoice_id = ?1 AND state = 'SENDING'").bind(1, invoice_id).run();
}

bool forget_unsettled_smartbill_push(Connection& c, std::string_view invoice_id) {
  require_transaction(c, "forget_unsettled_smartbill_push");
  return c.cached("DELETE FROM smartbill_pushes WHERE invoice_id = ?1 AND state IN ('SENDING', 'UNCONFIRMED')")
             .bind(1, invoice_id)
             .run() > 0;
}

}  // namespace tavorin::db
