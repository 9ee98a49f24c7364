#include "contracts/recurring_store.h"

namespace tavorin::db {

RecurringInvoice read_recurring_invoice_row(const NamedRow& row) {
  RecurringInvoice r;
  r.id = row.text("id");
  r.company_id = row.text("company_id");
  r.template_name = row.text("template_name");
  r.client_id = row.text("client_id");
  r.frequency = row.text("frequency");
  r.next_issue_date = row.text("next_issue_date");
  r.day_of_month = row.integer("day_of_month");
  r.auto_submit_anaf = row.flag("auto_submit_anaf");
  r.active = row.flag("active");
  r.series = row.text("series");
  r.lines_json = row.text("lines_json");
  r.notes = row.opt_text("notes");
  r.created_at = row.integer("created_at");
  r.updated_at = row.integer("updated_at");
  return r;
}

std::vector<RecurringInvoice> list_due_recurring_invoices(Pool& pool, std::string_view today) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT " + std::string(kRecurringInvoiceColumns) +
                       " FROM recurring_invoices r LEFT JOIN contracts k ON k.id = r.contract_id"
                       " WHERE r.active = 1 AND r.next_issue_date <= ?1"
                       " AND (r.contract_id IS NULL OR (k.status = 'active' AND (k.end_date IS NULL OR k.end_date >= ?1)))"
                       " ORDER BY r.next_issue_date, r.id");
  st.bind(1, today);
  std::vector<RecurringInvoice> out;
  while (st.step()) out.push_back(read_recurring_invoice_row(NamedRow(st)));
  return out;
}

int advance_recurring_next_date(Connection& c, std::string_view template_id, std::string_view next_issue_date,
                                std::int64_t at) {
  require_transaction(c, "advance_recurring_next_date");
  return c.prepare("UPDATE recurring_invoices SET next_issue_date = ?1, updated_at = ?3 WHERE id = ?2")
      .bind(1, next_issue_date)
      .bind(2, template_id)
      .bind(3, at)
      .run();
}

}  // namespace tavorin::db
