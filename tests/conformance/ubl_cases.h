/*
 * Builds a fixed list of invoice inputs in memory, with no file or database access and no state
 * shared between calls. The conformance set gives line specs to the invoice builder, which fills
 * in a default supplier and Romanian buyer, has each line priced, and adds up the totals. Special
 * cases then overwrite parties or header fields on the finished copy. Those later edits recompute
 * nothing, so anything that affects amounts has to go in through the line specs.
 */
#pragma once
// The set of invoices whose documents are checked against the official UBL 2.1
// schema and the EN 16931 / CIUS-RO rules, and read back by the received-invoice
// reader. Each case is a complete, consistent invoice: line amounts are
// quantity x price, VAT is computed per line, totals are the sums.
#include <string>
#include <vector>

#include "support/decimal.h"
#include "ubl/writer.h"

namespace tavorin::testcases {

// The flag changes two fields together: a VAT payer's cui carries the RO prefix, a non-payer's is
// the bare digits.
inline ubl::Supplier supplier(bool vat_payer = true) {
  ubl::Supplier c;
  c.cui = vat_payer ? "RO12345674" : "12345674";
  c.legal_name = "Alfa Software SRL";
  c.address = "Str. Memorandumului 28";
  c.city = "Cluj-Napoca";
  c.county = "Cluj";
  c.country = "RO";
  c.vat_payer = vat_payer;
  c.iban = "RO49AAAA1B31007593840000";
  return c;
}

inline ubl::Customer ro_buyer() {
  ubl::Customer k;
  k.cui = "RO18547290";
  k.legal_name = "Beta Comerț SA";
  k.vat_payer = true;
  k.address = "Bd. Independenței 12";
  k.city = "Iași";
  k.county = "Iași";
  k.country = "RO";
  return k;
}

// Filled by position from brace lists, and all six fields are strings, so swapped values still
// compile. Quantity and price must be decimal text, and so must rate when the category is S.
struct LineSpec {
  std::string name, quantity, unit, price, rate, category;
};

// A line with its amounts computed the way the invoice records hold them.
inline ubl::Line make_line(int position, const LineSpec& s) {
  using support::Decimal;
  ubl::Line l;
  l.position = position;
  l.name = s.name;
  l.quantity = s.quantity;
  l.unit = s.unit;
  l.unit_price = s.price;
  l.vat_rate = s.rate;
  l.vat_category = s.category;
  // Rounded before VAT is taken, so VAT is based on the amount the line shows: 3 x 49.90 gives
  // 149.70, and 11% of that is 16.467, stored as 16.47.
  const Decimal sub = (*Decimal::parse(s.quantity) * *Decimal::parse(s.price)).round_dp(2);
  // The rate is a whole percentage, hence div100. Categories other than S get zero VAT and their
  // rate is not read here.
  const Decimal vat = s.category == "S" ? (sub * *Decimal::parse(s.rate)).div100().round_dp(2) : Decimal();
  l.subtotal_amount = sub.to_string();
  l.vat_amount = vat.to_string();
  return l;
}

// Amounts stay in the invoice's currency; the exchange rate is only recorded, never applied. It
// stays empty unless passed, as the EUR cases do.
inline ubl::InvoiceXmlInput make_invoice(const std::vector<LineSpec>& specs, std::string currency = "RON",
                                         std::optional<double> rate = std::nullopt) {
  using support::Decimal;
  ubl::InvoiceXmlInput in;
  in.supplier = supplier();
  in.customer = ro_buyer();
  ubl::Document& inv = in.invoice;
  inv.series = "FCT";
  inv.number = 7;
  inv.full_number = "FCT-0007";
  inv.issue_date = "2026-12-15";
  inv.due_date = "2027-01-14";
  inv.currency = std::move(currency);
  inv.exchange_rate = rate;
  inv.payment_means_code = "42";
  Decimal sub, vat;
  int pos = 1;
  for (const auto& s : specs) {
    in.lines.push_back(make_line(pos++, s));
    // Sums the rounded line amounts, so the header matches the lines to the cent. In mixed_rates
    // the two 21% lines give 1050.00 + 33.60 = 1083.60, while 21% of their joint 5159.97 would
    // round to 1083.59.
    sub += *Decimal::parse(in.lines.back().subtotal_amount);
    vat += *Decimal::parse(in.lines.back().vat_amount);
  }
  inv.subtotal_amount = sub.to_string();
  inv.vat_amount = vat.to_string();
  inv.total_amount = (sub + vat).to_string();
  return in;
}

struct Case {
  std::string name;
  ubl::InvoiceXmlInput input;
};

// The conformance set: every kind of invoice the program issues.
inline std::vector<Case> conformance_cases() {
  std::vector<Case> out;
  out.push_back({"ron_s21", make_invoice({{"Licență software", "2", "buc", "1500", "21", "S"},
                                          {"Instalare", "3.5", "ore", "200", "21", "S"}})});
  out.push_back({"eur_s21", make_invoice({{"Consultanță", "10", "ore", "85.50", "21", "S"}}, "EUR", 4.9752)});
  out.push_back({"ron_s11", make_invoice({{"Manuale școlare", "40", "buc", "35.90", "11", "S"}})});
  out.push_back({"ron_s9", make_invoice({{"Apartament (cota tranzitorie)", "1", "buc", "450000", "9", "S"}})});
  out.push_back({"mixed_rates", make_invoice({{"Laptop", "1", "buc", "4999.99", "21", "S"},
                                              {"Cărți", "3", "buc", "49.90", "11", "S"},
                                              {"Mouse", "2", "buc", "79.99", "21", "S"},
                                              {"Medicamente", "1", "kg", "120", "9", "S"}})});
  {
    auto c = make_invoice({{"Deșeuri metalice", "1250", "kg", "1.85", "0", "AE"}});
    out.push_back({"reverse_charge_ae", std::move(c)});
  }
  out.push_back({"exempt_e", make_invoice({{"Curs de formare", "1", "buc", "2500", "0", "E"}})});
  {
    auto c = make_invoice({{"Servicii de design", "1", "buc", "3000", "0", "O"}});
    // Replaces the whole supplier so that the cui and the VAT flag change together.
    c.supplier = supplier(false);
    out.push_back({"outside_scope_o", std::move(c)});
  }
  {
    auto c = make_invoice({{"Componente electronice", "500", "buc", "12.40", "0", "K"}}, "EUR", 4.9752);
    c.customer.cui = "DE123456789";
    c.customer.legal_name = "Gamma Elektronik GmbH";
    c.customer.address = "Hauptstraße 5";
    c.customer.city = "München";
    c.customer.postal_code = "80331";
    // Cleared because the default buyer's Romanian county would otherwise remain on a German
    // address.
    c.customer.county = std::nullopt;
    c.customer.country = "DE";
    c.customer.vat_payer = true;
    out.push_back({"intra_eu_k", std::move(c)});
  }
  {
    auto c = make_invoice({{"Mentenanță lunară", "1", "luna", "800", "21", "S"}});
    c.customer.legal_name = "Delta Servicii SRL";
    c.customer.cui = "RO31000000";
    c.customer.address = "Str. Lungă 5, Sector 3";
    c.customer.city = "București";
    c.customer.county = "Municipiul București";
    out.push_back({"bucharest_buyer", std::move(c)});
  }
  {
    auto c = make_invoice({{"Reparație telefon", "1", "buc", "250", "21", "S"}});
    // Removes the default company's cui, leaving this buyer with no identifier.
    c.customer.cui = std::nullopt;
    c.customer.legal_name = "Ion Popescu";
    c.customer.is_individual = true;
    c.customer.vat_payer = false;
    c.customer.address = "Str. Florilor 3";
    c.customer.city = "Brașov";
    c.customer.county = "Brașov";
    out.push_back({"private_person", std::move(c)});
  }
  {
    // The minus sign is on the quantity and the price stays positive, so the amounts come out
    // negative: -3000 net, -630 VAT, -3630 in total.
    auto c = make_invoice({{"Licență software", "-2", "buc", "1500", "21", "S"}});
    c.invoice.series = "SFCT";
    c.invoice.number = 8;
    c.invoice.full_number = "SFCT-0008";
    // Matches the full number make_invoice gives by default, while this document takes its own
    // series and number.
    c.billing_reference = "FCT-0007";
    out.push_back({"credit_note", std::move(c)});
  }
  return out;
}

}  // namespace tavorin::testcases
