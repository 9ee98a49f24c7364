/*
 * Turns the bytes of one export package into staged partners, articles and invoices. The text is
 * first decoded and cut into named sections of keys and values. One pass over the sections then
 * stages partners and articles at once and files invoice headers and item lists under their
 * numbers. A second pass joins each header with the items of the same number, so the order of
 * sections in the package does not matter. Warnings gather in the returned import along the way,
 * in the order they arise.
 */
#include "import/winmentor.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "import/helpers.h"
#include "support/ids.h"
#include "support/text.h"
#include "support/text_decoding.h"

namespace tavorin::imports {

namespace {

struct Section {
  std::string name;
  std::map<std::string, std::string> keys;  // a repeated key keeps its last value
};

// Members in ascending order of their names, so that the same section always
// gives the same text (and the same import id when staged again).
std::string section_json(const Section& s) {
  // Starting from an object rather than a null value makes a section without keys give "{}". The
  // replace handler puts a substitute character where a value is not valid UTF-8, so one bad byte
  // does not cost the whole record.
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [k, v] : s.keys) j[k] = v;
  try {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (const std::exception&) {
    return "{}";
  }
}

// Reads the number at the end of a section or item name: digits with at most one leading plus
// sign. An empty text, another character or a number beyond 64 bits gives none. Leading zeros
// vanish, so "07", "+7" and "7" are the same number.
std::optional<std::uint64_t> section_number(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // Tests before multiplying, since unsigned arithmetic would wrap silently. With v =
    // 1844674407370955161, a next digit 5 still fits (it gives the largest 64-bit value), while
    // for 6 the limit drops to 1844674407370955160 and the number is refused.
    if (v > (UINT64_MAX - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

// The text before the first semicolon, trimmed: "Cluj;Turda" gives "Cluj". Without a semicolon
// find returns npos, and substr then takes the whole value.
std::string first_piece(std::string_view v) {
  const auto semi = v.find(';');
  return text::trim(v.substr(0, semi));
}

// True for "D" or "DA" in either case, blanks around them ignored; other text is false. Callers
// ask only when the key is present, so an absent key leaves the staged flag unset rather than
// false.
bool yes(std::string_view v) {
  const std::string t = text::ascii_upper(text::trim(v));
  return t == "D" || t == "DA";
}

// Null when the section lacks the key. The pointer leads into the section's own map, so it holds
// only while that section lives unchanged; names are compared with their exact case.
const std::string* key(const Section& s, const char* k) {
  auto it = s.keys.find(k);
  return it == s.keys.end() ? nullptr : &it->second;
}

Opt non_empty(std::string v) { return v.empty() ? Opt() : Opt(std::move(v)); }

// Keys that raise no warning. The list is wider than what is staged: Banci or Conturi, for
// example, fill no field of the contact and remain in its raw JSON alone. A key newly staged below
// must be added here too, or it will be reported as ignored.
const std::set<std::string>& partner_known() {
  static const std::set<std::string> s = {"CodFiscal", "Denumire", "PersoanaFizica", "Adresa", "Localitate",
                                          "Judet", "Tara", "Telefon", "Email", "Banci", "Conturi", "ScadentaC",
                                          "ScadentaV", "MarcaAgent", "Sediu", "Clasa", "CodExtern", "CodIntern",
                                          "ExportSAFT", "SimbolTara", "TipContabil", "SerieBuletin",
                                          "NumarBuletin", "InstitPublica", "RegistruComert"};
  return s;
}

// The same list for articles. Just Denumire, Serviciu, ProcTVA and PretVanzare fill staged fields;
// the other names are listed to keep them from raising warnings.
const std::set<std::string>& article_known() {
  static const std::set<std::string> s = {
      "Denumire", "Serviciu", "ProcTVA", "PretVanzare", "Clasa", "Volum", "CodCPV", "CodCNAS", "TipEFACT",
      "TipSerie", "CodVamal", "Greutate", "TVAInclus", "Suprafata", "ZilePlata", "StocMinim", "Descriere",
      "TipContabil", "ContServiciu", "IDProducator", "CantImplicita", "PretReferinta", "ZeroCuDeducere",
      "GestiuneImplicita"};
  return s;
}

}  // namespace

StagedImport read_winmentor_txt(std::string_view bytes) {
  StagedImport out;
  // Without a byte order mark the text is taken as Windows-1250. A mark overrides that and is cut
  // off, as it would otherwise stand before the first bracket and keep the first section from
  // being recognised.
  text::Encoding enc = text::Encoding::Windows1250;
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    enc = text::Encoding::Utf8;
    bytes.remove_prefix(3);
  } else if (bytes.substr(0, 2) == "\xFF\xFE") {
    enc = text::Encoding::Utf16Le;
    bytes.remove_prefix(2);
  } else if (bytes.substr(0, 2) == "\xFE\xFF") {
    enc = text::Encoding::Utf16Be;
    bytes.remove_prefix(2);
  }
  const text::Decoded decoded = text::decode(bytes, enc);
  if (decoded.replaced)
    out.warnings.push_back("WinMentor: encoding decode had replacement chars — file may not be Windows-1250");
  const std::string& doc = decoded.text;

  std::vector<Section> sections;
  std::optional<Section> open;
  std::size_t start = 0;
  while (start < doc.size()) {
    std::size_t end = doc.find('\n', start);
    // A last line without a newline ends at the end of the text; start then moves past the size
    // and the loop stops.
    if (end == std::string::npos) end = doc.size();
    std::string_view raw(doc.data() + start, end - start);
    start = end + 1;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    const std::string line = text::trim(raw);
    if (line.empty()) continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      // A section is complete only when the next header arrives, so it is stored here; the last
      // one has no header after it and is stored after the loop.
      if (open) sections.push_back(std::move(*open));
      open = Section{line.substr(1, line.size() - 2), {}};
      continue;
    }
    const auto eq = line.find('=');
    // Lines without an equals sign, and those before the first header, are dropped. The split is
    // at the first equals sign, so "Adresa=Bl=2" gives the key Adresa with the value "Bl=2".
    if (eq == std::string::npos || !open) continue;
    open->keys[text::trim(std::string_view(line).substr(0, eq))] = text::trim(std::string_view(line).substr(eq + 1));
  }
  if (open) sections.push_back(std::move(*open));

  std::optional<Section> info;
  // These pointers lead into the sections vector, which must not grow or move while they are in
  // use. The maps order invoices by number, so 2 comes before 10.
  std::map<std::uint64_t, const Section*> headers, items;
  for (const Section& s : sections) {
    const std::string& n = s.name;
    if (n.size() == 10 && text::iequals_ascii(n, "InfoPachet")) {
      // Copied, so a later section of this name replaces an earlier one. Its name is matched
      // without regard to case, unlike the prefixes below.
      info = s;
    } else if (n.starts_with("ParteneriNoi_")) {
      const std::string code = n.substr(13);
      StagedContact c;
      c.id = new_id();
      c.source = "WINMENTOR_TXT";
      c.raw_json = section_json(s);
      c.source_code = code;
      if (auto v = key(s, "CodFiscal")) {
        const std::string piece = first_piece(*v);
        if (!piece.empty()) {
          // The source's text is kept even when no canonical form comes out of it; the canonical
          // code and the dedup key are set together or not at all.
          c.cui_raw = piece;
          const std::string canon = canonical_cui(piece);
          if (!canon.empty()) c.cui_canonical = c.dedup_key = canon;
        }
      }
      // Denumire and Tara are taken whole, semicolons included, while address, town, county, phone
      // and e-mail keep just the first piece.
      if (auto v = key(s, "Denumire")) c.legal_name = non_empty(*v);
      if (auto v = key(s, "PersoanaFizica")) c.is_individual = yes(*v);
      if (auto v = key(s, "Adresa")) c.address = non_empty(first_piece(*v));
      if (auto v = key(s, "Localitate")) c.city = non_empty(first_piece(*v));
      if (auto v = key(s, "Judet")) c.county = non_empty(first_piece(*v));
      if (auto v = key(s, "Tara")) c.country = non_empty(*v);
      if (auto v = key(s, "Telefon")) c.phone = non_empty(first_piece(*v));
      if (auto v = key(s, "Email")) c.email = non_empty(first_piece(*v));
      for (const auto& [k, v] : s.keys)
        if (!partner_known().count(k))
          out.warnings.push_back(fill(
              "WinMentor: cheie necunoscută în [ParteneriNoi_{}]: '{}' — ignorată (câmpuri extensibile WinMentor).",
              {code, k}));
      out.contacts.push_back(std::move(c));
    } else if (n.starts_with("ArticoleNoi_")) {
      const std::string code = n.substr(12);
      StagedProduct p;
      p.id = new_id();
      p.source = "WINMENTOR_TXT";
      p.raw_json = section_json(s);
      p.source_code = p.code = p.dedup_key = code;
      if (auto v = key(s, "Denumire")) p.name = non_empty(*v);
      if (auto v = key(s, "Serviciu")) p.is_service = yes(*v);
      if (auto v = key(s, "ProcTVA")) p.vat_rate = non_empty(*v);
      if (auto v = key(s, "PretVanzare")) p.unit_price = non_empty(*v);
      for (const auto& [k, v] : s.keys)
        if (!article_known().count(k))
          out.warnings.push_back(fill("WinMentor: cheie necunoscută în [ArticoleNoi_{}]: '{}' — ignorată.", {code, k}));
      out.products.push_back(std::move(p));
    } else if (n.starts_with("GestiuniNoi_")) {
      out.warnings.push_back(fill(
          "WinMentor: secțiune gestiune '{}' ignorată (W1 parse-only; commit engine W4 va crea gestiunile).", {n}));
    } else if (n.starts_with("Factura_")) {
      // Filed by number and not by text, so [Factura_07] meets [Items_7]. Two sections with the
      // same number share one slot, and the later one stays.
      if (auto num = section_number(std::string_view(n).substr(8))) headers[*num] = &s;
    } else if (n.starts_with("Items_")) {
      if (auto num = section_number(std::string_view(n).substr(6))) items[*num] = &s;
    } else if (n.starts_with("Scadente_")) {
      out.warnings.push_back(fill("WinMentor: secțiune scadențe '{}' ignorată în W1 (va fi procesată în W4).", {n}));
    } else {
      out.warnings.push_back(fill("WinMentor: secțiune necunoscută '{}' — ignorată.", {n}));
    }
  }

  for (const auto& [num, h] : headers) {
    const std::string ns = std::to_string(num);
    StagedInvoice inv;
    inv.id = new_id();
    inv.source = "WINMENTOR_TXT";
    if (!info) {
      inv.direction = "ISSUED";
      out.warnings.push_back(fill("WinMentor: [InfoPachet] absent — direcția pentru [Factura_{}] dedusă ca ISSUED.", {ns}));
    } else {
      const std::string* tip = key(*info, "Tipdocument");
      const std::string up = text::ascii_upper(text::trim(tip ? *tip : std::string()));
      // Looks for the word anywhere in the upper-cased text, so "Factura iesire" gives ISSUED. The
      // second spelling carries a letter outside ASCII.
      if (up.find("IESIRE") != std::string::npos || up.find("IEȘIRE") != std::string::npos) {
        inv.direction = "ISSUED";
      } else if (up.find("INTRARE") != std::string::npos) {
        inv.direction = "RECEIVED";
      } else {
        inv.direction = "ISSUED";
        out.warnings.push_back(fill("WinMentor: [InfoPachet] Tipdocument='{}' nerecunoscut pentru [Factura_{}] — "
                                    "tratat ca ISSUED. Verificați pe un export real.",
                                    {tip ? std::string_view(*tip) : std::string_view("(absent)"), ns}));
      }
    }
    if (auto v = key(*h, "NrDoc"); v && !v->empty()) inv.number = *v;
    if (auto v = key(*h, "SerieCarnet"); v && !v->empty()) inv.series = *v;
    // Series "ABC" and number "12" give "ABC-12". A series without a number gives no full number.
    if (inv.number) inv.full_number = inv.series ? *inv.series + "-" + *inv.number : *inv.number;
    // Dates through the program's one reader: a day it cannot take stays as
    // written, and the commit refuses the package naming it.
    if (auto v = key(*h, "Data"))
      inv.issue_date = non_empty(normalize_source_date(*v, "Data", out.warnings, kWinMentorDateForms));
    if (auto v = key(*h, "Scadenta"))
      inv.due_date = non_empty(normalize_source_date(*v, "Scadenta", out.warnings, kWinMentorDateForms));
    if (auto v = key(*h, "CodClient")) {
      // The client code is taken as a fiscal code only when it is digits, with or without RO
      // before them: "RO123" passes, while "C15" or a bare "RO" leaves the partner's code unset.
      const std::string t = text::trim(*v);
      if (!t.empty()) {
        std::string_view rest(t);
        bool fiscal = true;
        if (rest.size() >= 2 && text::ascii_upper(rest.substr(0, 2)) == "RO") {
          rest.remove_prefix(2);
          if (rest.empty()) fiscal = false;
        }
        if (fiscal && rest.find_first_not_of("0123456789") == std::string_view::npos && !rest.empty())
          inv.partner_cui_canonical = non_empty(canonical_cui(t));
      }
    }
    if (auto v = key(*h, "TaxareInversa")) inv.reverse_charge = yes(*v);
    if (auto v = key(*h, "TVAINCASARE")) inv.cash_vat = yes(*v);
    inv.currency = "RON";
    inv.raw_json = section_json(*h);
    // Missing parts stay as empty text between the bars: an issued invoice ABC-12 without a date
    // gets "ISSUED|ABC-12|". Direction and date must be settled before this line.
    inv.dedup_key = inv.direction + "|" + inv.full_number.value_or("") + "|" + inv.issue_date.value_or("");
    auto it = items.find(num);
    if (it == items.end()) {
      out.warnings.push_back(fill("WinMentor: [Items_{}] lipsește pentru [Factura_{}].", {ns, ns}));
    } else {
      std::vector<std::pair<std::uint64_t, const std::string*>> lines;
      for (const auto& [k, v] : it->second->keys) {
        if (!k.starts_with("Item_")) continue;
        const std::string_view rest = std::string_view(k).substr(5);
        // A second underscore marks a sub-key such as Item_1_TVA, which is no line of its own; the
        // loop after the lines reports the known kinds.
        if (rest.find('_') != std::string_view::npos) continue;
        if (auto kn = section_number(rest)) lines.emplace_back(*kn, &v);
      }
      // The map yields keys in text order, with Item_10 before Item_2, so they are sorted by
      // number. Positions are then counted from 1 without gaps: Item_2 and Item_5 become 1 and 2.
      std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      std::int32_t pos = 0;
      for (const auto& [kn, v] : lines) {
        StagedInvoiceLine l;
        l.id = new_id();
        l.position = ++pos;
        std::vector<std::string> f;
        std::string_view rest(*v);
        // Splits at semicolons and keeps empty pieces, because a field is known by its place.
        // "A1;;2" gives "A1", an empty unit and "2".
        while (true) {
          const auto semi = rest.find(';');
          f.push_back(text::trim(rest.substr(0, semi)));
          if (semi == std::string_view::npos) break;
          rest.remove_prefix(semi + 1);
        }
        // Pads short lines so that f[0] to f[4] exist; padded fields are empty and are staged as
        // absent. Longer lines keep their extra pieces, which are not read.
        f.resize(std::max<std::size_t>(f.size(), 5));
        l.product_code = l.name = non_empty(f[0]);
        l.unit = non_empty(f[1]);
        l.quantity = non_empty(f[2]);
        l.unit_price = non_empty(f[3]);
        l.warehouse = non_empty(f[4]);
        inv.lines.push_back(std::move(l));
      }
      for (const auto& [k, v] : it->second->keys)
        if (k.find("_Ext") != std::string::npos || k.find("_TVA") != std::string::npos ||
            k.find("_Serii") != std::string::npos || k.find("_Storno") != std::string::npos)
          out.warnings.push_back(
              fill("WinMentor: sub-cheie '{}' în [Items_{}] ignorată în W1 (va fi procesată în W4).", {k, ns}));
    }
    out.invoices.push_back(std::move(inv));
  }
  return out;
}

}  // namespace tavorin::imports
