#pragma once
// The checks a declaration passes before it is written as XML or sent: the
// form's own (required fields, the transport-date window) and every rule of
// the authority's schema and business rules that the form's data can break,
// each a Romanian sentence; the official ones name their rule ("BR-207").
// A declaration these checks accept is one the authority's schema and rules
// accept.
#include <string>
#include <vector>

#include "etransport/declaration.h"
#include "support/dates.h"

namespace tavorin::etransport {

// Every message of the declaration, in order (every check runs).
std::vector<std::string> validate_etransport_declaration(const EtransportDeclaration& d);

// At most one message on the transport date against today's (local) date:
// not a date, in the past, or more than 3 days ahead.
std::vector<std::string> check_transport_date(const std::string& data_transport, const dates::Date& today);

// The two above, in this order.
std::vector<std::string> check_etransport_declaration(const EtransportDeclaration& d, const dates::Date& today);

// "Declarație e-Transport invalidă: " + the messages joined by "; ".
std::string invalid_declaration_text(const std::vector<std::string>& messages);

// A Romanian fiscal code as the authority's rules take it: 2 to 10 digits, or
// 13 (a CNP), not starting with 0.
bool romanian_tax_code(const std::string& code);

}  // namespace tavorin::etransport
