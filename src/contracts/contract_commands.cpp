// The commands of contracts and of recurring invoice templates.
#include "commands/families.h"
#include "contracts/contract_rules.h"
#include "contracts/contracts_store.h"
#include "contracts/recurring_store.h"
#include "db/audit.h"
#include "db/contracts.h"
#include "support/clock.h"
#include "support/ids.h"
#include "support/json_args.h"
#include "support/text.h"
#include "support/text_limits.h"
#include "contacts/contacts.h"
#include "contacts/partner_reads.h"

#include <map>

namespace tavorin::cmd {

namespace {

// A contract's state as its page names it.
std::string contract_status_words(std::string_view status) {
  if (status == "draft") return "„Ciornă”";
  if (status == "active") return "„Activ”";
  if (status == "expired") return "„Expirat”";
  if (status == "terminated") return "„Reziliat”";
  // A word outside the four is quoted as it stands, so a refusal can still name the state.
  return "„" + std::string(status) + "”";
}

using OptText = std::optional<std::string>;

// Reads the fields creation and update share, from the same object that holds companyId. A
// currency, renewal flag or notice left out gets its default here for both commands, so an update
// without "currency" carries RON and not the currency stored before. The status is not among them:
// creation reads it apart.
contracts::ContractWrite contract_write(const Json& v) {
  contracts::ContractWrite w;
  w.contact_id = args::field<OptText>(v, "contactId");
  w.number = args::field<OptText>(v, "number");
  w.title = args::field<std::string>(v, "title");
  w.object = args::field<OptText>(v, "object");
  w.value = args::field<OptText>(v, "value");
  w.currency = args::field<OptText>(v, "currency").value_or("RON");
  w.start_date = args::field<std::string>(v, "startDate");
  w.end_date = args::field<OptText>(v, "endDate");
  w.payment_terms_days = args::field<std::optional<std::int64_t>>(v, "paymentTermsDays");
  w.auto_renew = args::field<std::optional<bool>>(v, "autoRenew").value_or(false);
  w.renewal_notice_days = args::field<std::optional<std::int64_t>>(v, "renewalNoticeDays").value_or(30);
  w.notes = args::field<OptText>(v, "notes");
  return w;
}

// The contract's fields lie flat beside companyId and status in one JSON object, which is why
// contract_write is given the whole of it.
struct CreateContractArgs {
  std::string company_id;
  OptText status;
  contracts::ContractWrite w;
  static CreateContractArgs decode(const Json& v) {
    args::expect_object(v, "CreateContractArgs");
    CreateContractArgs a;
    a.company_id = args::field<std::string>(v, "companyId");
    a.w = contract_write(v);
    a.status = args::field<OptText>(v, "status");
    return a;
  }
};

// Carries no status: an existing contract changes state through set_contract_status, where the
// transition is checked.
struct UpdateContractArgs {
  std::string id, company_id;
  contracts::ContractWrite w;
  static UpdateContractArgs decode(const Json& v) {
    args::expect_object(v, "UpdateContractArgs");
    UpdateContractArgs a;
    a.id = args::field<std::string>(v, "id");
    a.company_id = args::field<std::string>(v, "companyId");
    a.w = contract_write(v);
    return a;
  }
};

db::RecurringWrite recurring_write(const Json& v, bool with_active) {
  db::RecurringWrite w;
  w.template_name = args::field<std::string>(v, "templateName");
  w.frequency = args::field<std::string>(v, "frequency");
  w.next_issue_date = args::field<std::string>(v, "nextIssueDate");
  w.day_of_month = args::field<std::int64_t>(v, "dayOfMonth");
  w.auto_submit_anaf = args::field<bool>(v, "autoSubmitAnaf");
  // Read for an update only. A creation leaves w.active at the default of RecurringWrite, even
  // when the form sends the key.
  if (with_active) w.active = args::field<bool>(v, "active");
  w.series = args::field<std::string>(v, "series");
  w.lines_json = args::field<std::string>(v, "linesJson");
  w.notes = args::field<OptText>(v, "notes");
  return w;
}

struct CreateRecurringArgs {
  std::string company_id, client_id;
  db::RecurringWrite w;
  static CreateRecurringArgs decode(const Json& v) {
    args::expect_object(v, "CreateRecurringArgs");
    CreateRecurringArgs a;
    a.company_id = args::field<std::string>(v, "companyId");
    a.client_id = args::field<std::string>(v, "clientId");
    a.w = recurring_write(v, false);
    return a;
  }
};

// There is no client id here, so an update cannot move a template to another partner, and
// update_recurring_invoice has no client to check.
struct UpdateRecurringArgs {
  std::string id, company_id;
  db::RecurringWrite w;
  static UpdateRecurringArgs decode(const Json& v) {
    args::expect_object(v, "UpdateRecurringArgs");
    UpdateRecurringArgs a;
    a.id = args::field<std::string>(v, "id");
    a.company_id = args::field<std::string>(v, "companyId");
    a.w = recurring_write(v, true);
    return a;
  }
};

// ---- what the forms may send ----------------------------------------------------------

constexpr const char* kUnknownClient = "Clientul ales nu există în această companie.";
// Terms and notices beyond ten years are typing errors, never contract terms.
constexpr std::int64_t kMaxDays = 3650;

// Both ends are allowed: 0 and 3650 pass, -1 and 3651 are refused. `what` opens the message, so it
// must be the Romanian name of the field as the sentence's subject.
void check_days(std::int64_t days, const char* what) {
  if (days < 0 || days > kMaxDays)
    throw AppError::validation(std::string(what) + " trebuie să fie între 0 și " + std::to_string(kMaxDays) +
                               " de zile.");
}

// Run by creation and update before either touches the database. The first check that fails
// throws, so the user hears of one field at a time, in this order.
void check_contract(const contracts::ContractWrite& w) {
  text::check_max_chars(w.title, text::kMaxName, "Titlu");
  text::check_max_chars(w.number, text::kMaxDocNumber, "Număr contract");
  text::check_max_chars(w.object, text::kMaxLongText, "Obiectul contractului");
  text::check_max_chars(w.value, text::kMaxDocNumber, "Valoare");
  text::check_max_chars(w.currency, text::kMaxSeries, "Monedă");
  text::check_max_chars(w.notes, text::kMaxNote, "Observații");
  // The payment term may be absent and is then not checked. The notice always has a value, because
  // contract_write fills in 30.
  if (w.payment_terms_days) check_days(*w.payment_terms_days, "Termenul de plată");
  check_days(w.renewal_notice_days, "Termenul de notificare a reînnoirii");
  contracts::check_contract_dates(w.start_date, w.end_date);
}

// The templates' counterpart of check_contract: lengths first, then frequency, day and lines go
// together to one rule function.
void check_recurring(const db::RecurringWrite& w) {
  text::check_max_chars(w.template_name, text::kMaxName, "Denumire șablon");
  text::check_max_chars(w.series, text::kMaxSeries, "Serie");
  text::check_max_chars(w.notes, text::kMaxNote, "Observații");
  contracts::check_recurring_template(w.frequency, w.day_of_month, w.lines_json);
}

// A partner the record would point to must be one of the company's.
void check_client(AppState& state, const std::optional<std::string>& contact_id, std::string_view company_id) {
  // An absent or empty id passes without a lookup, and no connection is taken from the pool for
  // it.
  if (!contact_id || contact_id->empty()) return;
  auto c = state.pool->acquire();
  if (!db::contact_in_company(*c, *contact_id, company_id)) throw AppError::validation(kUnknownClient);
}

// ---- contracts -------------------------------------------------------------------

Json create_contract(Ctx&, AppState& state, CreateContractArgs a) {
  // Every check comes before the id is made and the row written, so a refused form leaves nothing
  // behind.
  check_contract(a.w);
  check_client(state, a.w.contact_id, a.company_id);
  // A contract sent without a status starts as active, not as a draft. The default goes through
  // the same validation as a word that was sent.
  const std::string status = a.status.value_or("active");
  contracts::validate_contract_status(status);
  const std::string id = new_id();
  contracts::insert_contract(*state.pool, id, a.company_id, status, a.w, now_unix());
  // The answer is the contract read back from the database, not an echo of the request.
  return db::load_contract(*state.pool, id, a.company_id).to_json();
}

Json update_contract(Ctx&, AppState& state, UpdateContractArgs a) {
  check_contract(a.w);
  check_client(state, a.w.contact_id, a.company_id);
  // Zero rows changed means the company has no contract with this id. Throwing here, before the
  // next line, keeps the audit log free of entries for updates that never happened.
  if (contracts::update_contract(*state.pool, a.id, a.company_id, a.w, now_unix()) == 0) throw AppError::not_found();
  db::insert_audit_log(*state.pool, "contract_updated", "contract", a.id, a.company_id, std::nullopt);
  return nullptr;
}

Json set_contract_status(Ctx&, AppState& state, std::string id, std::string company_id, std::string status) {
  // The requested word is validated first, so the transition check below only has to deal with a
  // known target.
  contracts::validate_contract_status(status);
  // The lambda is given the contract's current state and refuses by throwing. If
  // contract_status_allows turned down "terminated" to "draft", the user would read: Contractul în
  // starea „Reziliat” nu poate trece în starea „Ciornă”.
  contracts::change_contract_status(*state.pool, id, company_id, status, now_unix(),
                                    [](const std::string& current, std::string_view requested) {
                                      if (!contracts::contract_status_allows(current, requested))
                                        throw AppError::validation("Contractul în starea " + contract_status_words(current) +
                                                                   " nu poate trece în starea " +
                                                                   contract_status_words(requested) + ".");
                                    });
  return nullptr;
}

Json delete_contract(Ctx&, AppState& state, std::string id, std::string company_id) {
  // No row count is examined here, unlike in delete_recurring_invoice; a refusal has to come out
  // of the store call as an exception.
  contracts::delete_contract_detaching(*state.pool, id, company_id);
  return nullptr;
}

Json get_contract(Ctx&, AppState& state, std::string id, std::string company_id) {
  return db::load_contract(*state.pool, id, company_id).to_json();
}

Json list_contracts(Ctx&, AppState& state, std::string company_id) {
  // Starting from an array makes a company without contracts answer [] and not null.
  Json out = Json::array();
  for (const auto& k : db::list_contracts(*state.pool, company_id)) out.push_back(k.to_json());
  return out;
}

Json list_contract_recurring(Ctx&, AppState& state, std::string contract_id, std::string company_id) {
  Json out = Json::array();
  // The rows are taken by mutable reference because each is moved into its JSON; a row must not be
  // read after that.
  for (auto& r : db::list_contract_recurring(*state.pool, contract_id, company_id))
    out.push_back(db::recurring_invoice_json(std::move(r)));
  return out;
}

// ---- recurring templates -------------------------------------------------------------

Json create_recurring_invoice(Ctx&, AppState& state, CreateRecurringArgs a) {
  // The form's own rules come first, as they need no connection; the client lookup does.
  check_recurring(a.w);
  check_client(state, a.client_id, a.company_id);
  return db::recurring_invoice_json(db::insert_recurring_invoice(*state.pool, new_id(), a.company_id, a.client_id, a.w));
}

Json update_recurring_invoice(Ctx&, AppState& state, UpdateRecurringArgs a) {
  check_recurring(a.w);
  if (db::update_recurring_invoice(*state.pool, a.id, a.company_id, a.w) == 0) throw AppError::not_found();
  db::insert_audit_log(*state.pool, "recurring_updated", "recurring", a.id, a.company_id, std::nullopt);
  return nullptr;
}

Json toggle_recurring_active(Ctx&, AppState& state, std::string id, std::string company_id, bool active) {
  // As in the updates, an unknown id stops here, before the audit entry.
  if (db::set_recurring_active(*state.pool, id, company_id, active) == 0) throw AppError::not_found();
  // Logged under the same action as a full edit. The last argument tells them apart: "activated"
  // or "paused" here, none for an edit.
  db::insert_audit_log(*state.pool, "recurring_updated", "recurring", id, company_id,
                       std::string(active ? "activated" : "paused"));
  return nullptr;
}

Json delete_recurring_invoice(Ctx&, AppState& state, std::string id, std::string company_id) {
  if (db::delete_recurring_invoice(*state.pool, id, company_id) == 0) throw AppError::not_found();
  return nullptr;
}

// Each template also names its client as the partner is named now, with its
// fiscal code ("" when it has none or is gone): the templates' screen shows
// and searches them without reading every partner of the company. Each
// partner is read once, however many templates name it.
Json list_recurring_invoices(Ctx&, AppState& state, std::string company_id) {
  auto rows = db::list_recurring_invoices(*state.pool, company_id);
  std::map<std::string, contacts::PartnerNameCode, std::less<>> partners;
  {
    // The handle lives only in this block, so it is gone before the JSON is built.
    auto c = state.pool->acquire();
    // The test must come before emplace, whose arguments are evaluated even when the key exists:
    // without it, three templates of one client would run the query three times instead of once.
    for (const auto& r : rows)
      if (!partners.contains(r.client_id)) partners.emplace(r.client_id, contacts::partner_name_code(*c, r.client_id));
  }
  Json out = Json::array();
  for (auto& r : rows) {
    // The find cannot miss, since the loop above stored an entry for every row's client, an empty
    // one for a partner that is gone. It has to precede the move of `r` below, which may take
    // client_id with it; the reference itself points into the map and stays valid.
    const auto& partner = partners.find(r.client_id)->second;
    Json row = db::recurring_invoice_json(std::move(r));
    row["clientName"] = partner.legal_name;
    row["clientCui"] = partner.cui;
    out.push_back(std::move(row));
  }
  return out;
}

// Each list names the handler's parameters after Ctx, in their order. Keep the two in step: id and
// company_id are both strings, so the compiler would not notice them swapped. The commands with
// many fields take a single "args" object, read by the decode functions above.
void register_contract_commands(CommandTable& t) {
  t.add("create_contract", Mode::Async, create_contract, {"state", "args"});
  t.add("update_contract", Mode::Async, update_contract, {"state", "args"});
  t.add("set_contract_status", Mode::Async, set_contract_status, {"state", "id", "companyId", "status"});
  t.add("delete_contract", Mode::Async, delete_contract, {"state", "id", "companyId"});
  t.add("get_contract", Mode::Async, get_contract, {"state", "id", "companyId"});
  t.add("list_contracts", Mode::Async, list_contracts, {"state", "companyId"});
  t.add("list_contract_recurring", Mode::Async, list_contract_recurring, {"state", "contractId", "companyId"});
  t.add("create_recurring_invoice", Mode::Async, create_recurring_invoice, {"state", "args"});
  t.add("update_recurring_invoice", Mode::Async, update_recurring_invoice, {"state", "args"});
  t.add("toggle_recurring_active", Mode::Async, toggle_recurring_active, {"state", "id", "companyId", "active"});
  t.add("delete_recurring_invoice", Mode::Async, delete_recurring_invoice, {"state", "id", "companyId"});
  t.add("list_recurring_invoices", Mode::Async, list_recurring_invoices, {"state", "companyId"});
}

}  // namespace

// Constructed during static initialization, this object hands over the registration function under
// the family's name; nothing else here calls that function.
const FamilyRegistrar kContractsFamily("contracts", register_contract_commands);

}  // namespace tavorin::cmd
