/*
 * Turns a company's dividend rows into the yearly D205 and D207 XML texts, the first for residents
 * and the second for non-residents. Each text builder works on data already loaded: it filters the
 * rows by year, sums them per beneficiary, refuses incomplete data and only then writes XML. The
 * connection overloads load the company and its rows for the builders, and the pool overloads wrap
 * those in a read transaction. The official exports pass the connection overloads on as callbacks,
 * so preview and export share one way of building.
 */
#include "dividends/dividend_declarations.h"

#include <chrono>
#include <cstdio>
#include <map>

#include "declarations/decl_forms.h"
#include "declarations/export_road.h"
#include "support/decimal.h"
#include "support/json_args.h"
#include "support/text.h"
#include "support/xml_writer.h"

namespace tavorin::dividends {

namespace {

using support::Decimal;
using support::truncate_xml_text;
using support::XmlAttrs;

// "2025", "0987": the prefix of the distribution dates of the year, and the
// filing's period.
std::string year_text(int year) {
  // Sixteen bytes hold any 32-bit int with its sign and the closing zero.
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d", year);
  return buf;
}

// Strips a country prefix, spaces and punctuation from a code: "RO 123" gives "123". Text without
// digits gives an empty string, which callers must handle.
std::string digits_of(std::string_view s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

// Whole lei, half away from zero, for the field; refused when it does not fit.
std::int64_t whole(const Decimal& d, const char* field) { return decl::field_whole_lei(d, field); }
std::int64_t plus(std::int64_t a, std::int64_t b, const char* field) { return decl::field_sum(a, b, field); }

std::string str(std::int64_t v) { return std::to_string(v); }

// Spaces alone count as missing, the same as none.
bool blank(const std::optional<std::string>& v) { return !v || text::trim(*v).empty(); }

std::string address_of(const db::Company& c) {
  return text::trim(text::trim(c.address) + ", " + text::trim(c.city) + ", " + text::trim(c.county));
}

// The 31st of December of the year, or the refusal of a year the calendar
// cannot hold.
dates::Date year_end(int year, const char* refusal) {
  const std::chrono::year y{year};
  // The range is tested on the int, because std::chrono::year does not keep a value outside its
  // own range intact: 40000 must be refused before it can be taken for another year.
  if (year < static_cast<int>(std::chrono::year::min()) || year > static_cast<int>(std::chrono::year::max()) ||
      !y.ok())
    throw AppError::validation(refusal);
  return dates::Date{y, std::chrono::December, std::chrono::day{31}};
}

// Kept apart from loading the representative so that the builders can report problems with the
// rows first.
const LegalRepresentative& require_representative(const std::optional<LegalRepresentative>& rep) {
  if (!rep) throw AppError::validation(kRepresentativeMissing);
  return *rep;
}

// Amounts stay exact decimals while rows are added and are rounded once per beneficiary. Two
// payments of 10.30 make 20.60 and are declared as 21; rounding each first would give 20.
struct D205Beneficiary {
  std::string name;
  Decimal gross, tax;
};

// The optional identifiers are kept beside the name because each goes to its own attribute,
// whichever of them formed the group key.
struct D207Beneficiary {
  std::string name;
  std::string country;
  std::optional<std::string> cnp;
  std::optional<std::string> foreign_tax_id;
  Decimal base, tax;
};

}  // namespace

// All three parts are needed: if the last name, first name or function is blank after trimming,
// the answer is none, and the builders then refuse to produce a declaration.
std::optional<LegalRepresentative> legal_representative_of(const db::Company& company) {
  LegalRepresentative r;
  r.last_name = text::trim(company.legal_rep_last_name.value_or(""));
  r.first_name = text::trim(company.legal_rep_first_name.value_or(""));
  r.function = text::trim(company.legal_rep_function.value_or(""));
  if (r.last_name.empty() || r.first_name.empty() || r.function.empty()) return std::nullopt;
  return r;
}

std::string build_d205_text(const db::Company& company, const std::optional<LegalRepresentative>& rep,
                            const std::vector<Dividend>& rows, int year, bool rectificative) {
  // The year is matched as text at the start of the date, so "2025-03-14" belongs to 2025. This
  // relies on dates being stored with the year first.
  const std::string prefix = year_text(year);
  // Holds pointers into rows instead of copies; they stay valid because rows is not changed during
  // the call. Resident rows of type "PJ" are left out here, and the D207 builder skips residents,
  // so such rows appear in neither text.
  std::vector<const Dividend*> selected;
  for (const auto& d : rows)
    if (d.distribution_date.starts_with(prefix) && d.beneficiary_resident && d.beneficiary_type != "PJ")
      selected.push_back(&d);

  // Counts every row without a CNP before refusing, so the message gives the full number to
  // complete. The step must come before the grouping, which dereferences the CNP unchecked.
  std::size_t without_cnp = 0;
  for (const auto* d : selected)
    if (blank(d->beneficiary_cnp)) ++without_cnp;
  if (without_cnp > 0)
    throw AppError::validation("D205 " + std::to_string(year) + ": " + std::to_string(without_cnp) +
                               " dividende rezidente fără CNP beneficiar — completați CNP-ul înainte de export "
                               "(nerezidenții se raportează separat în D207).");

  // Keyed by CNP in byte order, which numbers the records.
  std::map<std::string, D205Beneficiary> by_cnp;
  for (const auto* d : selected) {
    auto& b = by_cnp[text::trim(*d->beneficiary_cnp)];
    b.gross += support::parse_decimal_or_zero(d->gross_amount);
    b.tax += support::parse_decimal_or_zero(d->tax_amount);
    // The first non-blank name among a beneficiary's rows wins. A row without a name does no harm
    // as long as another row with the same CNP has one.
    if (b.name.empty() && d->shareholder) b.name = text::trim(*d->shareholder);
  }
  // Checked after grouping, since only then is it known that no row supplied a name. All such CNPs
  // are listed in one message.
  std::vector<std::string> nameless;
  for (const auto& [cnp, b] : by_cnp)
    if (b.name.empty()) nameless.push_back(cnp);
  if (!nameless.empty()) {
    std::string list;
    for (const auto& c : nameless) list += (list.empty() ? "" : ", ") + c;
    throw AppError::validation("D205 " + std::to_string(year) + ": " + std::to_string(nameless.size()) +
                               " beneficiar(i) fără nume — completați numele beneficiarului (câmp obligatoriu) "
                               "înainte de export. CNP: " + list + ".");
  }
  if (by_cnp.empty())
    throw AppError::validation("D205: nu există beneficiari de dividende cu CNP pentru anul selectat.");
  // The last day of the declared year selects the schema version, and with it the root element and
  // namespace, regardless of today's date.
  const auto schema = decl::schema_version_for(decl::DeclFormKind::D205, year_end(year, "An D205 invalid."));
  const auto& signer = require_representative(rep);

  // Totals add the rounded amounts, not the exact ones, so that they equal the sum of the records
  // written below. Bases of 10.50 and 20.50 are written as 11 and 21, total 32, whereas rounding
  // their exact sum would give 31.
  std::int64_t tbaza = 0, timp = 0;
  for (const auto& [cnp, b] : by_cnp) {
    tbaza = plus(tbaza, whole(b.gross, "baza1"), "Tbaza");
    timp = plus(timp, whole(b.tax, "imp1"), "Timp");
  }
  const auto nrben = static_cast<std::int64_t>(by_cnp.size());
  // The cut at 75 may fall just after a space, so the name is trimmed after cutting.
  const std::string den = truncate_xml_text(text::trim(truncate_xml_text(company.legal_name, 75)), 75);

  const std::string cui = digits_of(company.cui);
  // From here on the text is written in document order: root, one section with the totals, then
  // the beneficiaries. The control total in the root is count plus base plus tax, for example 2 +
  // 32 + 3 = 37.
  auto w = support::start_xml_document();
  // The form asks whether a successor files for a company that ceased
  // (d_succ) and the fiscal code it files for (cifSS): the program files for
  // the company itself, no successor, so cifSS is its own code.
  support::write_xml_start(w, schema.root_element,
                           XmlAttrs{{"xmlns", schema.xml_namespace},
                                    {"luna", "12"},
                                    {"an", std::to_string(year)},
                                    {"d_rec", rectificative ? "1" : "0"},
                                    {"d_succ", "0"},
                                    {"cifSS", cui},
                                    {"cui", cui},
                                    {"adresa", truncate_xml_text(address_of(company), 200)},
                                    {"den", den},
                                    {"nume_declar", truncate_xml_text(signer.last_name, 75)},
                                    {"prenume_declar", truncate_xml_text(signer.first_name, 75)},
                                    {"functie_declar", truncate_xml_text(signer.function, 50)},
                                    {"totalPlata_A", str(plus(plus(nrben, tbaza, "totalPlata_A"), timp, "totalPlata_A"))}});
  // The income type here must stay the same as tip_venit1 in the records below, because these
  // totals cover exactly those records.
  support::write_xml_empty(w, "sect_II",
                           XmlAttrs{{"tip_venit", "08"},
                                    {"nrben", str(nrben)},
                                    {"Tcastig", "0"},
                                    {"Tpierd", "0"},
                                    {"T_VB", "0"},
                                    {"T_GAR", "0"},
                                    {"Tbaza", str(tbaza)},
                                    {"Timp", str(timp)}});
  std::int64_t i = 0;
  for (const auto& [cnp, b] : by_cnp) {
    // Repeats the rounding used for the totals, which keeps both in agreement. The paid dividend
    // is the difference of the two rounded values: 1000.50 gross and 80.04 tax give 1001 - 80 =
    // 921, so the three figures of a record always add up.
    const std::int64_t baza = whole(b.gross, "baza1"), imp = whole(b.tax, "imp1");
    support::write_xml_empty(w, "benef",
                             XmlAttrs{{"id_inreg", str(++i)},
                                      {"tip_venit1", "08"},
                                      {"tip_plata", "2"},
                                      {"Rezid", "1"},
                                      {"cifR", cnp},
                                      {"den1", truncate_xml_text(b.name, 75)},
                                      {"baza1", str(baza)},
                                      {"imp1", str(imp)},
                                      {"divid_D", str(baza)},
                                      {"divid_P", str(baza - imp)}});
  }
  support::write_xml_end(w, schema.root_element);
  return support::indent_xml(support::finish_xml_document(std::move(w)));
}

std::string build_d207_text(const db::Company& company, const std::optional<LegalRepresentative>& rep,
                            const std::vector<Dividend>& rows, int year, bool rectificative) {
  const std::string prefix = year_text(year);
  // Keyed by (country, identifier) in byte order, which numbers the records;
  // the identifier is the foreign tax id, else the CNP, else the name.
  std::map<std::pair<std::string, std::string>, D207Beneficiary> groups;
  for (const auto& d : rows) {
    // The beneficiary type plays no part here: non-resident companies and persons are both taken.
    if (d.beneficiary_resident || !d.distribution_date.starts_with(prefix)) continue;
    const std::string name = d.shareholder ? text::trim(*d.shareholder) : "";
    // Unlike D205, the check is made row by row, and the first incomplete row of the year stops
    // the build. Name and country are therefore present in every group.
    if (name.empty()) throw AppError::validation("D207: un beneficiar nerezident nu are nume (den1) — completați-l.");
    const std::string country_raw = d.beneficiary_country ? text::trim(*d.beneficiary_country) : "";
    if (country_raw.empty())
      throw AppError::validation("D207: beneficiarul nerezident „" + name +
                                 "” nu are țara de rezidență (Stat_R) — completați codul de țară (ex. DE, FR, NL).");
    // Upper case comes before the key is formed, so rows marked "de" and "DE" fall into one group.
    const std::string country = text::upper(country_raw);
    // Blank identifiers become none, so that they neither form a key nor appear as empty
    // attributes.
    std::optional<std::string> ftid, cnp;
    if (!blank(d.beneficiary_foreign_tax_id)) ftid = text::trim(*d.beneficiary_foreign_tax_id);
    if (!blank(d.beneficiary_cnp)) cnp = text::trim(*d.beneficiary_cnp);
    // A row with foreign id "X1" and a CNP is keyed by "X1"; with the CNP alone, by the CNP; with
    // neither, by the name. Rows join only when both the country and this chosen value match
    // exactly.
    const std::string identifier = ftid ? *ftid : cnp ? *cnp : name;
    // try_emplace returns the existing group or a new empty one. Only the first row fills in the
    // name and identifiers; later rows of the group add amounts and leave those details as they
    // are.
    auto [it, fresh] = groups.try_emplace({country, identifier});
    if (fresh) {
      it->second.name = name;
      it->second.country = country;
      it->second.cnp = cnp;
      it->second.foreign_tax_id = ftid;
    }
    it->second.base += support::parse_decimal_or_zero(d.gross_amount);
    it->second.tax += support::parse_decimal_or_zero(d.tax_amount);
  }

  // As in D205, each group is rounded before it is added, so the section totals match the records.
  std::int64_t nrben = 0, tbaza = 0, timp = 0;
  for (const auto& [key, b] : groups) {
    ++nrben;
    tbaza = plus(tbaza, whole(b.base, "baza1"), "Tbaza");
    timp = plus(timp, whole(b.tax, "imp1"), "Timp");
  }
  const std::int64_t total = plus(plus(nrben, tbaza, "totalPlata_A"), timp, "totalPlata_A");
  const std::string cui = digits_of(company.cui);
  // No groups means zero totals up to here, so the refusal can wait until now. It comes before the
  // schema and representative checks, so an empty year is reported first.
  if (groups.empty()) throw AppError::validation("D207: nu există beneficiari nerezidenți pentru anul selectat.");
  if (cui.empty()) throw AppError::validation("CUI-ul declarantului este obligatoriu pentru D207.");
  const auto schema = decl::schema_version_for(decl::DeclFormKind::D207, year_end(year, "An D207 invalid."));
  const auto& signer = require_representative(rep);

  auto w = support::start_xml_document();
  support::write_xml_start(
      w, schema.root_element,
      XmlAttrs{{"xmlns", schema.xml_namespace},
               {"luna", "12"},
               {"an", std::to_string(year)},
               {"d_rec", rectificative ? "1" : "0"},
               {"nume_declar", truncate_xml_text(signer.last_name, 75)},
               {"prenume_declar", truncate_xml_text(signer.first_name, 75)},
               {"functie_declar", truncate_xml_text(signer.function, 50)},
               {"cui", cui},
               {"den", truncate_xml_text(text::trim(truncate_xml_text(company.legal_name, 200)), 200)},
               {"adresa", truncate_xml_text(address_of(company), 1000)},
               {"totalPlata_A", str(total)}});
  // Timps is fixed at zero, as is imps1 in each record; if one of them ever takes a real amount,
  // the other has to follow.
  support::write_xml_empty(w, "sect_II",
                           XmlAttrs{{"tip_venit", "01"},
                                    {"nrben", str(nrben)},
                                    {"Tscutit", "0"},
                                    {"Tbaza", str(tbaza)},
                                    {"Timp", str(timp)},
                                    {"Timps", "0"}});
  std::int64_t i = 0;
  for (const auto& [key, b] : groups) {
    // Attributes are appended in the order they should have in the output, with the optional
    // identifiers between Stat_R and baza1.
    XmlAttrs a{{"id_inreg", str(++i)},
               {"tip_venit1", "01"},
               {"den1", truncate_xml_text(b.name, 100)},
               {"Stat_R", b.country}};
    // Only the digits of the CNP are written, and the attribute is left out when there are none.
    // The group key still uses the full trimmed text, so grouping does not depend on this.
    if (b.cnp) {
      const std::string digits = digits_of(*b.cnp);
      if (!digits.empty()) a.emplace_back("cifR", digits);
    }
    // The foreign id is written as entered, apart from trimming, since it may contain letters.
    if (b.foreign_tax_id) a.emplace_back("cifS", *b.foreign_tax_id);
    a.emplace_back("baza1", str(whole(b.base, "baza1")));
    a.emplace_back("imp1", str(whole(b.tax, "imp1")));
    a.emplace_back("imps1", "0");
    a.emplace_back("Act_N", "1");
    support::write_xml_empty(w, "benef", a);
  }
  support::write_xml_end(w, schema.root_element);
  return support::indent_xml(support::finish_xml_document(std::move(w)));
}

// Reads the company and its dividends on the caller's connection, so both reads take part in
// whatever transaction the caller has open. The official export uses this overload for that
// reason.
std::string build_d205_xml(db::Connection& conn, std::string_view company_id, int year, bool rectificative) {
  const auto company = db::load_company(conn, company_id);
  return build_d205_text(company, legal_representative_of(company), fetch_dividends(conn, company_id), year,
                         rectificative);
}

std::string build_d207_xml(db::Connection& conn, std::string_view company_id, int year, bool rectificative) {
  const auto company = db::load_company(conn, company_id);
  return build_d207_text(company, legal_representative_of(company), fetch_dividends(conn, company_id), year,
                         rectificative);
}

// For callers without a connection, such as the preview command: both reads happen inside one read
// transaction.
std::string build_d205_xml(db::Pool& pool, std::string_view company_id, int year, bool rectificative) {
  return decl::build_in_read_transaction(
      pool, [&](db::Connection& c) { return build_d205_xml(c, company_id, year, rectificative); });
}

std::string build_d207_xml(db::Pool& pool, std::string_view company_id, int year, bool rectificative) {
  return decl::build_in_read_transaction(
      pool, [&](db::Connection& c) { return build_d207_xml(c, company_id, year, rectificative); });
}

// The keys are the camelCase names sent by the caller of the command; the year is read as a 32-bit
// integer and gets its range check later, in the builder.
DeclarationExportParams DeclarationExportParams::decode(const Json& v) {
  args::expect_object(v, "DeclarationExportParams");
  DeclarationExportParams p;
  p.company_id = args::field<std::string>(v, "companyId");
  p.year = args::field<std::int32_t>(v, "year");
  p.dest_path = args::field<std::string>(v, "destPath");
  p.is_rectificative = args::field<bool>(v, "isRectificative");
  return p;
}

namespace {

// Fills in what both exports share. The caller still has to set the build callback before passing
// the result on.
decl::OfficialExport official_export(const DeclarationExportParams& p, const char* kind) {
  decl::OfficialExport ex;
  ex.destination = p.dest_path;
  ex.filing.company_id = p.company_id;
  ex.filing.kind = kind;
  ex.filing.period = year_text(p.year);  // a year: no month is locked
  ex.filing.is_rectificative = p.is_rectificative;
  return ex;
}

}  // namespace

decl::DeclExportResult export_d205_official(db::Pool& pool, const decl::DukSetup& duk,
                                            const DeclarationExportParams& p, bool skip_duk_override) {
  auto ex = official_export(p, "D205");
  ex.form = decl::DeclFormKind::D205;
  ex.skip_duk_override = skip_duk_override;
  // The callback captures p by reference, so ex must not be kept beyond this call. The XML is
  // built when the export asks for it, on the connection it supplies.
  ex.build = [&](db::Connection& c) { return build_d205_xml(c, p.company_id, p.year, p.is_rectificative); };
  return decl::export_official_declaration(pool, duk, ex);
}

decl::DeclExportResult export_d207_official(db::Pool& pool, const decl::DukSetup& duk,
                                            const DeclarationExportParams& p) {
  auto ex = official_export(p, "D207");
  // The filing and the text are both made from the same p, so company, year and rectifying flag
  // agree between them.
  ex.build = [&](db::Connection& c) { return build_d207_xml(c, p.company_id, p.year, p.is_rectificative); };
  return decl::export_official_declaration(pool, duk, ex);
}

}  // namespace tavorin::dividends
