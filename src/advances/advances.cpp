// The rules of advance settlements; their statements are in advances_store.cpp.
#include "advances/advances.h"

#include <algorithm>

#include "db/period_locks.h"
#include "error/app_error.h"
#include "invoices/issued.h"
#include "ledger/posting.h"
#include "support/clock.h"
#include "support/fiscal_code.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/ro_forms.h"
#include "support/test_hooks.h"
#include "support/text.h"

namespace tavorin::advances {

namespace {

constexpr const char* kSameCurrency = "Avansul și factura finală trebuie să fie în aceeași monedă.";

const char* key_final(Side s) { return s == Side::Issued ? "finalInvoiceId" : "finalReceivedId"; }
const char* key_advance(Side s) { return s == Side::Issued ? "advanceInvoiceId" : "advanceReceivedId"; }

std::string delete_locked_text(db::Connection& c, std::string_view company_id, Side s, std::string_view period) {
  return ledger::locked_period_lead(c, company_id, period) + " — " +
         (s == Side::Issued ? "regularizarea avansului nu poate fi ștearsă."
                            : "regularizarea avansului primit nu poate fi ștearsă.");
}

CreateInput decode_object(const Json& v, Side side) {
  CreateInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.final_id = args::field<std::string>(v, key_final(side));
  in.advance_id = args::field<std::string>(v, key_advance(side));
  in.advance_base = args::field<std::string>(v, "advanceBase");
  in.advance_vat = args::field<std::string>(v, "advanceVat");
  in.advance_vat_rate = args::field<std::string>(v, "advanceVatRate");
  return in;
}

struct Amounts {
  Decimal base, vat, rate;
};

// Read first, all three, then their signs: a base that is no number is named
// even when the VAT is negative.
Amounts read_amounts(Side side, const CreateInput& in) {
  const std::string_view names[3] = {"advance_base", "advance_vat", "advance_vat_rate"};
  const std::string* texts[3] = {&in.advance_base, &in.advance_vat, &in.advance_vat_rate};
  Decimal v[3];
  for (int i = 0; i < 3; ++i) {
    auto d = read_amount(*texts[i]);
    if (!d) throw AppError::validation(std::string(names[i]) + " nu este un număr valid");
    v[i] = *d;
  }
  for (int i = 0; i < 3; ++i) {
    if (v[i] < Decimal{}) {
      if (side == Side::Received) throw AppError::validation("Valorile avansului trebuie să fie pozitive");
      throw AppError::validation(std::string(names[i]) + " trebuie să fie pozitiv");
    }
  }
  return {v[0], v[1], v[2]};
}

Decimal stored_or_zero(std::string_view text) { return Decimal::parse(text::trim(text)).value_or(Decimal{}); }

std::optional<Decimal> stored(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return Decimal::parse(text::trim(*text));
}

// The amounts are lei of two decimals whatever text they were stored as (the
// invoice commands store a subtotal of 500 as "500").
void check_ceiling(const Decimal& already, const Decimal& add, const Decimal& ceiling, Side side) {
  if (already + add > ceiling)
    throw AppError::validation(std::string("Regularizare peste valoarea avansului") +
                               (side == Side::Received ? " primit" : "") + ": deja regularizat " +
                               support::ro_amount(already) + " + " + support::ro_amount(add) + " > baza avans " +
                               support::ro_amount(ceiling) + ".");
}

// The checks of the two invoices; answers the base the advance caps at, and
// in `final_draft` whether the final invoice is still a draft (the advance is
// then stated on it).
Decimal check_issued(db::Connection& c, const CreateInput& in, bool& final_draft) {
  const auto advance = store::issued_invoice(c, in.advance_id, in.company_id);
  if (!advance) throw AppError::not_found();
  if (advance->invoice_kind != "advance")
    throw AppError::validation("Factura indicată nu este de tip avans (invoice_kind != 'advance')");
  // Only an advance that is in the books can be taken back out of them.
  if (advance->status != "VALIDATED")
    throw AppError::validation("Se poate regulariza doar o factură de avans validată; factura de avans are starea " +
                               (advance->status.empty() ? std::string("necunoscută") : advance->status) + ".");
  const auto fin = store::issued_invoice(c, in.final_id, in.company_id);
  if (!fin) throw AppError::not_found();
  if (fin->invoice_kind == "advance")
    throw AppError::validation("Factura finală nu poate fi ea însăși o factură de avans");
  if (fin->contact_id != advance->contact_id)
    throw AppError::validation("Avansul și factura finală trebuie să fie pentru același partener.");
  // The reversal is booked at the advance's own rate of exchange: a final
  // invoice in another currency would reverse amounts the advance never had.
  if (settlement_currency(fin->currency) != settlement_currency(advance->currency))
    throw AppError::validation(kSameCurrency);
  final_draft = fin->status == "DRAFT";
  return stored_or_zero(advance->subtotal_amount);
}

void check_received(db::Connection& c, const CreateInput& in, ReceivedInvoiceFacts& advance) {
  auto adv = store::received_invoice(c, in.advance_id, in.company_id);
  if (!adv) throw AppError::not_found();
  if (adv->is_advance == 0)
    throw AppError::validation("Factura primită indicată nu este marcată ca avans (is_advance = 0)");
  if (adv->status == "REJECTED")
    throw AppError::validation("Factura de avans primită este respinsă și nu este înregistrată în contabilitate — nu "
                               "poate fi regularizată.");
  if (store::received_has_reverse_charge(c, in.advance_id))
    throw AppError::validation(
        "Avansul primit este cu taxare inversă (AE/K) — nu poate fi regularizat prin fluxul de avans (art. 282). TVA "
        "se autolichidează pe factura finală.");
  const auto fin = store::received_invoice(c, in.final_id, in.company_id);
  if (!fin) throw AppError::not_found();
  // An advance settled against itself or against another advance would
  // reverse a 4091 balance that no delivery ever closed.
  if (in.final_id == in.advance_id || fin->is_advance != 0)
    throw AppError::validation("Factura finală primită nu poate fi ea însăși o factură de avans");
  // One supplier whether its invoices write the code with "RO" or without.
  if (fiscal::cui_match_key(fin->issuer_cui) != fiscal::cui_match_key(adv->issuer_cui))
    throw AppError::validation("Avansul și factura finală primită trebuie să fie de la același furnizor.");
  if (settlement_currency(fin->currency) != settlement_currency(adv->currency))
    throw AppError::validation(kSameCurrency);
  advance = std::move(*adv);
}

// The VAT of a settlement is the VAT of its base at its rate: the base times
// the rate, within one ban for each of the advance's lines at that rate (each
// line rounds on its own), or the advance's own VAT at the rate for the share
// of its base being settled, within one ban. Anything else would take VAT
// off 4427 or 4426 that no document carries.
void check_vat(db::Connection& c, Side side, const CreateInput& in, const Amounts& a) {
  const auto lines =
      side == Side::Issued ? store::issued_advance_lines(c, in.advance_id) : store::received_advance_lines(c, in.advance_id);
  const Decimal ban = *Decimal::parse("0.01");
  Decimal own_base, own_vat;
  std::int64_t at_rate = 0;
  // The advance's VAT is reversed at the rate it was charged at: a settlement
  // at another rate would take off 4427 (4426) a VAT the advance never had.
  std::vector<Decimal> own_rates;
  for (const auto& l : lines) {
    const auto rate = Decimal::parse(text::trim(l.rate));
    if (!rate) continue;
    if (std::find(own_rates.begin(), own_rates.end(), *rate) == own_rates.end()) own_rates.push_back(*rate);
  }
  if (!own_rates.empty() && std::find(own_rates.begin(), own_rates.end(), a.rate) == own_rates.end()) {
    std::string named;
    for (const auto& r : own_rates) named += (named.empty() ? "" : ", ") + support::ro_number(r) + "%";
    throw AppError::validation("Cota TVA a regularizării (" + support::ro_number(a.rate) +
                               "%) nu este cota facturii de avans (" + named +
                               ") — avansul se regularizează la cota la care a fost facturat.");
  }
  for (const auto& l : lines) {
    const auto rate = Decimal::parse(text::trim(l.rate));
    if (!rate || *rate != a.rate) continue;
    ++at_rate;
    own_base += stored_or_zero(l.base);
    own_vat += stored_or_zero(l.vat);
  }
  const Decimal expected = Decimal::divide(a.base * a.rate, Decimal::from_int(100), 2);
  const Decimal tolerance = ban * Decimal::from_int(std::max<std::int64_t>(at_rate, 1));
  if (!((a.vat - expected).abs() > tolerance)) return;
  if (!own_base.is_zero() && a.base <= own_base) {
    const Decimal share = Decimal::divide(own_vat * a.base, own_base, 2);
    if (!((a.vat - share).abs() > ban)) return;
  }
  throw AppError::validation("TVA-ul regularizării (" + support::ro_amount(a.vat) + ") nu corespunde bazei " +
                             support::ro_amount(a.base) + " la cota " + support::ro_number(a.rate) +
                             "%: TVA-ul bazei este " + support::ro_amount(expected) + ".");
}

SettlementRow create_on(db::Connection& c, Side side, const CreateInput& in, const Amounts& a) {
  Decimal ceiling;
  ReceivedInvoiceFacts received;
  bool final_draft = false;
  if (side == Side::Issued)
    ceiling = check_issued(c, in, final_draft);
  else
    check_received(c, in, received);
  // A second settlement of the same pair, also one that waited for this
  // transaction's lock behind the first, would store nothing: it is refused,
  // so the user does not take it for a second reversal.
  if (store::find_pair(c, side, in.company_id, in.final_id, in.advance_id))
    throw AppError::validation(side == Side::Issued
                                   ? "Avansul a fost deja regularizat pe această factură finală — ștergeți "
                                     "regularizarea existentă pentru a o înlocui."
                                   : "Avansul primit a fost deja regularizat pe această factură finală — ștergeți "
                                     "regularizarea existentă pentru a o înlocui.");
  if (side == Side::Received) ceiling = received_advance_base(received, store::received_vat_line_bases(c, in.advance_id));
  const Decimal already = sum_decimal_texts(store::settled_bases(c, side, in.company_id, in.advance_id));
  check_ceiling(already, a.base, ceiling, side);
  check_vat(c, side, in, a);
  test_hooks::pause_point("advances.create.before_insert");
  SettlementRow row;
  row.id = new_id();
  row.company_id = in.company_id;
  row.final_id = in.final_id;
  row.advance_id = in.advance_id;
  row.advance_base = a.base.to_string();
  row.advance_vat = a.vat.to_string();
  row.advance_vat_rate = a.rate.to_string();
  row.created_at = now_unix();
  // Chosen before validation, the advance is stated on the final invoice: in
  // its document and its totals, which are due net of it.
  row.on_invoice = side == Side::Issued && final_draft;
  store::insert_settlement(c, side, row);
  if (row.on_invoice) invoicing::refresh_draft_totals(c, in.company_id, in.final_id);
  auto back = store::load_settlement(c, side, row.id, in.company_id);
  if (!back) throw db::Error("the stored settlement " + row.id + " cannot be read back");
  return *back;
}

std::string journal_month(const std::string& date) { return date.substr(0, 7); }

}  // namespace

CreateAdvanceSettlementInput CreateAdvanceSettlementInput::decode(const Json& v) {
  CreateAdvanceSettlementInput out;
  if (v.is_array()) {
    if (v.size() != 6)
      throw args::DecodeError("invalid length " + std::to_string(v.size()) +
                              ", expected struct CreateAdvanceSettlementInput with 6 elements");
    std::string f[6];
    for (int i = 0; i < 6; ++i) f[i] = args::decode<std::string>(v[static_cast<std::size_t>(i)]);
    static_cast<CreateInput&>(out) = {f[0], f[1], f[2], f[3], f[4], f[5]};
    return out;
  }
  args::expect_object(v, "CreateAdvanceSettlementInput");
  static_cast<CreateInput&>(out) = decode_object(v, Side::Issued);
  return out;
}

CreateAdvanceReceivedSettlementInput CreateAdvanceReceivedSettlementInput::decode(const Json& v) {
  CreateAdvanceReceivedSettlementInput out;
  args::expect_object(v, "CreateAdvanceReceivedSettlementInput");
  static_cast<CreateInput&>(out) = decode_object(v, Side::Received);
  return out;
}

const char* storno_source_type(Side side) { return side == Side::Issued ? "ADVANCE_STORNO" : "ADVANCE_RECV_STORNO"; }

// The journals a settlement has: its storno, and for an issued one the storno
// undone when a credit note annulled the final invoice.
static std::vector<const char*> settlement_source_types(Side side) {
  if (side == Side::Issued) return {"ADVANCE_STORNO", "ADVANCE_STORNO_UNDO"};
  return {"ADVANCE_RECV_STORNO"};
}

std::optional<Decimal> read_amount(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
  }
  auto d = Decimal::parse(text);
  if (d && d->is_zero() && d->is_negative()) d = -*d;  // "-0.00" is stored as "0.00"
  return d;
}

Decimal sum_decimal_texts(const std::vector<std::string>& texts) {
  Decimal sum;
  for (const auto& t : texts)
    if (auto d = Decimal::parse(text::trim(t))) sum += *d;
  return sum;
}

Decimal received_advance_base(const ReceivedInvoiceFacts& a, const std::vector<std::string>& vat_line_bases) {
  if (auto net = stored(a.net_amount); net && *net > Decimal{}) return *net;
  if (!vat_line_bases.empty()) {
    const Decimal lines = sum_decimal_texts(vat_line_bases);
    if (lines > Decimal{}) return lines;
  }
  const auto total = stored(a.total_amount);
  if (a.vat_amount) {
    if (auto vat = stored(a.vat_amount); vat && total && *total - *vat > Decimal{}) return *total - *vat;
  }
  return total.value_or(Decimal{});
}

std::string settlement_currency(const std::optional<std::string>& s) {
  std::string t = s ? text::ascii_lower(text::trim(*s)) : std::string();
  if (t.empty()) return "ron";
  return t;
}

SettlementRow create_settlement(db::Pool& pool, Side side, const CreateInput& in) {
  const Amounts a = read_amounts(side, in);
  return db::with_transaction(pool, [&](db::Connection& c) { return create_on(c, side, in, a); });
}

void delete_settlement(db::Pool& pool, Side side, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) {
    const auto types = settlement_source_types(side);
    for (const char* type : types)
      if (auto date = ledger::source_journal_date(c, company_id, type, id)) {
        const std::string month = journal_month(*date);
        if (db::period_lock_exists(c, company_id, month))
          throw AppError::validation(delete_locked_text(c, company_id, side, month));
      }
    // An advance stated on a final invoice goes with that invoice's document:
    // it is taken off only while the invoice is still a draft.
    std::optional<SettlementRow> stated;
    if (side == Side::Issued && store::on_invoice(c, id, company_id)) {
      stated = store::load_settlement(c, side, id, company_id);
      const auto fin = stated ? store::issued_invoice(c, stated->final_id, company_id) : std::nullopt;
      if (fin && fin->status != "DRAFT")
        throw AppError::validation(
            "Avansul este dedus pe factura finală, care nu mai este ciornă (" + fin->status +
            ") — documentul trimis îl menționează; corectați printr-o factură de stornare.");
    }
    if (store::delete_settlement(c, side, id, company_id) == 0) throw AppError::not_found();
    for (const char* type : types) ledger::delete_source_journal(c, company_id, type, id);
    if (stated) invoicing::refresh_draft_totals(c, company_id, stated->final_id);
  });
}

SettlementRow get_settlement(db::Pool& pool, Side side, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire();
  auto row = store::load_settlement(*c, side, id, company_id);
  if (!row) throw AppError::not_found();
  return *row;
}

std::vector<SettlementRow> list_settlements(db::Pool& pool, Side side, std::string_view company_id,
                                            std::string_view final_id) {
  auto c = pool.acquire();
  return store::list_settlements(*c, side, company_id, final_id);
}

void remove_storno_journals_of_invoice(db::Connection& c, std::string_view company_id, std::string_view invoice_id,
                                       bool or_advance) {
  db::require_transaction(c, "remove_storno_journals_of_invoice");
  const auto ids = store::settlement_ids_of_invoice(c, Side::Issued, company_id, invoice_id, or_advance);
  // Every month first, so a refusal leaves every journal in place.
  std::vector<std::pair<const char*, std::string>> with_journal;
  for (const char* type : settlement_source_types(Side::Issued))
    for (const auto& id : ids) {
      const auto date = ledger::source_journal_date(c, company_id, type, id);
      if (!date) continue;
      const std::string month = journal_month(*date);
      if (db::period_lock_exists(c, company_id, month))
        throw AppError::validation(ledger::locked_period_lead(c, company_id, month) +
                                   " — storno-ul regularizării avansului din această "
                                   "perioadă nu poate fi eliminat.");
      with_journal.emplace_back(type, id);
    }
  for (const auto& [type, id] : with_journal) ledger::delete_source_journal(c, company_id, type, id);
}

Json settlement_json(const SettlementRow& r, Side side) {
  Json j = Json::object();
  j["id"] = r.id;
  j["companyId"] = r.company_id;
  j[key_final(side)] = r.final_id;
  j[key_advance(side)] = r.advance_id;
  j["advanceBase"] = r.advance_base;
  j["advanceVat"] = r.advance_vat;
  j["advanceVatRate"] = r.advance_vat_rate;
  j["createdAt"] = r.created_at;
  if (side == Side::Issued) j["onInvoice"] = r.on_invoice;
  return j;
}

Json settlements_json(const std::vector<SettlementRow>& rows, Side side) {
  Json out = Json::array();
  for (const auto& r : rows) out.push_back(settlement_json(r, side));
  return out;
}

}  // namespace tavorin::advances
