/*
 * Reads the XML exports of two invoicing programs into staged rows. The bytes are decoded to
 * UTF-8, the kind of file is guessed from tags found in the text, and a pull parser collects plain
 * records of field names and values. Separate builders then turn those records into contacts,
 * articles and invoices. Invoice amounts are recomputed and compared with the source's own,
 * differences becoming warnings. Malformed XML ends the read with an exception, while doubtful
 * content is reported through warnings.
 */
#include "import/xml_common.h"

#include <set>

#include <nlohmann/json.hpp>

#include "import/helpers.h"
#include "support/ids.h"
#include "support/text.h"
#include "support/text_decoding.h"
#include "support/xml_pull.h"

namespace tavorin::imports {

namespace {

using Sorted = nlohmann::json;  // members in ascending byte order of their names

// The replace handler substitutes bytes that are not valid UTF-8 instead of throwing, so a damaged
// field does not cost the row its raw record.
std::string sorted_json(const Sorted& j) {
  try {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception&) {
    return "{}";
  }
}

// Absent and empty look the same to callers, which test for an empty string and then leave the
// staged field unset.
std::string get(const XmlRecord& r, const char* key) {
  auto it = r.find(key);
  return it == r.end() ? std::string() : it->second;
}

Opt opt(std::string s) { return s.empty() ? Opt() : Opt(std::move(s)); }

// Returns what stands between the quotes after "encoding=". Without a closing quote it takes the
// rest of the head; without the attribute in this quote style it returns an empty string.
std::string find_label(std::string_view head, char quote) {
  const std::string needle = std::string("encoding=") + quote;
  const auto at = head.find(needle);
  if (at == std::string_view::npos) return {};
  const auto from = at + needle.size();
  const auto end = head.find(quote, from);
  return std::string(head.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
}

// A text event's value: references resolved, Unicode white space trimmed;
// none when it cannot be resolved or is blank.
std::optional<std::string> text_value(std::string_view raw) {
  auto r = support::resolve_references(raw);
  if (!r) return std::nullopt;
  // Trimming comes after the references are resolved, so white space written as a character
  // reference is removed as well.
  std::string t = text::trim(*r);
  if (t.empty()) return std::nullopt;
  return t;
}

// A loop and not a single test, since several marks may stand in a row at the start of the text.
std::string_view skip_feff(std::string_view t) {
  while (t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
  return t;
}

enum class RecordKind { Partners, Articles };

// Collects the children of the root element as records, whatever those children are called, and
// keeps the fields known for the kind. An XML error gives none with the message in error; a file
// without usable records is no failure and gives an empty list and a warning.
std::optional<std::vector<XmlRecord>> read_records(std::string_view text, RecordKind kind,
                                                   std::vector<std::string>& warnings, std::string& error) {
  static const std::set<std::string, std::less<>> partner_fields = {
      "Cod", "Denumire", "Cod_fiscal", "Reg_com", "Tara", "Judet", "Localitate", "Adresa", "Tel", "Email",
      "Guid_cod"};
  static const std::set<std::string, std::less<>> article_fields = {"Cod",      "Denumire", "UM",      "ProcTVA",
                                                                    "Pret",     "Serviciu", "Guid_cod"};
  const auto& fields = kind == RecordKind::Partners ? partner_fields : article_fields;
  std::vector<XmlRecord> out;
  support::XmlPull p(skip_feff(text));
  // Counts open elements. The root's start takes it from 0 to 1, a record's start finds 1, its
  // fields move between 2 and 3, and the record's end finds 2 again. The test at the start must
  // therefore come before the increment, and the test at the end before the decrement.
  std::size_t depth = 0;
  bool in_record = false;
  XmlRecord rec;
  std::string current;
  for (;;) {
    const auto ev = p.next();
    if (ev == support::XmlPull::Event::Error) {
      error = p.error();
      return std::nullopt;
    }
    if (ev == support::XmlPull::Event::Eof) break;
    switch (ev) {
      case support::XmlPull::Event::Start:
        if (depth == 1) {
          rec.clear();
          in_record = true;
        }
        ++depth;
        current = xml_local_name(p.name());
        break;
      case support::XmlPull::Event::Text:
        // Names outside the field list are skipped. A blank value or one with an unresolvable
        // reference sets nothing, so it cannot wipe an earlier value; a later usable value of the
        // same field replaces the earlier one.
        if (in_record && !current.empty() && fields.count(current))
          if (auto v = text_value(p.raw_text())) rec[current] = std::move(*v);
        break;
      case support::XmlPull::Event::End:
        if (depth == 2 && in_record) {
          // A partner needs a name or a fiscal code and an article a name or a code. A record with
          // nothing but a GUID is dropped.
          const bool keep = kind == RecordKind::Partners
                                ? !get(rec, "Denumire").empty() || !get(rec, "Cod_fiscal").empty()
                                : !get(rec, "Denumire").empty() || !get(rec, "Cod").empty();
          if (keep) out.push_back(std::move(rec));
          rec.clear();
          in_record = false;
        }
        if (depth > 0) --depth;
        // Forgets the field name at its end tag, so text between two elements is not stored under
        // the one just closed.
        current.clear();
        break;
      default:
        break;
    }
  }
  if (out.empty())
    warnings.push_back(kind == RecordKind::Partners
                           ? "xml_common: nu s-au găsit înregistrări de parteneri în fișierul CLI_*.xml — verificați "
                             "că fișierul este un export SAGA/SmartBill de clienți."
                           : "xml_common: nu s-au găsit înregistrări de articole în fișierul ART_*.xml.");
  return out;
}

// None when a factor is missing or the multiplication throws. The caller then treats the product
// as unknown, and one extreme line does not end the import of the file.
std::optional<Decimal> times(const std::optional<Decimal>& a, const std::optional<Decimal>& b) {
  if (!a || !b) return std::nullopt;
  try {
    return *a * *b;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<Decimal> plus(const Decimal& a, const Decimal& b) {
  try {
    return a + b;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<Decimal> abs_diff(const Decimal& a, const Decimal& b) {
  try {
    return (a - b).abs();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The tolerance for comparing source amounts with computed ones. The tests use "greater than", so
// a difference of exactly 0.01 raises no warning.
const Decimal& one_cent() {
  static const Decimal d = *Decimal::parse("0.01");
  return d;
}

// The first contact with a given canonical code is kept and later ones are dropped, even if they
// carry more details. A contact whose canonical code is unset is added without this check. The
// same set must be passed for the whole file.
void add_contact(StagedImport& out, std::set<std::string>& seen, StagedContact c) {
  if (c.cui_canonical && !seen.insert(*c.cui_canonical).second) return;
  out.contacts.push_back(std::move(c));
}

// A staged row of an exported record: the record's fields kept whole under
// their staged names as its raw JSON, and the source's code for it (its GUID,
// or its code where it has none).
template <class Staged>
Staged staged_record(const XmlRecord& r, std::string_view source,
                     std::initializer_list<std::pair<const char*, const char*>> raw_fields) {
  Staged s;
  s.id = new_id();
  s.source = std::string(source);
  Sorted j = Sorted::object();
  // A field the record lacks is written as an empty string, so rows of one kind have the same
  // members in their JSON.
  for (const auto& [key, field] : raw_fields) j[key] = get(r, field);
  s.raw_json = sorted_json(j);
  const std::string guid = get(r, "Guid_cod"), code = get(r, "Cod");
  s.source_code = !guid.empty() ? Opt(guid) : opt(code);
  return s;
}

StagedProduct article_to_staged_product(const XmlRecord& a, std::string_view source) {
  auto p = staged_record<StagedProduct>(a, source, {{"cod", "Cod"},
                                                     {"denumire", "Denumire"},
                                                     {"um", "UM"},
                                                     {"proc_tva", "ProcTVA"},
                                                     {"pret", "Pret"},
                                                     {"serviciu", "Serviciu"},
                                                     {"guid_cod", "Guid_cod"}});
  // Two articles count as the same by GUID where there is one, else by code, because source_code
  // was chosen that way. The article's own code is still staged separately below.
  p.dedup_key = p.source_code;
  p.name = opt(get(a, "Denumire"));
  p.unit = opt(get(a, "UM"));
  p.code = opt(get(a, "Cod"));
  p.unit_price = opt(get(a, "Pret"));
  p.vat_rate = opt(get(a, "ProcTVA"));
  const std::string serv = get(a, "Serviciu");
  // Left unset when the source says nothing, which keeps "not stated" apart from "no".
  if (!serv.empty()) p.is_service = parse_source_flag(serv);
  return p;
}

// The invoice's partner as a partner record: the client side or the supplier side.
XmlRecord invoice_partner(const XmlRecord& h, bool client_side) {
  // Uses the field names of a partners file, so that partner_to_staged_contact can stage both
  // kinds of record. Empty values are not put in, as the reader does not store them either.
  XmlRecord r;
  auto put = [&](const char* key, const std::string& v) {
    if (!v.empty()) r[key] = v;
  };
  if (client_side) {
    put("Denumire", get(h, "ClientNume"));
    put("Cod_fiscal", get(h, "ClientCIF"));
    put("Reg_com", get(h, "ClientNrRegCom"));
    put("Adresa", get(h, "ClientAdresa"));
    put("Localitate", get(h, "ClientLocalitate"));
    put("Judet", get(h, "ClientJudet"));
    put("Tara", get(h, "ClientTara"));
  } else {
    put("Denumire", get(h, "FurnizorNume"));
    put("Cod_fiscal", get(h, "FurnizorCIF"));
    put("Reg_com", get(h, "FurnizorNrRegCom"));
  }
  put("Guid_cod", get(h, "GUID_cod_client"));
  return r;
}

// Always throws. The return type merely lets callers write the failure as a return statement.
StagedImport parse_failure(const char* prefix, const std::string& error) {
  throw AppError::other(std::string(prefix) + error);
}

}  // namespace

// Drops a namespace prefix: "ns:Factura" becomes "Factura". A name that is not valid UTF-8 gives
// an empty string, which matches no known element or field.
std::string xml_local_name(std::string_view qname) {
  if (!text::valid_utf8(qname)) return {};
  const auto c = qname.rfind(':');
  return std::string(c == std::string_view::npos ? qname : qname.substr(c + 1));
}

// Picks the encoding in rising order of authority: UTF-8 by default, then the label in the
// declaration, then a byte order mark. The result is UTF-8 text without that mark.
std::string decode_xml_text(std::string_view bytes, std::vector<std::string>& warnings) {
  // The declaration is ASCII whatever the encoding it names, so it is read
  // from the bytes themselves: a Romanian letter among the first 256 bytes
  // does not hide it.
  const std::string_view head = bytes.substr(0, std::min<std::size_t>(bytes.size(), 256));
  std::string label = find_label(head, '"');
  // The single-quoted form is tried only if the double-quoted attribute does not occur, so an
  // attribute written with an empty double-quoted value stays at the default.
  if (label.empty() && head.find("encoding=\"") == std::string_view::npos) label = find_label(head, '\'');
  text::Encoding enc = text::Encoding::Utf8;
  if (!label.empty()) {
    const auto m = text::encoding_for_label(label);
    if (m.encoding) {
      // A label can be usable, recognised but unsupported, or neither. Only the unsupported case
      // warns; in both of the last two the text is read as UTF-8 unless a mark decides otherwise.
      enc = *m.encoding;
    } else if (!m.unsupported.empty()) {
      warnings.push_back("XML: codificarea '" + text::utf8_lossy_per_subpart(label) +
                         "' nu este suportată — fișierul este citit ca UTF-8.");
    }
  }
  if (auto bom = text::byte_order_mark(bytes)) {
    // The mark describes the bytes actually present, so it replaces the declared encoding. It is
    // cut off before decoding and does not become part of the text.
    enc = bom->encoding;
    bytes.remove_prefix(bom->length);
  }
  return text::decode(bytes, enc).text;
}

std::optional<std::vector<XmlRecord>> read_xml_partners(std::string_view text, std::vector<std::string>& warnings,
                                                        std::string& error) {
  return read_records(text, RecordKind::Partners, warnings, error);
}

std::optional<std::vector<XmlRecord>> read_xml_articles(std::string_view text, std::vector<std::string>& warnings,
                                                        std::string& error) {
  return read_records(text, RecordKind::Articles, warnings, error);
}

// Walks the file with three flags instead of a depth count: inside an invoice, inside its header,
// inside a line. Elements are known by local name wherever they are nested. An error gives none,
// and the invoices read up to that point are discarded with it.
std::optional<std::vector<XmlInvoiceRecord>> read_xml_invoices(std::string_view text,
                                                               std::vector<std::string>& warnings,
                                                               std::string& error) {
  static const std::set<std::string, std::less<>> header_fields = {
      "FurnizorNume", "FurnizorCIF", "FurnizorNrRegCom", "ClientNume", "ClientCIF", "ClientNrRegCom",
      "ClientAdresa", "ClientLocalitate", "ClientJudet", "ClientTara", "FacturaNumar", "FacturaSerie",
      "FacturaData", "FacturaScadenta", "FacturaMoneda", "FacturaTaxareInversa", "FacturaTVAIncasare",
      "GUID_factura", "GUID_cod_client"};
  static const std::set<std::string, std::less<>> line_fields = {"Descriere", "CodArticolFurnizor", "UM",
                                                                 "Cantitate", "Pret", "Valoare", "ProcTVA", "TVA",
                                                                 "Cont", "Gestiune"};
  std::vector<XmlInvoiceRecord> out;
  support::XmlPull p(skip_feff(text));
  bool in_invoice = false, in_header = false, in_line = false;
  XmlInvoiceRecord inv;
  XmlRecord line;
  std::string current;
  for (;;) {
    const auto ev = p.next();
    if (ev == support::XmlPull::Event::Error) {
      error = p.error();
      return std::nullopt;
    }
    if (ev == support::XmlPull::Event::Eof) break;
    if (ev == support::XmlPull::Event::Start) {
      current = xml_local_name(p.name());
      if (current == "Factura") {
        // Starts from an empty invoice, so nothing of an earlier one that was not closed can reach
        // this one.
        inv = XmlInvoiceRecord{};
        in_invoice = true;
        in_header = in_line = false;
      } else if (current == "Antet") {
        // A header or line outside an invoice is ignored, as there is no invoice to hold it.
        if (in_invoice) in_header = true;
      } else if (current == "Linie") {
        if (in_invoice) {
          line.clear();
          in_line = true;
        }
      }
    } else if (ev == support::XmlPull::Event::Text) {
      if (current.empty()) continue;
      // The header flag goes first, so while it is set no text reaches a line. The two field lists
      // differ: UM is read in a line but not in the header.
      if (in_header) {
        if (header_fields.count(current))
          if (auto v = text_value(p.raw_text())) inv.header[current] = std::move(*v);
      } else if (in_line) {
        if (line_fields.count(current))
          if (auto v = text_value(p.raw_text())) line[current] = std::move(*v);
      }
    } else if (ev == support::XmlPull::Event::End) {
      const std::string name = xml_local_name(p.name());
      if (name == "Antet") {
        in_header = false;
      } else if (name == "Linie") {
        if (in_line) {
          inv.lines.push_back(std::move(line));
          // A moved-from map has no promised content, so it is cleared before it serves the next
          // line.
          line.clear();
          in_line = false;
        }
      } else if (name == "Factura") {
        in_line = in_header = false;
        if (in_invoice) {
          out.push_back(std::move(inv));
          inv = XmlInvoiceRecord{};
          in_invoice = false;
        }
      }
      // The current field is forgotten at each end tag, so the white space before the next element
      // belongs to no field.
      current.clear();
    }
  }
  if (out.empty() && text.find("<Factura") == std::string_view::npos)
    warnings.push_back(
        "xml_common: nu s-au găsit elemente <Factura> în fișier — verificați că fișierul este un export "
        "SAGA/SmartBill de facturi.");
  return out;
}

// Serves partner files and the partners taken from invoices alike. The GUID, or else the code,
// identifies the row in its source, whereas the dedup key is the canonical fiscal code and stays
// unset if that comes out empty.
StagedContact partner_to_staged_contact(const XmlRecord& r, std::string_view source) {
  auto c = staged_record<StagedContact>(r, source, {{"cod", "Cod"},
                                                     {"denumire", "Denumire"},
                                                     {"cod_fiscal", "Cod_fiscal"},
                                                     {"reg_com", "Reg_com"},
                                                     {"tara", "Tara"},
                                                     {"judet", "Judet"},
                                                     {"localitate", "Localitate"},
                                                     {"adresa", "Adresa"},
                                                     {"tel", "Tel"},
                                                     {"email", "Email"},
                                                     {"guid_cod", "Guid_cod"}});
  const std::string fiscal = get(r, "Cod_fiscal");
  if (!fiscal.empty()) {
    c.cui_raw = fiscal;
    c.cui_canonical = canonical_cui(fiscal);
    if (!c.cui_canonical->empty()) c.dedup_key = c.cui_canonical;
  }
  c.legal_name = opt(get(r, "Denumire"));
  c.address = opt(get(r, "Adresa"));
  c.city = opt(get(r, "Localitate"));
  c.county = opt(get(r, "Judet"));
  c.country = opt(get(r, "Tara"));
  c.email = opt(get(r, "Email"));
  c.phone = opt(get(r, "Tel"));
  return c;
}

// Builds one staged invoice from its header and lines, adding warnings to the caller's list. The
// order matters: the direction selects the partner fields, and the lines must be summed before the
// totals are written.
StagedInvoice build_staged_invoice(const XmlInvoiceRecord& inv, std::string_view source,
                                   std::string_view company_cui, std::vector<std::string>& warnings) {
  const XmlRecord& h = inv.header;
  StagedInvoice s;
  s.id = new_id();
  s.source = std::string(source);
  // The invoice is issued when its supplier is the company itself. Only the file's code is
  // canonicalised here, so company_cui must arrive in canonical form; otherwise the company's own
  // invoices would be staged as received.
  const bool issued = canonical_cui(get(h, "FurnizorCIF")) == company_cui;
  s.direction = issued ? "ISSUED" : "RECEIVED";
  s.partner_name = opt(get(h, issued ? "ClientNume" : "FurnizorNume"));
  const std::string partner_cui = get(h, issued ? "ClientCIF" : "FurnizorCIF");
  if (!partner_cui.empty()) s.partner_cui_canonical = opt(canonical_cui(partner_cui));
  s.external_id = opt(get(h, "GUID_factura"));
  s.series = opt(get(h, "FacturaSerie"));
  s.number = opt(get(h, "FacturaNumar"));
  // The full number as the export prints it: series and number joined, or the
  // number alone when it carries its series already.
  if (s.number)
    s.full_number = s.series && !s.number->starts_with(*s.series) ? *s.series + *s.number : *s.number;
  // An absent date skips the normalising call and leaves the staged date unset.
  const std::string issue = get(h, "FacturaData"), due = get(h, "FacturaScadenta");
  if (!issue.empty()) s.issue_date = normalize_source_date(issue, "FacturaData", warnings);
  if (!due.empty()) s.due_date = normalize_source_date(due, "FacturaScadenta", warnings);
  const std::string currency = get(h, "FacturaMoneda");
  // An invoice that names no currency is taken to be in RON.
  s.currency = currency.empty() ? std::string("RON") : currency;
  const std::string rc = get(h, "FacturaTaxareInversa"), cv = get(h, "FacturaTVAIncasare");
  if (!rc.empty()) s.reverse_charge = parse_source_flag(rc);
  if (!cv.empty()) s.cash_vat = parse_source_flag(cv);

  Decimal net_sum, vat_sum;
  std::int32_t n = 0;
  for (const auto& l : inv.lines) {
    // Counted from 1 in file order. The same number is the staged position and the line number in
    // the warnings, so a warning leads straight to its line.
    ++n;
    const std::string pos = std::to_string(n);
    const auto qty = parse_source_decimal(get(l, "Cantitate"), "Cantitate", warnings);
    const auto price = parse_source_decimal(get(l, "Pret"), "Pret", warnings);
    const auto value = parse_source_decimal(get(l, "Valoare"), "Valoare", warnings);
    const auto rate = parse_source_decimal(get(l, "ProcTVA"), "ProcTVA", warnings);
    const auto vat_src = parse_source_decimal(get(l, "TVA"), "TVA", warnings);
    std::optional<Decimal> net;
    // The source's own value wins over quantity times price. With 3 at 3.33 the product is 9.99: a
    // Valoare of 10.00 is taken silently, being 0.01 off, and 10.01 is taken with a warning. The
    // product counts only when Valoare is missing or unreadable.
    if (const auto product = times(qty, price)) {
      if (value) {
        net = value;
        if (auto diff = abs_diff(*value, *product); diff && *diff > one_cent())
          warnings.push_back(fill("Linie {}: Valoare sursă ({}) diferă de Cantitate*Pret ({}) cu {}",
                                  {pos, support::two_decimals(*value), support::two_decimals(*product), support::two_decimals(*diff)}));
      } else {
        net = product;
      }
    } else if (value) {
      net = value;
    }
    // Without a net amount the line is still staged, at zero and with a warning, so the positions
    // of later lines do not shift. After this, net holds a value and may be dereferenced.
    if (!net) {
      warnings.push_back(fill(
          "Linie {}: nu s-a putut determina valoarea netă (Cantitate/Pret/Valoare lipsă sau invalide)", {pos}));
      net = Decimal{};
    }
    // The rate is a percentage: a net of 200 at 19 gives 3800, and div100 makes it 38. A missing
    // or unreadable rate counts as 0 in this calculation.
    std::optional<Decimal> computed = times(net, rate ? *rate : Decimal{});
    if (computed) computed = computed->div100();
    Decimal vat = computed.value_or(Decimal{});
    if (vat_src) {
      if (computed)
        if (auto diff = abs_diff(*vat_src, *computed); diff && *diff > one_cent())
          warnings.push_back(fill("Linie {}: TVA sursă ({}) diferă de calculat ({}) cu {}",
                                  {pos, support::two_decimals(*vat_src), support::two_decimals(*computed), support::two_decimals(*diff)}));
      // As with the net amount, the source's VAT is what gets staged, even where it differs.
      // Against a computed 38, a source value of 38.02 is 0.02 off and warns, and the line keeps
      // 38.02.
      vat = *vat_src;
    }
    const Decimal total = plus(*net, vat).value_or(Decimal{});
    // The sums take the amounts before two_decimals is applied; formatting happens once, after the
    // loop. An addition that fails leaves the running sum as it was.
    if (auto a = plus(net_sum, *net)) net_sum = *a;
    if (auto a = plus(vat_sum, vat)) vat_sum = *a;

    StagedInvoiceLine sl;
    sl.id = new_id();
    sl.position = n;
    sl.name = opt(get(l, "Descriere"));
    sl.product_code = opt(get(l, "CodArticolFurnizor"));
    // Quantity, price and rate exactly as the source wrote them (a quantity of
    // 12.345678 kg or a price of 1.005 is no rounding of one); only the line's
    // amounts are money.
    // A quantity or price that does not read is staged as written: the commit
    // refuses the invoice naming it rather than taking it for 1 or 0.
    if (qty) sl.quantity = qty->to_string();
    else sl.quantity = opt(get(l, "Cantitate"));
    if (price) sl.unit_price = price->to_string();
    else sl.unit_price = opt(get(l, "Pret"));
    // Unlike quantity and price, a rate that does not read has no fallback to its source text and
    // stays unset.
    if (rate) sl.vat_rate = rate->to_string();
    sl.unit = opt(get(l, "UM"));
    sl.subtotal_amount = support::two_decimals(*net);
    sl.vat_amount = support::two_decimals(vat);
    sl.total_amount = support::two_decimals(total);
    sl.account_code = opt(get(l, "Cont"));
    sl.warehouse = opt(get(l, "Gestiune"));
    s.lines.push_back(std::move(sl));
  }
  s.subtotal_amount = support::two_decimals(net_sum);
  s.vat_amount = support::two_decimals(vat_sum);
  s.total_amount = support::two_decimals(plus(net_sum, vat_sum).value_or(Decimal{}));
  // The key needs both parts. An invoice lacking its number or date gets none, so that unrelated
  // incomplete invoices do not share a key such as "|".
  if (s.full_number && s.issue_date && !s.issue_date->empty()) s.dedup_key = *s.full_number + "|" + *s.issue_date;
  Sorted j = Sorted::object();
  // The raw record of an invoice is a short extract of its header; the lines are not in it. The
  // date goes in as the source wrote it, not in its normalised form.
  j["furnizor_cif"] = get(h, "FurnizorCIF");
  j["furnizor_nume"] = get(h, "FurnizorNume");
  j["client_cif"] = get(h, "ClientCIF");
  j["client_nume"] = get(h, "ClientNume");
  j["factura_numar"] = get(h, "FacturaNumar");
  j["factura_data"] = issue;
  j["guid_factura"] = get(h, "GUID_factura");
  s.raw_json = sorted_json(j);
  return s;
}

namespace {

// What a SAGA or SmartBill XML file stages: its invoices, each with the partner it names, or
// its partners; every row named by the reader's source.
struct XmlStaging {
  // Callers fill these members by position in a braced list, so their order is part of the
  // contract. The pointer is not owned; both readers pass a string literal.
  const char* source;
  StagedImport out;
  // Kept apart from out.warnings until finish, because the parsing helpers append to a plain list.
  std::vector<std::string> warnings;
  std::set<std::string> seen;
  std::string error;

  // False on a parse error (in `error`). The partner of an invoice is its client where
  // `client_partner`, else the one its direction names.
  bool invoices(const std::string& text, std::string_view company_cui, bool client_partner) {
    auto invoices = read_xml_invoices(text, warnings, error);
    if (!invoices) return false;
    for (const auto& r : *invoices) {
      StagedInvoice s = build_staged_invoice(r, source, company_cui, warnings);
      // Depends on the direction set by build_staged_invoice, so the invoice is built first. The
      // partner is staged only if it has a name or a fiscal code, but the invoice is staged either
      // way.
      const XmlRecord partner = invoice_partner(r.header, client_partner || s.direction == "ISSUED");
      if (!get(partner, "Denumire").empty() || !get(partner, "Cod_fiscal").empty())
        add_contact(out, seen, partner_to_staged_contact(partner, source));
      out.invoices.push_back(std::move(s));
    }
    return true;
  }

  // Partner records go through the same seen set as those taken from invoices, so the first with a
  // canonical code is the one kept.
  bool partners(const std::string& text) {
    auto partners = read_xml_partners(text, warnings, error);
    if (!partners) return false;
    for (const auto& r : *partners) add_contact(out, seen, partner_to_staged_contact(r, source));
    return true;
  }

  // To be called once, at the end: it moves the collected rows out and leaves the object spent.
  // The explicit move is needed because a member, unlike a local variable, would be copied on
  // return.
  StagedImport finish() {
    out.warnings = std::move(warnings);
    return std::move(out);
  }
};

}  // namespace

StagedImport read_saga_xml(std::string_view bytes, std::string_view company_cui) {
  XmlStaging x{"SAGA_XML", {}, {}, {}, {}};
  // Decoding comes before the tag search, since in a UTF-16 file the plain ASCII tags would not be
  // found in the raw bytes.
  const std::string text = decode_xml_text(bytes, x.warnings);
  const auto has = [&](const char* tag) { return text.find(tag) != std::string::npos; };
  // The order of these tests decides the result. Invoice lines also carry ProcTVA, so invoices
  // must be tested before articles; article records also carry Denumire and Guid_cod, so those
  // weaker signs come last and mean partners.
  if (has("<Factura")) {
    if (!x.invoices(text, company_cui, false)) return parse_failure("XML parse error: ", x.error);
  } else if (has("<Cod_fiscal")) {
    if (!x.partners(text)) return parse_failure("XML CLI parse error: ", x.error);
  } else if (has("<ProcTVA") || has("<Serviciu")) {
    auto articles = read_xml_articles(text, x.warnings, x.error);
    if (!articles) return parse_failure("XML ART parse error: ", x.error);
    std::set<std::string> codes;
    for (const auto& r : *articles) {
      StagedProduct p = article_to_staged_product(r, "SAGA_XML");
      // The first article with a given source code is kept and later ones are skipped. Articles
      // with neither GUID nor code have nothing to compare and are all kept.
      if (p.source_code && !codes.insert(*p.source_code).second) continue;
      x.out.products.push_back(std::move(p));
    }
  } else if (has("<Denumire") || has("<Guid_cod")) {
    if (!x.partners(text)) return parse_failure("XML CLI parse error: ", x.error);
  } else {
    x.warnings.push_back(
        "SAGA XML: conținut nerecunoscut — fișierul nu conține elemente cunoscute SAGA. Fișier ignorat.");
  }
  return x.finish();
}

StagedImport read_smartbill_xml(std::string_view bytes, std::string_view company_cui) {
  XmlStaging x{"SMARTBILL_XML", {}, {}, {}, {}};
  const std::string text = decode_xml_text(bytes, x.warnings);
  const auto has = [&](const char* tag) { return text.find(tag) != std::string::npos; };
  if (has("<Factura")) {
    // Passing true stages the client side of the header as the contact whatever the direction; the
    // invoice's own partner fields still follow the direction.
    if (!x.invoices(text, company_cui, true)) return parse_failure("XML parse error: ", x.error);
  } else if (has("<Cod_fiscal") || has("<Guid_cod") || has("<Denumire")) {
    if (!x.partners(text)) return parse_failure("XML CLI parse error: ", x.error);
  } else {
    x.warnings.push_back(
        "SmartBill XML: conținut nerecunoscut — fișierul nu conține <Factura>, <Cod_fiscal> sau <Denumire>. "
        "Fișier ignorat.");
  }
  return x.finish();
}

}  // namespace tavorin::imports
