/*
 * Checks an invoice in one forward pass over a pull parser, without building a tree. Size and
 * encoding are tested first, and the parser runs only when both hold. The pass merely sets flags
 * and counts lines; the error list is built afterwards from those flags, so its order is fixed
 * whatever the order of the elements. The result is valid exactly when that list ends up empty.
 */
#include "ubl/structure.h"

#include "support/text.h"
#include "ubl/primitives.h"
#include "support/xml_pull.h"

namespace tavorin::ubl {

Json XmlStructureCheck::to_json() const {
  Json j = Json::object();
  j["valid"] = valid;
  j["errors"] = errors;
  j["warnings"] = warnings;
  return j;
}

XmlStructureCheck check_invoice_xml_structure(std::string_view xml) {
  XmlStructureCheck r;
  // These flags start false and stay so when the document is refused up front. An oversized
  // document therefore reports six errors: the size, then the identifier, number, two dates and
  // lines that were not seen.
  bool custom_found = false, custom_match = false, has_id = false, has_issue = false, has_due = false;
  std::size_t lines = 0;

  std::optional<std::string> read_error;
  if (xml.size() > kMaxInvoiceXmlBytes) {
    read_error = "document too large (" + std::to_string(xml.size()) + " bytes; at most " +
                 std::to_string(kMaxInvoiceXmlBytes) + ")";
  } else if (!text::valid_utf8(xml)) {
    read_error = ubl_utf8_error(xml).text();
  } else {
    XmlPull x(xml);
    std::string current;
    bool has_current = false;
    for (bool go = true; go;) {
      switch (x.next()) {
        case XmlPull::Event::Start:
          current = std::string(x.local_name());
          has_current = true;
          if (current == "InvoiceLine") ++lines;
          break;
        case XmlPull::Event::End:
          // After a closing tag, text belongs to no element until the next start tag, so
          // whitespace between elements cannot overwrite what was noted for the element just
          // closed.
          has_current = false;
          break;
        case XmlPull::Event::Text: {
          if (!has_current) break;
          auto resolved = resolve_references(x.raw_text());
          // Text whose references do not resolve counts as blank.
          std::string_view t = resolved ? trim_xml_space(*resolved) : std::string_view();
          if (current == "ID") {
            if (!t.empty()) has_id = true;
          } else if (current == "IssueDate") {
            has_issue = !t.empty();
          } else if (current == "DueDate") {
            has_due = !t.empty();
          } else if (current == "CustomizationID") {
            custom_found = true;
            if (t == kCustomizationId) custom_match = true;
          }
          break;
        }
        case XmlPull::Event::Eof:
          go = false;
          break;
        case XmlPull::Event::Error:
          // What was seen before the error still counts, so a break near the end may add just this
          // one error.
          read_error = x.error();
          go = false;
          break;
        default:
          break;
      }
    }
  }

  if (read_error) r.errors.push_back("XML parse error: " + *read_error);
  if (!custom_found)
    r.errors.push_back("Lipseşte elementul CustomizationID");
  else if (!custom_match)
    r.errors.push_back("CustomizationID nu corespunde CIUS-RO. Valoarea aşteptată: " + std::string(kCustomizationId));
  if (!has_id) r.errors.push_back("Lipseşte elementul ID (numărul facturii)");
  if (!has_issue) r.errors.push_back("Lipseşte elementul IssueDate");
  if (!has_due) r.errors.push_back("Lipseşte elementul DueDate");
  if (lines == 0) r.errors.push_back("Factura nu conţine nicio linie (InvoiceLine)");
  r.valid = r.errors.empty();
  return r;
}

}  // namespace tavorin::ubl
