/*
 * Tests a transport declaration and gathers a Romanian sentence for each broken rule, without
 * stopping at the first. validate_etransport_declaration owns the message list and passes it by
 * reference to the helpers for goods, documents and places, so the order of the calls is the order
 * of the messages. The trimmed operation code travels along with a flag that says whether it is
 * listed, because many rules depend on the operation. The date window needs today's date and
 * stands apart; check_etransport_declaration runs both.
 */
#include "etransport/checks.h"

#include <algorithm>
#include <charconv>
#include <chrono>

#include "etransport/code_lists.h"
#include "support/text.h"
#include "support/fiscal_code.h"

namespace tavorin::etransport {

namespace {

using Messages = std::vector<std::string>;

using text::join;

bool one_of(std::string_view v, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

bool contains(const std::vector<std::string>& list, std::string_view v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// False for an empty text, which lets romanian_tax_code read the first character right after this
// test.
bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Expects the output of clean_vehicle_number: a lower-case letter, blank or hyphen still in the
// text fails. 2 and 20 characters pass, 1 and 21 do not.
bool vehicle_number(const std::string& s) {
  if (s.size() < 2 || s.size() > 20) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); });
}

// The number as the document writes it, read back: what the authority compares.
double as_written(double v) {
  // Rounding goes through text, so 0.004 becomes "0.00" and then compares as 0.
  const std::string t = two_decimals(v);
  double out = 0;
  std::from_chars(t.data(), t.data() + t.size(), out);
  return out;
}

// More than 12 digits before the point once written.
bool too_many_digits(double v) {
  // The sign is dropped so that it does not shift the point, whose index is the count of whole
  // digits: 999999999999.99 gives 12 and passes, while 999999999999.996 rounds up to
  // 1000000000000.00, gives 13 and fails.
  const std::string t = two_decimals(v < 0 ? -v : v);
  return t.find('.') > 12;
}

// Operations whose goods need a tariff code, net weight and value.
bool needs_goods_details(std::string_view op) { return !one_of(op, {"60", "70"}); }

void check_good(Messages& m, const Good& g, std::size_t n, const std::string& op, bool op_known) {
  const std::string at = "Marfa " + std::to_string(n) + ": ";
  // The form's own checks.
  if (blank(g.denumire_marfa)) m.push_back(at + "denumirea este obligatorie.");
  // Zero and negative values get this message; the 0.01 rule below looks only at values above 0,
  // so a quantity never gets both. 0 fails here, 0.004 fails there. The gross weight works the
  // same way.
  if (g.cantitate <= 0) m.push_back(at + "cantitatea trebuie să fie > 0.");
  if (blank(g.cod_unitate_masura)) m.push_back(at + "unitatea de măsură este obligatorie.");
  if (g.greutate_bruta <= 0) m.push_back(at + "greutatea brută trebuie să fie > 0.");
  if (blank(g.cod_scop_operatiune)) m.push_back(at + "codul scop operațiune este obligatoriu.");

  // The authority's rules.
  if (g.cantitate > 0 && as_written(g.cantitate) <= 0)
    m.push_back(at + "cantitatea trebuie să fie de cel puțin 0.01 (BR-027).");
  if (too_many_digits(g.cantitate)) m.push_back(at + "cantitatea poate avea cel mult 12 cifre întregi (BR-036).");
  if (g.greutate_bruta > 0 && as_written(g.greutate_bruta) <= 0)
    m.push_back(at + "greutatea brută trebuie să fie de cel puțin 0.01 (BR-029).");
  if (too_many_digits(g.greutate_bruta))
    m.push_back(at + "greutatea brută poate avea cel mult 12 cifre întregi (BR-040).");
  // A missing net weight is an error only for listed operations other than 60 and 70, but one that
  // is given must pass the limits for those two as well.
  if (!g.greutate_neta) {
    if (op_known && needs_goods_details(op)) m.push_back(at + "greutatea netă este obligatorie (BR-207).");
  } else {
    if (as_written(*g.greutate_neta) <= 0) m.push_back(at + "greutatea netă trebuie să fie > 0 (BR-028).");
    if (too_many_digits(*g.greutate_neta))
      m.push_back(at + "greutatea netă poate avea cel mult 12 cifre întregi (BR-038).");
    // Both weights are compared as rounded: gross 1.001 with net 1.004 is accepted, since both are
    // written 1.00.
    if (as_written(g.greutate_bruta) < as_written(*g.greutate_neta))
      m.push_back(at + "greutatea brută trebuie să fie cel puțin egală cu greutatea netă (BR-020).");
  }
  if (!g.valoare_lei_fara_tva) {
    if (op_known && needs_goods_details(op)) m.push_back(at + "valoarea fără TVA (lei) este obligatorie (BR-208).");
  } else {
    if (*g.valoare_lei_fara_tva < 0) m.push_back(at + "valoarea fără TVA nu poate fi negativă (BR-030).");
    if (too_many_digits(*g.valoare_lei_fara_tva))
      m.push_back(at + "valoarea fără TVA poate avea cel mult 12 cifre întregi (BR-042).");
  }
  if (blank(g.cod_tarifar)) {
    if (op_known && needs_goods_details(op)) m.push_back(at + "codul tarifar (cod NC) este obligatoriu (BR-206).");
  } else if (!(all_digits(g.cod_tarifar) &&
               (g.cod_tarifar.size() == 4 || g.cod_tarifar.size() == 6 || g.cod_tarifar.size() == 8))) {
    m.push_back(at + "codul tarifar '" + text::trim(g.cod_tarifar) + "' trebuie să aibă 4, 6 sau 8 cifre (BR-034).");
  }
  // Without op_known, an unlisted operation would be held to the single purpose 9999, the fallback
  // of purposes_for. A blank purpose already has its message above.
  if (op_known && !blank(g.cod_scop_operatiune)) {
    const auto allowed = purposes_for(op);
    if (!contains(allowed, g.cod_scop_operatiune))
      m.push_back(at + "scopul operațiunii '" + text::trim(g.cod_scop_operatiune) + "' nu este permis pentru operațiunea " +
                  op + " (permise: " + join(allowed, "/") + ") (" + purpose_rule(op) + ").");
  }
}

// Picks the form of the place in a fixed order: border point, customs office, address. The first
// one filled in decides and the others are ignored. check_place_rules must test in the same order,
// or the two would judge different forms of one place.
void check_place_basic(Messages& m, const RouteLoc& l, const std::string& label) {
  if (l.cod_ptf) return;
  if (l.cod_birou_vamal && !blank(*l.cod_birou_vamal)) return;
  if (l.cod_judet && !blank(l.denumire_localitate)) {
    if (blank(l.denumire_strada))
      m.push_back("Locul de " + label + ": lipsește strada (denumireStrada) — obligatorie în schema e-Transport.");
    return;
  }
  m.push_back("Locul de " + label +
              " incomplet: completați județul + localitatea + strada, sau un punct de frontieră / birou vamal.");
}

// The authority's rules on a place, given the form it is written in.
void check_place_rules(Messages& m, const RouteLoc& l, bool start, const std::string& op, bool op_known) {
  const std::string at = std::string("Locul de ") + (start ? "plecare" : "sosire") + ": ";
  if (l.cod_ptf) {
    if (!known_border_point(*l.cod_ptf))
      m.push_back(at + "punctul de trecere a frontierei " + std::to_string(*l.cod_ptf) +
                  " nu este în lista e-Transport (BR-CL-006).");
    // Operation 30 is in this list and in the next, so it may not use a border point at either
    // end; 10 is in neither and may use one at both.
    if (op_known && start && one_of(op, {"20", "22", "24", "30", "50", "70"}))
      m.push_back(at + "pentru operațiunea " + op + " plecarea nu poate fi un punct de trecere a frontierei (BR-212).");
    if (op_known && !start && one_of(op, {"12", "14", "30", "40", "60"}))
      m.push_back(at + "pentru operațiunea " + op + " sosirea nu poate fi un punct de trecere a frontierei (BR-213).");
    return;
  }
  if (l.cod_birou_vamal && !blank(*l.cod_birou_vamal)) {
    const std::string code = text::trim(*l.cod_birou_vamal);
    if (!known_customs_office(code))
      m.push_back(at + "biroul vamal '" + code + "' nu este în lista e-Transport (BR-CL-007).");
    // The two ends mirror each other: 40 may leave from a customs office but not arrive at one, 50
    // the reverse, and the other listed operations may do neither.
    if (op_known && start && op != "40")
      m.push_back(at + "un birou vamal la plecare se declară doar la import (40) (BR-216).");
    if (op_known && !start && op != "50")
      m.push_back(at + "un birou vamal la sosire se declară doar la export (50) (BR-217).");
    return;
  }
  if (!l.cod_judet || blank(l.denumire_localitate)) return;  // reported as incomplete
  if (!known_county(*l.cod_judet))
    m.push_back(at + "codul de județ " + std::to_string(*l.cod_judet) + " nu este în lista e-Transport (BR-CL-002).");
  if (text::char_count(text::trim(l.denumire_localitate)) < 2)
    m.push_back(at + "localitatea trebuie să aibă cel puțin 2 caractere (BR-214).");
  // A blank street is skipped here because check_place_basic has reported it.
  if (!blank(l.denumire_strada) && text::char_count(text::trim(l.denumire_strada)) < 2)
    m.push_back(at + "strada trebuie să aibă cel puțin 2 caractere (BR-215).");
}

void check_document(Messages& m, const TransportDoc& d, std::size_t n) {
  const std::string at = "Documentul " + std::to_string(n) + ": ";
  const std::string type = text::trim(d.tip_document);
  if (!contains(document_types(), type))
    m.push_back(at + "tipul '" + type + "' nu este permis (permise: " + join(document_types(), "/") + ") (BR-CL-009).");
  const std::string date = text::trim(d.data_document);
  if (date.empty())
    m.push_back(at + "data documentului este obligatorie (format AAAA-LL-ZZ).");
  else if (!dates::parse_date(date))
    m.push_back(at + "data documentului '" + date + "' nu este o dată calendaristică validă (format AAAA-LL-ZZ).");
  if (type == "9999" && blank(d.observatii))
    m.push_back(at + "pentru tipul 9999 (Altele) completați observațiile (BR-026).");
}

}  // namespace

// The empty text fails in all_digits before code[0] is read. Codes of 11 or 12 digits are refused,
// and so is one that still has its RO prefix, which must be stripped first. Only the shape is
// judged, not a control digit.
bool romanian_tax_code(const std::string& code) {
  if (!all_digits(code) || code[0] == '0') return false;
  return code.size() == 13 || (code.size() >= 2 && code.size() <= 10);
}

std::vector<std::string> validate_etransport_declaration(const EtransportDeclaration& d) {
  Messages m;
  const std::string op = operation_code(d);
  // Holds back the rules that depend on the operation when its code is empty or unlisted, so the
  // user gets one message on the code and not a string of misleading ones on goods and places.
  const bool op_known = contains(operation_codes(), op);

  if (blank(d.cod_declarant)) m.push_back("Lipsește codul declarantului (CUI).");
  else if (const std::string code = fiscal::without_ro_prefix(d.cod_declarant); !romanian_tax_code(code))
    m.push_back("Codul declarantului '" + code + "' nu este un cod fiscal românesc valid (BR-002).");
  if (op.empty()) m.push_back("Lipsește tipul operațiunii (codTipOperatiune).");
  else if (!op_known)
    m.push_back("Tip operațiune invalid: '" + op + "' (permise: " + join(operation_codes(), "/") + ").");

  if (d.goods.empty()) m.push_back("Cel puțin o linie de marfă este obligatorie.");
  for (std::size_t i = 0; i < d.goods.size(); ++i) check_good(m, d.goods[i], i + 1, op, op_known);

  // The partner.
  const Partner& p = d.partner;
  if (blank(p.denumire)) m.push_back("Lipsește denumirea partenerului comercial.");
  // Runs from general to narrow: missing, unlisted, wrong for the operation. The operation groups
  // below do not overlap, so the country gets at most one message.
  if (blank(p.cod_tara)) {
    m.push_back("Lipsește codul de țară al partenerului.");
  } else if (!known_country(p.cod_tara)) {
    m.push_back("Codul de țară al partenerului '" + p.cod_tara +
                "' nu este în lista ISO 3166-1 a e-Transport (pentru Grecia: EL) (BR-CL-001).");
  } else if (op_known) {
    // eu_country counts RO as a member, so it has to be excluded by name here; for 40 and 50
    // below, the same membership is what makes an RO partner fail.
    if (one_of(op, {"10", "12", "14", "20", "22", "24", "60", "70"}) && (!eu_country(p.cod_tara) || p.cod_tara == "RO"))
      m.push_back("Pentru operațiunea " + op + " partenerul trebuie să fie dintr-o țară UE, alta decât România (BR-004).");
    if (op == "30" && p.cod_tara != "RO")
      m.push_back("Pentru transportul pe teritoriul național (30) țara partenerului trebuie să fie RO (BR-005).");
    if (one_of(op, {"40", "50"}) && eu_country(p.cod_tara))
      m.push_back("Pentru import sau export (40/50) partenerul trebuie să fie dintr-o țară din afara UE (BR-006).");
  }
  // Stands outside the country chain, so the partner's code is tested even when the country is
  // missing or wrong. "30" is itself a listed code, so op_known is not needed.
  if (op == "30") {
    const std::string code = text::trim(p.cod);
    if (code != "PF" && !romanian_tax_code(code))
      m.push_back("Pentru transportul pe teritoriul național (30) codul partenerului trebuie să fie un cod fiscal "
                  "românesc (fără RO) sau „PF” pentru o persoană fizică (BR-007).");
  }

  // The transport.
  const Transport& t = d.transport;
  if (blank(t.nr_vehicul)) m.push_back("Lipsește numărul de înmatriculare al vehiculului.");
  else if (const std::string v = clean_vehicle_number(t.nr_vehicul); !vehicle_number(v))
    m.push_back("Numărul de înmatriculare '" + v +
                "' nu este valid: 2–20 litere mari și cifre, fără spații sau cratime (BR-031).");
  // Names the trailer and chooses its rule number. It advances for a blank trailer too, so with
  // only the second one filled in, an error still says trailer 2 and BR-033.
  int trailer = 1;
  for (const std::string* r : {&t.nr_remorca1, &t.nr_remorca2}) {
    if (!blank(*r) && !vehicle_number(clean_vehicle_number(*r)))
      m.push_back("Numărul remorcii " + std::to_string(trailer) + " '" + clean_vehicle_number(*r) +
                  "' nu este valid: 2–20 litere mari și cifre (" + (trailer == 1 ? "BR-032" : "BR-033") + ").");
    ++trailer;
  }
  if (blank(t.cod_tara_org_transport)) {
    m.push_back(
        "Lipsește țara organizatorului transportului (codTaraOrgTransport) — obligatorie în schema e-Transport.");
  } else if (!known_country(t.cod_tara_org_transport)) {
    m.push_back("Țara organizatorului transportului '" + t.cod_tara_org_transport +
                "' nu este în lista ISO 3166-1 a e-Transport (pentru Grecia: EL) (BR-CL-010).");
  } else if (t.cod_tara_org_transport == "RO" && op_known) {
    // Reached only for an organiser from RO; the code of a foreign one is not tested. "PF" is
    // accepted for operation 30 alone: with 10 it fails as not being a tax code.
    const std::string code = text::trim(t.cod_org_transport);
    if (op == "30" && code != "PF" && !romanian_tax_code(code))
      m.push_back("Pentru un organizator din România, codul organizatorului transportului trebuie să fie un cod "
                  "fiscal românesc (fără RO) sau „PF” pentru o persoană fizică (BR-209).");
    if (op != "30" && !romanian_tax_code(code))
      m.push_back("Pentru un organizator din România, codul organizatorului transportului trebuie să fie un cod "
                  "fiscal românesc (fără RO) (BR-043).");
  }
  if (blank(t.denumire_org_transport))
    m.push_back(
        "Lipsește denumirea organizatorului transportului (denumireOrgTransport) — obligatorie în schema e-Transport.");
  // Only presence is tested here. check_transport_date returns nothing for an empty date, so a
  // missing date is reported once.
  if (blank(t.data_transport)) m.push_back("Lipsește data transportului.");

  if (d.documents.empty()) m.push_back("Cel puțin un document de transport este obligatoriu.");
  for (std::size_t i = 0; i < d.documents.size(); ++i) check_document(m, d.documents[i], i + 1);

  // Each place needs both calls, because check_place_rules leaves an incomplete address without a
  // message and relies on this one to report it.
  check_place_basic(m, d.loc_start, "plecare");
  check_place_rules(m, d.loc_start, true, op, op_known);
  check_place_basic(m, d.loc_final, "sosire");
  check_place_rules(m, d.loc_final, false, op, op_known);
  return m;
}

std::vector<std::string> check_transport_date(const std::string& data_transport, const dates::Date& today) {
  const std::string t = text::trim(data_transport);
  if (t.empty()) return {};
  const auto date = t.size() == 10 ? dates::parse_date(t) : std::nullopt;
  if (!date) return {"Data transportului '" + t + "' nu este o dată calendaristică validă (format AAAA-LL-ZZ)."};
  // Counting in whole days makes month ends harmless: with today the 30th of a 30-day month, the
  // 3rd of the next month is 3 days ahead and passes, the 4th is refused. Today itself passes.
  const auto day = std::chrono::sys_days(*date), now = std::chrono::sys_days(today);
  if (day < now) return {"Data transportului este în trecut — codul UIT se obține înainte de începerea transportului."};
  if (day - now > std::chrono::days(3))
    return {"Data transportului depășește fereastra de 3 zile calendaristice pentru obținerea codului UIT (OUG 41/2022 "
            "art. 11)."};
  return {};
}

std::vector<std::string> check_etransport_declaration(const EtransportDeclaration& d, const dates::Date& today) {
  auto m = validate_etransport_declaration(d);
  for (auto& s : check_transport_date(d.transport.data_transport, today)) m.push_back(std::move(s));
  return m;
}

std::string invalid_declaration_text(const std::vector<std::string>& messages) {
  return "Declarație e-Transport invalidă: " + join(messages, "; ");
}

}  // namespace tavorin::etransport
