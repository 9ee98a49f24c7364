// Disassemblies: the draft with its component lines, and its posting — the
// dismantled quantity leaves stock at its carrying cost, each component comes
// back at its fair value, and one journal books both sides:
//   D expense of the product's stock account / C that stock account  (carrying cost)
//   D each component's stock account                               (its fair value)
//   C 7588                                                          (the fair total)
#include <map>
#include <set>

#include "db/document_numbers.h"
#include "db/period_locks.h"
#include "ledger/journal_documents.h"
#include "ledger/posting.h"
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

constexpr const char* kBadDate = "Data dezmembrării este invalidă (aștept formatul AAAA-LL-ZZ).";
constexpr const char* kSourceType = "DEZMEMBRARE";
constexpr const char* kSeries = "DZM";

// The date as a real calendar day, trimmed; the document's own refusal otherwise.
// A bill's state as its page names it: „Ciornă”, „Postată”.
std::string status_words(std::string_view status) {
  if (status == "DRAFT") return "„Ciornă”";
  if (status == "POSTED") return "„Postată”";
  return "„" + std::string(status) + "”";
}

std::string checked_date(std::string_view date) {
  const std::string d = text::trim(date);
  if (!dates::parse_date(d)) throw AppError::validation(kBadDate);
  return d;
}

std::string stock_account_of(db::Connection& c, std::string_view company_id, std::string_view product_id) {
  return db::product_accounts(c, company_id, product_id).stock_account;
}

// The journal of a posted disassembly from the rows it wrote, and its carrying
// cost stored again when a re-valuation changed it.
void book_dezmembrare(db::Connection& c, const Dezmembrare& d) {
  const auto rows = stock::doc_rows(c, d.company_id, d.id);
  if (rows.empty()) {
    ledger::delete_source_journal(c, d.company_id, kSourceType, d.id);
    return;
  }
  Decimal carrying;
  std::vector<std::pair<std::string, Decimal>> components;  // stock account, value; in the order written
  for (const auto& r : rows) {
    const Decimal v = support::parse_decimal_or_zero(r.value);
    if (!r.receipt) carrying += v;
    else components.emplace_back(stock_account_of(c, d.company_id, r.product_id), v);
  }
  carrying = carrying.round_dp(2);
  const auto dismantled = db::product_accounts(c, d.company_id, d.dismantled_product_id);
  std::vector<ledger::GlPostingLine> lines;
  lines.push_back({dismantled.expense_account, carrying, Decimal()});
  lines.push_back({dismantled.stock_account, Decimal(), carrying});
  Decimal fair;
  for (const auto& [acc, v] : components) {
    lines.push_back({acc, v, Decimal()});
    fair += v;
  }
  lines.push_back({"7588", Decimal(), fair.round_dp(2)});

  ledger::GlPosting h;
  h.company_id = d.company_id;
  h.journal_id = "STOCURI";
  h.journal_type = "STOCK_DISMANTLING";
  h.source_type = kSourceType;
  h.source_id = d.id;
  h.transaction_date = d.dezmembrare_date;
  const std::string number = d.full_number();
  h.description = "Dezmembrare " + (number.empty() ? std::string() : number + " ") + "din " +
                  dates::iso_to_ro_date(d.dezmembrare_date);
  ledger::post_gl_journal(c, h, lines);

  const std::string cost = money_text(carrying);
  if (cost != d.dismantled_carrying_cost) store::set_carrying_cost(c, d.company_id, d.id, cost);
}

// The owner of the disassemblies' stock rows: a pass that changed the value
// of one of them books its document again, in the same transaction.
void rebook_dezmembrari(db::Connection& c, const std::vector<stock::RevaluedRow>& rows) {
  std::set<std::pair<std::string, std::string>> docs;
  for (const auto& r : rows)
    if (r.doc_ref) docs.emplace(r.company_id, *r.doc_ref);
  for (const auto& [company, id] : docs) {
    auto d = store::find_dezmembrare(c, company, id);
    if (d && d->status == "POSTED") book_dezmembrare(c, *d);
  }
}

const stock::OwnerHookRegistrar kDezmembrareOwner("DEZMEMBRARE", rebook_dezmembrari);

// The stock card and the registers name a disassembly by its number and day.
std::map<std::string, ledger::JournalDocument> dezmembrare_documents(db::Connection& c, std::string_view company_id,
                                                                     const std::vector<std::string>& ids) {
  std::map<std::string, ledger::JournalDocument> out;
  for (const auto& id : ids) {
    const auto d = store::find_dezmembrare(c, company_id, id);
    if (!d) continue;
    ledger::JournalDocument doc;
    doc.number = d->full_number();
    doc.date = d->dezmembrare_date;
    doc.kind = "Dezmembrare";
    out.emplace(id, std::move(doc));
  }
  return out;
}

const ledger::JournalDocumentRegistrar kDocuments({"DEZMEMBRARE"}, dezmembrare_documents);

}  // namespace

DezmembrareWithLines create_dezmembrare(db::Pool& pool, const CreateDezmembrareInput& in) {
  const auto qty = json_number(in.dismantled_qty);
  if (!qty) throw AppError::validation("Cantitate invalidă pentru produsul dezasamblat.");
  if (qty->truncate_dp(6) <= Decimal()) throw AppError::validation("Cantitatea dezasamblată trebuie să fie > 0.");
  if (in.lines.empty())
    throw AppError::validation("Dezmembrarea trebuie să conțină cel puțin o componentă recuperată.");
  struct Line {
    Decimal qty, value;
  };
  std::vector<Line> lines;
  for (std::size_t i = 0; i < in.lines.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    const auto& l = in.lines[i];
    const auto value = json_number(l.unit_fair_value);
    if (!value) throw AppError::validation("Valoare justă invalidă la linia " + n + ".");
    if (value->is_negative())
      throw AppError::validation("Valoarea justă a componentei " + n + " nu poate fi negativă.");
    const auto q = json_number(l.qty);
    if (!q) throw AppError::validation("Cantitate invalidă la linia " + n + ".");
    // A quantity below a millionth would be stored as 0.000000.
    if (q->truncate_dp(6) <= Decimal())
      throw AppError::validation("Cantitatea componentei " + n + " trebuie să fie > 0.");
    lines.push_back({*q, *value});
  }
  text::check_max_chars(in.notes, text::kMaxNote, "Observații");

  return db::with_transaction(pool, [&](db::Connection& c) {
    stock::ensure_product_exists(c, in.company_id, in.dismantled_product_id);
    for (const auto& l : in.lines) stock::ensure_product_exists(c, in.company_id, l.product_id);
    std::string gestiune;
    if (in.gestiune_id && !in.gestiune_id->empty()) {
      stock::ensure_gestiune_of_company(c, in.company_id, *in.gestiune_id);
      gestiune = *in.gestiune_id;
    } else {
      gestiune = stock::ensure_default_gestiune(c, in.company_id);
    }
    const Decimal on_hand = stock::qty_on_hand(c, in.company_id, in.dismantled_product_id, gestiune);
    if (on_hand < qty->truncate_dp(6))
      throw AppError::validation("Stoc insuficient: disponibil " + support::ro_number(on_hand) + ", necesar " +
                                 support::ro_number(*qty) + ".");
    const std::string date = checked_date(in.dezmembrare_date);
    const std::string period = date.substr(0, 7);
    if (db::period_lock_exists(c, in.company_id, period))
      throw AppError::validation(ledger::locked_period_lead(c, in.company_id, period) + ". Nu se pot crea dezmembrări în această perioadă.");

    Dezmembrare d;
    d.id = new_id();
    d.company_id = in.company_id;
    d.gestiune_id = gestiune;
    d.dismantled_product_id = in.dismantled_product_id;
    d.dismantled_qty = qty_text(*qty);
    d.dismantled_carrying_cost = "0.00";
    d.dezmembrare_date = date;
    d.status = "DRAFT";
    d.notes = in.notes;
    d.created_at = d.updated_at = now_unix();
    store::insert_dezmembrare(c, d);
    DezmembrareWithLines out{d, {}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
      DezmembrareLine l;
      l.id = new_id();
      l.dezmembrare_id = d.id;
      l.position = static_cast<std::int64_t>(i) + 1;
      l.product_id = in.lines[i].product_id;
      l.qty = qty_text(lines[i].qty);
      l.unit_fair_value = money_text(lines[i].value);
      l.total_fair_value = money_text((lines[i].qty * lines[i].value).round_dp(2));
      store::insert_dezmembrare_line(c, l);
      out.lines.push_back(std::move(l));
    }
    auto back = store::find_dezmembrare(c, in.company_id, d.id);
    if (!back) throw db::Error("dezmembrare read-back");
    out.dezmembrare = *back;
    return out;
  });
}

DezmembrareWithLines get_dezmembrare(db::Pool& pool, const std::string& company_id, const std::string& id) {
  auto c = pool.acquire();
  auto d = store::find_dezmembrare(*c, company_id, id);
  if (!d) throw AppError::not_found();
  return {*d, store::dezmembrare_lines(*c, id)};
}

std::vector<Dezmembrare> list_dezmembrari(db::Pool& pool, const std::string& company_id) {
  auto c = pool.acquire();
  return store::list_dezmembrari(*c, company_id);
}

Dezmembrare post_dezmembrare(db::Pool& pool, const std::string& company_id, const std::string& id) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    auto d = store::find_dezmembrare(c, company_id, id);
    if (!d) throw AppError::not_found();
    // The claim is the status test: of two postings only one finds the draft.
    if (!store::claim_dezmembrare(c, company_id, id, now_unix())) {
      const auto now = store::find_dezmembrare(c, company_id, id);
      throw AppError::validation("Dezmembrarea are deja starea " + status_words(now ? now->status : d->status) +
                                 ". Doar bonurile în starea „Ciornă” pot fi postate.");
    }
    const std::string date = checked_date(d->dezmembrare_date);
    const std::string period = date.substr(0, 7);
    if (db::period_lock_exists(c, company_id, period))
      throw AppError::validation(ledger::locked_period_lead(c, company_id, period) + ". Nu se poate posta dezmembrarea.");
    const auto lines = store::dezmembrare_lines(c, id);
    if (lines.empty()) throw AppError::validation("Dezmembrarea nu are linii de componente. Nu se poate posta.");
    // The number is taken with the posting, on its transaction: a refused
    // posting gives it back, so the posted ones have no gaps.
    if (d->number <= 0) {
      const auto taken = db::take_document_number(c, company_id, db::DocumentCounter::Disassembly);
      if (taken.outcome == db::TakenDocumentNumber::Outcome::NoCompany) throw AppError::not_found();
      if (taken.outcome == db::TakenDocumentNumber::Outcome::Exhausted)
        throw AppError::validation(db::kDocumentNumbersExhausted);
      store::set_dezmembrare_number(c, company_id, id, kSeries, taken.number);
    }
    const Decimal qty = support::parse_decimal_or_zero(d->dismantled_qty);
    const Decimal on_hand = stock::qty_on_hand(c, company_id, d->dismantled_product_id, d->gestiune_id);
    if (on_hand < qty)
      throw AppError::validation("Stoc insuficient la postare: disponibil " + support::ro_number(on_hand) + ", necesar " +
                                 support::ro_number(qty) + ".");

    stock::StockWrite w(c);
    stock::ensure_product_exists(c, company_id, d->dismantled_product_id);
    if (qty.truncate_dp(6) <= Decimal()) throw AppError::validation("Cantitatea trebuie sa fie > 0.");
    stock::NewStockRow out;
    out.company_id = company_id;
    out.product_id = d->dismantled_product_id;
    out.gestiune_id = d->gestiune_id;
    out.entry_date = date;
    out.receipt = false;
    out.qty = qty.truncate_dp(6);
    out.doc_type = kSourceType;
    out.doc_ref = id;
    w.add_row(out);
    for (const auto& l : lines) {
      stock::ensure_product_exists(c, company_id, l.product_id);
      const Decimal q = support::parse_decimal_or_zero(l.qty);
      if (q <= Decimal()) throw AppError::validation("Cantitatea trebuie sa fie > 0.");
      const Decimal unit = support::parse_decimal_or_zero(l.unit_fair_value);
      if (unit.is_negative()) throw AppError::validation("Costul unitar nu poate fi negativ.");
      stock::NewStockRow in;
      in.company_id = company_id;
      in.product_id = l.product_id;
      in.gestiune_id = d->gestiune_id;
      in.entry_date = date;
      in.receipt = true;
      in.qty = q;
      in.unit_cost = unit;
      // The row takes the line's total, so row and journal say the same
      // (3 × 10.125 is 30.38, not 3 × 10.12).
      in.stated_value = support::parse_decimal_or_zero(l.total_fair_value);
      in.doc_type = kSourceType;
      in.doc_ref = id;
      w.add_row(in);
    }
    test_hooks::pause_point("dezmembrare.post.after_rows");
    // finish() values the rows and, through the owner hook, books the journal
    // of the (already claimed) document; booking again here covers a pass
    // that changed no value.
    w.finish();
    auto posted = store::find_dezmembrare(c, company_id, id);
    if (!posted) throw db::Error("dezmembrare read-back");
    book_dezmembrare(c, *posted);
    test_hooks::pause_point("dezmembrare.post.after_journal");
    posted = store::find_dezmembrare(c, company_id, id);
    if (!posted) throw db::Error("dezmembrare read-back");
    return *posted;
  });
}

}  // namespace tavorin::stock_documents
