#pragma once
// Goods reception notes (NIR, form 14-3-1A): drafts, the proposal made from a
// received e-invoice, finalisation into stock with the note's own journal, and
// the readers of the reception screen.
//
// Decimal texts of a note line are written with the places they carry: a
// parsed input keeps the places typed, a value rounded to two places keeps
// fewer when it had fewer (2 x 3 is "6"), and the retail values of a line that
// has none are "0".
//
// Finalisation is one write: the draft check (a conditional update of the
// status), the stock rows of every stocked line with their valuation and
// journals, and the note's own journal commit together or not at all, so two
// finalisations of one note cannot both stock it and a crash leaves the note
// a draft that owns nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"
#include "invoices/purchase_accounts.h"
#include "invoices/received_invoices.h"
#include "support/decimal.h"

namespace tavorin::stock::nir {

using support::Decimal;
using OptText = std::optional<std::string>;

// One row of nir_documents as the commands answer it.
struct NirDocument {
  std::string id;
  std::string company_id;
  std::string gestiune_id;
  OptText received_invoice_id;
  OptText supplier_name;
  OptText supplier_cui;
  OptText nir_series;
  std::int64_t nir_number = 0;
  std::string nir_date;
  bool retail_mode = false;
  std::string status;
  OptText comisie_receptie;
  OptText observatii;
  std::int64_t created_at = 0;
  std::optional<std::int64_t> finalized_at;
  // A note of a foreign-currency invoice: the invoice's currency and the rate
  // its lei values were made at (answered only when set).
  OptText currency;
  OptText exchange_rate;
  Json to_json() const;
};

// One row of nir_lines; the amounts are the stored texts.
struct NirLine {
  std::string id;
  std::string nir_id;
  OptText product_id;
  std::string denumire;
  OptText um;
  std::string qty;
  std::string unit_cost;
  std::string vat_rate;
  OptText adaos_pct;
  std::string value_cost;
  std::string value_adaos;
  std::string value_tva_neex;
  std::string pret_amanunt;
  std::int64_t line_no = 0;
  // On a note of a foreign-currency invoice: the unit cost in the invoice's
  // currency, from which unit_cost (lei) is made at the invoice's rate.
  OptText unit_cost_currency;
  Json to_json() const;
};

// A line as a client sends it.
struct NirLineInput {
  OptText product_id;
  std::string denumire;
  OptText um;
  std::string qty;
  std::string unit_cost;
  std::string vat_rate;
  OptText adaos_pct;
  std::int64_t line_no = 0;
  // On a note of a foreign-currency invoice: the unit cost in its currency;
  // the note's lei cost is made from it at the invoice's rate, whatever
  // unit_cost says. A line without it is taken in lei as typed.
  OptText unit_cost_currency;
  static NirLineInput decode(const Json& v);
  Json to_json() const;
};

// A note as a client sends it (and as the proposal answers it).
struct NirInput {
  std::string gestiune_id;
  OptText received_invoice_id;
  OptText supplier_name;
  OptText supplier_cui;
  std::string nir_date;
  std::optional<bool> retail_mode;
  OptText comisie_receptie;
  OptText observatii;
  std::vector<NirLineInput> lines;
  // The proposal of a foreign-currency invoice: its currency and rate (answered only when set).
  OptText currency;
  OptText exchange_rate;
  static NirInput decode(const Json& v);
  Json to_json() const;
};

struct NirWithLines {
  NirDocument document;
  std::vector<NirLine> lines;
};

// ---- pure rules -----------------------------------------------------------------

// The decimal inputs of a note: white space around removed, then a plain
// decimal (optional sign, digits, one point) or, when that fails and the text
// holds an e or E, scientific notation (1.5e2 is 150). Validation "{label}:
// valoare numerică invalidă: '{text}'" with the text as received otherwise.
Decimal parse_decimal_field(std::string_view text, std::string_view label);

// The stored values of a line.
struct LineValues {
  std::string value_cost;
  std::string value_adaos;
  std::string value_tva_neex;
  std::string pret_amanunt;
};
// value_cost = qty x unit cost rounded to two places (half away from zero);
// with a markup in retail mode the markup value, the non-exigible VAT on cost
// plus markup (both rounded) and the retail value, else "0" for the three.
LineValues compute_line_values(const Decimal& qty, const Decimal& unit_cost, const Decimal& vat_rate,
                               const std::optional<Decimal>& markup, bool retail_mode);

// ---- commands -------------------------------------------------------------------

NirDocument create_nir(db::Pool& pool, std::string_view company_id, const NirInput& in);
// The lines of a received invoice that bring goods into stock, each with the
// product its journal books it on (none when it names none): a line on an
// account that is not one of goods (transport 624, a licence 628, whatever the
// user chose for it on the invoice's page, even for a stocked product) or
// booked on a service product is left out. On the caller's connection.
struct ReceivableLine {
  db::ReceivedLine line;
  OptText product_id;
};
std::vector<ReceivableLine> receivable_lines(db::Connection& c, std::string_view company_id,
                                             std::string_view received_invoice_id, std::string_view issuer_cui);
// The same with the company's product and supplier reads made once for many invoices.
std::vector<ReceivableLine> receivable_lines(db::Connection& c, std::string_view company_id,
                                             invoicing::PurchaseAccounts& accounts,
                                             std::string_view received_invoice_id, std::string_view issuer_cui);
// The received invoices (not rejected) a reception note can be made from:
// those with goods to receive. An invoice of services alone is not offered.
std::vector<std::string> nir_source_ids(db::Pool& pool, std::string_view company_id);

NirInput nir_from_received_invoice(db::Pool& pool, std::string_view company_id, std::string_view received_invoice_id);
// The refusal's beginning when the note would receive again what earlier
// notes of its invoice received; the user's confirmation lets it through.
inline constexpr const char* kReceivedAgainText =
    "Marfa acestei facturi a fost deja recepționată pe alt NIR — confirmați dacă o recepționați din nou:";
NirDocument finalize_nir_document(db::Pool& pool, std::string_view company_id, std::string_view nir_id,
                                  bool confirm_received_again = false);
// After a change of a received invoice's rate, on the caller's write
// transaction: every note made from it gets its lei values at the new rate
// (the lines that carry a foreign unit cost), and a finalised one its stock
// rows, their journals and its own journal with them. Refused as the stock
// write refuses a locked month; a rate that is not usable leaves the notes.
void revalue_notes_of_received_invoice(db::Connection& c, std::string_view company_id,
                                       std::string_view received_invoice_id);
// After a change of the account or product of a received invoice's line, on
// the caller's write transaction: refused (Validation naming the good and its
// note) when a finalised note of the invoice received a product the invoice
// now books only on an account that is no stock, or no longer names while the
// note's journal would change; otherwise each finalised
// note's own journal is booked again from the invoice's accounts as they are
// now, so that what the invoice debits and the note moves stay one figure.
void follow_received_line_choices(db::Connection& c, std::string_view company_id,
                                  std::string_view received_invoice_id);
std::vector<NirDocument> list_nir(db::Pool& pool, std::string_view company_id);
// The list as the notes page shows it: each note with its value at cost
// ("valueCost", two decimals), read in one snapshot.
Json list_nir_json(db::Pool& pool, std::string_view company_id);
NirWithLines get_nir(db::Pool& pool, std::string_view company_id, std::string_view nir_id);

}  // namespace tavorin::stock::nir
