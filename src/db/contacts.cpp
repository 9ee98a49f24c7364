#include "db/contacts.h"

namespace tavorin::db {

Json Contact::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["companyId"] = company_id;
  j["contactType"] = contact_type;
  j["cui"] = json_or_null(cui);
  j["legalName"] = legal_name;
  j["vatPayer"] = vat_payer;
  j["isIndividual"] = is_individual;
  j["cashVat"] = cash_vat;
  j["address"] = json_or_null(address);
  j["city"] = json_or_null(city);
  j["county"] = json_or_null(county);
  j["country"] = country;
  j["email"] = json_or_null(email);
  j["phone"] = json_or_null(phone);
  j["currency"] = json_or_null(currency);
  j["iban"] = json_or_null(iban);
  j["bankName"] = json_or_null(bank_name);
  j["swift"] = json_or_null(swift);
  j["paymentTermDays"] = json_or_null(payment_term_days);
  j["createdAt"] = created_at;
  j["updatedAt"] = updated_at;
  return j;
}

Contact read_contact_row(const NamedRow& r) {
  Contact c;
  c.id = r.text("id");
  c.company_id = r.text("company_id");
  c.contact_type = r.text("contact_type");
  c.cui = r.opt_text("cui");
  c.legal_name = r.text("legal_name");
  c.vat_payer = r.flag("vat_payer");
  c.is_individual = r.flag("is_individual");
  c.cash_vat = r.flag("cash_vat");
  c.address = r.opt_text("address");
  c.city = r.opt_text("city");
  c.county = r.opt_text("county");
  c.country = r.text("country");
  c.email = r.opt_text("email");
  c.phone = r.opt_text("phone");
  c.currency = r.opt_text("currency");
  c.iban = r.opt_text("iban");
  c.bank_name = r.opt_text("bank_name");
  c.swift = r.opt_text("swift");
  c.payment_term_days = r.opt_integer("payment_term_days");
  c.created_at = r.integer("created_at");
  c.updated_at = r.integer("updated_at");
  return c;
}

Contact read_contact_row(const Statement& st) { return read_contact_row(NamedRow(st)); }

Contact load_contact(Connection& conn, std::string_view contact_id, std::string_view company_id) {
  auto st = conn.prepare(std::string(kContactSelect) + " WHERE id = ?1 AND company_id = ?2");
  st.bind(1, contact_id).bind(2, company_id);
  if (!st.step()) throw AppError::not_found();
  return read_contact_row(st);
}

Contact load_contact(Pool& pool, std::string_view contact_id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_contact(*c, contact_id, company_id);
}

}  // namespace tavorin::db
