#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"

namespace tavorin::ubl {

// A light structural check of an invoice document: well-formed, the CIUS-RO
// customization identifier, a number, an issue date, a due date and at least
// one invoice line. It does not validate against the schema or the rules.
struct XmlStructureCheck {
  bool valid = true;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;  // always empty

  Json to_json() const;  // {valid, errors, warnings}
};

// Documents larger than this are refused without being read.
inline constexpr std::size_t kMaxInvoiceXmlBytes = 50u * 1024u * 1024u;

// Never fails: every problem becomes an error text. No DTD is read and no
// entity is expanded beyond the predefined ones and character references.
XmlStructureCheck check_invoice_xml_structure(std::string_view xml);

}  // namespace tavorin::ubl
