#pragma once
// The XML exports of SAGA and SmartBill: their text decoding, the walks that
// read partners, articles and invoices out of them, and the staged rows made
// from those records. Pure functions over bytes or text.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "error/app_error.h"
#include "import/staged.h"

namespace tavorin::imports {

// The fields of one record by element local name ("Cod", "Denumire", ...).
using XmlRecord = std::unordered_map<std::string, std::string>;

struct XmlInvoiceRecord {
  XmlRecord header;
  std::vector<XmlRecord> lines;
};

// The first 256 bytes are searched, as bytes, for encoding="…" (then
// encoding='…'); the label is looked up by the WHATWG rules. A byte order
// mark wins over it. No label, or one naming nothing known, gives UTF-8; a
// label of an encoding this program does not decode gives UTF-8 and a warning.
std::string decode_xml_text(std::string_view bytes, std::vector<std::string>& warnings);

// The part of a qualified name after its last ":"; empty when the name is not UTF-8.
std::string xml_local_name(std::string_view qname);

// The walks; none and the XML reader's error text in `error` on malformed XML.
std::optional<std::vector<XmlRecord>> read_xml_partners(std::string_view text, std::vector<std::string>& warnings,
                                                        std::string& error);
std::optional<std::vector<XmlRecord>> read_xml_articles(std::string_view text, std::vector<std::string>& warnings,
                                                        std::string& error);
std::optional<std::vector<XmlInvoiceRecord>> read_xml_invoices(std::string_view text,
                                                               std::vector<std::string>& warnings,
                                                               std::string& error);

StagedContact partner_to_staged_contact(const XmlRecord& partner, std::string_view source);
StagedInvoice build_staged_invoice(const XmlInvoiceRecord& inv, std::string_view source,
                                   std::string_view company_cui, std::vector<std::string>& warnings);

// The readers of the SAGA_XML and SMARTBILL_XML sources. AppError Other
// "XML parse error: {}" (invoices), "XML CLI parse error: {}" (partners) or
// "XML ART parse error: {}" (articles) on malformed XML.
StagedImport read_saga_xml(std::string_view bytes, std::string_view company_cui);
StagedImport read_smartbill_xml(std::string_view bytes, std::string_view company_cui);

}  // namespace tavorin::imports
