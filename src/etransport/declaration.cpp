/*
 * Reads a transport declaration from JSON into plain structs and supplies the small text and
 * number conversions used on its values. EtransportDeclaration::decode is the root and reaches the
 * other decoders through args::field for the nested types. Decoding settles only the shape of the
 * data: texts are stored as received, and trimming is left to blank, operation_code and
 * clean_vehicle_number when a value is used.
 */
#include "etransport/declaration.h"

#include <charconv>

#include "support/text.h"

namespace tavorin::etransport {

namespace {

// A text whose key may be missing (then empty); null is a wrong type.
std::string text_or_empty(const Json& obj, const char* key) {
  // A missing key and an empty text look the same afterwards, so later checks need only test for
  // blank.
  auto it = obj.find(key);
  if (it == obj.end()) return {};
  return args::decode<std::string>(*it);
}

}  // namespace

// The object test comes first in each decoder, because find on a JSON value that is not an object
// just reports no match and the optional texts would read as empty.
Good Good::decode(const Json& v) {
  args::expect_object(v, "Good");
  Good g;
  g.cod_scop_operatiune = args::field<std::string>(v, "codScopOperatiune");
  g.cod_tarifar = text_or_empty(v, "codTarifar");
  g.denumire_marfa = args::field<std::string>(v, "denumireMarfa");
  g.cantitate = args::field<double>(v, "cantitate");
  g.cod_unitate_masura = args::field<std::string>(v, "codUnitateMasura");
  // Kept optional so that a net weight not given stays distinct from 0: the first is allowed for
  // some operations, the second is an error.
  g.greutate_neta = args::field<std::optional<double>>(v, "greutateNeta");
  g.greutate_bruta = args::field<double>(v, "greutateBruta");
  g.valoare_lei_fara_tva = args::field<std::optional<double>>(v, "valoareLeiFaraTva");
  return g;
}

Partner Partner::decode(const Json& v) {
  args::expect_object(v, "Partner");
  Partner p;
  p.cod_tara = args::field<std::string>(v, "codTara");
  p.cod = text_or_empty(v, "cod");
  p.denumire = args::field<std::string>(v, "denumire");
  return p;
}

Transport Transport::decode(const Json& v) {
  args::expect_object(v, "Transport");
  Transport t;
  t.nr_vehicul = args::field<std::string>(v, "nrVehicul");
  t.nr_remorca1 = text_or_empty(v, "nrRemorca1");
  t.nr_remorca2 = text_or_empty(v, "nrRemorca2");
  t.cod_tara_org_transport = text_or_empty(v, "codTaraOrgTransport");
  t.cod_org_transport = text_or_empty(v, "codOrgTransport");
  t.denumire_org_transport = text_or_empty(v, "denumireOrgTransport");
  t.data_transport = args::field<std::string>(v, "dataTransport");
  return t;
}

RouteLoc RouteLoc::decode(const Json& v) {
  args::expect_object(v, "RouteLoc");
  RouteLoc l;
  // The three ways to state a place are read side by side with no choice made between them, so
  // more than one may be filled in.
  l.cod_ptf = args::field<std::optional<std::int64_t>>(v, "codPtf");
  l.cod_birou_vamal = args::field<std::optional<std::string>>(v, "codBirouVamal");
  l.cod_judet = args::field<std::optional<std::int64_t>>(v, "codJudet");
  l.denumire_localitate = text_or_empty(v, "denumireLocalitate");
  l.denumire_strada = text_or_empty(v, "denumireStrada");
  l.numar = text_or_empty(v, "numar");
  l.cod_postal = text_or_empty(v, "codPostal");
  l.alte_info = text_or_empty(v, "alteInfo");
  return l;
}

TransportDoc TransportDoc::decode(const Json& v) {
  args::expect_object(v, "TransportDoc");
  TransportDoc d;
  d.tip_document = args::field<std::string>(v, "tipDocument");
  d.numar_document = text_or_empty(v, "numarDocument");
  d.data_document = text_or_empty(v, "dataDocument");
  d.observatii = text_or_empty(v, "observatii");
  return d;
}

EtransportDeclaration EtransportDeclaration::decode(const Json& v) {
  args::expect_object(v, "EtransportDeclaration");
  EtransportDeclaration d;
  d.cod_declarant = args::field<std::string>(v, "codDeclarant");
  d.ref_declarant = text_or_empty(v, "refDeclarant");
  d.cod_tip_operatiune = args::field<std::string>(v, "codTipOperatiune");
  d.goods = args::field<std::vector<Good>>(v, "goods");
  d.partner = args::field<Partner>(v, "partner");
  d.transport = args::field<Transport>(v, "transport");
  d.loc_start = args::field<RouteLoc>(v, "locStart");
  d.loc_final = args::field<RouteLoc>(v, "locFinal");
  d.documents = args::field<std::vector<TransportDoc>>(v, "documents");
  return d;
}

EtransportDeclaration read_etransport_declaration(const Json& v) { return EtransportDeclaration::decode(v); }

bool blank(const std::string& s) { return text::trim(s).empty(); }

// Removes separators inside the number as well as around it: " b-12 abc" becomes "B12ABC". Other
// characters are kept, so a later check can refuse them.
std::string clean_vehicle_number(const std::string& number) {
  std::string out;
  for (char c : text::trim(number)) {
    if (c == ' ' || c == '-' || c == '\t') continue;
    out.push_back(text::ascii_upper(c));
  }
  return out;
}

std::string two_decimals(double v) {
  if (v == 0) v = 0;  // no "-0.00"
  // Large enough for the longest result: the greatest double has 309 whole digits, and sign, point
  // and two decimals bring it to 313. The conversion therefore cannot run out of room, and r.ptr
  // marks the end of the text.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

std::string operation_code(const EtransportDeclaration& d) { return text::trim(d.cod_tip_operatiune); }

}  // namespace tavorin::etransport
