/*
 * Writes contracts through SQL that is keyed on both the contract and its company, so an id of
 * another company matches no row. Each write has a Connection form that works inside the caller's
 * open transaction and a Pool form that opens one around it, which lets several writes be joined
 * into one unit. Status changes and deletions also leave audit rows in that same transaction,
 * while inserts and plain updates leave none here. The two partner counts at the end only read.
 */
#include "contracts/contracts_store.h"

#include "contracts/contract_reads.h"
#include "db/audit.h"
#include "db/sqlite.h"
#include "error/app_error.h"

namespace tavorin::contracts {

// The status is stored as given and the dates are not looked at, so the checks of contract_rules
// must have run before. Parameter 16 is used twice, which gives a new contract equal created_at
// and updated_at.
void insert_contract(db::Connection& c, std::string_view id, std::string_view company_id, std::string_view status,
                     const ContractWrite& w, std::int64_t now) {
  db::require_transaction(c, "insert_contract");
  c.prepare(
       "INSERT INTO contracts (id, company_id, contact_id, number, title, object, value, currency, start_date, "
       "end_date, status, payment_terms_days, auto_renew, renewal_notice_days, notes, created_at, updated_at) "
       "VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?16)")
      .bind(1, id)
      .bind(2, company_id)
      .bind(3, w.contact_id)
      .bind(4, w.number)
      .bind(5, w.title)
      .bind(6, w.object)
      .bind(7, w.value)
      .bind(8, w.currency)
      .bind(9, w.start_date)
      .bind(10, w.end_date)
      .bind(11, status)
      .bind(12, w.payment_terms_days)
      .bind(13, w.auto_renew ? 1 : 0)
      .bind(14, w.renewal_notice_days)
      .bind(15, w.notes)
      .bind(16, now)
      .run();
}

void insert_contract(db::Pool& pool, std::string_view id, std::string_view company_id, std::string_view status,
                     const ContractWrite& w, std::int64_t now) {
  db::with_transaction(pool, [&](db::Connection& c) { insert_contract(c, id, company_id, status, w, now); });
}

// The status is left out of the columns on purpose of the split: it moves only through
// change_contract_status, which asks the rule and writes the audit row. The rewrite covers every
// other editable column, so an empty optional in `w` clears what was stored.
int update_contract(db::Connection& c, std::string_view id, std::string_view company_id, const ContractWrite& w,
                    std::int64_t now) {
  db::require_transaction(c, "update_contract");
  return c
      .prepare(
          "UPDATE contracts SET contact_id = ?1, number = ?2, title = ?3, object = ?4, value = ?5, currency = ?6, "
          "start_date = ?7, end_date = ?8, payment_terms_days = ?9, auto_renew = ?10, renewal_notice_days = ?11, "
          "notes = ?12, updated_at = ?13 WHERE id = ?14 AND company_id = ?15")
      .bind(1, w.contact_id)
      .bind(2, w.number)
      .bind(3, w.title)
      .bind(4, w.object)
      .bind(5, w.value)
      .bind(6, w.currency)
      .bind(7, w.start_date)
      .bind(8, w.end_date)
      .bind(9, w.payment_terms_days)
      .bind(10, w.auto_renew ? 1 : 0)
      .bind(11, w.renewal_notice_days)
      .bind(12, w.notes)
      .bind(13, now)
      .bind(14, id)
      .bind(15, company_id)
      .run();
}

int update_contract(db::Pool& pool, std::string_view id, std::string_view company_id, const ContractWrite& w,
                    std::int64_t now) {
  return db::with_transaction(pool, [&](db::Connection& c) { return update_contract(c, id, company_id, w, now); });
}

void change_contract_status(db::Connection& c, std::string_view id, std::string_view company_id,
                            std::string_view status, std::int64_t now,
                            void (*allows)(const std::string& current, std::string_view status)) {
  db::require_transaction(c, "change_contract_status");
  // Each round reads the status, asks the rule and tries the write. It ends by the return after a
  // successful write or by an exception, from `allows` or from a contract that is not there.
  for (;;) {
    auto st = c.prepare("SELECT status FROM contracts WHERE id = ?1 AND company_id = ?2");
    st.bind(1, id).bind(2, company_id);
    if (!st.step()) throw AppError::not_found();
    const std::string current = db::NamedRow(st).text("status");
    // The text has been copied into `current`, so the read can be ended before the callback runs
    // and the same row is updated.
    st.reset();
    // The callback answers nothing, so throwing is its only way to stop the change.
    allows(current, status);
    // Keyed on the status read as well: should anything have changed it
    // meanwhile, the table is asked again about the new one.
    const int changed =
        c.prepare("UPDATE contracts SET status = ?1, updated_at = ?2 WHERE id = ?3 AND company_id = ?4 AND status = ?5")
            .bind(1, status)
            .bind(2, now)
            .bind(3, id)
            .bind(4, company_id)
            .bind(5, current)
            .run();
    // No row matched, so either the status moved on or the contract is gone. The next SELECT tells
    // which: a new status goes to `allows` again, a missing row ends in not_found. Setting the
    // status a contract already has still matches its row, so it gets a new updated_at and an
    // audit row.
    if (changed == 0) continue;
    db::insert_audit_log(c, "contract_status_changed", "contract", id, std::string(company_id), std::string(status));
    return;
  }
}

void change_contract_status(db::Pool& pool, std::string_view id, std::string_view company_id,
                            std::string_view status, std::int64_t now,
                            void (*allows)(const std::string& current, std::string_view status)) {
  db::with_transaction(pool, [&](db::Connection& c) { change_contract_status(c, id, company_id, status, now, allows); });
}

// The order matters: the contract's status is read first, the templates are changed while they
// still name the contract, and the contract row goes last.
void delete_contract_detaching(db::Connection& c, std::string_view id, std::string_view company_id) {
  db::require_transaction(c, "delete_contract_detaching");
  const db::Contract k = db::load_contract(c, id, company_id);
  std::vector<std::string> paused;
  // list_due_recurring_invoices holds back the templates of a contract that is not active, but
  // takes those without any contract. Detaching the templates of a draft or expired contract while
  // they are on would therefore start their invoicing, so they are switched off in the same step.
  // Those of an active contract keep running on their own.
  if (k.status != "active") {
    // The ids are collected before the update, since afterwards neither contract_id nor active
    // would tell which templates were paused.
    auto st = c.prepare("SELECT id FROM recurring_invoices WHERE contract_id = ?1 AND company_id = ?2 AND active <> 0");
    st.bind(1, id).bind(2, company_id);
    while (st.step()) paused.push_back(db::NamedRow(st).text("id"));
    c.prepare("UPDATE recurring_invoices SET contract_id = NULL, active = 0, updated_at = unixepoch() "
               "WHERE contract_id = ?1 AND company_id = ?2 AND active <> 0")
        .bind(1, id)
        .bind(2, company_id)
        .run();
  }
  // Takes what the block above left: every template of an active contract, or those already off
  // for other statuses. Their updated_at stays as it was.
  c.prepare("UPDATE recurring_invoices SET contract_id = NULL WHERE contract_id = ?1 AND company_id = ?2")
      .bind(1, id)
      .bind(2, company_id)
      .run();
  if (c.prepare("DELETE FROM contracts WHERE id = ?1 AND company_id = ?2").bind(1, id).bind(2, company_id).run() == 0)
    throw AppError::not_found();
  // One row for each template that was really switched off; the list is empty for an active
  // contract.
  for (const auto& t : paused)
    db::insert_audit_log(c, "recurring_updated", "recurring", t, std::string(company_id), std::string("paused"));
  db::insert_audit_log(c, "contract_deleted", "contract", id, std::string(company_id), std::nullopt);
}

void delete_contract_detaching(db::Pool& pool, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) { delete_contract_detaching(c, id, company_id); });
}

namespace {

// The statement is taken by value, so the callers can hand over a freshly prepared one. Both
// queries must take the contact as ?1 and the company as ?2 and give the count in the first
// column.
std::int64_t partner_count(db::Statement st, std::string_view contact_id, std::string_view company_id) {
  return st.bind(1, contact_id).bind(2, company_id).step() ? st.get_int(0) : 0;
}

}  // namespace

std::int64_t partner_contract_count(db::Connection& c, std::string_view contact_id, std::string_view company_id) {
  return partner_count(c.prepare("SELECT COUNT(*) FROM contracts WHERE contact_id = ?1 AND company_id = ?2"),
                       contact_id, company_id);
}

// Templates name their partner in client_id, where contracts use contact_id. Templates that are
// switched off count too, since they still refer to the partner.
std::int64_t partner_recurring_invoice_count(db::Connection& c, std::string_view contact_id,
                                             std::string_view company_id) {
  return partner_count(c.prepare("SELECT COUNT(*) FROM recurring_invoices WHERE client_id = ?1 AND company_id = ?2"),
                       contact_id, company_id);
}

}  // namespace tavorin::contracts
