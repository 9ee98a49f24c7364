/*
 * Turns purchase lines into rows of a D301 return, moves those rows to and from JSON, and writes
 * the checked return as XML. Rows proposed by d301_rows_from_lines leave through d301_rows_json
 * under the keys that D301Sectiune::decode reads, so they can come back edited inside
 * D301ExportParams. build_d301_header supplies the company side, and write_d301_xml joins header
 * and rows, doing its checks before it writes the first tag. The functions share no state; what
 * they have in common is the 1 to 5 section number in tip_operatie, which drives the sums, the
 * transport flag and the evidence number.
 */
#include "declarations/vat/d301.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "declarations/d300.h"
#include "declarations/decl_forms.h"
#include "dividends/dividend_declarations.h"
#include "ledger/fx_vat.h"
#include "ledger/vat_aggregates.h"
#include "support/code_lists.h"
#include "support/dates.h"
#include "support/json_args.h"
#include "support/text.h"
#include "support/xml_writer.h"

namespace tavorin::decl {

namespace {

// A JSON number (by its shortest text) or a string holding a decimal.
Decimal decimal_arg(const Json& v) {
  if (v.is_number_integer() || v.is_number_unsigned()) {
    // is_number_integer is also true for unsigned values, hence this second test. An unsigned
    // value can exceed the int64 range that from_int is given below, so it goes through its
    // decimal text instead.
    if (v.is_number_unsigned()) {
      if (auto d = Decimal::parse(std::to_string(v.get<std::uint64_t>()))) return *d;
    } else {
      return Decimal::from_int(v.get<std::int64_t>());
    }
    args::out_of_range(v, "a decimal");
  }
  if (v.is_number_float()) {
    if (auto d = Decimal::from_double_text(v.get<double>(), Decimal::kMaxScale)) return *d;
    args::out_of_range(v, "a decimal");
  }
  if (v.is_string()) {
    if (auto d = Decimal::parse(v.get_ref<const std::string&>())) return *d;
    throw args::DecodeError("invalid value: " + args::describe(v) + ", expected a decimal number");
  }
  args::wrong_type(v, "a decimal");
}

// An amount of a row, read by key as a record field is.
struct DecimalArg {
  // Wrapping the value in a type with its own decode lets args::field read an amount by key like
  // any other record.
  Decimal value;
  static DecimalArg decode(const Json& v) { return {decimal_arg(v)}; }
};

// An array of exactly `n` values (or `min`..`n`) as an object of `keys`.
Json as_object(const Json& v, const char* type, const std::vector<const char*>& keys, std::size_t min) {
  if (v.is_array()) {
    // Positional input is checked against both bounds before indexing, because keys[i] below has
    // no check of its own. An array between `min` and the full length leaves its trailing keys
    // absent, so only optional fields may stand after position `min`.
    if (v.size() < min || v.size() > keys.size())
      throw args::DecodeError("invalid length " + std::to_string(v.size()) + ", expected struct " + type + " with " +
                              std::to_string(keys.size()) + " elements");
    Json obj = Json::object();
    for (std::size_t i = 0; i < v.size(); ++i) obj[keys[i]] = v[i];
    return obj;
  }
  args::expect_object(v, type);
  return v;
}

std::string fixed(const Decimal& d, int dp) { return d.round_dp(dp).to_fixed(dp); }

// Trimming comes before cutting, so surrounding blanks do not use up the character limit of the
// attribute.
std::string prepared(std::string_view s, std::size_t limit) { return support::truncate_xml_text(text::trim(s), limit); }

// The cut is made at the byte offset of the n-th character, since a plain substr(0, n) would count
// bytes and could split a multi-byte letter.
std::string first_chars(std::string_view s, std::size_t n) { return std::string(s.substr(0, text::char_offset(s, n))); }

}  // namespace

D301Sectiune D301Sectiune::decode(const Json& v) {
  // The minimum equals the number of keys here, so the array form must hold exactly eight values.
  const Json o = as_object(v, "D301Sectiune",
                           {"tipOperatie", "nrDoc", "dataDoc", "valValuta", "tipValuta", "cursValutar", "baza", "tva"}, 8);
  D301Sectiune s;
  s.tip_operatie = args::field<std::uint8_t>(o, "tipOperatie");
  s.nr_doc = args::field<std::string>(o, "nrDoc");
  s.data_doc = args::field<std::string>(o, "dataDoc");
  s.val_valuta = args::field<DecimalArg>(o, "valValuta").value;
  s.tip_valuta = args::field<std::string>(o, "tipValuta");
  s.curs_valutar = args::field<DecimalArg>(o, "cursValutar").value;
  s.baza = args::field<DecimalArg>(o, "baza").value;
  s.tva = args::field<DecimalArg>(o, "tva").value;
  return s;
}

D301Data D301Data::decode(const Json& v) {
  const Json o = as_object(v, "D301Data", {"sectiuni"}, 1);
  D301Data d;
  d.sectiuni = args::field<std::vector<D301Sectiune>>(o, "sectiuni");
  return d;
}

D301ExportParams D301ExportParams::decode(const Json& v) {
  // With a minimum of 6, an array may stop before skipDukOverride, which then reads as false.
  const Json o = as_object(v, "D301ExportParams",
                           {"companyId", "luna", "an", "dRec", "data", "destPath", "skipDukOverride"}, 6);
  D301ExportParams p;
  p.company_id = args::field<std::string>(o, "companyId");
  p.luna = args::field<std::uint32_t>(o, "luna");
  p.an = args::field<std::int32_t>(o, "an");
  p.d_rec = args::field<std::uint8_t>(o, "dRec");
  p.data = args::field<D301Data>(o, "data");
  p.dest_path = args::field<std::string>(o, "destPath");
  p.skip_duk_override = args::field<std::optional<bool>>(o, "skipDukOverride").value_or(false);
  // This key is not in the positional list above, so the array form leaves it false; agreeing to
  // an open period takes the object form.
  p.confirm_open_period = args::field<std::optional<bool>>(o, "confirmOpenPeriod").value_or(false);
  return p;
}

// For example, "RO 123" gives "123", and a text without digits gives an empty string.
std::string d301_cif(std::string_view cui) {
  std::string out;
  for (char c : cui)
    if (c >= '0' && c <= '9') out.push_back(c);
  return out;
}

// Missing optional company data becomes an empty string rather than an error. Bank, IBAN and
// signatory are mandatory all the same, but it is write_d301_xml that refuses them when blank, so
// a header can be built for an incomplete company.
D301Header build_d301_header(const db::Company& company, std::string cif, std::uint32_t luna, std::int32_t an,
                             std::uint8_t d_rec) {
  D301Header h;
  h.cif = std::move(cif);
  h.denumire = first_chars(company.legal_name, 200);
  h.adresa = text::trim(company.address) + ", " + text::trim(company.city) + ", " + text::trim(company.county);
  h.telefon = company.phone.value_or("");
  h.email = company.email.value_or("");
  h.banca = company.bank_name.value_or("");
  h.cont = company.iban.value_or("");
  // Who signs: the company's legal representative.
  if (const auto rep = dividends::legal_representative_of(company)) {
    h.nume_declarant = rep->last_name;
    h.prenume_declarant = rep->first_name;
    h.functia_declarant = rep->function;
  }
  h.luna = luna;
  h.an = an;
  h.d_rec = d_rec;
  // The pairing matters to the writer, which refuses d_rec 0 together with temei 1.
  h.temei = d_rec == 0 ? 2 : 1;
  h.pers_inreg = company.vat_payer ? 2 : 1;
  return h;
}

// The comma operator keeps both additions under the one condition. Nothing is rounded here, and a
// section without rows sums to zero.
std::pair<Decimal, Decimal> sum_d301_section(const std::vector<D301Sectiune>& rows, int k) {
  Decimal b, t;
  for (const auto& r : rows)
    if (r.tip_operatie == k) b += r.baza, t += r.tva;
  return {b, t};
}

// December 2025 without transport gives 1030101, 12, 25, 25, 01, 26, 0 and 000. Those digits add
// up to 32, so the number is 10301011225250126000032.
std::string d301_nr_evid(std::uint32_t luna, std::int32_t an, bool mijl_trans) {
  const std::uint32_t next_month = luna < 12 ? luna + 1 : 1;
  // The year is widened before 1 is added, so the largest int32 year does not overflow.
  const std::int64_t next_year = luna < 12 ? an : static_cast<std::int64_t>(an) + 1;
  char buf[96];
  // llabs keeps the two-digit years free of a minus sign, which the digit sum below would
  // otherwise count as if it were a digit.
  std::snprintf(buf, sizeof buf, "1030101%02u%02lld25%02u%02lld%d000", luna,
                static_cast<long long>(std::llabs(static_cast<long long>(an)) % 100), next_month,
                static_cast<long long>(std::llabs(static_cast<long long>(next_year)) % 100), mijl_trans ? 1 : 0);
  int sum = 0;
  for (const char* p = buf; *p; ++p) sum += *p - '0';
  char tail[8];
  std::snprintf(tail, sizeof tail, "%02d", sum % 100);
  return std::string(buf) + tail;
}

bool is_d301_currency(std::string_view code) { return codes::is_d301_currency(code); }

void check_d301_period(std::uint32_t luna, std::int32_t an) {
  // The month is tested first so that a bad one gets its own message; further down it would only
  // make the date invalid and be reported as a year without a schema.
  if (luna < 1 || luna > 12)
    throw AppError::validation("D301: luna " + std::to_string(luna) + " este invalidă — trebuie să fie 1-12.");
  // std::chrono::year need not preserve values beyond 32767, so ok() alone could accept a wrapped
  // year. That is why `an` itself is also held to 1..9999.
  const auto day = dates::Date{std::chrono::year{an}, std::chrono::month{luna}, std::chrono::day{1}};
  if (!day.ok() || an < 1 || an > 9999)
    throw AppError::validation("Nu există o versiune de schemă înregistrată pentru D301 în anul " +
                               std::to_string(an) + ".");
  // The returned version is not used; the call is made for its refusal of a period that has no
  // D301 schema.
  schema_version_for(DeclFormKind::D301, day);
}

std::string d301_period(std::uint32_t luna, std::int32_t an) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d-%02u", an, luna);
  return buf;
}

std::string write_d301_xml(const D301Header& h, const std::vector<D301Sectiune>& rows) {
  if (rows.empty())
    throw AppError::validation("D301: nu există operațiuni de raportat în nicio secțiune pentru perioada selectată.");
  if (h.d_rec == 0 && h.temei == 1)
    throw AppError::validation(
        "D301 R5b: pentru declarație inițială (d_rec=0), temei trebuie să fie 2 (nu 1). Rectificați valoarea "
        "atributului `temei` la 2.");
  // This has to precede the sums: a row with section 0 or 6 would match none of the five totals
  // yet still be written as a sectiune. Row numbers in messages count from 1.
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].tip_operatie < 1 || rows[i].tip_operatie > 5)
      throw AppError::validation("D301: rândul " + std::to_string(i + 1) + " are tip_operatie=" +
                                 std::to_string(rows[i].tip_operatie) +
                                 " invalid (valori acceptate: 1, 2, 3, 4, 5). Selectați tipul corect din lista "
                                 "derulantă înainte de export.");
  // Holds the normalised code of each row at the same index, so the code written later is exactly
  // the one checked here, for example "EUR" for " eur ".
  std::vector<std::string> currencies;
  currencies.reserve(rows.size());
  for (const auto& r : rows) {
    currencies.push_back(support::truncate_xml_text(text::upper(text::trim(r.tip_valuta)), 3));
    if (!is_d301_currency(currencies.back()))
      throw AppError::validation("D301: valuta «" + currencies.back() + "» nu este acceptată de validatorul ANAF.");
  }

  // The special return declares the tax owed on each acquisition: a negative
  // base or tax would lower what the company owes without the rectification
  // of the month it corrects.
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (const auto& [value, field] : {std::pair<const Decimal*, const char*>{&rows[i].baza, "baza"},
                                       std::pair<const Decimal*, const char*>{&rows[i].tva, "tva"}})
      if (value->is_negative())
        throw AppError::validation("D301: rândul " + std::to_string(i + 1) + " are în câmpul " + field +
                                   " o sumă negativă (" + value->to_string() +
                                   "). O corecție a unei luni declarate se face prin declarația rectificativă a "
                                   "acelei luni.");
  // Each amount and sum fits the fifteen digits of its field, or the
  // declaration is refused naming it.
  for (const auto& r : rows) {
    // field_amount is called for its refusal, and its result is ignored. Checking single rows
    // before the sums lets the message name the plain field rather than a numbered total.
    field_amount(r.baza, "baza");
    field_amount(r.tva, "tva");
    field_amount(r.val_valuta, "val_valuta");
  }
  // Slot 0 stays unused so that the index is the section number.
  Decimal baza[6], tva[6], total;
  bool mijl_trans = false;
  for (int k = 1; k <= 5; ++k) {
    std::tie(baza[k], tva[k]) = sum_d301_section(rows, k);
    field_amount(baza[k], "baza" + std::to_string(k));
    field_amount(tva[k], "tva" + std::to_string(k));
    // The total adds unrounded sums and is rounded once when written: 100.40 plus 21.08 is 121.48,
    // written as 121.
    total += baza[k] + tva[k];
  }
  field_whole_lei(total, "totalPlata_A");
  // A single row of section 2 sets the flag, which goes into both the mijl_trans attribute and the
  // evidence number; the two must come from this same value.
  for (const auto& r : rows) mijl_trans = mijl_trans || r.tip_operatie == 2;

  // The texts are trimmed before the mandatory ones are tested, so a bank or name made only of
  // blanks is refused like a missing one.
  const std::string denumire = prepared(h.denumire, 200), adresa = prepared(h.adresa, 1000),
                    telefon = prepared(h.telefon, 15), email = prepared(h.email, 200), banca = prepared(h.banca, 50),
                    cont = prepared(h.cont, 50), nume = prepared(h.nume_declarant, 75),
                    prenume = prepared(h.prenume_declarant, 75), functia = prepared(h.functia_declarant, 50);
  if (banca.empty()) throw AppError::validation("Banca declarantului este obligatorie pentru D301.");
  if (cont.empty()) throw AppError::validation("Contul bancar (IBAN) al declarantului este obligatoriu pentru D301.");
  if (nume.empty() || prenume.empty() || functia.empty())
    throw AppError::validation(dividends::kRepresentativeMissing);

  support::XmlAttrs a;
  a.emplace_back("xmlns", "mfp:anaf:dgti:d301:declaratie:v1");
  a.emplace_back("luna", std::to_string(h.luna));
  a.emplace_back("an", std::to_string(h.an));
  a.emplace_back("d_rec", std::to_string(h.d_rec));
  a.emplace_back("mijl_trans", mijl_trans ? "1" : "0");
  a.emplace_back("temei", std::to_string(h.temei));
  a.emplace_back("cif", text::trim(h.cif));
  a.emplace_back("denumire", denumire);
  a.emplace_back("adresa", adresa);
  // Phone and e-mail are the only attributes left out when empty.
  if (!telefon.empty()) a.emplace_back("telefon", telefon);
  if (!email.empty()) a.emplace_back("email", email);
  a.emplace_back("banca", banca);
  a.emplace_back("cont", cont);
  a.emplace_back("pers_inreg", std::to_string(h.pers_inreg));
  a.emplace_back("nr_evid", d301_nr_evid(h.luna, h.an, mijl_trans));
  // All five sections are written, those without rows as 0.00.
  for (int k = 1; k <= 5; ++k) {
    a.emplace_back("baza" + std::to_string(k), fixed(baza[k], 2));
    a.emplace_back("tva" + std::to_string(k), fixed(tva[k], 2));
  }
  a.emplace_back("totalPlata_A", total.round_dp(0).to_fixed(0));
  a.emplace_back("nume_declarant", nume);
  a.emplace_back("prenume_declarant", prenume);
  a.emplace_back("functia_declarant", functia);

  auto w = support::start_xml_document();
  support::write_xml_start(w, "declaratie301", a);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    // Rows keep the order they came in. Amounts are written with two decimals, the exchange rate
    // with four.
    support::write_xml_empty(w, "sectiune",
                             {{"tip_operatie", std::to_string(r.tip_operatie)},
                              {"nr_doc", prepared(r.nr_doc, 20)},
                              {"data_doc", text::trim(r.data_doc)},
                              {"val_valuta", fixed(r.val_valuta, 2)},
                              {"tip_valuta", currencies[i]},
                              {"curs_valutar", fixed(r.curs_valutar, 4)},
                              {"baza", fixed(r.baza, 2)},
                              {"tva", fixed(r.tva, 2)}});
  }
  support::write_xml_end(w, "declaratie301");
  return support::indent_xml(support::finish_xml_document(std::move(w)));
}

std::vector<D301Sectiune> d301_rows_from_lines(const std::vector<invoicing::ReverseChargeLine>& lines) {
  // Section of a line; 0 for a category that has none.
  auto section = [](const invoicing::ReverseChargeLine& l) -> std::uint8_t {
    if (l.vat_category == "AE") return 5;
    // Any kind other than "services" counts as goods. Sections 2 and 3 are never proposed from the
    // books.
    if (l.vat_category == "K") return l.intra_eu_kind == "services" ? 4 : 1;
    return 0;
  };
  // Results are stored at the index of their source line, so grouping by category and rate does
  // not disturb the order; `keep` marks the lines that received a section.
  std::vector<D301Sectiune> out(lines.size());
  std::vector<bool> keep(lines.size(), false);
  std::vector<std::string> missing;
  // The lines of one document are adjacent; each (category, rate key) group
  // of a document is converted once and split back over its lines.
  for (std::size_t start = 0; start < lines.size();) {
    // If the lines of a document were not adjacent, each run would be converted on its own and the
    // lei amounts could differ from a single conversion.
    std::size_t end = start;
    while (end < lines.size() && lines[end].document_id == lines[start].document_id) ++end;
    // The first line speaks for the whole document: its currency, rate and reference are used for
    // every line of the run.
    const auto& doc = lines[start];
    const auto rate = ledger::usable_rate(doc.exchange_rate);
    const bool ron = ledger::is_ron_currency(doc.currency);
    // The reference is collected instead of thrown at once, so the final message can name every
    // document that lacks a rate. The test runs before sections are looked at, so it also applies
    // to a document whose lines have none.
    if (!ron && !rate) {
      missing.push_back(doc.ref);
      start = end;
      continue;
    }
    std::map<std::pair<std::string, std::int64_t>, std::vector<std::size_t>> groups;
    for (std::size_t i = start; i < end; ++i)
      if (section(lines[i])) groups[{lines[i].vat_category, ledger::vat_rate_key(lines[i].vat_rate)}].push_back(i);
    for (const auto& [key, idx] : groups) {
      std::vector<Decimal> bases, vats;
      for (auto i : idx) bases.push_back(lines[i].base), vats.push_back(lines[i].vat);
      // Converting the group as a whole avoids rounding drift. Three bases of 0.10 at 4.97 make
      // 1.491 lei, or 1.49, whereas rounding each 0.497 to 0.50 first would give 1.50. Amounts
      // already in RON pass unchanged.
      const auto bases_lei = ron ? bases : ledger::split_in_ron(bases, doc.currency, rate);
      const auto vats_lei = ron ? vats : ledger::split_in_ron(vats, doc.currency, rate);
      for (std::size_t k = 0; k < idx.size(); ++k) {
        const auto& l = lines[idx[k]];
        D301Sectiune& r = out[idx[k]];
        r.tip_operatie = section(l);
        r.nr_doc = l.number;
        r.data_doc = dates::iso_to_ro_date(l.issue_date);
        // This is the gross value in the document's currency, while baza and tva below are in lei.
        r.val_valuta = l.base + l.vat;
        r.tip_valuta = l.currency.empty() ? "RON" : l.currency;
        // The dereference is valid because documents that are neither in RON nor have a rate were
        // skipped above.
        r.curs_valutar = ron ? Decimal::from_int(1) : *rate;
        r.baza = bases_lei[k];
        r.tva = vats_lei[k];
        keep[idx[k]] = true;
      }
    }
    start = end;
  }
  // Thrown only after the whole list has been walked, so no partial list is returned.
  if (!missing.empty()) throw AppError::validation(ledger::missing_rate_text(missing));
  std::vector<D301Sectiune> rows;
  // Lines whose category has no section were never marked and drop out here.
  for (std::size_t i = 0; i < out.size(); ++i)
    if (keep[i]) rows.push_back(std::move(out[i]));
  return rows;
}

Json d301_rows_json(const std::vector<D301Sectiune>& rows) {
  Json a = Json::array();
  for (const auto& r : rows) {
    Json o = Json::object();
    o["tipOperatie"] = r.tip_operatie;
    o["nrDoc"] = r.nr_doc;
    o["dataDoc"] = r.data_doc;
    // Amounts travel as unrounded text, which decimal_arg parses back without passing through a
    // floating-point number.
    o["valValuta"] = r.val_valuta.to_string();
    o["tipValuta"] = r.tip_valuta;
    o["cursValutar"] = r.curs_valutar.to_string();
    o["baza"] = r.baza.to_string();
    o["tva"] = r.tva.to_string();
    a.push_back(std::move(o));
  }
  return a;
}

}  // namespace tavorin::decl
