// The D394 source data: the period's issued and received invoices grouped by
// partner, VAT category, rate and (sales) art. 331 code, in lei.
#include <algorithm>
#include <functional>
#include <set>
#include <tuple>
#include <unordered_map>

#include "advances/advance_reads.h"
#include "declarations/d394/d394.h"
#include "invoices/declaration_reads.h"
#include "invoices/document_reads.h"
#include "invoices/vat_reads.h"
#include "ledger/fx_vat.h"
#include "ledger/vat_aggregates.h"
#include "support/json_args.h"
#include "support/text.h"

namespace tavorin::decl::d394 {

using support::Decimal;

namespace {

// A sum as the data shows it: two decimals whatever the stored amounts
// carried (the invoice commands store "100", the intake "100.00"); nothing
// is "0", as it always was, never "-0".
std::string dec_text(const Decimal& d) {
  const Decimal r = d.round_dp(2);
  if (r.is_zero()) return "0";
  return r.to_fixed(2);
}

// Sales: partner code, category, rate key, art. 331 key. Purchases leave the
// last one empty.
using GroupKey = std::tuple<std::string, std::string, std::string, std::string>;

struct GroupKeyHash {
  std::size_t operator()(const GroupKey& k) const noexcept {
    const std::hash<std::string> h;
    std::size_t v = h(std::get<0>(k));
    for (const std::string* s : {&std::get<1>(k), &std::get<2>(k), &std::get<3>(k)})
      v = v * 1000003u ^ h(*s);
    return v;
  }
};

struct GroupState {
  std::string partner_name;
  std::optional<std::string> art331_code;
  bool vat_registered = false;
  // The documents counted in the group: each is added once, all its lines
  // together, so the last one added tells a document already counted.
  std::size_t invoices = 0;
  std::size_t last_doc = static_cast<std::size_t>(-1);
  Decimal base, vat;
};
using GroupMap = std::unordered_map<GroupKey, GroupState, GroupKeyHash>;

// One line of a document as the grouping needs it.
struct DocLine {
  std::string partner_cui, partner_name;
  bool vat_registered = false;  // sales only
  std::string category;  // as stored, "S" when NULL
  std::string rate_key;
  Decimal rate, base, vat;
  std::optional<std::string> art331_code;  // sales only
};

struct Doc {
  std::string id, ref, currency;
  std::optional<double> exchange_rate;
  std::vector<DocLine> lines;
};

std::string art331_key(const DocLine& l) { return l.category == "AE" && l.art331_code ? *l.art331_code : std::string(); }

bool same_group(const DocLine& a, const DocLine& b) {
  return a.partner_cui == b.partner_cui && a.category == b.category && a.rate_key == b.rate_key &&
         art331_key(a) == art331_key(b);
}

bool declared_category(const std::string& c) { return c == "S" || c == "SR" || c == "AE"; }

// A Romanian code written "RO…" is a VAT registration code (art. 316).
bool written_as_vat_code(std::string_view cui) {
  const std::string t = text::trim(cui);
  return t.size() > 2 && text::ascii_upper(t[0]) == 'R' && text::ascii_upper(t[1]) == 'O';
}

// How many documents of the side landed in a group, and (sales) in a group
// of a category the sales count declares.
struct DocCounts {
  std::size_t all = 0, declared = 0;
};

// A document's lines into the groups: converted per (category, ledger rate
// key) group once, as the posting converts them, and a group that falls into
// several D394 groups (two rate texts, two art. 331 codes) split so its parts
// add up to the converted group exactly. `index` tells the document apart
// from every other added to `m`.
void add_document(GroupMap& m, const Doc& doc, std::size_t index, const std::optional<Decimal>& rate,
                  DocCounts& counts) {
  std::vector<ledger::VatGroupLine> gl;
  std::vector<std::int64_t> ledger_keys;
  gl.reserve(doc.lines.size());
  ledger_keys.reserve(doc.lines.size());
  for (const auto& l : doc.lines) {
    gl.push_back(ledger::VatGroupLine{l.category, l.rate, l.base, l.vat});
    ledger_keys.push_back(ledger::vat_rate_key(l.rate));
  }
  const auto groups = ledger::vat_groups_in_ron(gl, doc.currency, rate);
  bool in_any = false, in_declared = false;
  std::vector<const DocLine*> openers;
  std::vector<Decimal> base_parts, vat_parts;
  for (const auto& [key, g] : groups) {
    openers.clear();
    base_parts.clear();
    vat_parts.clear();
    for (std::size_t i = 0; i < doc.lines.size(); ++i) {
      if (gl[i].category != key.category || ledger_keys[i] != key.rate_key) continue;
      const auto& l = doc.lines[i];
      auto at = std::find_if(openers.begin(), openers.end(), [&](const DocLine* o) { return same_group(*o, l); });
      if (at == openers.end()) {
        openers.push_back(&l);
        base_parts.push_back(l.base);
        vat_parts.push_back(l.vat);
      } else {
        const auto n = static_cast<std::size_t>(at - openers.begin());
        base_parts[n] += l.base;
        vat_parts[n] += l.vat;
      }
    }
    std::vector<Decimal> base_lei, vat_lei;
    if (openers.size() == 1) {
      base_lei = {g.base};
      vat_lei = {g.vat};
    } else {
      base_lei = ledger::split_in_ron(base_parts, doc.currency, rate);
      vat_lei = ledger::split_in_ron(vat_parts, doc.currency, rate);
    }
    for (std::size_t n = 0; n < openers.size(); ++n) {
      const DocLine& o = *openers[n];
      auto [it, fresh] = m.try_emplace(GroupKey{o.partner_cui, o.category, o.rate_key, art331_key(o)});
      if (fresh) {
        it->second.partner_name = o.partner_name;
        it->second.art331_code = o.art331_code;
        it->second.vat_registered = o.vat_registered;
      }
      if (it->second.last_doc != index) {
        it->second.last_doc = index;
        ++it->second.invoices;
      }
      in_any = true;
      in_declared = in_declared || declared_category(o.category);
      it->second.base += base_lei[n];
      it->second.vat += vat_lei[n];
    }
  }
  counts.all += in_any ? 1 : 0;
  counts.declared += in_declared ? 1 : 0;
}

// Every document of the side into `m`; the references of foreign documents
// without a usable rate (and with amounts) into `missing`.
DocCounts add_documents(GroupMap& m, const std::vector<Doc>& docs, std::vector<std::string>& missing) {
  DocCounts counts;
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const auto& doc = docs[i];
    const auto rate = ledger::usable_rate(doc.exchange_rate);
    if (ledger::lacks_usable_rate(doc.currency, rate)) {
      const bool any = std::any_of(doc.lines.begin(), doc.lines.end(),
                                   [](const DocLine& l) { return !l.base.is_zero() || !l.vat.is_zero(); });
      if (any && std::find(missing.begin(), missing.end(), doc.ref) == missing.end()) missing.push_back(doc.ref);
      continue;
    }
    add_document(m, doc, i, rate, counts);
  }
  return counts;
}

struct Side {
  std::vector<PartnerGroup> groups;
  std::string total_base, total_vat;
};

// The groups by key, then (stable) by their printed base, largest first.
Side side_of(const GroupMap& m, bool sales) {
  std::vector<const GroupMap::value_type*> by_key;
  by_key.reserve(m.size());
  for (const auto& e : m) by_key.push_back(&e);
  std::sort(by_key.begin(), by_key.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  struct Printed {
    Decimal base;
    PartnerGroup group;
  };
  std::vector<Printed> printed;
  printed.reserve(by_key.size());
  Side s;
  Decimal tb, tv;
  for (const auto* e : by_key) {
    const auto& [key, g] = *e;
    PartnerGroup p;
    p.partner_cui = std::get<0>(key);
    p.partner_name = g.partner_name;
    p.vat_category = std::get<1>(key);
    p.vat_rate = std::get<2>(key);
    p.invoice_count = g.invoices;
    p.base = dec_text(g.base);
    p.vat = dec_text(g.vat);
    if (sales) p.art331_code = g.art331_code;
    p.vat_registered = g.vat_registered;
    // Each total is what the form declares: a group the form leaves out (a
    // sale of K, Z, E, G, O; a purchase of K, E, Z, O, a foreign reverse
    // charge or an acquisition from a supplier not registered for VAT) is
    // listed beside it for the reconciliation alone.
    if (sales ? declared_category(p.vat_category) : declared_purchase(p)) {
      tb += g.base;
      tv += g.vat;
    }
    printed.push_back(Printed{g.base.round_dp(2), std::move(p)});
  }
  std::stable_sort(printed.begin(), printed.end(), [](const Printed& a, const Printed& b) { return a.base > b.base; });
  s.groups.reserve(printed.size());
  for (auto& p : printed) s.groups.push_back(std::move(p.group));
  s.total_base = dec_text(tb);
  s.total_vat = dec_text(tv);
  return s;
}

// The lines of one read into their documents, in the order the read gives
// them; each line's texts are moved, not copied.
template <class Line, class Make>
std::vector<Doc> by_document(std::vector<Line> lines, Make make) {
  std::vector<Doc> docs;
  std::unordered_map<std::string, std::size_t> at;
  for (auto& l : lines) {
    std::size_t n;
    if (!docs.empty() && docs.back().id == l.invoice_id) {
      n = docs.size() - 1;
    } else {
      auto [it, fresh] = at.try_emplace(l.invoice_id, docs.size());
      if (fresh) docs.push_back(Doc{l.invoice_id, std::move(l.ref), std::move(l.currency), l.exchange_rate, {}});
      n = it->second;
    }
    docs[n].lines.push_back(make(l));
  }
  return docs;
}

// A stored rate's key, read once per distinct text.
class RateKeys {
 public:
  const std::string& of(const std::string& text) {
    auto it = keys_.find(text);
    if (it == keys_.end()) it = keys_.emplace(text, rate_key(text)).first;
    return it->second;
  }

 private:
  std::unordered_map<std::string, std::string> keys_;
};

Json group_json(const PartnerGroup& g) {
  Json j = Json::object();
  j["partnerCui"] = g.partner_cui;
  j["partnerName"] = g.partner_name;
  j["vatCategory"] = g.vat_category;
  j["vatRate"] = g.vat_rate;
  j["invoiceCount"] = g.invoice_count;
  j["base"] = g.base;
  j["vat"] = g.vat;
  j["art331Code"] = g.art331_code ? Json(*g.art331_code) : Json(nullptr);
  return j;
}

Json groups_json(const std::vector<PartnerGroup>& gs) {
  Json a = Json::array();
  for (const auto& g : gs) a.push_back(group_json(g));
  return a;
}

}  // namespace

std::string rate_key(std::string_view stored) {
  const std::string t = text::trim(stored);
  if (t.empty()) return "0";
  auto d = Decimal::parse(t);
  if (!d) return "0";
  Decimal v = *d;
  if (v > Decimal() && v < Decimal::from_int(1)) v = v * Decimal::from_int(100);
  const auto whole = v.round_dp(0).to_int64();
  if (!whole) return "0";
  return std::to_string(*whole);
}

D394Data load_d394_data(db::Connection& conn, std::string_view company_id, std::string_view period_from,
                        std::string_view period_to) {
  const db::Company company = db::load_company(conn, company_id);
  D394Data d;
  d.company_cui = company.cui;
  d.period_from = std::string(period_from);
  d.period_to = std::string(period_to);

  std::vector<std::string> missing;
  RateKeys keys;
  GroupMap sales;
  auto sales_docs = by_document(invoicing::declared_sales_lines(conn, company_id, period_from, period_to),
                                      [&](invoicing::DeclaredSalesLine& l) {
                                        const bool registered =
                                            l.partner_vat_payer || written_as_vat_code(l.partner_cui);
                                        return DocLine{std::move(l.partner_cui), std::move(l.partner_name),
                                                       registered, l.category.value_or("S"), keys.of(l.rate_text),
                                                       l.rate, l.base, l.vat, std::move(l.art331_code)};
                                      });
  // A final invoice's settled advances come off its own figures, once, in
  // the month of the final invoice (Cod fiscal art. 287: the taxable amount
  // is reduced by the advance already declared): those it states on its face
  // and those settled after it was sent alike.
  // A credit note annulling such an invoice undoes its settlements: it
  // gives the advances back in its own month, as the ledger does.
  for (auto& doc : sales_docs) {
    if (doc.lines.empty()) continue;
    const DocLine first = doc.lines.front();
    auto add = [&](const advances::StatedAdvance& a, const Decimal& sign) {
      if (a.base.is_zero() && a.vat.is_zero()) return;
      const std::string rate_text = a.rate.normalized().to_string();
      doc.lines.push_back(DocLine{first.partner_cui, first.partner_name, first.vat_registered,
                                  a.rate.is_zero() ? "Z" : "S", keys.of(rate_text), a.rate, sign * a.base,
                                  sign * a.vat, std::nullopt});
    };
    for (const auto& a : advances::settlements_of_final(conn, company_id, doc.id)) add(a, Decimal::from_int(-1));
    const auto in_books = invoicing::issued_invoice_in_books(conn, doc.id);
    if (in_books && in_books->storno_of)
      for (const auto& a : advances::settlements_of_final(conn, company_id, *in_books->storno_of))
        add(a, Decimal::from_int(1));
  }
  const DocCounts sales_counts = add_documents(sales, sales_docs, missing);

  // A received invoice the books hold back for review (its payable at odds
  // with its lines) is neither booked nor deducted, and not declared either.
  std::set<std::string> held;
  for (const auto& h : invoicing::received_held_for_review(conn, company_id, period_from, period_to)) held.insert(h.id);
  d.purchase_invoice_count =
      static_cast<std::uint64_t>(invoicing::count_declared_received(conn, company_id, period_from, period_to, false)) -
      held.size();
  d.purchase_unparsed_count =
      static_cast<std::uint64_t>(invoicing::count_declared_received(conn, company_id, period_from, period_to, true));
  GroupMap purchases;
  auto purchase_docs =
      by_document(invoicing::declared_purchase_lines(conn, company_id, period_from, period_to),
                  [&](invoicing::DeclaredPurchaseLine& l) {
                    // The supplier's VAT registration as its invoice states it:
                    // a seller registered for VAT gives its "RO" code (BT-31).
                    const bool registered = written_as_vat_code(l.issuer_cui);
                    return DocLine{std::move(l.issuer_cui), std::move(l.issuer_name), registered,
                                   l.category.value_or("S"), keys.of(l.rate_text), l.rate, l.base, l.vat,
                                   std::nullopt};
                  });
  purchase_docs.erase(std::remove_if(purchase_docs.begin(), purchase_docs.end(),
                                     [&](const Doc& doc) { return held.count(doc.id) != 0; }),
                      purchase_docs.end());
  add_documents(purchases, purchase_docs, missing);
  if (!missing.empty()) throw AppError::validation(ledger::missing_rate_text(missing));

  // The count beside the total counts what the total does.
  d.invoice_count = sales_counts.declared;
  d.declared_sales_invoice_count = sales_counts.declared;

  Side s = side_of(sales, true);
  d.partners = std::move(s.groups);
  d.total_base = std::move(s.total_base);
  d.total_vat = std::move(s.total_vat);
  Side p = side_of(purchases, false);
  d.purchase_partners = std::move(p.groups);
  d.total_purchase_base = std::move(p.total_base);
  d.total_purchase_vat = std::move(p.total_vat);
  return d;
}

Json d394_data_json(const D394Data& d) {
  Json j = Json::object();
  j["companyCui"] = d.company_cui;
  j["periodFrom"] = d.period_from;
  j["periodTo"] = d.period_to;
  j["partners"] = groups_json(d.partners);
  j["totalBase"] = d.total_base;
  j["totalVat"] = d.total_vat;
  j["invoiceCount"] = d.invoice_count;
  j["declaredSalesInvoiceCount"] = d.declared_sales_invoice_count;
  j["purchasePartners"] = groups_json(d.purchase_partners);
  j["totalPurchaseBase"] = d.total_purchase_base;
  j["totalPurchaseVat"] = d.total_purchase_vat;
  j["purchaseInvoiceCount"] = d.purchase_invoice_count;
  j["purchaseUnparsedCount"] = d.purchase_unparsed_count;
  return j;
}

// ---- the declarant's entries ----------------------------------------------------------

namespace {

const Json* find_key(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

}  // namespace

CashRow CashRow::decode(const Json& v) {
  args::expect_object(v, "D394CashRow");
  CashRow r;
  r.cota = args::field<std::int64_t>(v, "cota");
  const std::pair<const char*, std::int64_t*> amounts[] = {
      {"bazaI1", &r.baza_i1},       {"tvaI1", &r.tva_i1},         {"bazaI2", &r.baza_i2},
      {"tvaI2", &r.tva_i2},         {"bazaFsl", &r.baza_fsl},     {"tvaFsl", &r.tva_fsl},
      {"bazaFslCod", &r.baza_fsl_cod}, {"tvaFslCod", &r.tva_fsl_cod}, {"bazaFsa", &r.baza_fsa},
      {"tvaFsa", &r.tva_fsa},       {"bazaFsai", &r.baza_fsai},   {"tvaFsai", &r.tva_fsai},
      {"bazaBfai", &r.baza_bfai},   {"tvaBfai", &r.tva_bfai}};
  for (const auto& [key, at] : amounts)
    if (find_key(v, key)) *at = args::field<std::int64_t>(v, key);
  return r;
}

Submission Submission::decode(const Json& v) {
  args::expect_object(v, "D394Submission");
  Submission s;
  s.tip_d394 = args::field<std::string>(v, "tipD394");
  auto flag = [&](const char* key, bool& out) {
    if (find_key(v, key)) out = args::field<bool>(v, key);
  };
  flag("sistemTva", s.sistem_tva);
  flag("opEfectuate", s.op_efectuate);
  s.caen = args::field<std::string>(v, "caen");
  s.telefon = args::field<std::string>(v, "telefon");
  s.den_r = args::field<std::string>(v, "denR");
  s.functie_reprez = args::field<std::string>(v, "functieReprez");
  s.adresa_r = args::field<std::string>(v, "adresaR");
  if (find_key(v, "tipIntocmit")) s.tip_intocmit = args::field<std::int32_t>(v, "tipIntocmit");
  s.den_intocmit = args::field<std::string>(v, "denIntocmit");
  if (find_key(v, "cifIntocmit")) s.cif_intocmit = args::field<std::int64_t>(v, "cifIntocmit");
  if (find_key(v, "calitateIntocmit"))
    s.calitate_intocmit = args::field<std::optional<std::string>>(v, "calitateIntocmit");
  flag("optiune", s.optiune);
  flag("prsAfiliat", s.prs_afiliat);
  flag("solicit", s.solicit);
  if (find_key(v, "nrBfI1")) s.nr_bf_i1 = args::field<std::int64_t>(v, "nrBfI1");
  if (find_key(v, "cashRows")) s.cash_rows = args::field<std::vector<CashRow>>(v, "cashRows");
  return s;
}

// ---- the declared period -----------------------------------------------------------

std::vector<std::string> declared_months(std::string_view tip, std::string_view from, std::string_view to) {
  const auto start = dates::parse_date(from);
  if (!start) throw AppError::validation("period_from '" + std::string(from) + "' nu este în formatul YYYY-MM-DD.");
  const auto end = dates::parse_date(to);
  if (!end) throw AppError::validation("period_to '" + std::string(to) + "' nu este în formatul YYYY-MM-DD.");
  int months = 0;
  if (tip == "L") months = 1;
  else if (tip == "T") months = 3;
  else if (tip == "S") months = 6;
  else if (tip == "A") months = 12;
  const unsigned m = static_cast<unsigned>(start->month());
  bool fits = months > 0 && start->day() == std::chrono::day{1} && (m - 1) % static_cast<unsigned>(months) == 0;
  if (fits) {
    const dates::Month first{start->year(), start->month()};
    const dates::Month last = first + std::chrono::months(months - 1);
    fits = *end == dates::month_bounds(last).last;
  }
  if (!fits)
    throw AppError::validation("Perioada " + std::string(from) + " – " + std::string(to) +
                               " nu corespunde tipului D394 «" + std::string(tip) + "».");
  std::vector<std::string> out;
  dates::Month mo{start->year(), start->month()};
  for (int i = 0; i < months; ++i, mo += std::chrono::months(1)) out.push_back(dates::to_text(mo));
  return out;
}

}  // namespace tavorin::decl::d394
