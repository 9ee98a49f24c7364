// Delivery notes: the draft with its lines and totals, the issue (goods out of
// stock; the sale on 418 / revenue / 4428 and the cost of goods by stock
// account), and the link to the invoice that covers it (418 → 4111 and
// 4428 → 4427, the VAT only where it is not due on payment, after which the
// invoice gets no sales journal of its own).
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "contacts/contacts.h"
#include "contacts/partner_reads.h"
#include "db/period_locks.h"
#include "invoices/aviz_links.h"
#include "invoices/document_reads.h"
#include "invoices/invoices.h"
#include "invoices/issued.h"
#include "invoices/lines.h"
#include "ledger/cash_vat.h"
#include "ledger/fx_vat.h"
#include "ledger/gl_journals.h"
#include "ledger/journal_documents.h"
#include "ledger/journal_sources.h"
#include "ledger/posting.h"
#include "ledger/saft_tax_codes.h"
#include "products/account_mappings.h"
#include "products/products.h"
#include "stock/stock_reads.h"
#include "stock/stock_write.h"
#include "stock_documents/stock_documents.h"
#include "stock_documents/stock_documents_store.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/ids.h"
#include "support/ro_forms.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "support/text_limits.h"

namespace tavorin::stock_documents {

namespace {

using stock::money_text;
using stock::qty_text;

constexpr const char* kBadDate = "Data avizului este invalidă (aștept formatul AAAA-LL-ZZ).";

std::string checked_date(std::string_view date, const char* refusal) {
  const std::string d = text::trim(date);
  if (!dates::parse_date(d)) throw AppError::validation(refusal);
  return d;
}

// A note's state as its page names it: „Ciornă”, „Emis”, „Facturat”.
std::string status_words(std::string_view status) {
  if (status == "DRAFT") return "„Ciornă”";
  if (status == "ISSUED") return "„Emis”";
  if (status == "INVOICED") return "„Facturat”";
  return "„" + std::string(status) + "”";
}

Aviz load_aviz(db::Connection& c, std::string_view company_id, std::string_view id) {
  auto a = store::find_aviz(c, company_id, id);
  if (!a) throw AppError::not_found();
  return *a;
}

std::optional<std::string> partner_of(db::Connection& c, const Aviz& a) {
  if (!db::contact_in_company(c, a.contact_id, a.company_id)) return std::nullopt;
  auto cui = contacts::partner_cui(c, a.contact_id);
  if (cui && text::trim(*cui).empty()) return std::nullopt;
  return cui;
}


// The rate the note is booked at: none for RON; a foreign note without a
// usable rate is never booked as if its amounts were lei.
std::optional<Decimal> booking_rate(const Aviz& a) {
  const auto rate = ledger::usable_rate(a.exchange_rate);
  if (ledger::is_ron_currency(a.currency)) return std::nullopt;
  if (!rate) throw AppError::validation(no_rate_text(a.currency));
  return rate;
}

// The account a line's sale is booked on: a product's own income account of
// its type's mapping (a finished product on 701, or whatever the company's card
// says, 702 or an analytic 7015 included), else the line's revenue kind's.
std::string line_revenue_account(db::Connection& c, const Aviz& a, const AvizLine& l) {
  if (l.product_id)
    if (auto income = db::product_accounts(c, a.company_id, *l.product_id).income_account)
      if (const std::string code = text::trim(*income); !code.empty()) return code;
  return revenue_account(l.revenue_kind);
}

// The note's sale, its revenue by account.
SaleFigures figures_of(db::Connection& c, const Aviz& a, const std::vector<AvizLine>& lines) {
  std::vector<SaleLine> sale;
  for (const auto& l : lines)
    sale.push_back({l.revenue_kind, l.vat_category, support::parse_decimal_or_zero(l.vat_rate),
                    support::parse_decimal_or_zero(l.subtotal_amount), support::parse_decimal_or_zero(l.vat_amount),
                    line_revenue_account(c, a, l)});
  return sale_figures(sale, a.currency, booking_rate(a));
}

// A line of a note's journal. A VAT line carries its group's category and
// rate, as an invoice's own sales journal marks its VAT: what waits on 4428 is
// read by rate (the return's memo of cash VAT not yet due sets each line's
// base from it), and the note's VAT must read as its invoice's payments that
// release it do.
struct NoteLine {
  std::string account_code;
  Decimal debit;
  Decimal credit;
  std::optional<SaleVatPart> vat;
};

// A journal of the note with its client on the client's accounts, 418
// included: what the note leaves on 418 is read per customer like 4111.
ledger::BuiltJournal note_journal(const ledger::GlPosting& h, const std::vector<NoteLine>& lines) {
  ledger::BuiltJournal b;
  std::int64_t n = 0;
  for (const auto& l : lines) {
    ledger::GlEntry e = ledger::plain_gl_entry(++n, l.account_code, l.debit, l.credit);
    const bool partner_line = ledger::is_partner_account(l.account_code) || l.account_code.rfind("418", 0) == 0;
    if (h.partner_cui && partner_line) e.partner_cui = h.partner_cui;
    std::tie(e.customer_id, e.supplier_id) = ledger::partner_side_ids(l.account_code, e.partner_cui);
    if (l.vat) {
      e.tax_type = "300";
      e.tax_code = ledger::saft_tax_code(l.vat->category, l.vat->rate, false);
      e.tax_percentage = ledger::tax_text(l.vat->rate);
    }
    b.entries.push_back(std::move(e));
  }
  b.journal.id = new_id();
  b.journal.company_id = h.company_id;
  b.journal.journal_id = h.journal_id;
  b.journal.journal_type = h.journal_type;
  b.journal.transaction_id = h.source_id;
  b.journal.transaction_date = h.transaction_date;
  b.journal.description = h.description;
  b.journal.source_type = h.source_type;
  b.journal.source_id = h.source_id;
  return b;
}

void post_note_journal(db::Connection& c, const ledger::GlPosting& h, const std::vector<NoteLine>& lines) {
  auto b = note_journal(h, lines);
  ledger::replace_gl_journal(c, std::move(b.journal), std::move(b.entries), "nota contabilă nu poate fi postată");
}

// Whether the invoice's standard-rated VAT becomes due only as it is paid
// (cash VAT, Cod fiscal art. 282(3)), by the test its own sales journal would
// take: the company's regime on the invoice's day, the invoice as it stood at
// the end of its month.
bool vat_due_on_payment(db::Connection& c, std::string_view company_id, const db::Invoice& inv,
                        const std::string& invoice_date) {
  const auto settings = ledger::cash_vat_settings(c, company_id);
  if (!settings.cash_vat) return false;
  return ledger::cash_vat_applies_to_sale(settings, invoice_date, inv.storno_of_invoice_id.has_value(),
                                          ledger::sale_status_at_month_end(c, inv.id, inv.status));
}

// The invoice takes over the note's sale on its own day: what the issue
// booked on 418 moves to 4111, and its VAT on 4428 to 4427. Under cash VAT
// the standard-rated VAT stays on 4428: the invoice's payments make it due
// (their journals move it), and moving it here as well would collect it twice.
ledger::BuiltJournal reclass_journal(db::Connection& c, const Aviz& a, const std::string& invoice_date,
                                     bool vat_due_on_payment) {
  const SaleFigures sale = figures_of(c, a, store::aviz_lines(c, a.id));
  ledger::GlPosting h;
  h.company_id = a.company_id;
  h.journal_id = "VANZARI";
  h.journal_type = "SALES";
  h.source_type = "AVIZ_RECLASS";
  h.source_id = a.id;
  h.transaction_date = invoice_date;
  h.description = "Reclasificare aviz " + a.full_number + " → factură";
  h.partner_cui = partner_of(c, a);
  std::vector<NoteLine> lines = {{"4111", sale.receivable, Decimal(), std::nullopt},
                                 {"418", Decimal(), sale.receivable, std::nullopt}};
  // Each rate's VAT moves on its own lines, so 4428 is left by rate as the
  // note's issue put it there.
  bool moved = false;
  for (const auto& part : sale.vat_parts) {
    if (vat_due_on_payment && part.category == "S") continue;
    lines.push_back({"4428", part.vat, Decimal(), part});
    lines.push_back({"4427", Decimal(), part.vat, part});
    moved = true;
  }
  if (!vat_due_on_payment && !moved) {
    lines.push_back({"4428", Decimal(), Decimal(), std::nullopt});
    lines.push_back({"4427", Decimal(), Decimal(), std::nullopt});
  }
  return note_journal(h, lines);
}

void post_sale(db::Connection& c, const Aviz& a, const SaleFigures& f) {
  std::vector<NoteLine> lines;
  lines.push_back({"418", f.receivable, Decimal(), std::nullopt});
  for (const auto& [account, amount] : f.revenue) lines.push_back({account, Decimal(), amount, std::nullopt});
  for (const auto& part : f.vat_parts) lines.push_back({"4428", Decimal(), part.vat, part});
  if (f.vat_parts.empty()) lines.push_back({"4428", Decimal(), f.vat, std::nullopt});
  ledger::GlPosting h;
  h.company_id = a.company_id;
  h.journal_id = "VANZARI";
  h.journal_type = "SALES";
  h.source_type = "AVIZ";
  h.source_id = a.id;
  h.transaction_date = a.aviz_date;
  h.description = "Aviz " + a.full_number;
  h.partner_cui = partner_of(c, a);
  post_note_journal(c, h, lines);
}

// The cost of goods from the note's stock exits as valued now: one pair per
// stock account (D its expense account, C the account), so every stock account
// loses exactly what its stock lost. No exit of value: no journal.
void book_cost_of_goods(db::Connection& c, const Aviz& a) {
  // (stock account, its counter account) → value: goods 607/371, finished products 711/345.
  std::map<std::pair<std::string, std::string>, Decimal> by_account;
  for (const auto& r : stock::doc_rows(c, a.company_id, a.id))
    if (!r.receipt) {
      const auto p = db::product_accounts(c, a.company_id, r.product_id);
      by_account[{p.stock_account, p.expense_account}] += support::parse_decimal_or_zero(r.value);
    }
  std::vector<ledger::GlPostingLine> lines;
  for (const auto& [accounts, value] : by_account) {
    const Decimal v = value.round_dp(2);
    if (v.is_zero()) continue;
    lines.push_back({accounts.second, v, Decimal()});
    lines.push_back({accounts.first, Decimal(), v});
  }
  if (lines.empty()) {
    ledger::delete_source_journal(c, a.company_id, "AVIZ_COGS", a.id);
    return;
  }
  ledger::GlPosting h;
  h.company_id = a.company_id;
  h.journal_id = "VANZARI";
  h.journal_type = "SALES";
  h.source_type = "AVIZ_COGS";
  h.source_id = a.id;
  h.transaction_date = a.aviz_date;
  h.description = "Descărcare stoc aviz " + a.full_number;
  ledger::post_gl_journal(c, h, lines);
}

void rebook_avize(db::Connection& c, const std::vector<stock::RevaluedRow>& rows) {
  std::set<std::pair<std::string, std::string>> notes;
  for (const auto& r : rows)
    if (r.doc_ref) notes.emplace(r.company_id, *r.doc_ref);
  for (const auto& [company, id] : notes) {
    auto a = store::find_aviz(c, company, id);
    if (a && (a->status == "ISSUED" || a->status == "INVOICED")) book_cost_of_goods(c, *a);
  }
}

const stock::OwnerHookRegistrar kAvizOwner("AVIZ", rebook_avize);

// Quantity, base and VAT by (VAT category, rate), in the document's currency.
struct Covered {
  Decimal qty, base, vat;
};
using CoverMap = std::map<std::pair<std::string, std::int64_t>, Covered>;

void add_cover(CoverMap& m, std::string_view category, std::string_view rate, std::string_view qty,
               std::string_view base, std::string_view vat) {
  auto& c = m[{text::trim(category), ledger::vat_rate_key(support::parse_decimal_or_zero(rate))}];
  c.qty += support::parse_decimal_or_zero(qty);
  c.base += support::parse_decimal_or_zero(base);
  c.vat += support::parse_decimal_or_zero(vat);
}


// The invoice books the note's sale in its place (the note's revenue and VAT
// move to 4111/4427): so it must say what the note says, group by group, or
// the ledger, the VAT report and D300 would part. Nothing else is judged.
void ensure_invoice_covers(const std::vector<AvizLine>& note, const std::vector<db::InvoiceLineItem>& invoice) {
  CoverMap a, f;
  for (const auto& l : note) add_cover(a, l.vat_category, l.vat_rate, l.quantity, l.subtotal_amount, l.vat_amount);
  for (const auto& l : invoice) add_cover(f, l.vat_category, l.vat_rate, l.quantity, l.subtotal_amount, l.vat_amount);
  std::set<std::pair<std::string, std::int64_t>> keys;
  for (const auto& [k, v] : a) keys.insert(k);
  for (const auto& [k, v] : f) keys.insert(k);
  for (const auto& k : keys) {
    const Covered x = a.count(k) ? a.at(k) : Covered{};
    const Covered y = f.count(k) ? f.at(k) : Covered{};
    if (x.base.round_dp(2) == y.base.round_dp(2) && x.vat.round_dp(2) == y.vat.round_dp(2) &&
        x.qty.round_dp(6) == y.qty.round_dp(6))
      continue;
    throw AppError::validation("Factura nu poate fi asociată avizului: nu acoperă liniile lui la " + k.first + " " +
                               support::ro_number(Decimal::from_int(k.second).div100()) + "% — aviz " + support::ro_lei(x.base) +
                               " + TVA " + support::ro_lei(x.vat) + " pentru cantitatea " + support::ro_number(x.qty) +
                               ", factură " + support::ro_lei(y.base) + " + TVA " + support::ro_lei(y.vat) + " pentru cantitatea " +
                               support::ro_number(y.qty) + ".");
  }
}

std::optional<std::string> blank_as_none(const std::optional<std::string>& v) {
  if (!v || v->empty()) return std::nullopt;
  return v;
}

}  // namespace

AvizWithLines create_aviz(db::Pool& pool, const CreateAvizInput& in) {
  if (in.lines.empty()) throw AppError::validation("Avizul trebuie să conțină cel puțin o linie.");
  const std::string date = checked_date(in.aviz_date, kBadDate);
  text::check_max_chars(in.series, text::kMaxSeries, "Serie document");
  text::check_max_chars(in.transport_means, text::kMaxName, "Mijloc de transport");
  text::check_max_chars(in.driver_name, text::kMaxName, "Șofer / delegat");
  text::check_max_chars(in.vehicle_plate, text::kMaxSeries, "Nr. înmatriculare");
  text::check_max_chars(in.destination, text::kMaxDescription, "Destinație");
  text::check_max_chars(in.notes, text::kMaxNote, "Observații");

  // A note's lines take the invoice's rules: a VAT rate in force on the
  // note's date, no negative quantity or price.
  {
    std::vector<invoicing::CreateLineInput> check;
    for (const auto& l : in.lines) {
      invoicing::CreateLineInput x;
      x.name = l.name;
      x.description = l.description;
      x.quantity = l.quantity;
      x.unit = l.unit;
      x.unit_price = l.unit_price;
      x.vat_rate = l.vat_rate;
      x.vat_category = l.vat_category;
      check.push_back(std::move(x));
    }
    invoicing::check_document_lines(check, date);
  }

  Aviz a;
  a.id = new_id();
  a.company_id = in.company_id;
  a.contact_id = in.contact_id;
  a.series = in.series;
  a.aviz_date = date;
  a.transport_means = in.transport_means;
  a.driver_name = in.driver_name;
  a.vehicle_plate = in.vehicle_plate;
  a.destination = in.destination;
  a.status = "DRAFT";
  a.gestiune_id = blank_as_none(in.gestiune_id);
  a.currency = in.currency.value_or("RON");
  if (in.exchange_rate && std::isfinite(*in.exchange_rate)) a.exchange_rate = in.exchange_rate;
  a.notes = in.notes;
  a.created_at = a.updated_at = now_unix();

  std::vector<AvizLine> lines;
  std::vector<invoicing::VatShareInput> shares;
  Decimal subtotal, vat;
  for (std::size_t i = 0; i < in.lines.size(); ++i) {
    const auto& l = in.lines[i];
    const auto qty = json_number(l.quantity);
    if (!qty) throw AppError::validation("Cantitate invalidă.");
    const auto price = json_number(l.unit_price);
    if (!price) throw AppError::validation("Preț unitar invalid.");
    const auto rate = json_number(l.vat_rate);
    if (!rate) throw AppError::validation("Cotă TVA invalidă.");
    text::check_max_chars(l.name, text::kMaxName, "Denumire");
    text::check_max_chars(l.description, text::kMaxDescription, "Descriere");
    text::check_max_chars(l.unit, text::kMaxSeries, "U.M.");
    LineAmounts m;
    try {
      m = line_amounts(*qty, *price, *rate);
    } catch (const std::exception&) {
      throw AppError::validation("Valoarea liniei " + std::to_string(i + 1) + " este prea mare.");
    }
    AvizLine x;
    x.id = new_id();
    x.aviz_id = a.id;
    x.position = static_cast<std::int64_t>(i) + 1;
    x.product_id = blank_as_none(l.product_id);
    x.name = l.name;
    x.description = l.description;
    x.quantity = qty_text(*qty);
    x.unit = l.unit;
    x.unit_price = money_text(*price);
    x.vat_rate = money_text(*rate);
    x.vat_category = l.vat_category;
    x.subtotal_amount = money_text(m.subtotal);
    x.vat_amount = money_text(m.vat);
    x.total_amount = money_text(m.total);
    x.revenue_kind = l.revenue_kind.value_or("goods");
    subtotal += m.subtotal;
    shares.push_back({m.subtotal, invoicing::effective_vat_rate(*rate, l.vat_category),
                      l.vat_category + "|" + rate->normalized().to_string()});
    lines.push_back(std::move(x));
  }
  // The VAT of each (category, rate) group is rounded once and spread over its
  // lines, as on the invoice that will cover the note: line by line the two
  // could part by a ban, and the invoice could never be linked.
  const std::vector<Decimal> vats = invoicing::spread_group_vat(shares);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Decimal line_subtotal = shares[i].subtotal;
    lines[i].vat_amount = money_text(vats[i]);
    lines[i].total_amount = money_text((line_subtotal + vats[i]).round_dp(2));
    vat += vats[i];
  }
  a.subtotal_amount = money_text(subtotal);
  a.vat_amount = money_text(vat);
  a.total_amount = money_text((subtotal + vat).round_dp(2));

  return db::with_transaction(pool, [&](db::Connection& c) {
    const std::string period = date.substr(0, 7);
    if (db::period_lock_exists(c, in.company_id, period))
      throw AppError::validation(ledger::locked_period_lead(c, in.company_id, period) + ".");
    if (!db::contact_in_company(c, a.contact_id, a.company_id)) throw AppError::not_found();
    if (a.gestiune_id) stock::ensure_gestiune_of_company(c, a.company_id, *a.gestiune_id);
    for (auto& l : lines) {
      if (!l.product_id) continue;
      stock::ensure_product_exists(c, a.company_id, *l.product_id);
      // A product's line is sold on its type's income account: a finished
      // product on 701, goods on 707, a service on 704.
      if (auto kind = revenue_kind_of_income(db::product_accounts(c, a.company_id, *l.product_id).income_account))
        l.revenue_kind = *kind;
    }
    a.number = store::max_aviz_number(c, a.company_id, a.series) + 1;
    a.full_number = db::invoice_full_number(a.series, a.number);
    store::insert_aviz(c, a);
    for (const auto& l : lines) store::insert_aviz_line(c, l);
    return AvizWithLines{load_aviz(c, a.company_id, a.id), store::aviz_lines(c, a.id)};
  });
}

AvizWithLines get_aviz(db::Pool& pool, const std::string& company_id, const std::string& id) {
  auto c = pool.acquire();
  const Aviz a = load_aviz(*c, company_id, id);
  return {a, store::aviz_lines(*c, id)};
}

std::vector<Aviz> list_avize(db::Pool& pool, const std::string& company_id) {
  auto c = pool.acquire();
  return store::list_avize(*c, company_id);
}

Aviz issue_aviz(db::Pool& pool, const std::string& company_id, const std::string& id) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    const Aviz draft = load_aviz(c, company_id, id);
    // The claim is the status test: of two issues only one moves the stock.
    if (!store::claim_aviz(c, company_id, id, now_unix()))
      throw AppError::validation("Avizul are starea " + status_words(load_aviz(c, company_id, id).status) +
                                 "; doar avizele în starea „Ciornă” pot fi emise.");
    const std::string date = checked_date(draft.aviz_date, kBadDate);
    const std::string period = date.substr(0, 7);
    if (db::period_lock_exists(c, company_id, period))
      throw AppError::validation(ledger::locked_period_lead(c, company_id, period) + ".");
    const Aviz a = load_aviz(c, company_id, id);
    const auto lines = store::aviz_lines(c, id);
    const SaleFigures sale = figures_of(c, a, lines);

    stock::StockWrite w(c);
    std::optional<std::string> gestiune = a.gestiune_id;
    for (const auto& l : lines) {
      if (!l.product_id) continue;
      // A service named on a line leaves no stock (NotFound for a product not the company's).
      if (db::get_product_row(c, *l.product_id, company_id).is_service) continue;
      const Decimal qty = support::parse_decimal_or_zero(l.quantity);
      if (qty <= Decimal()) throw AppError::validation("Cantitatea trebuie sa fie > 0.");
      if (!gestiune) gestiune = stock::ensure_default_gestiune(c, company_id);
      stock::NewStockRow r;
      r.company_id = company_id;
      r.product_id = *l.product_id;
      r.gestiune_id = *gestiune;
      r.entry_date = date;
      r.receipt = false;
      r.qty = qty;
      r.doc_type = "AVIZ";
      r.doc_ref = id;
      r.aviz_id = id;
      w.add_row(r);
    }
    test_hooks::pause_point("aviz.issue.after_rows");
    // The owner hook books the cost of goods of the claimed note inside
    // finish(); booking again covers a pass that changed no value.
    w.finish();
    book_cost_of_goods(c, a);
    post_sale(c, a, sale);
    test_hooks::pause_point("aviz.issue.after_journals");
    return load_aviz(c, company_id, id);
  });
}

Aviz convert_aviz_to_invoice(db::Pool& pool, const std::string& company_id, const std::string& aviz_id,
                             const std::string& invoice_id) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    const Aviz a = load_aviz(c, company_id, aviz_id);
    if (a.invoice_id && *a.invoice_id == invoice_id) return a;
    if (a.status != "ISSUED")
      throw AppError::validation("Avizul are starea " + status_words(a.status) +
                                 "; se poate converti la factură doar un aviz emis.");
    if (a.invoice_id) throw AppError::validation("Avizul este deja asociat altei facturi.");
    std::optional<db::Invoice> inv;
    if (!invoice_id.empty()) {
      try {
        inv = db::load_invoice(c, invoice_id, company_id);
      } catch (const AppError& e) {
        if (e.kind() != AppError::Kind::NotFound) throw;
      }
    }
    if (!inv || inv->issue_date.empty()) throw AppError::validation("Factura specificată nu există.");
    auto refuse = [](const char* why) {
      throw AppError::validation(std::string("Factura nu poate fi asociată avizului: ") + why + ".");
    };
    if (inv->contact_id != a.contact_id) refuse("alt client");
    if (!text::iequals_ascii(text::trim(inv->currency), text::trim(a.currency))) refuse("altă monedă");
    if (inv->status != "VALIDATED") refuse("factura nu este validată");
    if (inv->storno_of_invoice_id) refuse("factura este o stornare");
    const std::string date = checked_date(inv->issue_date, "Data facturii este invalidă (aștept formatul AAAA-LL-ZZ).");
    const std::string period = date.substr(0, 7);
    if (db::period_lock_exists(c, company_id, period))
      throw AppError::validation(ledger::locked_period_lead(c, company_id, period) + " — conversia avizului nu poate posta în ea.");
    const auto note_lines = store::aviz_lines(c, aviz_id);
    ensure_invoice_covers(note_lines, db::list_invoice_lines(c, invoice_id));

    // What the issue booked on 418 and 4428.
    {
      auto b = reclass_journal(c, a, date, vat_due_on_payment(c, company_id, *inv, date));
      ledger::replace_gl_journal(c, std::move(b.journal), std::move(b.entries), "nota contabilă nu poate fi postată");
    }
    // The invoice's revenue is the note's: a sales journal generated for it
    // before the link goes (its month checked for a lock).
    ledger::delete_source_journal(c, company_id, "INVOICE", invoice_id);
    db::set_invoice_aviz(c, invoice_id, company_id, a.id);
    if (!store::mark_aviz_invoiced(c, company_id, a.id, invoice_id, now_unix()))
      throw AppError::validation("Avizul este deja asociat altei facturi.");
    return load_aviz(c, company_id, aviz_id);
  });
}

void release_invoice_avize(db::Connection& c, std::string_view company_id, std::string_view invoice_id) {
  db::require_transaction(c, "release_invoice_avize");
  for (const auto& id : store::avize_invoiced_by(c, company_id, invoice_id)) {
    // The reclassification is dated on the invoice, whose month the caller checked.
    ledger::delete_source_journal(c, company_id, "AVIZ_RECLASS", id);
    store::unmark_aviz_invoiced(c, company_id, id, now_unix());
  }
  db::clear_invoice_aviz(c, invoice_id, company_id);
}

db::Invoice invoice_from_aviz(db::Pool& pool, const std::string& company_id, const std::string& aviz_id) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    const Aviz a = load_aviz(c, company_id, aviz_id);
    if (auto made = db::invoice_of_aviz(c, company_id, a.id))
      throw AppError::validation("Factura avizului a fost deja creată: " + *made + ".");
    if (a.status != "ISSUED")
      throw AppError::validation("Avizul are starea " + status_words(a.status) + "; se poate factura doar un aviz emis.");
    if (a.invoice_id) throw AppError::validation("Avizul este deja asociat unei facturi.");
    const auto lines = store::aviz_lines(c, a.id);
    if (lines.empty()) throw AppError::validation(invoicing::kNoLines);
    invoicing::CreateInvoiceInput in;
    in.company_id = company_id;
    in.contact_id = a.contact_id;
    in.series = db::load_company(c, company_id).invoice_series;
    const dates::Date today = dates::local_today();
    in.issue_date = dates::to_text(today);
    // Due after the client's own payment term, as the invoice editor proposes it; 30 days for
    // a client that names none.
    std::int64_t term_days = 30;
    if (!a.contact_id.empty() && db::contact_in_company(c, a.contact_id, company_id))
      if (const auto term = db::load_contact(c, a.contact_id, company_id).payment_term_days; term && *term >= 0)
        term_days = *term;
    in.due_date = dates::to_text(dates::Date(std::chrono::sys_days(today) + std::chrono::days(term_days)));
    in.currency = a.currency;
    in.exchange_rate = a.exchange_rate;
    in.notes = "Conform aviz de însoțire " + a.full_number + " din " + dates::iso_to_ro_date(a.aviz_date) + ".";
    for (const auto& l : lines) {
      invoicing::CreateLineInput x;
      x.name = l.name;
      x.description = l.description;
      x.quantity = std::strtod(l.quantity.c_str(), nullptr);
      x.unit = l.unit;
      x.unit_price = std::strtod(l.unit_price.c_str(), nullptr);
      x.vat_rate = std::strtod(l.vat_rate.c_str(), nullptr);
      x.vat_category = l.vat_category;
      if (!l.revenue_kind.empty()) x.revenue_kind = l.revenue_kind;
      in.lines.push_back(std::move(x));
    }
    db::Invoice inv = invoicing::insert_invoice_draft(c, in, true);
    // Linked both ways at once: the note is invoiced (no second invoice), and
    // the invoice, once issued, books the note's sale through the
    // reclassification the ledger generation writes for it.
    db::set_invoice_aviz(c, inv.id, company_id, a.id);
    if (!store::mark_aviz_invoiced(c, company_id, a.id, inv.id, now_unix()))
      throw AppError::validation("Avizul este deja asociat unei facturi.");
    return inv;
  });
}

namespace {

// The screens name a delivery note by its number, day and client.
std::map<std::string, ledger::JournalDocument> aviz_documents(db::Connection& c, std::string_view company_id,
                                                              const std::vector<std::string>& ids) {
  std::map<std::string, ledger::JournalDocument> out;
  for (const auto& id : ids) {
    const auto a = store::find_aviz(c, company_id, id);
    if (!a) continue;
    ledger::JournalDocument d;
    d.kind = "Aviz";
    d.number = a->full_number;
    d.date = a->aviz_date;
    if (!a->contact_id.empty()) d.partner = contacts::partner_name_code(c, a->contact_id).legal_name;
    out.emplace(id, std::move(d));
  }
  return out;
}

// The reclassification is the booking of the note's invoice (418 moves to
// 4111 on the invoice's day): the partner's card and the registers name it by
// the invoice's own number and day, the note by its number in the
// explanation. A note whose invoice cannot be read is named as the note.
std::map<std::string, ledger::JournalDocument> reclass_documents(db::Connection& c, std::string_view company_id,
                                                                 const std::vector<std::string>& ids) {
  std::map<std::string, ledger::JournalDocument> out = aviz_documents(c, company_id, ids);
  for (auto& [id, d] : out) {
    const auto a = store::find_aviz(c, company_id, id);
    if (!a || !a->invoice_id) continue;
    const auto inv = invoicing::issued_invoice_reference(c, company_id, *a->invoice_id);
    if (!inv || inv->number.empty()) continue;
    d.explanation = "Factura " + inv->number + " pentru avizul " + d.number;
    d.kind.clear();
    d.number = inv->number;
    d.date = inv->issue_date;
  }
  return out;
}

const ledger::JournalDocumentRegistrar kDocuments({"AVIZ", "AVIZ_COGS"}, aviz_documents);
const ledger::JournalDocumentRegistrar kReclassDocuments({"AVIZ_RECLASS"}, reclass_documents);

// The reclassification of every invoiced note whose invoice is issued (sent,
// validated, or cancelled later by a credit note, as the sales journals count
// it) on a day of the range: the invoice books no sales journal of its own,
// so without it 4111 would miss the sale and 418 and 4428 stay open. A draft
// invoice books nothing yet; a note whose invoice is no longer issued loses it.
void build_aviz_reclass(ledger::JournalRun& run) {
  auto& c = run.read();
  for (const auto& [aviz_id, invoice_id] : store::invoiced_avize(c, run.company())) {
    std::optional<db::Invoice> inv;
    try {
      inv = db::load_invoice(c, invoice_id, run.company());
    } catch (const AppError& e) {
      if (e.kind() != AppError::Kind::NotFound) throw;
      continue;
    }
    const std::string date = text::trim(inv->issue_date);
    if (date < run.from() || date > run.to()) continue;
    const std::string& st = inv->status;
    if (st != "QUEUED" && st != "SUBMITTED" && st != "VALIDATED" && st != "STORNED") continue;
    if (!dates::parse_date(date)) continue;
    const auto a = store::find_aviz(c, run.company(), aviz_id);
    if (!a) continue;
    try {
      run.post(reclass_journal(c, *a, date, vat_due_on_payment(c, run.company(), *inv, date)));
    } catch (const AppError& e) {
      // A foreign note without a usable rate is never booked as lei.
      if (e.kind() != AppError::Kind::Validation) throw;
      run.no_rate(a->full_number);
    }
  }
}

const ledger::JournalSourceRegistrar kReclassSource(
    {.name = "aviz_reclass", .order = 15, .covers = {"AVIZ_RECLASS"}, .build = build_aviz_reclass});

}  // namespace

}  // namespace tavorin::stock_documents
