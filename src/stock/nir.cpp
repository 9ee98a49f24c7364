#include "stock/nir.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "support/log.h"
#include "db/row.h"
#include "ledger/journal_documents.h"
#include "ledger/journal_lines.h"
#include "ledger/journal_sources.h"
#include "ledger/posting.h"
#include "invoices/purchase_accounts.h"
#include "invoices/received_invoices.h"
#include "products/account_mappings.h"
#include "products/products.h"
#include "db/document_numbers.h"
#include "stock/nir_store.h"
#include "stock/stock_write.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/fiscal_constants.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/ro_forms.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "support/text_limits.h"

namespace tavorin::stock::nir {

using db::json_or_null;

// ---- JSON forms ---------------------------------------------------------------------

Json NirDocument::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["companyId"] = company_id;
  j["gestiuneId"] = gestiune_id;
  j["receivedInvoiceId"] = json_or_null(received_invoice_id);
  j["supplierName"] = json_or_null(supplier_name);
  j["supplierCui"] = json_or_null(supplier_cui);
  j["nirSeries"] = json_or_null(nir_series);
  j["nirNumber"] = nir_number;
  j["nirDate"] = nir_date;
  j["retailMode"] = retail_mode;
  j["status"] = status;
  j["comisieReceptie"] = json_or_null(comisie_receptie);
  j["observatii"] = json_or_null(observatii);
  j["createdAt"] = created_at;
  j["finalizedAt"] = json_or_null(finalized_at);
  if (currency) j["currency"] = *currency;
  if (exchange_rate) j["exchangeRate"] = *exchange_rate;
  return j;
}

Json NirLine::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["nirId"] = nir_id;
  j["productId"] = json_or_null(product_id);
  j["denumire"] = denumire;
  j["um"] = json_or_null(um);
  j["qty"] = qty;
  j["unitCost"] = unit_cost;
  j["vatRate"] = vat_rate;
  j["adaosPct"] = json_or_null(adaos_pct);
  j["valueCost"] = value_cost;
  j["valueAdaos"] = value_adaos;
  j["valueTvaNeex"] = value_tva_neex;
  j["pretAmanunt"] = pret_amanunt;
  j["lineNo"] = line_no;
  if (unit_cost_currency) j["unitCostCurrency"] = *unit_cost_currency;
  return j;
}

NirLineInput NirLineInput::decode(const Json& v) {
  args::expect_object(v, "NirLineInput");
  NirLineInput l;
  l.product_id = args::field<OptText>(v, "productId");
  l.denumire = args::field<std::string>(v, "denumire");
  l.um = args::field<OptText>(v, "um");
  l.qty = args::field<std::string>(v, "qty");
  l.unit_cost = args::field<std::string>(v, "unitCost");
  l.vat_rate = args::field<std::string>(v, "vatRate");
  l.adaos_pct = args::field<OptText>(v, "adaosPct");
  l.line_no = args::field<std::int64_t>(v, "lineNo");
  l.unit_cost_currency = args::field<OptText>(v, "unitCostCurrency");
  return l;
}

Json NirLineInput::to_json() const {
  Json j = Json::object();
  j["productId"] = json_or_null(product_id);
  j["denumire"] = denumire;
  j["um"] = json_or_null(um);
  j["qty"] = qty;
  j["unitCost"] = unit_cost;
  j["vatRate"] = vat_rate;
  j["adaosPct"] = json_or_null(adaos_pct);
  j["lineNo"] = line_no;
  if (unit_cost_currency) j["unitCostCurrency"] = *unit_cost_currency;
  return j;
}

NirInput NirInput::decode(const Json& v) {
  args::expect_object(v, "NirInput");
  NirInput in;
  in.gestiune_id = args::field<std::string>(v, "gestiuneId");
  in.received_invoice_id = args::field<OptText>(v, "receivedInvoiceId");
  in.supplier_name = args::field<OptText>(v, "supplierName");
  in.supplier_cui = args::field<OptText>(v, "supplierCui");
  in.nir_date = args::field<std::string>(v, "nirDate");
  in.retail_mode = args::field<std::optional<bool>>(v, "retailMode");
  in.comisie_receptie = args::field<OptText>(v, "comisieReceptie");
  in.observatii = args::field<OptText>(v, "observatii");
  in.lines = args::field<std::vector<NirLineInput>>(v, "lines");
  return in;
}

Json NirInput::to_json() const {
  Json j = Json::object();
  j["gestiuneId"] = gestiune_id;
  j["receivedInvoiceId"] = json_or_null(received_invoice_id);
  j["supplierName"] = json_or_null(supplier_name);
  j["supplierCui"] = json_or_null(supplier_cui);
  j["nirDate"] = nir_date;
  j["retailMode"] = retail_mode.value_or(false);
  j["comisieReceptie"] = json_or_null(comisie_receptie);
  j["observatii"] = json_or_null(observatii);
  Json lines = Json::array();
  for (const auto& l : this->lines) lines.push_back(l.to_json());
  j["lines"] = std::move(lines);
  if (currency) j["currency"] = *currency;
  if (exchange_rate) j["exchangeRate"] = *exchange_rate;
  return j;
}

// ---- pure rules -----------------------------------------------------------------------

namespace {

// Plain decimal text with an optional sign: "+2.50", "-1", "3.".
std::optional<Decimal> parse_plain(std::string_view s) {
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) return std::nullopt;
  }
  return Decimal::parse(s);
}

// Mantissa and exponent: the point moves by the exponent, digits kept exactly.
std::optional<Decimal> parse_scientific(std::string_view s) {
  const auto e = s.find_first_of("eE");
  if (e == std::string_view::npos) return std::nullopt;
  const auto mantissa = parse_plain(s.substr(0, e));
  if (!mantissa) return std::nullopt;
  std::string_view exp = s.substr(e + 1);
  bool neg = false;
  if (!exp.empty() && (exp.front() == '+' || exp.front() == '-')) {
    neg = exp.front() == '-';
    exp.remove_prefix(1);
  }
  if (exp.empty() || exp.size() > 3) return std::nullopt;
  int n = 0;
  for (char ch : exp) {
    if (ch < '0' || ch > '9') return std::nullopt;
    n = n * 10 + (ch - '0');
  }
  if (n > 56) return std::nullopt;
  std::string m = mantissa->abs().to_string();
  std::string digits;
  int scale = 0;
  if (const auto dot = m.find('.'); dot != std::string::npos) {
    digits = m.substr(0, dot) + m.substr(dot + 1);
    scale = static_cast<int>(m.size() - dot - 1);
  } else {
    digits = m;
  }
  scale += neg ? n : -n;
  if (scale < 0) {
    digits.append(static_cast<std::size_t>(-scale), '0');
    scale = 0;
  }
  if (scale > Decimal::kMaxScale) return std::nullopt;
  if (static_cast<int>(digits.size()) <= scale) digits.insert(0, static_cast<std::size_t>(scale - digits.size() + 1), '0');
  std::string text = mantissa->is_negative() ? "-" : "";
  text += scale == 0 ? digits : digits.substr(0, digits.size() - scale) + "." + digits.substr(digits.size() - scale);
  auto out = Decimal::parse(text);
  if (!out) return std::nullopt;
  return out->is_zero() ? Decimal() : *out;
}

// The two-place form of a computed value: one with two places or fewer stays
// as it is, a zero that carries more places is "0.00".
Decimal round_value(const Decimal& v, int natural_scale) {
  if (v.is_zero()) {
    if (natural_scale >= 2) return *Decimal::parse("0.00");
    if (natural_scale == 1) return *Decimal::parse("0.0");
    return Decimal();
  }
  return v.round_dp(2);
}

}  // namespace

Decimal parse_decimal_field(std::string_view text, std::string_view label) {
  const std::string trimmed = text::trim(text);
  if (!trimmed.empty()) {
    if (auto d = parse_plain(trimmed)) return *d;
    if (trimmed.find_first_of("eE") != std::string::npos)
      if (auto d = parse_scientific(trimmed)) return *d;
  }
  throw AppError::validation(std::string(label) + ": valoare numerică invalidă: '" + std::string(text) + "'");
}

LineValues compute_line_values(const Decimal& qty, const Decimal& unit_cost, const Decimal& vat_rate,
                               const std::optional<Decimal>& markup, bool retail_mode) {
  LineValues v;
  const Decimal cost = round_value(qty * unit_cost, qty.scale() + unit_cost.scale());
  v.value_cost = cost.to_string();
  if (retail_mode && markup) {
    const Decimal adaos = round_value((cost * *markup).div100(), cost.scale() + markup->scale());
    const Decimal base = cost + adaos;
    const Decimal tva = round_value((base * vat_rate).div100(), base.scale() + vat_rate.scale());
    v.value_adaos = adaos.to_string();
    v.value_tva_neex = tva.to_string();
    v.pret_amanunt = (base + tva).to_string();
  } else {
    v.value_adaos = v.value_tva_neex = v.pret_amanunt = "0";
  }
  return v;
}

// ---- creation ---------------------------------------------------------------------------

namespace {

std::string line_label(std::size_t n, std::string_view what) {
  return "Linia " + std::to_string(n) + " " + std::string(what);
}

OptText non_blank(const OptText& v) {
  if (!v || text::trim(*v).empty()) return std::nullopt;
  return v;
}

// The rate of a line, compared by value: "21", "21.00" and " 21" are the same
// rate. A rate the table holds as active is accepted on any day; one it holds
// as withdrawn only on the days the law still allowed it (19 % and 5 % before
// 2025-08-01). The rate stored is the table's own text of it.
Decimal accepted_vat_rate(const std::vector<store::VatRateRow>& rows, std::string_view typed,
                          std::string_view nir_date) {
  const std::string refusal = "Cotă TVA invalidă sau inactivă: '" + std::string(typed) + "'";
  const std::string trimmed = text::trim(typed);
  std::optional<Decimal> wanted = parse_plain(trimmed);
  if (!wanted) throw AppError::validation(refusal);
  for (const auto& r : rows) {
    const auto rate = Decimal::parse(text::trim(r.rate));
    if (!rate || *rate != *wanted) continue;
    if (r.active) return rate->normalized();
    const auto percent = rate->to_int64();
    if (percent && fiscal::vat_rate_window_on(nir_date, static_cast<int>(*percent)))
      return rate->normalized();
  }
  throw AppError::validation(refusal);
}

}  // namespace

namespace {

// The rate a note of this invoice is valued at: none for an invoice in lei,
// the invoice's own rate for one in another currency. A foreign invoice
// without a usable rate gives no note: its amounts are never stock in lei.
std::optional<Decimal> note_rate(const store::ReceivedInvoiceHead& h) {
  const auto r = ledger::booking_rate(h.currency, h.exchange_rate);
  if (!r)
    throw AppError::validation("Factura primită este în " + text::trim(h.currency) +
                               " și nu are curs de schimb: introduceți cursul pe pagina facturii, apoi faceți "
                               "recepția — NIR-ul intră în stoc în lei, la cursul facturii.");
  return *r;
}

// A line of a foreign invoice's note valued in lei at the rate: its unit cost
// in the currency times the rate, and the values made from it.
void value_in_lei(NirLine& l, const Decimal& rate, bool retail_mode, std::size_t n) {
  const std::string prefix = "Linia " + std::to_string(n);
  const Decimal foreign = parse_decimal_field(*l.unit_cost_currency, line_label(n, "cost unitar în valută"));
  const Decimal qty = parse_decimal_field(l.qty, line_label(n, "cantitate"));
  const Decimal vat = parse_decimal_field(l.vat_rate, line_label(n, "cotă TVA"));
  std::optional<Decimal> markup;
  if (l.adaos_pct && !text::trim(*l.adaos_pct).empty())
    markup = parse_decimal_field(*l.adaos_pct, line_label(n, "adaos %"));
  try {
    const Decimal unit_cost = (foreign * rate).normalized();
    const LineValues v = compute_line_values(qty, unit_cost, vat, markup, retail_mode);
    l.unit_cost = unit_cost.to_string();
    l.value_cost = v.value_cost;
    l.value_adaos = v.value_adaos;
    l.value_tva_neex = v.value_tva_neex;
    l.pret_amanunt = v.pret_amanunt;
  } catch (const support::DecimalOverflow&) {
    throw AppError::validation(prefix + ": valorile liniei depășesc limitele de calcul.");
  }
}

}  // namespace

NirDocument create_nir(db::Pool& pool, std::string_view company_id, const NirInput& in) {
  const std::string nir_date = text::trim(in.nir_date);
  if (!dates::parse_date(nir_date))
    throw AppError::validation("Data NIR invalidă: '" + in.nir_date +
                               "' — folosiți o dată calendaristică reală (AAAA-LL-ZZ).");
  if (text::trim(in.gestiune_id).empty()) throw AppError::validation("gestiune_id este obligatoriu.");
  text::check_max_chars(in.supplier_name, text::kMaxName, "Furnizor");
  text::check_max_chars(in.supplier_cui, text::kMaxDocNumber, "CUI furnizor");
  text::check_max_chars(in.comisie_receptie, text::kMaxNote, "Comisia de recepție");
  text::check_max_chars(in.observatii, text::kMaxNote, "Observații");
  for (std::size_t i = 0; i < in.lines.size(); ++i) {
    text::check_max_chars(in.lines[i].denumire, text::kMaxName, "Denumire (linia " + std::to_string(i + 1) + ")");
    text::check_max_chars(in.lines[i].um, text::kMaxSeries, "U.M. (linia " + std::to_string(i + 1) + ")");
  }

  NirDocument d;
  d.id = new_id();
  d.company_id = std::string(company_id);
  d.gestiune_id = in.gestiune_id;
  d.received_invoice_id = in.received_invoice_id;
  d.supplier_name = in.supplier_name;
  d.supplier_cui = in.supplier_cui;
  d.nir_date = nir_date;
  d.retail_mode = in.retail_mode.value_or(false);
  d.status = "draft";
  d.comisie_receptie = in.comisie_receptie;
  d.observatii = in.observatii;

  std::vector<NirLine> lines;
  {
    auto c = pool.acquire();
    if (!store::gestiune_in_company(*c, in.gestiune_id, company_id))
      throw AppError::validation("Gestiunea nu există sau nu aparține companiei.");
    if (in.lines.empty()) throw AppError::validation("NIR-ul trebuie să aibă cel puțin o linie.");
    const auto rates = vat_rates::catalogue_rates(*c);
    lines.reserve(in.lines.size());
    for (std::size_t i = 0; i < in.lines.size(); ++i) {
      const auto& li = in.lines[i];
      const std::size_t n = i + 1;
      const std::string prefix = "Linia " + std::to_string(n);
      const std::string denumire = text::trim(li.denumire);
      if (denumire.empty()) throw AppError::validation(prefix + ": denumirea este obligatorie.");
      const Decimal qty = parse_decimal_field(li.qty, line_label(n, "cantitate"));
      if (qty <= Decimal()) throw AppError::validation(prefix + ": cantitatea trebuie să fie > 0.");
      const Decimal unit_cost = parse_decimal_field(li.unit_cost, line_label(n, "preț unitar"));
      if (unit_cost < Decimal()) throw AppError::validation(prefix + ": prețul unitar nu poate fi negativ.");
      const Decimal rate = accepted_vat_rate(rates, li.vat_rate, nir_date);
      std::optional<Decimal> markup;
      if (li.adaos_pct && !text::trim(*li.adaos_pct).empty())
        markup = parse_decimal_field(*li.adaos_pct, line_label(n, "adaos %"));
      LineValues v;
      try {
        v = compute_line_values(qty, unit_cost, rate, markup, d.retail_mode);
      } catch (const support::DecimalOverflow&) {
        throw AppError::validation(prefix + ": valorile liniei depășesc limitele de calcul.");
      }
      NirLine l;
      l.id = new_id();
      l.nir_id = d.id;
      l.product_id = non_blank(li.product_id);
      l.denumire = denumire;
      l.um = non_blank(li.um);
      l.qty = qty.to_string();
      l.unit_cost = unit_cost.to_string();
      l.vat_rate = rate.to_string();
      if (markup) l.adaos_pct = markup->to_string();
      l.value_cost = v.value_cost;
      l.value_adaos = v.value_adaos;
      l.value_tva_neex = v.value_tva_neex;
      l.pret_amanunt = v.pret_amanunt;
      l.line_no = li.line_no;
      if (const auto foreign = non_blank(li.unit_cost_currency)) {
        const Decimal f = parse_decimal_field(*foreign, line_label(n, "cost unitar în valută"));
        if (f < Decimal()) throw AppError::validation(prefix + ": costul unitar în valută nu poate fi negativ.");
        l.unit_cost_currency = f.to_string();
      }
      lines.push_back(std::move(l));
    }
  }
  d.created_at = now_unix();

  auto c = pool.acquire_for_write();
  {
    db::Transaction tx(*c);
    const auto taken = store::take_nir_number(*c, company_id);
    if (!taken) throw AppError::not_found();
    if (taken->exhausted) throw AppError::validation(db::kDocumentNumbersExhausted);
    d.nir_number = taken->number;
    d.nir_series = taken->series;
    // What the note points to is the company's own, checked on this transaction.
    if (d.received_invoice_id && !text::trim(*d.received_invoice_id).empty()) {
      const auto head = store::received_invoice_head(*c, company_id, *d.received_invoice_id);
      if (!head) throw AppError::validation("Factura primită nu aparține companiei specificate.");
      // A foreign invoice's note is in lei at its rate: each line that carries
      // its cost in the currency is valued from it.
      if (const auto rate = note_rate(*head)) {
        d.currency = text::trim(head->currency);
        d.exchange_rate = rate->to_string();
        for (std::size_t i = 0; i < lines.size(); ++i)
          if (lines[i].unit_cost_currency) value_in_lei(lines[i], *rate, d.retail_mode, i + 1);
      } else {
        for (auto& l : lines) l.unit_cost_currency.reset();
      }
    } else {
      for (auto& l : lines) l.unit_cost_currency.reset();
    }
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].product_id && !store::product_stock_data(*c, text::trim(*lines[i].product_id), company_id))
        throw AppError::validation("Linia " + std::to_string(i + 1) +
                                   ": produsul ales nu există sau nu aparține companiei.");
    store::insert_nir_document(*c, d);
    for (const auto& l : lines) store::insert_nir_line(*c, l);
    tx.commit();
  }
  auto stored = store::load_nir_document(*c, company_id, d.id);
  if (!stored) throw AppError::not_found();
  return std::move(*stored);
}

namespace {


// The unit a reception note writes for the UN/ECE code of an invoice line.
std::string unit_text(const OptText& code) {
  static const std::map<std::string, std::string, std::less<>> kUnits = {
      {"H87", "buc"}, {"C62", "buc"}, {"XPP", "buc"}, {"KGM", "kg"},  {"GRM", "g"},   {"TNE", "t"},
      {"LTR", "l"},   {"MTR", "m"},   {"MTK", "mp"},  {"MTQ", "mc"},  {"HUR", "ora"}, {"DAY", "zi"},
      {"MON", "luna"}, {"SET", "set"}, {"KWH", "kWh"}, {"PR", "pereche"}, {"XBX", "cutie"}};
  if (!code) return "buc";
  const auto it = kUnits.find(text::ascii_upper(text::trim(*code)));
  return it == kUnits.end() ? "buc" : it->second;
}

// A VAT rate as the notes write it: "21", "9", "5.5" ("21.00" and "21" alike).
std::string rate_text(std::string_view stored) {
  const auto d = Decimal::parse(text::trim(stored));
  if (!d) return std::string(text::trim(stored));
  return d->normalized().to_string();
}

// The unit cost of a line: its price as the invoice states it, else the line's
// net amount over its quantity (six decimals).
std::string line_unit_cost(const db::ReceivedLine& l) {
  if (l.unit_price) {
    if (auto p = Decimal::parse(text::trim(*l.unit_price))) return p->to_string();
  }
  const auto amount = Decimal::parse(text::trim(l.line_amount));
  const auto qty = Decimal::parse(text::trim(l.quantity));
  if (!amount || !qty || qty->is_zero()) return "0.00";
  return Decimal::divide(*amount, *qty, 6).normalized().to_string();
}


}  // namespace

namespace {

// The accounts of goods a reception brings into stock: stock accounts
// themselves, and the expenses that a stocked good's receipt moves onto its
// stock account (materials, goods, packaging). Any other account (transport
// 624, rent 612, energy 605, non-stocked materials 604) is a service.
bool goods_account(std::string_view account) {
  const std::string a = text::trim(account);
  if (a.size() < 3) return false;
  if (a[0] == '3') return true;
  for (const char* p : {"601", "602", "603", "606", "607", "608"})
    if (a.compare(0, 3, p) == 0) return true;
  return false;
}

}  // namespace

std::vector<ReceivableLine> receivable_lines(db::Connection& c, std::string_view company_id,
                                             std::string_view received_invoice_id, std::string_view issuer_cui) {
  invoicing::PurchaseAccounts accounts(c, std::string(company_id));
  return receivable_lines(c, company_id, accounts, received_invoice_id, issuer_cui);
}

std::vector<ReceivableLine> receivable_lines(db::Connection& c, std::string_view company_id,
                                             invoicing::PurchaseAccounts& accounts,
                                             std::string_view received_invoice_id, std::string_view issuer_cui) {
  std::vector<ReceivableLine> out;
  for (auto& l : accounts.lines(received_invoice_id, issuer_cui)) {
    ReceivableLine r;
    // The account the invoice books the line on decides first: what it books
    // as an expense that is no stock (624, 628) never enters stock, so the
    // stock and the ledger stay one figure. A product's own account is the
    // one its stock is booked against.
    if (l.source != invoicing::AccountSource::Product && !goods_account(l.account)) continue;
    if (l.product_id) {
      // Then the product: a service holds no stock.
      if (!db::product_accounts(c, company_id, *l.product_id).uses_stock) continue;
      r.product_id = l.product_id;
    }
    r.line = std::move(l.line);
    out.push_back(std::move(r));
  }
  return out;
}

namespace {

// What the finalised notes of an invoice took into stock, and what is left
// of its goods for another note.
struct LeftToReceive {
  // The goods lines with the quantity still to receive; a line received whole
  // is left out.
  std::vector<ReceivableLine> lines;
  // The finalised notes made from the invoice, as named ("NIR 3 din 31.12.2026").
  std::vector<std::string> notes;
};

// A note's line is counted against the invoice's line it came from: the line
// naming the same product first, then the line of the same name; what is
// left of the note's lines goes to the invoice's lines that name no product,
// in their order, as a note proposed from the invoice lists them (their
// product is chosen on the note). A product the invoice names is counted only
// against its own lines: what was received of it beyond them (received again,
// on the user's say) leaves the invoice's other goods to receive.
LeftToReceive left_to_receive(db::Connection& c, std::string_view company_id, std::string_view invoice_id,
                              std::vector<ReceivableLine> goods) {
  LeftToReceive out;
  struct Taken {
    std::string product, name;
    Decimal qty;
  };
  std::vector<Taken> taken;
  for (const auto& id : store::notes_of_received_invoice(c, company_id, invoice_id)) {
    const auto doc = store::load_nir_document(c, company_id, id);
    if (!doc || doc->status != "finalized") continue;
    const std::string series = doc->nir_series ? text::trim(*doc->nir_series) : std::string();
    out.notes.push_back(ledger::document_name(
        {.number = "NIR " + (series.empty() ? "" : series + "-") + std::to_string(doc->nir_number), .date = doc->nir_date}));
    for (const auto& l : store::load_nir_lines(c, id))
      taken.push_back({l.product_id ? text::trim(*l.product_id) : std::string(), text::search_fold(l.denumire),
                       support::parse_decimal_or_zero(text::trim(l.qty))});
  }
  if (out.notes.empty()) {
    out.lines = std::move(goods);
    return out;
  }
  std::set<std::string> named;
  for (const auto& g : goods)
    if (g.product_id) named.insert(text::trim(*g.product_id));
  std::vector<Decimal> left;
  for (const auto& g : goods) left.push_back(support::parse_decimal_or_zero(text::trim(g.line.quantity)));
  const auto take = [&](std::size_t i, Taken& t) {
    const Decimal n = t.qty < left[i] ? t.qty : left[i];
    left[i] -= n;
    t.qty -= n;
  };
  for (std::size_t i = 0; i < goods.size(); ++i)
    for (auto& t : taken)
      if (goods[i].product_id && !t.qty.is_zero() && t.product == text::trim(*goods[i].product_id)) take(i, t);
  for (auto& t : taken)
    if (named.count(t.product)) t.qty = Decimal();
  for (std::size_t i = 0; i < goods.size(); ++i)
    for (auto& t : taken)
      if (!t.qty.is_zero() && !left[i].is_zero() && t.name == text::search_fold(goods[i].line.name)) take(i, t);
  for (std::size_t i = 0; i < goods.size(); ++i)
    for (auto& t : taken)
      if (!goods[i].product_id && !t.qty.is_zero() && !left[i].is_zero()) take(i, t);
  for (std::size_t i = 0; i < goods.size(); ++i) {
    if (left[i].is_negative() || left[i].is_zero()) continue;
    ReceivableLine r = std::move(goods[i]);
    r.line.quantity = left[i].normalized().to_string();
    out.lines.push_back(std::move(r));
  }
  return out;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

}  // namespace

std::vector<std::string> nir_source_ids(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  invoicing::PurchaseAccounts accounts(*c, std::string(company_id));
  std::vector<std::string> out;
  for (const auto& h : store::received_heads(*c, company_id)) {
    // Stored without its lines, an invoice is received by its VAT lines, and
    // whole by its first finalised note; with them, while a goods line has a
    // quantity that no finalised note received.
    const bool has_lines = !db::list_received_lines(*c, h.id).empty();
    const bool offered =
        has_lines ? !left_to_receive(*c, company_id, h.id, receivable_lines(*c, company_id, accounts, h.id, h.issuer_cui))
                         .lines.empty()
                  : !store::received_vat_lines(*c, h.id).empty() && left_to_receive(*c, company_id, h.id, {}).notes.empty();
    if (offered) out.push_back(h.id);
  }
  tx.commit();
  return out;
}

NirInput nir_from_received_invoice(db::Pool& pool, std::string_view company_id,
                                   std::string_view received_invoice_id) {
  auto c = pool.acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  const auto head = store::received_invoice_head(*c, company_id, received_invoice_id);
  if (!head) throw AppError::not_found();
  const auto rate = note_rate(*head);
  const auto vat = store::received_vat_lines(*c, received_invoice_id);
  // The invoice's own lines, as its XML gave them, each with the product its
  // journal books it on (the user's choice on the invoice's page, else the
  // product its code or name matches); its services stay out of the note.
  const bool has_lines = !db::list_received_lines(*c, received_invoice_id).empty();
  const auto all_goods = receivable_lines(*c, company_id, received_invoice_id, head->issuer_cui);
  const bool any_goods = !all_goods.empty();
  // Only what its finalised notes have not received yet is proposed again.
  const LeftToReceive left = left_to_receive(*c, company_id, received_invoice_id, all_goods);
  const auto& goods = left.lines;
  std::map<std::string, db::Product> products;
  for (const auto& g : goods)
    if (g.product_id && !products.count(*g.product_id))
      products.emplace(*g.product_id, db::get_product_row(*c, *g.product_id, company_id));
  tx.commit();
  if (!has_lines && vat.empty())
    throw AppError::validation("Factura primită nu are linii cu care să se completeze NIR-ul.");
  if (has_lines && !any_goods)
    throw AppError::validation(
        "Factura primită are doar servicii (de exemplu transport): nu are bunuri de recepționat într-un NIR.");
  if ((has_lines && goods.empty()) || (!has_lines && !left.notes.empty()))
    throw AppError::validation("Marfa facturii primite a fost recepționată integral pe " + joined(left.notes) +
                               ": nu a rămas nimic de recepționat pe un NIR nou.");
  NirInput out;
  out.gestiune_id = "";
  out.received_invoice_id = std::string(received_invoice_id);
  out.supplier_name = head->issuer_name;
  out.supplier_cui = head->issuer_cui;
  out.nir_date = head->issue_date;
  out.retail_mode = false;
  if (rate) {
    out.currency = text::trim(head->currency);
    out.exchange_rate = rate->to_string();
  }
  // A cost in the invoice's currency: the lei cost at its rate beside it.
  auto set_cost = [&](NirLineInput& l, const std::string& cost) {
    if (!rate) {
      l.unit_cost = cost;
      return;
    }
    l.unit_cost_currency = cost;
    const auto foreign = Decimal::parse(cost);
    l.unit_cost = foreign ? (*foreign * *rate).normalized().to_string() : cost;
  };
  std::int64_t n = 0;
  for (const auto& g : goods) {
    const auto& d = g.line;
    NirLineInput l;
    const db::Product* p = g.product_id ? &products.at(*g.product_id) : nullptr;
    if (p) l.product_id = p->id;
    l.denumire = p ? p->name : std::string(text::trim(d.name));
    l.um = p ? p->unit : unit_text(d.unit_code);
    l.qty = std::string(text::trim(d.quantity));
    set_cost(l, line_unit_cost(d));
    l.vat_rate = d.vat_rate ? rate_text(*d.vat_rate) : (p ? rate_text(p->vat_rate) : "0");
    l.line_no = ++n;
    out.lines.push_back(std::move(l));
  }
  // An invoice stored without its lines: one line per VAT rate.
  for (std::size_t i = 0; !has_lines && i < vat.size(); ++i) {
    NirLineInput l;
    l.denumire = "Marfă recepție (TVA " + vat[i].vat_rate + "%)";
    l.um = "buc";
    l.qty = "1.000000";
    set_cost(l, vat[i].base_amount);
    l.vat_rate = vat[i].vat_rate;
    l.line_no = ++n;
    out.lines.push_back(std::move(l));
  }
  return out;
}

// ---- reading ----------------------------------------------------------------------------

std::vector<NirDocument> list_nir(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  return store::list_nir(*c, company_id);
}

Json list_nir_json(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  const auto docs = store::list_nir(*c, company_id);
  const auto values = store::nir_cost_values(*c, company_id);
  tx.commit();
  Json out = Json::array();
  for (const auto& d : docs) {
    Json j = d.to_json();
    const auto v = values.find(d.id);
    j["valueCost"] = (v == values.end() ? Decimal{} : v->second).round_dp(2).to_fixed(2);
    out.push_back(std::move(j));
  }
  return out;
}

NirWithLines get_nir(db::Pool& pool, std::string_view company_id, std::string_view nir_id) {
  auto c = pool.acquire();
  db::Transaction tx(*c, db::Transaction::Mode::Deferred);
  auto d = store::load_nir_document(*c, company_id, nir_id);
  if (!d) throw AppError::not_found();
  NirWithLines out{std::move(*d), store::load_nir_lines(*c, nir_id)};
  tx.commit();
  return out;
}

// ---- finalisation -----------------------------------------------------------------------

namespace {

constexpr const char* kLogTarget = "rovendra_desktop_lib::db::nir";

// What the stocked lines add to the note's own journal, by account.
struct JournalSums {
  std::map<std::string, Decimal> expense;          // without invoice: expense account → cost
  Decimal expense_total;
  // With invoice: the cost moved from the account the invoice booked the
  // product on (607 for a line matched to nothing) to the product's expense account.
  std::map<std::string, Decimal> reclassified;        // expense account → cost
  std::map<std::string, Decimal> reclassified_from;   // the invoice's account → cost
  Decimal reclassified_total;
  std::map<std::string, std::pair<Decimal, Decimal>> retail;  // stock account → (markup, VAT)
  Decimal markup_total, vat_total;
  bool stocked = false;
};

// A stored value read leniently: what does not parse counts as 0.
Decimal stored_value(const std::string& text) {
  try {
    return parse_decimal_field(text, "");
  } catch (const AppError&) {
    return Decimal();
  }
}

std::vector<ledger::GlPostingLine> journal_lines(const JournalSums& s) {
  std::vector<ledger::GlPostingLine> out;
  const Decimal zero;
  if (s.expense_total > zero) {
    for (const auto& [account, sum] : s.expense)
      if (sum > zero) out.push_back({account, sum, zero});
    out.push_back({"408", zero, s.expense_total});
  }
  if (s.reclassified_total > zero) {
    for (const auto& [account, sum] : s.reclassified)
      if (sum > zero) out.push_back({account, sum, zero});
    for (const auto& [account, sum] : s.reclassified_from)
      if (sum > zero) out.push_back({account, zero, sum});
  }
  if (s.markup_total > zero || s.vat_total > zero) {
    for (const auto& [account, pair] : s.retail)
      if (pair.first + pair.second > zero) out.push_back({account, pair.first + pair.second, zero});
    if (s.markup_total > zero) out.push_back({"378", zero, s.markup_total});
    if (s.vat_total > zero) out.push_back({"4428", zero, s.vat_total});
  }
  return out;
}

// The stock row of one stocked line: a receipt into the note's location at its
// date, with the quantity and unit cost as stored and the line's value at
// cost as its stated value (what the note books); the write values it and
// books its STOCK journal when it finishes. The row bears the line's id, so
// that a new rate of the note's invoice values it again in its place.
void receive_line(StockWrite& w, const NirDocument& doc, const std::string& product, const NirLine& l) {
  StockMovementInput in;
  in.company_id = doc.company_id;
  in.product_id = product;
  in.entry_date = doc.nir_date;
  in.qty = l.qty;
  in.unit_cost = l.unit_cost;
  in.doc_type = "NIR";
  in.doc_ref = doc.id;
  in.gestiune_id = doc.gestiune_id;
  in.id = l.id;
  if (auto v = Decimal::parse(text::trim(l.value_cost))) in.stated_value = *v;
  record_movement(w, in, Dir::In);
}

// What the note's stocked lines book, each stocked line given to `each` with its product.
template <class F>
JournalSums note_sums(db::Connection& c, const NirDocument& doc, const std::vector<NirLine>& lines, F&& each) {
  JournalSums sums;
  const bool has_invoice = doc.received_invoice_id.has_value();
  // The account the linked invoice booked each product's line on: a line
  // matched to the product is already on its expense account.
  std::map<std::string, std::string> invoice_accounts;
  if (has_invoice)
    if (const auto head = store::received_invoice_head(c, doc.company_id, *doc.received_invoice_id)) {
      invoicing::PurchaseAccounts accounts(c, doc.company_id);
      for (const auto& l : accounts.lines(head->id, head->issuer_cui))
        if (l.product_id && (l.source == invoicing::AccountSource::Product || goods_account(l.account)))
          invoice_accounts.emplace(*l.product_id, l.account);
    }
  for (const auto& l : lines) {
    const std::string product = l.product_id ? text::trim(*l.product_id) : std::string();
    if (product.empty()) continue;
    const auto data =
        store::product_stock_data(c, product, doc.company_id).value_or(store::ProductStockData{"marfa", "371"});
    if (!db::find_account_mapping(c, doc.company_id, data.product_type).uses_stock) {
      log::debug(kLogTarget, "NIR " + doc.id + ": linia '" + l.denumire + "' este serviciu — omisă din stoc.");
      continue;
    }
    // The product's stock account and its type's expense account: raw
    // materials 301/601, finished products 345/711, goods 371/607.
    const auto accounts = db::product_accounts(c, doc.company_id, product);
    const std::string& expense_account = accounts.expense_account;
    const Decimal cost = stored_value(l.value_cost);

    each(product, l);

    if (!has_invoice) {
      sums.expense[expense_account] += cost;
      sums.expense_total += cost;
    } else {
      const auto booked = invoice_accounts.find(product);
      const std::string from = booked == invoice_accounts.end() ? "607" : booked->second;
      if (expense_account != from) {
        sums.reclassified[expense_account] += cost;
        sums.reclassified_from[from] += cost;
        sums.reclassified_total += cost;
      }
    }
    if (doc.retail_mode) {
      const Decimal markup = stored_value(l.value_adaos);
      const Decimal vat = stored_value(l.value_tva_neex);
      auto& pair = sums.retail[accounts.stock_account];
      pair.first += markup;
      pair.second += vat;
      sums.markup_total += markup;
      sums.vat_total += vat;
    }
    sums.stocked = true;
  }
  return sums;
}

// The note's own journal, replaced whole; none when its lines book nothing.
void post_note_journal(db::Connection& c, const NirDocument& doc, const JournalSums& sums) {
  const auto jl = sums.stocked ? journal_lines(sums) : std::vector<ledger::GlPostingLine>{};
  if (jl.empty()) {
    // A journal that an interrupted finalisation of an older version left
    // behind belongs to nothing once the note is finalised without one.
    if (const auto date = ledger::source_journal_date(c, doc.company_id, "NIR", doc.id)) {
      ledger::ensure_period_unlocked(c, doc.company_id, *date, "nota contabilă nu poate fi postată");
      ledger::delete_source_journal(c, doc.company_id, "NIR", doc.id);
    }
    return;
  }
  ledger::GlPosting header;
  header.company_id = doc.company_id;
  header.journal_id = "NIR";
  header.journal_type = "NIR";
  header.source_type = "NIR";
  header.source_id = doc.id;
  header.transaction_date = doc.nir_date;
  header.description = "Recepție NIR " + std::to_string(doc.nir_number);
  ledger::post_gl_journal(c, header, jl);
}

// The lei values of a foreign invoice's note at the invoice's rate now: the
// lines that carry a foreign cost valued again and stored, the note's rate
// with them. Answers the lines whose lei cost changed. Refused (note_rate)
// when the invoice has no usable rate and a line needs one.
std::vector<std::string> value_note_at_invoice_rate(db::Connection& c, NirDocument& doc, std::vector<NirLine>& lines) {
  std::vector<std::string> changed;
  if (!doc.received_invoice_id) return changed;
  const bool foreign_lines =
      std::any_of(lines.begin(), lines.end(), [](const NirLine& l) { return l.unit_cost_currency.has_value(); });
  if (!foreign_lines) return changed;
  const auto head = store::received_invoice_head(c, doc.company_id, *doc.received_invoice_id);
  if (!head) return changed;
  const auto rate = note_rate(*head);
  if (!rate) return changed;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto& l = lines[i];
    if (!l.unit_cost_currency) continue;
    const std::string before = l.unit_cost, before_value = l.value_cost;
    value_in_lei(l, *rate, doc.retail_mode, i + 1);
    if (l.unit_cost == before && l.value_cost == before_value) continue;
    store::set_line_cost(c, l);
    changed.push_back(l.id);
  }
  doc.currency = text::trim(head->currency);
  doc.exchange_rate = rate->to_string();
  store::set_note_rate(c, doc.id, doc.currency, doc.exchange_rate);
  return changed;
}

// The first of the note's lines whose product its invoice books only on an
// account that is no stock (a line set to 624 on the invoice's page): its
// index and that account. None for a note without an invoice.
struct SpentLine {
  std::size_t index = 0;
  std::string account;
};
std::optional<SpentLine> line_booked_as_expense(db::Connection& c, const NirDocument& doc,
                                                const std::vector<NirLine>& lines) {
  if (!doc.received_invoice_id) return std::nullopt;
  const auto head = store::received_invoice_head(c, doc.company_id, *doc.received_invoice_id);
  if (!head) return std::nullopt;
  std::map<std::string, std::string> expense_only;  // product → the account the invoice books it on
  std::set<std::string> stocked;
  invoicing::PurchaseAccounts accounts(c, doc.company_id);
  for (const auto& l : accounts.lines(head->id, head->issuer_cui)) {
    if (!l.product_id) continue;
    if (l.source == invoicing::AccountSource::Product || goods_account(l.account))
      stocked.insert(*l.product_id);
    else
      expense_only.emplace(*l.product_id, l.account);
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string product = lines[i].product_id ? text::trim(*lines[i].product_id) : std::string();
    const auto it = expense_only.find(product);
    if (it != expense_only.end() && !stocked.count(product)) return SpentLine{i, it->second};
  }
  return std::nullopt;
}

// Each product's quantity on the invoice and what its other finalised notes received.
struct Received {
  Decimal invoiced, before;
  std::string name;
};

// The products this note would receive again beyond the invoice's quantity,
// as "Furnir: 100 din 100 recepționate deja".
std::vector<std::string> received_again(db::Connection& c, const NirDocument& doc, const std::vector<NirLine>& lines) {
  std::vector<std::string> out;
  if (!doc.received_invoice_id) return out;
  const auto head = store::received_invoice_head(c, doc.company_id, *doc.received_invoice_id);
  if (!head) return out;
  std::map<std::string, Received> by_product;
  for (const auto& r : receivable_lines(c, doc.company_id, head->id, head->issuer_cui))
    if (r.product_id) by_product[*r.product_id].invoiced += support::parse_decimal_or_zero(text::trim(r.line.quantity));
  bool earlier = false;
  for (const auto& id : store::notes_of_received_invoice(c, doc.company_id, head->id)) {
    if (id == doc.id) continue;
    const auto other = store::load_nir_document(c, doc.company_id, id);
    if (!other || other->status != "finalized") continue;
    earlier = true;
    for (const auto& l : store::load_nir_lines(c, id))
      if (l.product_id) {
        auto& r = by_product[text::trim(*l.product_id)];
        r.before += stored_value(l.qty);
        r.name = l.denumire;
      }
  }
  if (!earlier) return out;
  std::map<std::string, Decimal> now;
  std::map<std::string, std::string> names;
  for (const auto& l : lines)
    if (l.product_id) {
      now[text::trim(*l.product_id)] += stored_value(l.qty);
      names[text::trim(*l.product_id)] = l.denumire;
    }
  for (const auto& [product, qty] : now) {
    // Only what the invoice itself names as this product is counted against it.
    const auto it = by_product.find(product);
    if (it == by_product.end() || it->second.before.is_zero() || it->second.invoiced.is_zero()) continue;
    if (it->second.before + qty > it->second.invoiced)
      out.push_back(names[product] + ": " + support::ro_number(it->second.before) + " din " +
                    support::ro_number(it->second.invoiced) + " recepționate deja");
  }
  return out;
}

}  // namespace

NirDocument finalize_nir_document(db::Pool& pool, std::string_view company_id, std::string_view nir_id,
                                  bool confirm_received_again) {
  auto c = pool.acquire_for_write();
  db::Transaction tx(*c);
  auto doc = store::load_nir_document(*c, company_id, nir_id);
  if (!doc) throw AppError::not_found();
  if (doc->status != "draft") throw AppError::validation("NIR-ul este deja finalizat.");
  const std::int64_t now = now_unix();
  // The claim comes first: under the write lock the status cannot change
  // before the commit, and a finalisation waiting behind this one reads the
  // note as finalized.
  if (store::mark_finalized(*c, company_id, nir_id, now) == 0)
    throw AppError::validation("NIR-ul este deja finalizat.");

  auto lines = store::load_nir_lines(*c, nir_id);
  StockWrite w(*c);
  // Rows an interrupted finalisation of an older version left behind go first;
  // the write values their pairs again and removes their journals.
  w.remove_doc_rows(company_id, nir_id);

  // Checking pass: every line names a product of the company and every stored figure reads.
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& l = lines[i];
    const std::string product = l.product_id ? text::trim(*l.product_id) : std::string();
    const std::string n = std::to_string(i + 1);
    // Goods with no product would be received on paper only: no stock row, no journal.
    if (product.empty())
      throw AppError::validation("Linia " + n + " („" + l.denumire +
                                 "”) nu are articol: alegeți articolul din catalog, altfel marfa nu intră în stoc.");
    if (!store::product_stock_data(*c, product, company_id))
      throw AppError::validation("Linia " + n + " („" + l.denumire + "”): produsul ales nu există sau nu aparține companiei.");
    parse_decimal_field(l.qty, "Linia " + n + " cantitate");
    parse_decimal_field(l.unit_cost, "Linia " + n + " cost unitar");
  }
  // A product the note's invoice books only as an expense that is no stock
  // (a line set to 624 on the invoice's page) is not received by its note:
  // the stock would grow while the ledger holds the cost as spent.
  if (const auto spent = line_booked_as_expense(*c, *doc, lines))
    throw AppError::validation("Linia " + std::to_string(spent->index + 1) + " („" + lines[spent->index].denumire +
                               "”): factura o înregistrează în contul " + spent->account +
                               ", care nu este un cont de stoc — scoateți linia din NIR sau alegeți pe factură "
                               "un cont de stoc.");
  // A foreign invoice's note enters stock in lei at the invoice's rate as it
  // stands now, and never without one.
  if (doc->received_invoice_id)
    if (const auto head = store::received_invoice_head(*c, company_id, *doc->received_invoice_id)) note_rate(*head);
  value_note_at_invoice_rate(*c, *doc, lines);
  if (!confirm_received_again)
    if (const auto again = received_again(*c, *doc, lines); !again.empty()) {
      std::string list;
      for (const auto& a : again) list += (list.empty() ? "" : "; ") + a;
      throw AppError::validation(std::string(kReceivedAgainText) + " " + list + ".");
    }

  const JournalSums sums =
      note_sums(*c, *doc, lines, [&](const std::string& product, const NirLine& l) { receive_line(w, *doc, product, l); });
  test_hooks::pause_point("nir.finalize.before_valuation");
  w.finish();
  test_hooks::pause_point("nir.finalize.after_stock");
  post_note_journal(*c, *doc, sums);
  test_hooks::pause_point("nir.finalize.before_commit");
  tx.commit();

  auto out = store::load_nir_document(*c, company_id, nir_id);
  if (!out) throw AppError::not_found();
  return std::move(*out);
}

void revalue_notes_of_received_invoice(db::Connection& c, std::string_view company_id,
                                       std::string_view received_invoice_id) {
  db::require_transaction(c, "revalue_notes_of_received_invoice");
  const auto head = store::received_invoice_head(c, company_id, received_invoice_id);
  if (!head || !ledger::booking_rate(head->currency, head->exchange_rate)) return;
  for (const auto& id : store::notes_of_received_invoice(c, company_id, received_invoice_id)) {
    auto doc = store::load_nir_document(c, company_id, id);
    if (!doc) continue;
    auto lines = store::load_nir_lines(c, id);
    const auto changed = value_note_at_invoice_rate(c, *doc, lines);
    if (changed.empty() || doc->status != "finalized") continue;
    // The note's rows take their new cost in their place on the card; what
    // was issued from them since is valued again with them.
    StockWrite w(c);
    for (const auto& l : lines)
      if (std::find(changed.begin(), changed.end(), l.id) != changed.end())
        w.set_receipt_cost(company_id, l.id, parse_decimal_field(l.unit_cost, "cost unitar"),
                           Decimal::parse(text::trim(l.value_cost)));
    w.finish();
    post_note_journal(c, *doc, note_sums(c, *doc, lines, [](const std::string&, const NirLine&) {}));
  }
}

namespace {

// A note's number as the user sees it: "12", or "A-12" in a series.
std::string note_number(const NirDocument& d) {
  const std::string series = d.nir_series ? text::trim(*d.nir_series) : std::string();
  return (series.empty() ? "" : series + "-") + std::to_string(d.nir_number);
}

}  // namespace

void follow_received_line_choices(db::Connection& c, std::string_view company_id,
                                  std::string_view received_invoice_id) {
  db::require_transaction(c, "follow_received_line_choices");
  for (const auto& id : store::notes_of_received_invoice(c, company_id, received_invoice_id)) {
    const auto doc = store::load_nir_document(c, company_id, id);
    if (!doc || doc->status != "finalized") continue;
    const auto lines = store::load_nir_lines(c, id);
    if (const auto spent = line_booked_as_expense(c, *doc, lines)) {
      throw AppError::validation("„" + lines[spent->index].denumire + "” a intrat în stoc prin NIR " + note_number(*doc) +
                                 ": contul " + spent->account +
                                 " nu este un cont de stoc — alegeți un cont de stoc pentru această linie.");
    }
    // The cost the note moves to its products' accounts comes from the
    // accounts the invoice books them on now; a journal that stays as it is
    // is left alone (its month may be closed).
    const JournalSums sums = note_sums(c, *doc, lines, [](const std::string&, const NirLine&) {});
    const auto now = sums.stocked ? journal_lines(sums) : std::vector<ledger::GlPostingLine>{};
    using Entry = std::tuple<std::string, std::string, std::string>;
    std::multiset<Entry> wanted, stored;
    for (const auto& l : now) wanted.emplace(l.account_code, l.debit.to_fixed(2), l.credit.to_fixed(2));
    if (const auto kept = ledger::source_journal_lines(c, company_id, "NIR", id))
      for (const auto& l : *kept) stored.emplace(l.account_code, l.debit.to_fixed(2), l.credit.to_fixed(2));
    if (wanted == stored) continue;
    // A good the note received from a line that now names another product
    // would leave the note's cost on an account nothing books: the line keeps
    // its product while the note stands.
    std::set<std::string> invoiced;
    if (const auto head = store::received_invoice_head(c, company_id, received_invoice_id)) {
      invoicing::PurchaseAccounts accounts(c, std::string(company_id));
      for (const auto& l : accounts.lines(head->id, head->issuer_cui))
        if (l.product_id) invoiced.insert(*l.product_id);
    }
    for (const auto& l : lines)
      if (l.product_id && !invoiced.count(text::trim(*l.product_id)))
        throw AppError::validation("„" + l.denumire + "” a intrat în stoc prin NIR " + note_number(*doc) +
                                   " din această factură: articolul liniei nu se mai poate schimba.");
    post_note_journal(c, *doc, sums);
  }
}

namespace {

// The register names a reception note by its number, day and supplier; the
// stock card and the stock journals take its number and day, their own words.
std::map<std::string, ledger::JournalDocument> nir_documents(db::Connection& c, std::string_view company_id,
                                                             const std::vector<std::string>& ids) {
  std::map<std::string, ledger::JournalDocument> out;
  for (const auto& id : ids) {
    const auto d = store::load_nir_document(c, company_id, id);
    if (!d) continue;
    ledger::JournalDocument doc;
    const std::string series = d->nir_series ? text::trim(*d->nir_series) : std::string();
    doc.number = (series.empty() ? "" : series + "-") + std::to_string(d->nir_number);
    doc.date = d->nir_date;
    doc.partner = d->supplier_name.value_or("");
    // The note's own journal by its full number and day, as its stock lines
    // read ("Recepție NIR 1 din 05.03.2026"); the stored text has neither the
    // series nor the day.
    doc.explanation = "Recepție " + ledger::document_name({.number = "NIR " + doc.number, .date = doc.date});
    out.emplace(id, std::move(doc));
  }
  return out;
}

const ledger::JournalDocumentRegistrar kDocuments({"NIR"}, nir_documents);

}  // namespace

}  // namespace tavorin::stock::nir
