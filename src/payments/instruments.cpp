// The register and the life of cheques and promissory notes; their statements
// are in instruments_store.cpp, the journals go through the ledger's posting.
#include "ledger/posting.h"
#include "payments/instruments.h"

#include "db/period_locks.h"
#include "db/row.h"
#include "error/app_error.h"
#include "support/clock.h"
#include "support/decimal.h"
#include "support/ids.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "support/text_limits.h"
#include "contacts/contacts.h"

namespace tavorin::payments {

namespace {

using support::Decimal;
using Lines = std::vector<ledger::GlPostingLine>;

// The steps whose journals an instrument can have, in the order the delete removes them.
constexpr const char* kSteps[] = {"receive", "deposit", "collect", "discount_remit", "deposit_reverse", "dishonor",
                                  "pay"};

// One row of the move table: the state and direction an instrument must have, the state it goes to
// and the step that keys the journal. The three labels only serve messages: for a wrong state, a
// wrong direction and a bad date.
struct MoveRule {
  const char* status_label;
  const char* direction_label;
  const char* date_label;
  const char* required_status;
  const char* required_direction;
  const char* new_status;
  const char* step;
};

// The enum value is the index, so the rows must stand in the order of Move: Deposit 0, Collect 1,
// Dishonor 2, Pay 3. A new move needs its row at the same position and a case in
// move_payment_instrument. The table is static, so the reference stays valid after the call.
const MoveRule& rule_of(Move m) {
  static const MoveRule rules[] = {
      {"depunere", "depunere la bancă", "Data depunerii", "registered", "received", "deposited", "deposit"},
      {"încasare", "încasare", "Data încasării", "deposited", "received", "collected", "collect"},
      {"refuz/protest", "refuz/protest", "Data refuzului", "deposited", "received", "dishonored", "dishonor"},
      {"plată la scadență", "plată la scadență", "Data plății", "registered", "issued", "paid", "pay"},
  };
  return rules[static_cast<int>(m)];
}

// A state as the instruments' page names it: „Înregistrat”, „Depus la bancă”…
std::string status_words(std::string_view status) {
  // A state not listed here falls through to the last line and is shown as stored, so a new state
  // still gives a readable message.
  if (status == "registered") return "„Înregistrat”";
  if (status == "deposited") return "„Depus la bancă”";
  if (status == "discounted") return "„Scontat”";
  if (status == "collected") return "„Încasat”";
  if (status == "paid") return "„Plătit”";
  if (status == "dishonored") return "„Refuzat”";
  return "„" + std::string(status) + "”";
}

// Collecting an instrument that was never deposited, for example, names „Depus la bancă” as the
// state required and „Înregistrat” as the one found.
std::string status_text(std::string_view label, std::string_view required, std::string_view stored) {
  return "Operația „" + std::string(label) + "” cere instrumentul în starea " + status_words(required) +
         ", dar el este în starea " + status_words(stored) + ".";
}

// The number an instrument bears (" nr. AB 123"), never the program's id.
std::string number_words(const InstrumentRow& r) {
  // A missing or blank number gives an empty string, so the text built around it reads "Încasare
  // CEC" with no dangling "nr.".
  return r.number && !text::trim(*r.number).empty() ? " nr. " + text::trim(*r.number) : std::string();
}

std::string direction_text(std::string_view label, std::string_view required) {
  return "Operația '" + std::string(label) + "' este disponibilă doar pentru instrumente cu direction='" +
         std::string(required) + "'.";
}

// Trims first, so " 100.50 " reads as 100.50; text that is no decimal gives an empty optional, and
// each caller words its own error.
std::optional<Decimal> read_amount(std::string_view text) { return Decimal::parse(text::trim(text)); }

// For amounts typed by the user: zero and negative ones are refused. Create and update call it
// only for the check and store the text as it was given, which is why later steps parse the amount
// again.
Decimal validate_instrument_amount(std::string_view text) {
  auto d = read_amount(text);
  if (!d)
    throw AppError::validation("Suma invalidă: '" + std::string(text) + "'. Folosiți format zecimal (ex: 1234.56).");
  if (d->is_zero() || d->is_negative()) throw AppError::validation("Suma trebuie să fie pozitivă.");
  return *d;
}

// Checks only that the text is a number, not its sign. The discount reads its two amounts through
// here as well and so tests for negatives itself.
Decimal parse_stored_amount(std::string_view text) {
  auto d = read_amount(text);
  if (!d) throw AppError::validation("Suma stocată invalidă: '" + std::string(text) + "'.");
  return *d;
}

// A BO needs a maturity and a CEC must not have one. The two tests differ on purpose-sized input:
// a maturity of spaces counts as missing for a BO, but as given, and so refused, for a CEC; an
// empty string passes for a CEC.
void validate_instrument_scadenta(std::string_view kind, const std::optional<std::string>& scadenta) {
  if (kind == "BO" && (!scadenta || text::trim(*scadenta).empty()))
    throw AppError::validation("Biletul la ordin trebuie să aibă scadentă (Legea 58/1934).");
  if (kind == "CEC" && scadenta && !scadenta->empty())
    throw AppError::validation("CEC-ul este plătibil la vedere (Legea 59/1934 art.29) — nu poate avea scadentă.");
}

// The maturity checked as a real date when given and not blank; answers it trimmed.
std::optional<std::string> checked_scadenta(const std::optional<std::string>& scadenta) {
  // A missing or blank maturity comes back unchanged; whether it may be missing depends on the
  // kind, which validate_instrument_scadenta decides.
  if (!scadenta || text::trim(*scadenta).empty()) return scadenta;
  return ledger::validate_iso_date("Scadența", *scadenta);
}

// Nothing has a rate to book a foreign instrument in lei with.
std::string ron_only(const std::optional<std::string>& currency) {
  // A missing currency means RON, and "ron" or " Ron " is stored as "RON". An empty string is not
  // a missing one and is refused.
  if (!currency) return "RON";
  if (!text::iequals_ascii(text::trim(*currency), "RON"))
    throw AppError::validation("Instrumentele de plată se înregistrează doar în RON.");
  return "RON";
}

// The account that holds the instrument between deposit and collection. Deposit debits it, while
// collection, refusal and the reversal before a discount credit it, so all of them must get it
// from here for the account to close.
const char* collection_account(std::string_view kind) { return kind == "CEC" ? "5112" : "5113"; }

// The credit account comes first in the arguments, the debit account second. Both lines carry the
// same amount, so the journal balances: two_lines("4111", "413", 100) credits 4111 and debits 413
// with 100.
Lines two_lines(const char* credit_account, const char* debit_account, const Decimal& amount) {
  return {{credit_account, Decimal{}, amount}, {debit_account, amount, Decimal{}}};
}

// Books the instrument against the partner's account: an issued one debits 401 and credits 403, a
// received one debits 413 and credits 4111. Create and update both call it, and the step is
// "receive" for both directions, so an update replaces the first journal instead of adding a
// second.
void post_registration(db::Connection& conn, const InstrumentRow& r) {
  const Decimal amount = parse_stored_amount(r.amount);
  Lines lines;
  std::string description;
  if (r.direction == "issued") {
    lines = two_lines("403", "401", amount);
    description = r.kind + " emis acceptat";
  } else if (r.direction == "received") {
    lines = two_lines("4111", "413", amount);
    description = r.kind + " primit înregistrat";
  } else {
    throw AppError::validation("direction invalid");
  }
  post_instrument_journal(conn, {r.id, r.company_id, "receive", r.issue_date, description, lines, r.partner_cui});
}

// Turns a missing row into the not-found error, so callers can use the result without a check. On
// a transaction's connection it also sees that transaction's own writes.
InstrumentRow load_on(db::Connection& conn, std::string_view id, std::string_view company_id) {
  auto r = find_instrument(conn, id, company_id);
  if (!r) throw AppError::not_found();
  return *r;
}

// The free texts within their limits, before anything is read or written.
void check_texts(const std::optional<std::string>& number, const std::optional<std::string>& partner_cui,
                 const std::optional<std::string>& notes) {
  text::check_max_chars(number, text::kMaxDocNumber, "Număr");
  text::check_max_chars(partner_cui, text::kMaxDocNumber, "CUI partener");
  text::check_max_chars(notes, text::kMaxNote, "Observații");
}

// A partner the instrument names must be one of the company's; checked on
// the write's own transaction.
void check_partner(db::Connection& c, const std::optional<std::string>& partner_id, std::string_view company_id) {
  // An empty id counts as no partner, like a missing one.
  if (!partner_id || partner_id->empty()) return;
  if (!db::contact_in_company(c, *partner_id, company_id))
    throw AppError::validation("Partenerul ales nu există în această companie.");
}

// Hands back what the callback returns. A throw inside the callback is how the operations below
// abandon their work, rows and journals together.
template <class F>
auto in_transaction(db::Pool& pool, F&& f) {
  return db::with_transaction(pool, std::forward<F>(f));
}

}  // namespace

// Amounts stay text here and are parsed by the operation. The five fields read as plain strings
// are required; the optional ones may be absent.
CreatePaymentInstrumentArgs CreatePaymentInstrumentArgs::decode(const Json& v) {
  args::expect_object(v, "CreatePaymentInstrumentArgs");
  CreatePaymentInstrumentArgs a;
  a.company_id = args::field<std::string>(v, "companyId");
  a.kind = args::field<std::string>(v, "kind");
  a.direction = args::field<std::string>(v, "direction");
  a.amount = args::field<std::string>(v, "amount");
  a.issue_date = args::field<std::string>(v, "issueDate");
  a.partner_id = args::field<std::optional<std::string>>(v, "partnerId");
  a.partner_cui = args::field<std::optional<std::string>>(v, "partnerCui");
  a.number = args::field<std::optional<std::string>>(v, "number");
  a.currency = args::field<std::optional<std::string>>(v, "currency");
  a.scadenta = args::field<std::optional<std::string>>(v, "scadenta");
  a.notes = args::field<std::optional<std::string>>(v, "notes");
  return a;
}

// Carries neither kind nor direction: both are fixed at registration, since they decide which
// accounts the journals use.
UpdatePaymentInstrumentArgs UpdatePaymentInstrumentArgs::decode(const Json& v) {
  args::expect_object(v, "UpdatePaymentInstrumentArgs");
  UpdatePaymentInstrumentArgs a;
  a.id = args::field<std::string>(v, "id");
  a.company_id = args::field<std::string>(v, "companyId");
  a.amount = args::field<std::string>(v, "amount");
  a.issue_date = args::field<std::string>(v, "issueDate");
  a.partner_id = args::field<std::optional<std::string>>(v, "partnerId");
  a.partner_cui = args::field<std::optional<std::string>>(v, "partnerCui");
  a.number = args::field<std::optional<std::string>>(v, "number");
  a.currency = args::field<std::optional<std::string>>(v, "currency");
  a.scadenta = args::field<std::optional<std::string>>(v, "scadenta");
  a.notes = args::field<std::optional<std::string>>(v, "notes");
  return a;
}

DiscountArgs DiscountArgs::decode(const Json& v) {
  args::expect_object(v, "DiscountArgs");
  DiscountArgs a;
  a.id = args::field<std::string>(v, "id");
  a.company_id = args::field<std::string>(v, "companyId");
  a.date = args::field<std::string>(v, "date");
  a.discount_amount = args::field<std::string>(v, "discountAmount");
  a.commission_amount = args::field<std::optional<std::string>>(v, "commissionAmount");
  return a;
}

// The key joins instrument and step, as in "<id>_deposit", and serves as both journal and source
// id. The delete rebuilds the same key from kSteps, so a step posted under a name missing there
// would leave its journal behind.
void post_instrument_journal(db::Connection& conn, const InstrumentPosting& p) {
  const std::string key = std::string(p.instrument_id) + "_" + std::string(p.step);
  ledger::GlPosting h;
  h.company_id = std::string(p.company_id);
  h.journal_id = key;
  h.journal_type = "INSTRUMENT";
  h.source_type = "PAYMENT_INSTRUMENT";
  h.source_id = key;
  h.transaction_date = std::string(p.transaction_date);
  h.description = std::string(p.description);
  h.partner_cui = p.partner_cui;
  ledger::post_gl_journal(conn, h, p.lines);
}

// For a caller with no transaction open. Code already inside one must use the overload on the
// connection, so that the journal shares the fate of its row.
void post_instrument_journal(db::Pool& pool, const InstrumentPosting& p) {
  in_transaction(pool, [&](db::Connection& c) { post_instrument_journal(c, p); });
}

// Missing optional values are written as null, so the object has the same keys for every
// instrument. Amounts go out as the stored text, not as numbers.
Json instrument_json(const InstrumentRow& r) {
  Json j = Json::object();
  j["id"] = r.id;
  j["companyId"] = r.company_id;
  j["kind"] = r.kind;
  j["direction"] = r.direction;
  j["partnerId"] = db::json_or_null(r.partner_id);
  j["partnerCui"] = db::json_or_null(r.partner_cui);
  j["number"] = db::json_or_null(r.number);
  j["amount"] = r.amount;
  j["currency"] = r.currency;
  j["issueDate"] = r.issue_date;
  j["scadenta"] = db::json_or_null(r.scadenta);
  j["status"] = r.status;
  j["discountAmount"] = db::json_or_null(r.discount_amount);
  j["commissionAmount"] = db::json_or_null(r.commission_amount);
  j["notes"] = db::json_or_null(r.notes);
  j["createdAt"] = r.created_at;
  j["updatedAt"] = r.updated_at;
  return j;
}

InstrumentRow create_payment_instrument(db::Pool& pool, const CreatePaymentInstrumentArgs& a) {
  // All checks that need no database come before the transaction, so bad input is refused without
  // opening one.
  check_texts(a.number, a.partner_cui, a.notes);
  const std::string issue_date = ledger::validate_iso_date("Data emiterii", a.issue_date);
  const auto scadenta = checked_scadenta(a.scadenta);
  if (a.kind != "CEC" && a.kind != "BO")
    throw AppError::validation("Tip instrument invalid: '" + a.kind + "'. Valori acceptate: CEC, BO.");
  if (a.direction != "received" && a.direction != "issued")
    throw AppError::validation("Direcție invalidă: '" + a.direction + "'. Valori acceptate: received, issued.");
  validate_instrument_scadenta(a.kind, a.scadenta);
  validate_instrument_amount(a.amount);
  InstrumentRow r;
  r.currency = ron_only(a.currency);
  r.id = new_id();
  r.company_id = a.company_id;
  r.kind = a.kind;
  r.direction = a.direction;
  r.partner_id = a.partner_id;
  r.partner_cui = a.partner_cui;
  r.number = a.number;
  r.amount = a.amount;
  r.issue_date = issue_date;
  r.scadenta = scadenta;
  r.status = "registered";
  r.notes = a.notes;
  r.created_at = r.updated_at = now_unix();
  // The partner check, the row and its registration journal share one transaction: a journal
  // refused, for instance by a locked month, takes the new row back too. The answer is read from
  // the table, not from the local struct.
  return in_transaction(pool, [&](db::Connection& c) {
    check_partner(c, r.partner_id, r.company_id);
    insert_instrument(c, r);
    post_registration(c, r);
    return load_on(c, r.id, r.company_id);
  });
}

InstrumentRow update_payment_instrument(db::Pool& pool, const UpdatePaymentInstrumentArgs& a) {
  check_texts(a.number, a.partner_cui, a.notes);
  const std::string issue_date = ledger::validate_iso_date("Data emiterii", a.issue_date);
  const auto scadenta = checked_scadenta(a.scadenta);
  return in_transaction(pool, [&](db::Connection& c) {
    // The row is loaded first because the maturity rule depends on its stored kind, which the
    // arguments do not carry.
    InstrumentRow r = load_on(c, a.id, a.company_id);
    constexpr const char* kEditable = "registered";
    if (r.status != kEditable)
      throw AppError::validation("Instrumentul poate fi editat doar în starea „Înregistrat”.");
    validate_instrument_scadenta(r.kind, a.scadenta);
    validate_instrument_amount(a.amount);
    r.currency = ron_only(a.currency);
    check_partner(c, a.partner_id, a.company_id);
    r.partner_id = a.partner_id;
    r.partner_cui = a.partner_cui;
    r.number = a.number;
    r.amount = a.amount;
    r.issue_date = issue_date;
    r.scadenta = scadenta;
    r.notes = a.notes;
    r.updated_at = now_unix();
    // The state is tested a second time inside the UPDATE, so the fields change only while the row
    // is still registered.
    if (!update_instrument_fields(c, r, kEditable))
      throw AppError::validation("Instrumentul poate fi editat doar în starea „Înregistrat”.");
    // Amount, date, partner CUI and direction all feed the registration journal, so it is posted
    // again from the edited row. No later step has a journal yet, as only a registered instrument
    // gets this far.
    post_registration(c, r);
    return load_on(c, r.id, r.company_id);
  });
}

InstrumentRow load_payment_instrument(db::Pool& pool, std::string_view id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_on(*c, id, company_id);
}

std::vector<InstrumentRow> list_payment_instruments(db::Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  return list_instruments(*c, company_id);
}

InstrumentRow move_payment_instrument(db::Pool& pool, Move move, std::string_view id, std::string_view company_id,
                                      std::string_view date) {
  // The four moves run the same course: check state and direction against the rule, post the
  // journal, then change the state. Only the accounts and the description differ by move.
  const MoveRule& m = rule_of(move);
  const std::string day = ledger::validate_iso_date(m.date_label, date);
  return in_transaction(pool, [&](db::Connection& c) {
    const InstrumentRow r = load_on(c, id, company_id);
    // The state is tested before the direction, so an instrument wrong in both is reported for its
    // state.
    if (r.status != m.required_status)
      throw AppError::validation(status_text(m.status_label, m.required_status, r.status));
    if (r.direction != m.required_direction) throw AppError::validation(direction_text(m.direction_label, m.required_direction));
    const Decimal amount = parse_stored_amount(r.amount);
    const char* x = collection_account(r.kind);
    Lines lines;
    std::string description;
    const std::string named = number_words(r);
    // For a CEC of 100: deposit moves it from 413 to 5112; collection from 5112 to 5121; refusal
    // from 5112 back to 4111, so the customer owes it again. Payment of an issued one closes 403
    // against 5121.
    switch (move) {
      case Move::Deposit:
        lines = two_lines("413", x, amount);
        description = "Depunere " + r.kind + named + " la bancă";
        break;
      case Move::Collect:
        lines = two_lines(x, "5121", amount);
        description = "Încasare " + r.kind + named;
        break;
      case Move::Dishonor:
        lines = two_lines(x, "4111", amount);
        description = "Refuz/protest " + r.kind + named;
        break;
      case Move::Pay:
        lines = {{"403", amount, Decimal{}}, {"5121", Decimal{}, amount}};
        description = "Plată " + r.kind + " emis" + named;
        break;
    }
    post_instrument_journal(c, {id, company_id, m.step, day, description, lines, r.partner_cui});
    // The journal is already posted at this point. If the row is no longer in the required state,
    // the throw undoes that journal; the row is read again only to name its present state, which
    // is empty when the row is gone.
    if (!move_instrument_status(c, id, company_id, m.required_status, m.new_status, now_unix())) {
      const auto now = find_instrument(c, id, company_id);
      throw AppError::validation(status_text(m.status_label, m.required_status, now ? now->status : ""));
    }
    return load_on(c, id, company_id);
  });
}

// Discounts a received BO at the bank. It starts from two states, so it stands outside the move
// table, and it posts two journals, or three when the note was already deposited.
InstrumentRow discount_payment_instrument(db::Pool& pool, const DiscountArgs& a) {
  const std::string day = ledger::validate_iso_date("Data scontării", a.date);
  return in_transaction(pool, [&](db::Connection& c) {
    const InstrumentRow r = load_on(c, a.id, a.company_id);
    if (r.kind != "BO") throw AppError::validation("Scontarea este disponibilă doar pentru Bilete la ordin (BO).");
    if (r.status != "registered" && r.status != "deposited")
      throw AppError::validation("Scontarea este posibilă doar din starea „Înregistrat” sau „Depus la bancă”.");
    if (r.direction != "received") throw AppError::validation(direction_text("scontare", "received"));
    const Decimal amount = parse_stored_amount(r.amount);
    const Decimal discount = parse_stored_amount(a.discount_amount);
    const Decimal commission = a.commission_amount ? parse_stored_amount(*a.commission_amount) : Decimal{};
    // A negative commission would leave the settlement unbalanced, a negative
    // discount book the bank paying more than the note.
    if (discount.is_negative() || commission.is_negative())
      throw AppError::validation("Scontul și comisionul nu pot fi negative.");
    // Equal is refused too, so the net below is always above zero: a note of 1000 with 990
    // discount and 10 commission does not pass.
    if (discount + commission >= amount)
      throw AppError::validation("Scontul + comisionul nu poate depăși suma totală a instrumentului.");
    const Decimal net = amount - discount - commission;
    const Decimal zero;
    // Deposit has already moved the note from 413 to 5113. This moves it back, so the remittance
    // finds it on 413; without it 413 would be credited twice and 5113 would stay open.
    if (r.status == "deposited") {
      const Lines reverse = two_lines(collection_account(r.kind), "413", amount);
      post_instrument_journal(c, {a.id, a.company_id, "deposit_reverse", day,
                                  "Anulare depunere BO" + number_words(r) + " pentru scontare", reverse, r.partner_cui});
    }
    const Lines remit = two_lines("413", "5114", amount);
    post_instrument_journal(
        c, {a.id, a.company_id, "discount_remit", day, "Remitere BO" + number_words(r) + " spre scontare", remit, r.partner_cui});
    test_hooks::pause_point("payment_instruments.discount.between_journals");
    // The net, discount and commission add up to the amount credited on 5114. A note of 1000 with
    // discount 30 and commission 5 gives 965 on 5121, 30 on 667 and 5 on 627, together 1000.
    Lines settle = {{"5114", zero, amount}, {"5121", net, zero}, {"667", discount, zero}};
    if (commission > zero) settle.push_back({"627", commission, zero});
    // Uses the step "collect" as the collection move does. The two cannot meet on one instrument:
    // a collected one is refused above, and a discounted one is no longer deposited. The
    // description is a temporary that the posting only views, valid until this call ends.
    post_instrument_journal(
        c, {a.id, a.company_id, "collect", day, "Decontare scontare BO" + number_words(r), settle, r.partner_cui});
    // Expects the very state read above, not just either of the two allowed, because that state
    // decided whether a reversal was posted.
    if (!mark_instrument_discounted(c, a.id, a.company_id, r.status, a.discount_amount, a.commission_amount,
                                    now_unix()))
      throw AppError::validation("Scontarea este posibilă doar din starea „Înregistrat” sau „Depus la bancă”.");
    return load_on(c, a.id, a.company_id);
  });
}

void delete_payment_instrument(db::Pool& pool, std::string_view id, std::string_view company_id) {
  in_transaction(pool, [&](db::Connection& c) {
    // Called for its throw alone: an unknown instrument ends here. The state is not tested, so an
    // instrument can be deleted at any stage of its life.
    load_on(c, id, company_id);
    // The steps may fall in different months. A note registered in March and collected in May has
    // both checked, and a lock on either stops the whole delete before any journal is removed.
    for (const auto& month : instrument_journal_months(c, company_id, id))
      if (db::period_lock_exists(c, company_id, month))
        throw AppError::validation(ledger::locked_period_lead(c, company_id, month) +
                                   " — instrumentul de plată nu poate fi șters. "
                                   "Deblocați perioada pentru a înregistra o corecție.");
    // Goes through every step name, including those this instrument never reached, rather than
    // working out its path from its state.
    for (const char* step : kSteps)
      ledger::delete_source_journal(c, company_id, "PAYMENT_INSTRUMENT", std::string(id) + "_" + step);
    delete_instrument_row(c, id, company_id);
  });
}

}  // namespace tavorin::payments
