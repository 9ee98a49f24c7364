/*
 * Reads contracts from the database and renders them as JSON. The queries share one select text
 * and add their own filter and order, and the rows are decoded by column name, so a field added to
 * the contract has to be added to the select, the reader and the JSON together. Loading a single
 * contract throws when nothing matches, while the lists come back empty.
 */
#include "db/contracts.h"

namespace tavorin::db {

Json Contract::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["companyId"] = company_id;
  j["contactId"] = json_or_null(contact_id);
  j["number"] = json_or_null(number);
  j["title"] = title;
  j["object"] = json_or_null(object);
  // Goes out as a JSON string, not a number, so the decimal digits are exactly those stored.
  j["value"] = json_or_null(value);
  j["currency"] = currency;
  j["startDate"] = start_date;
  j["endDate"] = json_or_null(end_date);
  j["status"] = status;
  j["paymentTermsDays"] = json_or_null(payment_terms_days);
  j["autoRenew"] = auto_renew;
  j["renewalNoticeDays"] = renewal_notice_days;
  j["notes"] = json_or_null(notes);
  j["createdAt"] = created_at;
  j["updatedAt"] = updated_at;
  return j;
}

Contract read_contract_row(const NamedRow& r) {
  Contract c;
  c.id = r.text("id");
  c.company_id = r.text("company_id");
  c.contact_id = r.opt_text("contact_id");
  c.number = r.opt_text("number");
  c.title = r.text("title");
  c.object = r.opt_text("object");
  c.value = r.opt_text("value");
  c.currency = r.text("currency");
  c.start_date = r.text("start_date");
  c.end_date = r.opt_text("end_date");
  c.status = r.text("status");
  c.payment_terms_days = r.opt_integer("payment_terms_days");
  c.auto_renew = r.flag("auto_renew");
  c.renewal_notice_days = r.integer("renewal_notice_days");
  c.notes = r.opt_text("notes");
  c.created_at = r.integer("created_at");
  c.updated_at = r.integer("updated_at");
  return c;
}

Contract read_contract_row(const Statement& st) { return read_contract_row(NamedRow(st)); }

namespace {

// One NamedRow is built before the first step and reused for all rows, as it reads whichever row
// the statement currently stands on. Bind the parameters before calling; the statement is stepped
// to its end here.
std::vector<Contract> collect(Statement& st) {
  NamedRow row(st);
  std::vector<Contract> out;
  while (st.step()) out.push_back(read_contract_row(row));
  return out;
}

}  // namespace

// The company is part of the condition, so a contract of another company gives the same not-found
// error as an id that does not exist.
Contract load_contract(Connection& conn, std::string_view contract_id, std::string_view company_id) {
  auto st = conn.prepare(std::string(kContractSelect) + " WHERE id = ?1 AND company_id = ?2");
  st.bind(1, contract_id).bind(2, company_id);
  if (!st.step()) throw AppError::not_found();
  return read_contract_row(st);
}

Contract load_contract(Pool& pool, std::string_view contract_id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_contract(*c, contract_id, company_id);
}

std::vector<Contract> list_contracts(Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  auto st = c->prepare(std::string(kContractSelect) +
                       " WHERE company_id = ?1 ORDER BY start_date DESC, created_at DESC, id DESC");
  st.bind(1, company_id);
  return collect(st);
}

// Takes no company and binds nothing. The rows of one company come together, its earliest end date
// first, and the id settles equal dates.
std::vector<Contract> list_active_contracts_with_end_date(Pool& pool) {
  auto c = pool.acquire();
  auto st = c->prepare(std::string(kContractSelect) +
                       " WHERE status = 'active' AND end_date IS NOT NULL ORDER BY company_id, end_date, id");
  return collect(st);
}

}  // namespace tavorin::db
