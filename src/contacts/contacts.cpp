/*
 * Turns partner rows into JSON along two paths that must agree. One reads a row by column names
 * into a Contact, whose to_json then builds a Json object; the other writes the same keys straight
 * from the statement as text, by column position, with no Contact in between. A new field
 * therefore has to be added to the reader, to to_json and to the direct writer, at the same place
 * in the key order.
 */
#include "contacts/contacts.h"

#include <sqlite3.h>

#include "db/sqlite.h"
#include "support/text.h"

namespace tavorin::db {

// The copy is a temporary, so this call picks the && form below rather than itself, and the
// caller's contact keeps its texts.
Json Contact::to_json() const& { return Contact(*this).to_json(); }

// Moves each text out as it goes, so the contact must not be read for its texts afterwards.
Json Contact::to_json() && {
  Json j = Json::object();
  // Keys are distinct by construction: appended without the map's own search.
  auto& o = j.get_ref<Json::object_t&>();
  // One slot for each put below, so the storage does not grow midway; a new key raises the number.
  o.reserve(23);
  auto put = [&o](const char* key, Json v) { o.emplace_back(key, std::move(v)); };
  // Only an absent value becomes null; a present but empty text stays "".
  auto opt = [](std::optional<std::string>& v) { return v ? Json(std::move(*v)) : Json(nullptr); };
  put("id", std::move(id));
  put("companyId", std::move(company_id));
  put("contactType", std::move(contact_type));
  put("cui", opt(cui));
  put("legalName", std::move(legal_name));
  put("vatPayer", vat_payer);
  put("isIndividual", is_individual);
  put("cashVat", cash_vat);
  put("address", opt(address));
  put("city", opt(city));
  put("county", opt(county));
  put("postalCode", opt(postal_code));
  put("country", std::move(country));
  put("email", opt(email));
  put("phone", opt(phone));
  put("currency", opt(currency));
  put("iban", opt(iban));
  put("bankName", opt(bank_name));
  put("swift", opt(swift));
  put("paymentTermDays", json_or_null(payment_term_days));
  put("defaultExpenseAccount", opt(default_expense_account));
  put("createdAt", created_at);
  put("updatedAt", updated_at);
  return j;
}

// Lookup is by name, so the order of columns in the query does not matter here, unlike in
// write_contact_select_row.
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
  c.postal_code = r.opt_text("postal_code");
  c.country = r.text("country");
  c.email = r.opt_text("email");
  c.phone = r.opt_text("phone");
  c.currency = r.opt_text("currency");
  c.iban = r.opt_text("iban");
  c.bank_name = r.opt_text("bank_name");
  c.swift = r.opt_text("swift");
  c.payment_term_days = r.opt_integer("payment_term_days");
  c.default_expense_account = r.opt_text("default_expense_account");
  c.created_at = r.integer("created_at");
  c.updated_at = r.integer("updated_at");
  return c;
}

Contact read_contact_row(const Statement& st) { return read_contact_row(NamedRow(st)); }

namespace {

// Positional twins of the named reads, failing with the same texts, and
// reading texts in place.
struct Columns {
  const Statement& st;
  std::optional<std::string_view> opt_view(int i) const {
    const auto v = st.opt_text_view(i);
    // Checked before the text reaches the JSON writer; a NULL column skips the check and comes
    // back as no value.
    if (v && !text::valid_utf8(*v)) throw Error("error decoding column \"" + st.column_name(i) + "\": invalid UTF-8");
    return v;
  }
  std::optional<std::int64_t> opt_integer(int i) const { return st.opt_int(i); }
  std::int64_t integer(int i) const { return opt_integer(i).value_or(0); }
};

}  // namespace

// A bad text throws with the object half written, so what w holds must then be dropped.
std::string_view write_contact_select_row(const Statement& st, support::JsonText& w) {
  const Columns r{st};
  // Same keys and order as Contact::to_json; missing required texts read as "" as the named read does.
  auto text = [&](const char* key, int i) {
    w.key(key);
    const std::string_view v = r.opt_view(i).value_or(std::string_view());
    w.string(v);
    return v;
  };
  auto opt_text = [&](const char* key, int i) {
    w.key(key);
    if (auto v = r.opt_view(i)) w.string(*v); else w.null();
  };
  auto flag = [&](const char* key, int i) {
    w.key(key);
    // NULL reads as 0, hence false; any other number than 0 is true.
    w.boolean(r.integer(i) != 0);
  };
  w.begin_object();
  text("id", 0);
  text("companyId", 1);
  text("contactType", 2);
  opt_text("cui", 3);
  const std::string_view name = text("legalName", 4);
  flag("vatPayer", 5);
  flag("isIndividual", 6);
  flag("cashVat", 7);
  opt_text("address", 8);
  opt_text("city", 9);
  opt_text("county", 10);
  // The key order and the column order part here: postal_code is the last column of the select,
  // yet its key stands between county (10) and country (11).
  opt_text("postalCode", 22);
  text("country", 11);
  opt_text("email", 12);
  opt_text("phone", 13);
  opt_text("currency", 14);
  opt_text("iban", 15);
  opt_text("bankName", 16);
  opt_text("swift", 17);
  w.key("paymentTermDays");
  // Tests for presence, not for zero: a stored 0 is written as 0, only NULL as null.
  if (auto d = r.opt_integer(18)) w.integer(*d); else w.null();
  opt_text("defaultExpenseAccount", 21);
  w.key("createdAt");
  w.integer(r.integer(19));
  w.key("updatedAt");
  w.integer(r.integer(20));
  w.end_object();
  return name;
}

}  // namespace tavorin::db
