// The journals of advance settlements, built for the ledger generation: the
// storno of an issued advance on its final invoice (ADVANCE_STORNO), undone
// when a credit note annuls the final invoice (ADVANCE_STORNO_UNDO), and of a
// received one (ADVANCE_RECV_STORNO), all at the advance invoice's rate.
#include "advances/settlement_journal_store.h"
#include "advances/advance_reads.h"
#include "support/log.h"
#include "companies/cash_vat_regime.h"
#include "contacts/cash_vat_partners.h"
#include "contacts/partner_reads.h"
#include "invoices/document_reads.h"
#include "ledger/cash_vat.h"
#include "ledger/journal_sources.h"
#include "ledger/vat_figure_sources.h"

namespace tavorin::advances {

namespace {

namespace store = settlement_journal_store;

constexpr const char* kLogTarget = "rovendra_desktop_lib::db::gl";

// A settlement row completed with its final invoice and its advance as the
// invoices read them.
void fill_issued_settlement(db::Connection& read, store::AdvanceSettlementRow& row, invoicing::SettlingInvoice fin) {
  auto& v = row.values;
  v.final_date = std::move(fin.issue_date);
  v.contact_id = fin.party.value_or("");
  if (fin.party) v.contact_cui = contacts::partner_cui(read, *fin.party);
  row.final_currency = std::move(fin.currency);
  row.final_rate = fin.exchange_rate;
  // As it stood at the end of the final invoice's month: a credit note of a
  // later month changes nothing the settlement's month books or declares.
  row.final_status = ledger::sale_status_at_month_end(read, row.final_invoice_id, fin.status);
  row.final_is_credit_note = fin.credit_note;
  auto adv = invoicing::settled_issued_advance(read, row.advance_invoice_id, row.advance_invoice_id);
  row.advance_currency = std::move(adv.currency);
  row.advance_rate = adv.exchange_rate;
  row.advance_ref = std::move(adv.ref);
}

// The settlements whose final invoice is issued in [from, to] and VALIDATED or
// STORNED, with their final and advance invoices as the invoices read them.
std::vector<store::AdvanceSettlementRow> advance_settlements(db::Connection& read, std::string_view company_id,
                                                             std::string_view from, std::string_view to) {
  std::vector<store::AdvanceSettlementRow> out;
  for (auto& row : store::select_advance_settlements(read, company_id)) {
    auto fin = invoicing::settling_issued_invoice(read, row.final_invoice_id, from, to);
    if (!fin) continue;
    fill_issued_settlement(read, row, std::move(*fin));
    out.push_back(std::move(row));
  }
  return out;
}

// The settlements whose final invoice a credit note dated in [from, to]
// annulled, with the day it did, the storno as it was booked (the status of
// the final invoice at the end of its own month) and the same invoices as
// advance_settlements reads them. The credit note ends the supply; the
// advance, collected, stays so: the settlement is undone on that day.
struct UndoneSettlement {
  store::AdvanceSettlementRow row;
  std::string cancelled_on;
};
std::vector<UndoneSettlement> undone_settlements(db::Connection& read, std::string_view company_id,
                                                 std::string_view from, std::string_view to) {
  std::vector<UndoneSettlement> out;
  for (auto& row : store::select_advance_settlements(read, company_id)) {
    auto on = invoicing::issued_invoice_cancelled_on(read, row.final_invoice_id);
    if (!on || *on < from || *on > to) continue;
    auto fin = invoicing::settling_issued_invoice(read, row.final_invoice_id, "0000-01-01", "9999-12-31");
    if (!fin || fin->credit_note) continue;
    fill_issued_settlement(read, row, std::move(*fin));
    out.push_back({std::move(row), std::move(*on)});
  }
  return out;
}

// The settlements whose received final invoice is dated in [from, to] and not
// rejected, with both invoices as the invoices read them.
std::vector<store::ReceivedSettlementRow> received_settlements(db::Connection& read, std::string_view company_id,
                                                               std::string_view from, std::string_view to) {
  std::vector<store::ReceivedSettlementRow> out;
  for (auto& row : store::select_received_settlements(read, company_id)) {
    auto fin = invoicing::settling_received_invoice(read, row.final_received_id, from, to);
    if (!fin) continue;
    auto& v = row.values;
    v.final_date = std::move(fin->issue_date);
    v.issuer_cui = fin->party.value_or("");
    row.final_currency = std::move(fin->currency);
    row.final_rate = fin->exchange_rate;
    row.final_is_advance = fin->is_advance;
    auto adv = invoicing::settled_received_advance(read, row.advance_received_id, row.advance_received_id);
    row.advance_currency = std::move(adv.currency);
    row.advance_rate = adv.exchange_rate;
    row.advance_ref = std::move(adv.ref);
    row.advance_is_reverse_charge = adv.reverse_charge;
    out.push_back(std::move(row));
  }
  return out;
}

// Books the settlement at its advance invoice's rate, in its currency: false
// when either invoice has no rate to book at (the advance's is reported).
template <class Row>
bool at_advance_rate(ledger::JournalRun& run, Row& row) {
  const auto final_rate = ledger::booking_rate(row.final_currency, row.final_rate);
  const auto advance_rate = ledger::booking_rate(row.advance_currency, row.advance_rate);
  if (!advance_rate) run.no_rate(row.advance_ref);
  if (!advance_rate || !final_rate) return false;
  row.values.currency = row.advance_currency;
  row.values.rate = *advance_rate;
  return true;
}

// Posts the journal built; a settlement that books nothing keeps what it had.
void post_or_keep(ledger::JournalRun& run, std::optional<ledger::BuiltJournal> built, std::string_view source_type,
                  const std::string& source_id) {
  if (built)
    run.post(std::move(*built));
  else
    run.keep(source_type, source_id);
}

void build_issued_settlements(ledger::JournalRun& run) {
  const auto cash = companies::cash_vat_regime(run.read(), run.company());
  for (auto& row : advance_settlements(run.read(), run.company(), run.from(), run.to())) {
    auto& s = row.values;
    if (!at_advance_rate(run, row)) continue;
    s.deferred_vat =
        ledger::cash_vat_applies_to_sale(cash, s.final_date, row.final_is_credit_note, row.final_status);
    post_or_keep(run, ledger::build_advance_storno_journal(run.company(), s), "ADVANCE_STORNO", s.settlement_id);
  }
  for (auto& [row, on] : undone_settlements(run.read(), run.company(), run.from(), run.to())) {
    auto& s = row.values;
    if (!at_advance_rate(run, row)) continue;
    // The storno's own lines, as its month booked them.
    s.deferred_vat = ledger::cash_vat_applies_to_sale(cash, s.final_date, false, row.final_status);
    post_or_keep(run, ledger::build_advance_storno_undo_journal(run.company(), s, on), "ADVANCE_STORNO_UNDO",
                 s.settlement_id);
  }
}

void build_received_settlements(ledger::JournalRun& run) {
  const auto cash = companies::cash_vat_regime(run.read(), run.company());
  const auto partners = contacts::cash_vat_partner_codes(run.read(), run.company());
  for (auto& row : received_settlements(run.read(), run.company(), run.from(), run.to())) {
    auto& s = row.values;
    if (row.advance_is_reverse_charge) {
      log::warn(kLogTarget,
                "generate_gl_entries: sar peste ADVANCE_RECV_STORNO pentru un avans primit cu taxare inversă "
                "(AE/K) — storno-ul de avans (art.282) ar lăsa orfan piciorul 4427 al autolichidării; TVA se "
                "închide pe factura finală RC, nu prin storno de avans",
                {{"settlement_id", s.settlement_id}, {"advance_received_id", row.advance_received_id}});
      run.keep("ADVANCE_RECV_STORNO", s.settlement_id);
      continue;
    }
    if (!at_advance_rate(run, row)) continue;
    s.deferred_vat = ledger::cash_vat_applies_to_purchase(cash, s.final_date, row.final_is_advance,
                                                          ledger::is_cash_vat_supplier(partners, s.issuer_cui));
    post_or_keep(run, ledger::build_received_advance_storno_journal(run.company(), s), "ADVANCE_RECV_STORNO",
                 s.settlement_id);
  }
}

}  // namespace

SettledAdvancesOfPeriod settled_advances_of_period(db::Connection& read, std::string_view company_id,
                                                   std::string_view from, std::string_view to) {
  SettledAdvancesOfPeriod out;
  const auto cash = companies::cash_vat_regime(read, company_id);
  for (auto& row : advance_settlements(read, company_id, from, to)) {
    const auto& s = row.values;
    const auto final_rate = ledger::booking_rate(row.final_currency, row.final_rate);
    const auto advance_rate = ledger::booking_rate(row.advance_currency, row.advance_rate);
    if (!advance_rate || !final_rate) continue;
    if (ledger::cash_vat_applies_to_sale(cash, s.final_date, row.final_is_credit_note, row.final_status)) continue;
    out.issued.push_back({s.vat_rate, ledger::amount_in_ron(s.base, row.advance_currency, *advance_rate),
                          ledger::amount_in_ron(s.vat, row.advance_currency, *advance_rate)});
  }
  // A settlement undone gives back, in the credit note's month, what its
  // storno took.
  for (auto& [row, on] : undone_settlements(read, company_id, from, to)) {
    const auto& s = row.values;
    const auto final_rate = ledger::booking_rate(row.final_currency, row.final_rate);
    const auto advance_rate = ledger::booking_rate(row.advance_currency, row.advance_rate);
    if (!advance_rate || !final_rate) continue;
    if (ledger::cash_vat_applies_to_sale(cash, s.final_date, false, row.final_status)) continue;
    out.issued.push_back({s.vat_rate, -ledger::amount_in_ron(s.base, row.advance_currency, *advance_rate),
                          -ledger::amount_in_ron(s.vat, row.advance_currency, *advance_rate)});
  }
  const auto partners = contacts::cash_vat_partner_codes(read, company_id);
  for (auto& row : received_settlements(read, company_id, from, to)) {
    const auto& s = row.values;
    if (row.advance_is_reverse_charge) continue;
    const auto final_rate = ledger::booking_rate(row.final_currency, row.final_rate);
    const auto advance_rate = ledger::booking_rate(row.advance_currency, row.advance_rate);
    if (!advance_rate || !final_rate) continue;
    if (ledger::cash_vat_applies_to_purchase(cash, s.final_date, row.final_is_advance,
                                             ledger::is_cash_vat_supplier(partners, s.issuer_cui)))
      continue;
    out.received.push_back({s.vat_rate, ledger::amount_in_ron(s.base, row.advance_currency, *advance_rate),
                            ledger::amount_in_ron(s.vat, row.advance_currency, *advance_rate)});
  }
  return out;
}

namespace {

// The return takes a settled advance's VAT back in the settlement's month
// (it was declared with the advance): what the storno journals move on 4427
// and 4426.
ledger::VatFigures settled_advance_vat(db::Connection& read, std::string_view company_id, std::string_view from,
                                       std::string_view to) {
  ledger::VatFigures f;
  const auto settled = settled_advances_of_period(read, company_id, from, to);
  for (const auto& a : settled.issued) f.collected -= a.vat;
  for (const auto& a : settled.received) f.deductible -= a.vat;
  return f;
}

const ledger::VatFigureRegistrar kVat({.name = "advance_settlements", .figures = settled_advance_vat});

const ledger::JournalSourceRegistrar kIssued({.name = "advance_settlements", .order = 20,
                                              .covers = {"ADVANCE_STORNO", "ADVANCE_STORNO_UNDO"},
                                              .build = build_issued_settlements});
const ledger::JournalSourceRegistrar kReceived({.name = "received_settlements", .order = 40,
                                                .covers = {"ADVANCE_RECV_STORNO"},
                                                .build = build_received_settlements});

}  // namespace

}  // namespace tavorin::advances
