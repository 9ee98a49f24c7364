#pragma once
// The declaration as the authority's e-Transport schema v2 writes it
// (namespace "mfp:anaf:dgti:eTransport:declaratie:v2", root `eTransport`):
// one line, every value an attribute, texts cleaned of XML-forbidden
// characters and cut to their limits, numbers with two decimals. The writer
// refuses nothing; the checks run first.
//
// Where the form's text and the schema differ, the schema's form is written:
// the operation code trimmed, registration numbers without blanks or hyphens,
// and a blank customs-office code left out (the place is then its address).
#include <string>

#include "etransport/declaration.h"

namespace tavorin::etransport {

std::string write_etransport_xml(const EtransportDeclaration& d);

// The reference the document carries for `d` (what the authority's list
// echoes): `refDeclarant` cut to 50 characters and trimmed; empty when blank.
std::string sent_reference(const EtransportDeclaration& d);

}  // namespace tavorin::etransport
