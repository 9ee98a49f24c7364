#pragma once
// An e-Transport declaration as the page sends it: one JSON object, read
// whole for each call and never kept as such. The checks, the XML writer and
// the submission all work on this record.
//
// Reading: keys are matched exactly, unknown keys are ignored; a required key
// that is missing refuses the object with "missing field `<key>`"; a text must
// be a JSON string when present (null is refused; only `codBirouVamal` takes
// null); the four quantities and weights are doubles (only compared with zero
// and written with two decimals); `codJudet` and `codPtf` are whole numbers
// within i64.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/json_args.h"

namespace tavorin::etransport {

using Json = args::Json;

struct Good {
  std::string cod_scop_operatiune;
  std::string cod_tarifar;
  std::string denumire_marfa;
  double cantitate = 0;
  std::string cod_unitate_masura;
  std::optional<double> greutate_neta;
  double greutate_bruta = 0;
  std::optional<double> valoare_lei_fara_tva;
  static Good decode(const Json& v);
};

struct Partner {
  std::string cod_tara;
  std::string cod;
  std::string denumire;
  static Partner decode(const Json& v);
};

struct Transport {
  std::string nr_vehicul;
  std::string nr_remorca1;
  std::string nr_remorca2;
  std::string cod_tara_org_transport;
  std::string cod_org_transport;
  std::string denumire_org_transport;
  std::string data_transport;
  static Transport decode(const Json& v);
};

// A place of the route: a border crossing point, a customs office or an
// address, in this order of precedence.
struct RouteLoc {
  std::optional<std::int64_t> cod_ptf;
  std::optional<std::string> cod_birou_vamal;
  std::optional<std::int64_t> cod_judet;
  std::string denumire_localitate;
  std::string denumire_strada;
  std::string numar;
  std::string cod_postal;
  std::string alte_info;
  static RouteLoc decode(const Json& v);
};

struct TransportDoc {
  std::string tip_document;
  std::string numar_document;
  std::string data_document;
  // Required by the authority for a document of type 9999 ("Altele").
  std::string observatii;
  static TransportDoc decode(const Json& v);
};

struct EtransportDeclaration {
  std::string cod_declarant;
  std::string ref_declarant;
  std::string cod_tip_operatiune;
  std::vector<Good> goods;
  Partner partner;
  Transport transport;
  RouteLoc loc_start;
  RouteLoc loc_final;
  std::vector<TransportDoc> documents;
  static EtransportDeclaration decode(const Json& v);
};

// The reader above, for callers outside the command layer; throws
// args::DecodeError with the reader's message.
EtransportDeclaration read_etransport_declaration(const Json& v);

// Blank: empty after trimming Unicode white space at both ends.
bool blank(const std::string& s);

// A registration number as the authority takes it: blanks and hyphens
// removed, ASCII letters in upper case ("b-123 abc" gives "B123ABC").
std::string clean_vehicle_number(const std::string& number);

// A quantity, weight or value as the document writes it: plain decimal with
// exactly two digits after the point, correctly rounded from the double's
// exact value, a tie to the even digit (0.125 gives "0.12", -1 "-1.00").
std::string two_decimals(double v);

// The operation code trimmed.
std::string operation_code(const EtransportDeclaration& d);

}  // namespace tavorin::etransport
