#pragma once
#include <string>
#include <vector>

#include "ubl/writer.h"

namespace tavorin::ubl {

// The checker reads the same records the document is written from; the
// billing reference is present exactly when the invoice is a credit note.
using CiusRoCheckInput = InvoiceXmlInput;

struct CiusRoFindings {
  std::vector<std::string> errors;    // any entry means the invoice must not be sent
  std::vector<std::string> warnings;  // shown, never blocking
};

// The CIUS-RO and EN 16931 rules an invoice must pass before it goes to
// e-Factura, with the warnings about values that are allowed but often wrong.
// Every message begins with its rule's identifier in square brackets. Pure:
// it reads only its input and cannot fail.
CiusRoFindings validate_cius_ro(const CiusRoCheckInput& in);

}  // namespace tavorin::ubl
