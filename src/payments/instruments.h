#pragma once
// Cheques (CEC) and promissory notes (BO) received from customers or issued to
// suppliers, through their life: registration, deposit, collection, refusal,
// payment, discounting at the bank, deletion. Every step posts its own ledger
// journal (source type PAYMENT_INSTRUMENT, source id "<id>_<step>").
//
// Each command is one BEGIN IMMEDIATE transaction: the row write, the step's
// journals (posted on that transaction, with the lock check of the new month
// and of any journal being replaced) and the status change commit or roll
// back together, so a refused step leaves no row and no journal behind. A
// status change names the status it was checked against, so two moves of one
// instrument cannot both pass.
//
// Instruments are posted in lei without a rate: only RON is accepted.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "ledger/posting.h"
#include "payments/instruments_store.h"
#include "support/json_args.h"

namespace tavorin::payments {

using Json = nlohmann::ordered_json;

struct CreatePaymentInstrumentArgs {
  std::string company_id, kind, direction, amount, issue_date;
  std::optional<std::string> partner_id, partner_cui, number, currency, scadenta, notes;
  static CreatePaymentInstrumentArgs decode(const Json& v);
};

struct UpdatePaymentInstrumentArgs {
  std::string id, company_id, amount, issue_date;
  std::optional<std::string> partner_id, partner_cui, number, currency, scadenta, notes;
  static UpdatePaymentInstrumentArgs decode(const Json& v);
};

struct DiscountArgs {
  std::string id, company_id, date, discount_amount;
  std::optional<std::string> commission_amount;
  static DiscountArgs decode(const Json& v);
};

// One journal of an instrument's step.
struct InstrumentPosting {
  std::string_view instrument_id;
  std::string_view company_id;
  std::string_view step;  // "receive", "deposit", "collect", ...
  std::string_view transaction_date;
  std::string_view description;
  const std::vector<ledger::GlPostingLine>& lines;
  std::optional<std::string> partner_cui;
};

// Posts (or replaces) the step's journal through post_gl_journal: journal
// and source id "<id>_<step>", type "INSTRUMENT".
void post_instrument_journal(db::Connection& conn, const InstrumentPosting& p);
void post_instrument_journal(db::Pool& pool, const InstrumentPosting& p);

enum class Move { Deposit, Collect, Dishonor, Pay };

Json instrument_json(const InstrumentRow& r);

InstrumentRow create_payment_instrument(db::Pool& pool, const CreatePaymentInstrumentArgs& a);
InstrumentRow update_payment_instrument(db::Pool& pool, const UpdatePaymentInstrumentArgs& a);
InstrumentRow load_payment_instrument(db::Pool& pool, std::string_view id, std::string_view company_id);
std::vector<InstrumentRow> list_payment_instruments(db::Pool& pool, std::string_view company_id);
InstrumentRow move_payment_instrument(db::Pool& pool, Move move, std::string_view id, std::string_view company_id,
                                      std::string_view date);
InstrumentRow discount_payment_instrument(db::Pool& pool, const DiscountArgs& a);
void delete_payment_instrument(db::Pool& pool, std::string_view id, std::string_view company_id);

}  // namespace tavorin::payments
