/*
 * Turns an invoice document into the JSON body that SmartBill takes and reads SmartBill's JSON
 * answers back into plain texts. build_smartbill_invoice gets the tax name of each line from
 * smartbill_tax_name, the path functions build the look-up requests, and the remaining readers
 * pick single values out of the answers. Nothing here does I/O or shares state, so the calls need
 * no order among themselves. The look-up readers give nullopt for an answer of an unexpected
 * shape, which a caller has to take as "not known" and not as zero.
 */
#include "integrations/smartbill.h"

#include <cmath>
#include <limits>

#include "support/base64.h"
#include "support/decimal.h"
#include "support/text.h"

namespace tavorin::integrations {

using support::Decimal;

std::string smartbill_tax_name(std::string_view vat_rate) {
  const auto d = Decimal::parse(vat_rate);
  if (!d || d->is_negative()) return "Scutita";
  // Only the whole part decides: "9.5" is cut to 9 and gives "Redusa", while "0.5" is cut to 0 and
  // gives "Scutita".
  const auto whole = d->truncate_dp(0).to_int64();
  if (!whole || *whole > static_cast<std::int64_t>(std::numeric_limits<std::uint32_t>::max())) return "Scutita";
  if (*whole == 0) return "Scutita";
  if (*whole == 5 || *whole == 9 || *whole == 11) return "Redusa";
  return "Normala";
}

namespace {

std::string or_empty(const std::optional<std::string>& s) { return s.value_or(""); }

}  // namespace

Json build_smartbill_invoice(const db::InvoiceDocument& doc) {
  const auto& inv = doc.invoice;
  const auto& c = doc.contact;
  // nlohmann's object type keeps insertion order: every object is filled in
  // ascending key order.
  Json client = Json::object();
  client["address"] = or_empty(c.address);
  client["city"] = or_empty(c.city);
  client["country"] = c.country;
  client["county"] = or_empty(c.county);
  client["email"] = or_empty(c.email);
  client["isTaxPayer"] = c.vat_payer;
  client["name"] = c.legal_name;
  client["saveToDb"] = true;
  client["vatCode"] = or_empty(c.cui);

  Json products = Json::array();
  for (const auto& l : doc.lines) {
    Json p = Json::object();
    p["code"] = "";
    p["currency"] = inv.currency;
    p["description"] = or_empty(l.description);
    p["isService"] = true;
    p["isTaxIncluded"] = false;
    p["measuringUnitName"] = l.unit;
    p["name"] = l.name;
    p["price"] = l.unit_price;
    p["quantity"] = l.quantity;
    p["saveToDb"] = false;
    // The name and the percentage come from the same rate text, but the percentage goes out as
    // stored even when the name has fallen back to "Scutita".
    p["taxName"] = smartbill_tax_name(l.vat_rate);
    p["taxPercentage"] = l.vat_rate;
    products.push_back(std::move(p));
  }

  Json body = Json::object();
  body["aviz"] = false;
  body["client"] = std::move(client);
  body["companyVatCode"] = doc.company.cui;
  body["currency"] = inv.currency;
  body["deliveryDate"] = nullptr;
  body["dueDate"] = inv.due_date;
  // An invoice without a rate is sent with 1. NaN and infinity have no JSON form, so a rate that
  // is not finite is sent as null.
  if (!inv.exchange_rate) {
    body["exchangeRate"] = 1;
  } else if (std::isfinite(*inv.exchange_rate)) {
    body["exchangeRate"] = *inv.exchange_rate;
  } else {
    body["exchangeRate"] = nullptr;
  }
  body["isDraft"] = false;
  body["issueDate"] = inv.issue_date;
  body["language"] = "RO";
  body["mentions"] = "";
  body["observations"] = or_empty(inv.notes);
  body["precision"] = 2;
  body["products"] = std::move(products);
  body["seriesName"] = inv.series;
  body["type"] = "Invoice";
  body["useStock"] = false;
  return body;
}

// Only string values count as a reference: an answer of {"number":12} holds a number there, so the
// whole object comes back as text.
std::string smartbill_reference(const Json& answer) {
  if (answer.is_object()) {
    if (auto it = answer.find("url"); it != answer.end() && it->is_string()) return it->get<std::string>();
    if (auto it = answer.find("number"); it != answer.end() && it->is_string()) return it->get<std::string>();
  }
  return answer.dump();
}

std::string smartbill_series_path(std::string_view company_cui) {
  // Encoding keeps a character such as '&' or a space inside its parameter; unencoded it would end
  // the value or break the query.
  return "/series?cif=" + text::percent_encode(company_cui) + "&type=f";
}

std::string smartbill_invoice_status_path(std::string_view company_cui, std::string_view series,
                                          std::string_view number) {
  return "/invoice/paymentstatus?cif=" + text::percent_encode(company_cui) +
         "&seriesname=" + text::percent_encode(series) + "&number=" + text::percent_encode(number);
}

std::optional<std::string> smartbill_series_next(const Json& answer, std::string_view series) {
  if (!answer.is_object()) return std::nullopt;
  auto list = answer.find("list");
  if (list == answer.end() || !list->is_array()) return std::nullopt;
  for (const auto& e : *list) {
    if (!e.is_object()) continue;
    auto name = e.find("name");
    if (name == e.end() || !name->is_string() || name->get<std::string>() != series) continue;
    // An entry of the same name with another type is passed over, but one whose type is missing or
    // not a string is accepted.
    if (auto type = e.find("type"); type != e.end() && type->is_string() && type->get<std::string>() != "f") continue;
    auto next = e.find("nextNumber");
    // The first matching entry settles the answer: when its next number is missing or unusable the
    // search stops here and does not try later entries.
    if (next == e.end()) return std::nullopt;
    std::string n;
    if (next->is_string()) n = text::trim(next->get<std::string>());
    else if (next->is_number_unsigned() || next->is_number_integer()) n = next->dump();
    // Only digits pass, so -5 is refused for its sign, and a fractional number has left n empty.
    // Leading zeros of a text stay: " 0012 " gives "0012".
    if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return n;
  }
  return std::nullopt;
}

bool same_smartbill_number(std::string_view a, std::string_view b) {
  auto strip = [](std::string_view s) {
    // find_first_not_of gives npos for a text of spaces only; min brings it down to the size,
    // because substr throws for a start beyond the end.
    s = s.substr(std::min(s.find_first_not_of(' '), s.size()));
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
    return s;
  };
  const auto x = strip(a), y = strip(b);
  // The last zero is kept, so "000" becomes "0" and equals "0". An empty or blank number equals
  // nothing, not even another blank one.
  return !x.empty() && x == y;
}

std::optional<std::string> smartbill_invoice_total(const Json& answer) {
  if (!answer.is_object()) return std::nullopt;
  auto it = answer.find("invoiceTotalAmount");
  if (it == answer.end()) return std::nullopt;
  std::optional<Decimal> d;
  // Integers are parsed from their JSON text and so never pass through a double, which could not
  // hold every large value exactly.
  if (it->is_string()) d = Decimal::parse(text::trim(it->get<std::string>()));
  else if (it->is_number_integer() || it->is_number_unsigned()) d = Decimal::parse(it->dump());
  else if (it->is_number_float()) d = Decimal::from_double_text(it->get<double>(), 6);
  if (!d) return std::nullopt;
  return d->to_string();
}

std::string basic_authorization(std::string_view user, std::string_view token) {
  std::string pair(user);
  pair += ':';
  pair += token;
  return "Basic " + support::base64_encode(pair);
}

}  // namespace tavorin::integrations
