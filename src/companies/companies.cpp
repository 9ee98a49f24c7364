// The company record's JSON form and row reader; its SQL is in
// companies_store.cpp.
#include "companies/companies.h"

namespace tavorin::db {

// Commands that create, update or read a company answer with this object, so renaming a key
// changes what their callers receive. Plain strings are written even when empty; only the optional
// members can become null.
Json Company::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["cui"] = cui;
  j["legalName"] = legal_name;
  j["tradeName"] = json_or_null(trade_name);
  j["registryNumber"] = json_or_null(registry_number);
  j["vatPayer"] = vat_payer;
  j["cashVat"] = cash_vat;
  j["address"] = address;
  j["city"] = city;
  j["county"] = county;
  j["postalCode"] = json_or_null(postal_code);
  j["country"] = country;
  j["email"] = json_or_null(email);
  j["phone"] = json_or_null(phone);
  j["iban"] = json_or_null(iban);
  j["bankName"] = json_or_null(bank_name);
  j["isActive"] = is_active;
  j["spvEnabled"] = spv_enabled;
  j["taxRegime"] = tax_regime;
  j["invoiceSeries"] = invoice_series;
  j["lastInvoiceNumber"] = last_invoice_number;
  j["logoPath"] = json_or_null(logo_path);
  j["createdAt"] = created_at;
  j["updatedAt"] = updated_at;
  j["legalRepLastName"] = json_or_null(legal_rep_last_name);
  j["legalRepFirstName"] = json_or_null(legal_rep_first_name);
  j["legalRepFunction"] = json_or_null(legal_rep_function);
  j["caenCode"] = json_or_null(caen_code);
  j["specialVatCode"] = special_vat_code;
  return j;
}

// Columns are found by name, so the order of the SELECT does not matter, but each name used here
// must be in its column list. A new field therefore needs the struct, that list, this reader,
// to_json and the statements that write it.
Company read_company_row(const NamedRow& r) {
  Company c;
  c.id = r.text("id");
  c.cui = r.text("cui");
  c.legal_name = r.text("legal_name");
  c.trade_name = r.opt_text("trade_name");
  c.registry_number = r.opt_text("registry_number");
  c.vat_payer = r.flag("vat_payer");
  c.cash_vat = r.flag("cash_vat");
  c.address = r.text("address");
  c.city = r.text("city");
  c.county = r.text("county");
  c.postal_code = r.opt_text("postal_code");
  c.country = r.text("country");
  c.email = r.opt_text("email");
  c.phone = r.opt_text("phone");
  c.iban = r.opt_text("iban");
  c.bank_name = r.opt_text("bank_name");
  c.is_active = r.flag("is_active");
  c.spv_enabled = r.flag("spv_enabled");
  c.tax_regime = r.text("tax_regime");
  c.invoice_series = r.text("invoice_series");
  // This is the last number taken, not the next one: 41 here means the next invoice is 42.
  c.last_invoice_number = r.integer("last_invoice_number");
  c.logo_path = r.opt_text("logo_path");
  c.created_at = r.integer("created_at");
  c.updated_at = r.integer("updated_at");
  c.legal_rep_last_name = r.opt_text("legal_rep_last_name");
  c.legal_rep_first_name = r.opt_text("legal_rep_first_name");
  c.legal_rep_function = r.opt_text("legal_rep_function");
  c.caen_code = r.opt_text("caen_code");
  c.special_vat_code = r.flag("special_vat_code");
  return c;
}

// Suits a single row. A loop builds one NamedRow and passes it for each step, as
// list_active_companies does.
Company read_company_row(const Statement& st) { return read_company_row(NamedRow(st)); }

}  // namespace tavorin::db
