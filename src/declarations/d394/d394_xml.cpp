// The official D394 document and the informative extract.
#include "declarations/d394/d394.h"
#include "support/text.h"
#include "support/xml_writer.h"
#include "support/fiscal_code.h"

namespace tavorin::decl::d394 {

namespace {

using support::XmlAttrs;

// The limit counts characters, not bytes, so a Romanian letter with a diacritic is never cut in
// half.
std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, text::char_offset(s, n))); }
bool has_non_blank(std::string_view s) { return !text::trim(s).empty(); }
// A figure of the form: refused, with its field's name, when it has more
// digits than the field holds.
std::string num(const char* field, std::int64_t v) { return std::to_string(field_value(v, field)); }
std::string flag(bool b) { return b ? "1" : "0"; }

// Joins the parts that are filled, so a missing city leaves no double comma: "Str. Lunga 1", ""
// and "Cluj" give "Str. Lunga 1, Cluj". With all three empty the result is empty.
std::string company_address(const db::Company& c) {
  std::string out;
  for (const std::string* part : {&c.address, &c.city, &c.county}) {
    if (part->empty()) continue;
    if (!out.empty()) out += ", ";
    out += *part;
  }
  return cut(out, 1000);
}

// Keeps "not set" apart from zero: an unset value writes no attribute, a value of 0 writes "0".
void opt_attr(XmlAttrs& a, const char* name, const std::optional<std::int64_t>& v) {
  if (v) a.emplace_back(name, num(name, *v));
}

}  // namespace

// Writes out what classify_d394_sections worked out and computes no figures of its own. The
// numbers from the sections pass through num, so one that is too large for its field stops the
// whole document instead of being written cut short.
std::string write_d394_official_xml(const Sections& s, const Submission& sub, const db::Company& company,
                                    const DeclSchemaVersion& version) {
  auto w = support::start_xml_document();
  const std::string adresa = company_address(company);
  // The attributes are listed in the order they are to be written. Where the submission leaves a
  // name or address blank, the company's own is used. op_efectuate is "1" as soon as there is an
  // op1 row, even if the submission says there were no operations.
  XmlAttrs root = {
      {"xmlns", version.xml_namespace},
      {"luna", num("luna", s.luna)},
      {"an", num("an", s.an)},
      {"tip_D394", sub.tip_d394},
      {"sistemTVA", flag(sub.sistem_tva)},
      {"op_efectuate", flag(sub.op_efectuate || !s.op1.empty())},
      {"cui", fiscal::without_ro_prefix(company.cui)},
      {"caen", cut(sub.caen, 15)},
      {"den", cut(company.legal_name, 200)},
      {"adresa", adresa},
      {"telefon", cut(sub.telefon, 15)},
      {"totalPlata_A", num("totalPlata_A", s.total_plata_a)},
      {"denR", cut(has_non_blank(sub.den_r) ? sub.den_r : company.legal_name, 200)},
      {"functie_reprez", cut(sub.functie_reprez, 100)},
      {"adresaR", has_non_blank(sub.adresa_r) ? cut(sub.adresa_r, 1000) : adresa},
      {"tip_intocmit", num("tip_intocmit", sub.tip_intocmit)},
      {"den_intocmit", cut(has_non_blank(sub.den_intocmit) ? sub.den_intocmit : company.legal_name, 75)},
      {"cif_intocmit", num("cif_intocmit", sub.cif_intocmit)},
  };
  // The capacity is written only for tip_intocmit 0, and only when some text remains after
  // shortening; an empty attribute is never written.
  if (sub.tip_intocmit == 0 && sub.calitate_intocmit) {
    const std::string q = support::truncate_xml_text(cut(*sub.calitate_intocmit, 75), 75);
    if (!q.empty()) root.emplace_back("calitate_intocmit", q);
  }
  // Added after the optional attribute rather than in the list above, so that calitate_intocmit,
  // when present, comes before these two.
  root.emplace_back("optiune", flag(sub.optiune));
  root.emplace_back("prsAfiliat", flag(sub.prs_afiliat));
  support::write_xml_start(w, version.root_element, root);

  XmlAttrs info = {{"nrCui1", num("nrCui1", s.nr_cui1)},
                   {"nrCui2", num("nrCui2", s.nr_cui2)},
                   {"nrCui3", num("nrCui3", s.nr_cui3)},
                   {"nrCui4", num("nrCui4", s.nr_cui4)},
                   {"nr_BF_i1", num("nr_BF_i1", s.nr_bf_i1)},
                   {"incasari_i1", num("incasari_i1", s.incasari_i1)},
                   {"incasari_i2", num("incasari_i2", s.incasari_i2)},
                   {"nrFacturi_terti", num("nrFacturi_terti", s.nr_facturi_terti)},
                   {"nrFacturi_benef", num("nrFacturi_benef", s.nr_facturi_benef)},
                   {"nrFacturi", num("nrFacturi", s.nr_facturi)},
                   {"nrFacturiL_PF", num("nrFacturiL_PF", s.nr_facturi_l_pf)},
                   {"nrFacturiLS_PF", num("nrFacturiLS_PF", s.nr_facturi_ls_pf)},
                   {"val_LS_PF", num("val_LS_PF", s.val_ls_pf)},
                   {"solicit", num("solicit", s.solicit)}};
  // The attribute names are built from the rates, tvaCol19 for instance. Position i must mean the
  // same rate here as where the sums were filled, which holds because both loops go through
  // kReportedRates.
  for (int i = 0; i < 7; ++i)
    opt_attr(info, ("tvaCol" + std::to_string(kReportedRates[i])).c_str(), s.tva_col[i]);
  for (int i = 0; i < 7; ++i)
    opt_attr(info, ("tvaDed" + std::to_string(kReportedRates[i])).c_str(), s.tva_ded[i]);
  for (int i = 0; i < 7; ++i) {
    // Unlike the two groups before it, this one is written for every rate, zeros included.
    const std::string name = "tvaDedAI" + std::to_string(kReportedRates[i]);
    info.emplace_back(name, num(name.c_str(), s.tva_ded_ai[i]));
  }
  opt_attr(info, "efectuat", s.efectuat);
  support::write_xml_empty(w, "informatii", info);

  for (const auto& r : s.rezumat1) {
    XmlAttrs a = {{"tip_partener", num("tip_partener", r.tip_partener)}, {"cota", num("cota", r.cota)}};
    for (const auto& [name, v] : r.values) opt_attr(a, name.c_str(), v);
    // Without detail lines the element is written empty and closed at once; otherwise it is
    // opened, filled and closed below. The op1 rows are handled the same way.
    if (r.detaliu.empty()) {
      support::write_xml_empty(w, "rezumat1", a);
      continue;
    }
    support::write_xml_start(w, "rezumat1", a);
    for (const auto& d : r.detaliu) {
      XmlAttrs da = {{"bun", num("bun", d.bun)}};
      // Of these five, a line carries either the two sales figures or the three purchase figures,
      // since the classification sets one group and leaves the other unset.
      opt_attr(da, "nrLivV", d.nr_liv_v);
      opt_attr(da, "bazaLivV", d.baza_liv_v);
      opt_attr(da, "nrAchizC", d.nr_achiz_c);
      opt_attr(da, "bazaAchizC", d.baza_achiz_c);
      opt_attr(da, "tvaAchizC", d.tva_achiz_c);
      support::write_xml_empty(w, "detaliu", da);
    }
    support::write_xml_end(w, "rezumat1");
  }

  // One line per rate. Apart from the receipts below, every figure is written even when it is 0,
  // so a rate with cash only still shows zero invoices.
  for (const auto& r : s.rezumat2) {
    const auto& c = r.cash;
    XmlAttrs a = {{"cota", num("cota", r.cota)},
                  {"bazaFSLcod", num("bazaFSLcod", c.baza_fsl_cod)},
                  {"TVAFSLcod", num("TVAFSLcod", c.tva_fsl_cod)},
                  {"bazaFSL", num("bazaFSL", c.baza_fsl)},
                  {"TVAFSL", num("TVAFSL", c.tva_fsl)},
                  {"bazaFSA", num("bazaFSA", c.baza_fsa)},
                  {"TVAFSA", num("TVAFSA", c.tva_fsa)},
                  {"bazaFSAI", num("bazaFSAI", c.baza_fsai)},
                  {"TVAFSAI", num("TVAFSAI", c.tva_fsai)},
                  {"bazaBFAI", num("bazaBFAI", c.baza_bfai)},
                  {"TVABFAI", num("TVABFAI", c.tva_bfai)},
                  {"nrFacturiL", num("nrFacturiL", r.nr_facturi_l)},
                  {"bazaL", num("bazaL", r.baza_l)},
                  {"tvaL", num("tvaL", r.tva_l)},
                  {"nrFacturiA", num("nrFacturiA", r.nr_facturi_a)},
                  {"bazaA", num("bazaA", r.baza_a)},
                  {"tvaA", num("tvaA", r.tva_a)},
                  {"nrFacturiAI", num("nrFacturiAI", r.nr_facturi_ai)},
                  {"bazaAI", num("bazaAI", r.baza_ai)},
                  {"tvaAI", num("tvaAI", r.tva_ai)}};
    // A line at rate 24 has no attributes for receipts; at other rates all four are written, zeros
    // included.
    if (r.cota != 24) {
      a.emplace_back("baza_incasari_i1", num("baza_incasari_i1", c.baza_i1));
      a.emplace_back("tva_incasari_i1", num("tva_incasari_i1", c.tva_i1));
      a.emplace_back("baza_incasari_i2", num("baza_incasari_i2", c.baza_i2));
      a.emplace_back("tva_incasari_i2", num("tva_incasari_i2", c.tva_i2));
    }
    a.emplace_back("bazaL_PF", "0");
    a.emplace_back("tvaL_PF", "0");
    support::write_xml_empty(w, "rezumat2", a);
  }

  // The list is empty when no row is a sale, and then no element is written.
  for (const auto& f : s.serie_facturi)
    support::write_xml_empty(w, "serieFacturi", {{"tip", num("tip", f.tip)}, {"nrI", f.nr_i}});

  for (const auto& r : s.op1) {
    XmlAttrs a = {{"tip", r.tip}, {"tip_partener", num("tip_partener", r.tip_partener)}, {"cota", num("cota", r.cota)}};
    // A partner without a code gets no cuiP attribute rather than an empty one. denP needs no such
    // test, because the row builder puts in a substitute for a blank name.
    if (!r.cui_p.empty()) a.emplace_back("cuiP", r.cui_p);
    a.emplace_back("denP", r.den_p);
    a.emplace_back("nrFact", num("nrFact", r.nr_fact));
    a.emplace_back("baza", num("baza", r.baza));
    opt_attr(a, "tva", r.tva);
    if (r.op11.empty()) {
      support::write_xml_empty(w, "op1", a);
      continue;
    }
    support::write_xml_start(w, "op1", a);
    for (const auto& d : r.op11) {
      XmlAttrs da = {{"nrFactPR", num("nrFactPR", d.nr_fact_pr)}, {"codPR", num("codPR", d.cod_pr)}, {"bazaPR", num("bazaPR", d.baza_pr)}};
      // Unset for V lines, so tvaPR appears only on reverse-charge purchases.
      opt_attr(da, "tvaPR", d.tva_pr);
      support::write_xml_empty(w, "op11", da);
    }
    support::write_xml_end(w, "op1");
  }
  // Must name the same element as the opening call, which also took it from version.
  support::write_xml_end(w, version.root_element);
  // The writer is given up here, so nothing can be added after this. Indenting works on the
  // finished text.
  return support::indent_xml(support::finish_xml_document(std::move(w)));
}

// Built straight from the collected data, not from the sections: groups that the official form
// leaves out still appear here, with their own VAT category and with amounts as they stand, not
// rounded to whole lei. The time is passed in, so the same input gives the same text.
std::string write_d394_extract_xml(const D394Data& d, std::string_view generated_at) {
  // The document is put together as plain text, so every value that comes from data has to pass
  // through this; a partner name with "&" would otherwise make the XML unreadable. Counts are
  // numbers and need no escaping.
  auto esc = [](std::string_view s) { return support::escape_xml_text(s); };
  auto block = [&](std::string& x, const PartnerGroup& g) {
    x += "    <Partener>\n";
    x += "      <CUI>" + esc(g.partner_cui) + "</CUI>\n";
    x += "      <Denumire>" + esc(g.partner_name) + "</Denumire>\n";
    x += "      <CategorieVAT>" + esc(g.vat_category) + "</CategorieVAT>\n";
    x += "      <NrFacturi>" + std::to_string(g.invoice_count) + "</NrFacturi>\n";
    x += "      <BazaImpozabila>" + esc(g.base) + "</BazaImpozabila>\n";
    x += "      <TVA>" + esc(g.vat) + "</TVA>\n";
    x += "    </Partener>\n";
  };
  std::string x;
  // Only an estimate to save reallocations; a longer text still grows as needed.
  x.reserve(1024 + 256 * (d.partners.size() + d.purchase_partners.size()));
  x += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  x += "<!-- D394 Declarație informativă livrări/achiziții — generat de Tavorin -->\n";
  x += "<!-- Schema oficială ANAF D394 necesită depunere prin e-Formulare.         -->\n";
  x += "<D394>\n  <Header>\n    <TipDeclaratie>D394</TipDeclaratie>\n";
  x += "    <CUI>" + esc(d.company_cui) + "</CUI>\n";
  x += "    <PerioadaDeLa>" + esc(d.period_from) + "</PerioadaDeLa>\n";
  x += "    <PerioadaPanaLa>" + esc(d.period_to) + "</PerioadaPanaLa>\n";
  x += "    <GeneratLa>" + esc(generated_at) + "</GeneratLa>\n";
  x += "    <NrFacturi>" + std::to_string(d.invoice_count) + "</NrFacturi>\n  </Header>\n";
  x += "  <Livrari>\n    <!-- Parteneri sortați descrescător după baza impozabilă -->\n";
  // Partners are written in the order received. The descending order announced in the comment
  // above them has to be set by whoever fills the data.
  for (const auto& g : d.partners) block(x, g);
  x += "    <TotalBazaImpozabila>" + esc(d.total_base) + "</TotalBazaImpozabila>\n";
  x += "    <TotalTVA>" + esc(d.total_vat) + "</TotalTVA>\n  </Livrari>\n";
  x += "  <Achizitii>\n    <!-- Furnizori cu linii VAT parsate, sortați descrescător după baza impozabilă -->\n";
  // The note tells the reader that the purchase totals are partial. With every received invoice
  // broken down the count is 0 and the note is left out.
  if (d.purchase_unparsed_count > 0)
    x += "    <!-- ATENȚIE: " + std::to_string(d.purchase_unparsed_count) +
         " facturi primite nu au defalcare TVA — cifrele de mai jos sunt parțiale. -->\n";
  for (const auto& g : d.purchase_partners) block(x, g);
  x += "    <TotalBazaImpozabila>" + esc(d.total_purchase_base) + "</TotalBazaImpozabila>\n";
  x += "    <TotalTVA>" + esc(d.total_purchase_vat) + "</TotalTVA>\n  </Achizitii>\n";
  x += "</D394>\n";
  return x;
}

}  // namespace tavorin::decl::d394
