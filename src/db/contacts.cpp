/*
 * Turns rows of the contacts table into Contact values and those into JSON with camelCase keys.
 * Rows can be read by column name, which works for whatever column order, or by position, which
 * relies on the order of the select. Loading one contact asks for both its id and its company, so
 * an id of another company is answered as not found.
 */
#include "db/contacts.h"

#include <sqlite3.h>

#include "db/sqlite.h"
#include "support/text.h"

namespace tavorin::db {

// The temporary copy is what selects the && overload below; calling to_json() on *this directly
// would call this same function again without end.
Json Contact::to_json() const& { return Contact(*this).to_json(); }

// Moves the texts out of the contact, so after the call their contents must not be relied on. Use
// it on a contact that is no longer needed.
Json Contact::to_json() && {
  Json j = Json::object();
  // Keys are distinct by construction: appended without the map's own search.
  auto& o = j.get_ref<Json::object_t&>();
  // One slot for each of the 21 put calls below, so the appends cause no regrowth. Raise it when a
  // key is added, and keep the new key distinct, since nothing here checks for a repeat.
  o.reserve(21);
  auto put = [&o](const char* key, Json v) { o.emplace_back(key, std::move(v)); };
  // Keeps an absent field in the object as null, while a present empty text stays "".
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
  put("country", std::move(country));
  put("email", opt(email));
  put("phone", opt(phone));
  put("currency", opt(currency));
  put("iban", opt(iban));
  put("bankName", opt(bank_name));
  put("swift", opt(swift));
  put("paymentTermDays", json_or_null(payment_term_days));
  put("createdAt", created_at);
  put("updatedAt", updated_at);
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

namespace {

// Positional twins of the named reads, failing with the same texts.
struct Columns {
  // A reference, not a copy: the statement must outlive this reader and stand on the row being
  // read.
  const Statement& st;
  // Answers false for NULL, which the callers turn into nullopt or a default. Another storage
  // class throws instead of being converted: the text "30" in an integer column is an error, not
  // 30.
  bool present(int i, int want) const {
    const int t = st.column_type(i);
    if (t == SQLITE_NULL) return false;
    if (t != want)
      throw Error("error decoding column \"" + st.column_name(i) + "\": expected " + storage_class_name(want) +
                  ", found " + storage_class_name(t));
    return true;
  }
  std::optional<std::string> opt_text(int i) const {
    if (!present(i, SQLITE_TEXT)) return std::nullopt;
    std::string v = st.get_text(i);
    if (!text::valid_utf8(v)) throw Error("error decoding column \"" + st.column_name(i) + "\": invalid UTF-8");
    return v;
  }
  // NULL and an empty text both come out as ""; use opt_text where the difference matters.
  std::string text(int i) const { return opt_text(i).value_or(std::string()); }
  std::optional<std::int64_t> opt_integer(int i) const {
    if (!present(i, SQLITE_INTEGER)) return std::nullopt;
    return st.get_int(i);
  }
  std::int64_t integer(int i) const { return opt_integer(i).value_or(0); }
};

}  // namespace

// The indexes 0 to 20 must follow the column order of the select that produced the row. With fewer
// than 21 columns the positions cannot hold, so the row is read by name; columns beyond the 21st
// are ignored.
Contact read_contact_select_row(const Statement& st) {
  if (st.column_count() < 21) return read_contact_row(st);
  const Columns r{st};
  Contact c;
  c.id = r.text(0);
  c.company_id = r.text(1);
  c.contact_type = r.text(2);
  c.cui = r.opt_text(3);
  c.legal_name = r.text(4);
  // A non-zero integer counts as true; NULL reads as 0 and so as false.
  c.vat_payer = r.integer(5) != 0;
  c.is_individual = r.integer(6) != 0;
  c.cash_vat = r.integer(7) != 0;
  c.address = r.opt_text(8);
  c.city = r.opt_text(9);
  c.county = r.opt_text(10);
  c.country = r.text(11);
  c.email = r.opt_text(12);
  c.phone = r.opt_text(13);
  c.currency = r.opt_text(14);
  c.iban = r.opt_text(15);
  c.bank_name = r.opt_text(16);
  c.swift = r.opt_text(17);
  c.payment_term_days = r.opt_integer(18);
  c.created_at = r.integer(19);
  c.updated_at = r.integer(20);
  return c;
}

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
