/*
 * Writes a declaration as one XML document: inside `notificare` come the goods, the partner, the
 * transport, the two places of the route and the documents, with the data held in attributes. It
 * refuses nothing: long texts are cut, blank optional ones left out and blank required ones still
 * written. The store compares hashes of this document to find a twin, so a change to the output,
 * even to the order of attributes, keeps earlier rows from being recognised.
 */
#include "etransport/etransport_xml.h"

#include <array>

#include "support/text.h"
#include "support/xml_writer.h"
#include "ubl/primitives.h"
#include "support/fiscal_code.h"

namespace tavorin::etransport {

namespace {

using support::XmlAttrs;

constexpr const char* kNamespace = "mfp:anaf:dgti:eTransport:declaratie:v2";
constexpr const char* kXsi = "http://www.w3.org/2001/XMLSchema-instance";

std::string cut(const std::string& s, std::size_t limit) { return support::truncate_xml_text(s, limit); }

// The value is passed on untrimmed; a caller that needs it trimmed does so first, as for
// `dataDocument`.
void add_if_not_blank(XmlAttrs& a, const char* key, const std::string& value, std::size_t limit) {
  if (!blank(value)) a.emplace_back(key, cut(value, limit));
}

// " kgm " is trimmed and raised to "KGM", found in the list and written so. A text not listed goes
// to ubl::unit_code trimmed but in its original case, and the result is cut to 3.
std::string unit(const std::string& raw) {
  static constexpr std::array<std::string_view, 16> kCodes = {"PR",  "H87", "HUR", "KGM", "GRM", "LTR", "MLT", "MTR",
                                                              "MTK", "MTQ", "KMT", "TNE", "SET", "MON", "DAY", "NIU"};
  const std::string t = text::trim(raw);
  const std::string up = text::ascii_upper(t);
  for (auto c : kCodes)
    if (up == c) return cut(up, 3);
  return cut(std::string(ubl::unit_code(t)), 3);
}

// A blank customs code counts as none, so the place falls back to its address.
bool customs_form(const RouteLoc& l) { return !l.cod_ptf && l.cod_birou_vamal && !blank(*l.cod_birou_vamal); }

// The first form that applies wins and the rest is dropped: with `cod_ptf` 5 and `cod_judet` 12
// only codPtf="5" is written. A code sits on the place's own element, an address in a child
// `locatie`, which is written even when it has no attributes.
void write_route_location(support::XmlDocWriter& w, const char* name, const RouteLoc& l) {
  if (l.cod_ptf) {
    support::write_xml_empty(w, name, {{"codPtf", std::to_string(*l.cod_ptf)}});
    return;
  }
  if (customs_form(l)) {
    support::write_xml_empty(w, name, {{"codBirouVamal", cut(*l.cod_birou_vamal, 20)}});
    return;
  }
  XmlAttrs a;
  if (l.cod_judet) a.emplace_back("codJudet", std::to_string(*l.cod_judet));
  add_if_not_blank(a, "denumireLocalitate", l.denumire_localitate, 100);
  add_if_not_blank(a, "denumireStrada", l.denumire_strada, 100);
  add_if_not_blank(a, "numar", l.numar, 20);
  add_if_not_blank(a, "codPostal", l.cod_postal, 10);
  add_if_not_blank(a, "alteInfo", l.alte_info, 200);
  support::write_xml_start(w, name);
  support::write_xml_empty(w, "locatie", a);
  support::write_xml_end(w, name);
}

}  // namespace

// An empty result means that the user gave no reference. The trim follows the cut because cutting
// at 50 can leave a blank at the end.
std::string sent_reference(const EtransportDeclaration& d) {
  if (blank(d.ref_declarant)) return {};
  return text::trim(cut(d.ref_declarant, 50));
}

std::string write_etransport_xml(const EtransportDeclaration& d) {
  auto w = support::start_xml_document();
  XmlAttrs root = {{"xmlns", kNamespace}, {"xmlns:xsi", kXsi}, {"codDeclarant", cut(fiscal::without_ro_prefix(d.cod_declarant), 13)}};
  add_if_not_blank(root, "refDeclarant", d.ref_declarant, 50);
  support::write_xml_start(w, "eTransport", root);
  support::write_xml_start(w, "notificare", {{"codTipOperatiune", cut(operation_code(d), 4)}});
  for (const auto& g : d.goods) {
    XmlAttrs a = {{"codScopOperatiune", cut(g.cod_scop_operatiune, 6)}};
    add_if_not_blank(a, "codTarifar", g.cod_tarifar, 8);
    a.emplace_back("denumireMarfa", cut(g.denumire_marfa, 200));
    a.emplace_back("cantitate", two_decimals(g.cantitate));
    a.emplace_back("codUnitateMasura", unit(g.cod_unitate_masura));
    // An absent net weight is left out, while a given zero is written as "0.00"; the same holds
    // for the value below. The gross weight is always written.
    if (g.greutate_neta) a.emplace_back("greutateNeta", two_decimals(*g.greutate_neta));
    a.emplace_back("greutateBruta", two_decimals(g.greutate_bruta));
    if (g.valoare_lei_fara_tva) a.emplace_back("valoareLeiFaraTva", two_decimals(*g.valoare_lei_fara_tva));
    support::write_xml_empty(w, "bunuriTransportate", a);
  }
  {
    XmlAttrs a = {{"codTara", cut(d.partner.cod_tara, 2)}};
    add_if_not_blank(a, "cod", d.partner.cod, 30);
    a.emplace_back("denumire", cut(d.partner.denumire, 200));
    support::write_xml_empty(w, "partenerComercial", a);
  }
  {
    const Transport& t = d.transport;
    // Cleaning comes before the cut, so blanks and hyphens do not use up the 20 places. The
    // trailers below are optional and appear only when their raw text is not blank.
    XmlAttrs a = {{"nrVehicul", cut(clean_vehicle_number(t.nr_vehicul), 20)}};
    if (!blank(t.nr_remorca1)) a.emplace_back("nrRemorca1", cut(clean_vehicle_number(t.nr_remorca1), 20));
    if (!blank(t.nr_remorca2)) a.emplace_back("nrRemorca2", cut(clean_vehicle_number(t.nr_remorca2), 20));
    add_if_not_blank(a, "codTaraOrgTransport", t.cod_tara_org_transport, 2);
    add_if_not_blank(a, "codOrgTransport", t.cod_org_transport, 30);
    add_if_not_blank(a, "denumireOrgTransport", t.denumire_org_transport, 200);
    // Trimmed before the cut: a ten-character date with one leading space would otherwise lose its
    // last character.
    a.emplace_back("dataTransport", cut(text::trim(t.data_transport), 10));
    support::write_xml_empty(w, "dateTransport", a);
  }
  // Both places are written for every declaration, start first.
  write_route_location(w, "locStartTraseuRutier", d.loc_start);
  write_route_location(w, "locFinalTraseuRutier", d.loc_final);
  for (const auto& doc : d.documents) {
    XmlAttrs a = {{"tipDocument", cut(doc.tip_document, 4)}};
    add_if_not_blank(a, "numarDocument", doc.numar_document, 50);
    add_if_not_blank(a, "dataDocument", text::trim(doc.data_document), 10);
    add_if_not_blank(a, "observatii", doc.observatii, 200);
    support::write_xml_empty(w, "documenteTransport", a);
  }
  support::write_xml_end(w, "notificare");
  support::write_xml_end(w, "eTransport");
  return support::finish_xml_document(std::move(w));
}

}  // namespace tavorin::etransport
