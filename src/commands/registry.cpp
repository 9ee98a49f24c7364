/*
 * Carries a call from the page or from code in process to its handler and brings back one reply.
 * invoke_raw parses the body, run_call builds the Call around a promise, command_guard tests
 * session and role, and dispatch_command finds the Entry and runs it on the calling thread or on a
 * worker. Inside the entry the parameters are decoded first, then check_declared compares them
 * with the door's declarations, then the body runs. run_entry turns the result or a standard
 * exception into the reply that wakes run_call. The table must outlive the calls queued on it.
 */
#include "commands/registry.h"

#include <filesystem>
#include <future>

#include "commands/door.h"
#include "db/pool.h"
#include "db/sqlite.h"
#include "state/app.h"
#include "support/clock.h"

namespace tavorin::cmd {

// The returned pointer stays in call_with's tuple until the handler is done, so the AppState& it
// works on remains valid even if the app lets go of its own.
std::shared_ptr<AppState> Param<AppState&>::take(Ctx& cx, const std::string& key) {
  auto s = cx.app.state();
  if (!s)
    throw LayerError("state not managed for field `" + key + "` on command `" + cx.call.name +
                     "`. You must call `.manage()` before using this command");
  return s;
}

void check_declared(Ctx& cx) {
  const Call& call = cx.call;
  // A command with no declarations ends here and costs no connection.
  if (door::args_of(call.name).empty()) return;
  // On a connection of its own, given back before the body takes one.
  std::shared_ptr<AppState> state;
  // Declared after state so that it is destroyed first: the connection goes back while state still
  // keeps the pool alive.
  std::optional<db::PooledConnection> lease;
  // The connection is taken only when the check first asks for one and is then reused, so a call
  // whose arguments need no lookup leaves the pool alone.
  door::check(call, [&]() -> db::Connection* {
    if (!lease) {
      state = call.app ? call.app->state() : nullptr;
      if (!state || !state->pool) return nullptr;
      lease.emplace(state->pool->acquire());
    }
    return &**lease;
  });
}

void CommandTable::insert(Entry e) {
  if (index_.count(e.name)) throw std::logic_error("command registered twice: " + e.name);
  // index_ keys are views into the name, so the Entry needs a fixed address: held by value, a
  // short name would move with its Entry when entries_ grows.
  auto p = std::make_unique<Entry>(std::move(e));
  index_.emplace(p->name, p.get());
  entries_.push_back(std::move(p));
}

const Entry* CommandTable::find(std::string_view name) const {
  // Names outside 6 to 34 characters are answered without hashing. "bilant" has 6 and
  // "delete_advance_received_settlement" has 34, so a shorter or longer new name needs these
  // bounds moved, as insert does not test them.
  if (name.size() < 6 || name.size() > 34) return nullptr;
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : it->second;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  for (auto& e : entries_) out.push_back(e->name);
  return out;
}

// A non-empty text wins over value, which a JsonReply handler leaves null.
std::string wire_text(Reply&& r) { return r.text.empty() ? compact(r.value) : std::move(r.text); }

std::string not_found_text(std::string_view name) { return "Command " + std::string(name) + " not found"; }

namespace {

// The Conflict text of a write that could not take the database's write lock
// within its busy timeout.
constexpr const char* kDatabaseBusyText =
    "Baza de date este ocupată de o altă scriere (de exemplu generarea notelor contabile) — reîncercați peste "
    "câteva secunde.";

void run_entry(const Entry& entry, Call& call) {
  Ctx cx{*call.app, call};
  Reply r;
  try {
    // The handlers below go from particular to general: LayerError is itself a std::exception and
    // would lose its plain string form if that clause came first.
    r = entry.run(cx);
  } catch (const LayerError& e) {
    r = {false, Json(e.text)};
  } catch (const AppError& e) {
    r = {false, serialize_app_error(e)};
  } catch (const db::WritesRefused& e) {
    r = {false, serialize_app_error(AppError::conflict(e.what()))};
  } catch (const db::Error& e) {
    // A write that waited its whole busy timeout for another writer (a ledger
    // generation of a large month, say) is told to try again, not that the
    // database failed.
    const int primary = e.code() & 0xff;
    // The mask strips SQLite's extended part: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5,
    // SQLITE_BUSY.
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
      r = {false, serialize_app_error(AppError::conflict(kDatabaseBusyText))};
    else
      r = {false, serialize_app_error(AppError::database(e.what()))};
  } catch (const std::filesystem::filesystem_error& e) {
    r = {false, serialize_app_error(AppError::io(e.what()))};
  } catch (const nlohmann::json::exception& e) {
    r = {false, serialize_app_error(AppError::json(e.what()))};
  } catch (const std::exception& e) {
    r = {false, serialize_app_error(AppError::shell(e.what()))};
  }
  // Stands after the try, so a result and a caught exception share this one answer.
  call.respond(std::move(r));
}

}  // namespace

bool dispatch_command(const CommandTable& table, Call&& call) {
  const Entry* e = table.find(call.name);
  // The call is still whole and unanswered here; the caller has to reply.
  if (!e) return false;
  if (e->mode == Mode::Sync) {
    run_entry(*e, call);
  } else {
    App& app = *call.app;
    // The worker may run after this function has returned, so the closure shares ownership of the
    // call. From here true means queued, not finished.
    auto shared = std::make_shared<Call>(std::move(call));
    app.workers().post([e, shared] { run_entry(*e, *shared); });
  }
  return true;
}

// These names pass command_guard before it looks at state, session or role, so adding one opens it
// to callers who are not signed in.
bool is_public_command(std::string_view n) {
  return n == "auth_login" || n == "auth_logout" || n == "auth_status" || n == "auth_setup_admin" ||
         n == "get_app_info";
}

// Takes a whole decimal number with an optional sign: "+600" gives 600, while "", "-", "15m", "
// 600", "0" and "-5" all give 900.
std::int64_t idle_timeout_secs() {
  constexpr std::int64_t kDefault = 900;
  const char* v = std::getenv("TAVORIN_IDLE_TIMEOUT_SECS");
  if (!v) return kDefault;
  std::string_view s(v);
  size_t i = 0;
  bool neg = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i == s.size()) return kDefault;
  __int128 n = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return kDefault;
    n = n * 10 + (s[i] - '0');
    // Tested after each digit, so n cannot overflow however long the text is. The extra 1 leaves
    // room for the size of INT64_MIN; a positive 9223372036854775808 gets past here and is turned
    // down by the range test below.
    if (n > static_cast<__int128>(INT64_MAX) + 1) return kDefault;
  }
  if (neg) n = -n;
  if (n > INT64_MAX || n < INT64_MIN) return kDefault;
  // Zero or less falls back to the default, so the variable cannot switch the timeout off.
  if (n <= 0) return kDefault;
  return static_cast<std::int64_t>(n);
}

namespace {

bool in(std::string_view n, std::initializer_list<std::string_view> set) {
  for (auto s : set)
    if (s == n) return true;
  return false;
}

const std::initializer_list<std::string_view> kAdminOnly = {"create_user", "list_users", "reset_password",
                                                            "update_user"};

// Several names here, such as export_backup and compute_fx_revaluation, also match a read prefix;
// being listed is what keeps them from viewers.
const std::initializer_list<std::string_view> kAdminContabil = {
    "anaf_authorize", "anaf_logout", "anaf_refresh_certificate", "anaf_reopen_rejected_invoice", "anaf_revoke_certificate",
    "anaf_set_oauth_client_secret", "anaf_submit_invoice", "approve_expense_report", "change_archive_location",
    "close_period", "close_vat_period", "collect_payment_instrument", "compute_fx_revaluation",
    "convert_aviz_to_invoice", "create_accrual", "create_dividend", "create_manual_journal", "create_provision",
    "create_treasury_advance", "delete_account", "delete_accrual", "delete_advance_received_settlement",
    "delete_advance_settlement", "delete_all_read_notifications", "delete_bank_account", "delete_bom",
    "delete_capital_good", "delete_company", "delete_contact", "delete_contract", "delete_declaration_filing",
    "delete_dividend", "delete_employee", "delete_expense_report", "delete_fiscal_receipt", "delete_fixed_asset",
    "delete_gestiune", "delete_inventory_session", "delete_invoice", "delete_manual_journal",
    "delete_medical_leave", "delete_notification", "delete_order", "delete_payment", "delete_payment_instrument",
    "delete_product", "delete_product_group", "delete_provision", "delete_quote", "delete_receipt",
    "delete_received_payment", "delete_recurring_invoice", "delete_retinere", "delete_secondary_office",
    "delete_spor", "delete_stock_movement", "delete_treasury_advance", "delete_vat_rate",
    "deposit_payment_instrument", "devalidate_invoice", "discharge_invoice_stock", "discount_payment_instrument",
    "dishonor_payment_instrument", "dispose_asset", "etransport_submit", "execute_order", "export_all_my_data",
    "export_backup", "export_bilant_xml", "export_d100_xml", "export_d101_xml", "export_d112_xml",
    "export_d205_official", "export_d207_official", "export_d300_official", "export_d301_xml", "export_d390",
    "export_d394_official", "export_d700_xml", "export_d710_xml", "export_saft_official",
    "finalize_inventory_session", "finalize_nir", "generate_gl_entries", "import_backup", "invoice_from_aviz", "issue_aviz",
    "lock_period", "pay_payment_instrument", "post_annual_close", "post_dezmembrare", "post_income_tax",
    "post_inventory_diffs", "preview_saft_official_xml", "produce", "reconcile_gl",
    "record_capital_good_adjustment", "record_stock_issue", "record_stock_receipt", "repair_gl_balances",
    "return_treasury_advance",
    "revalue_fixed_asset", "reverse_provision", "run_accruals", "run_depreciation", "run_payroll",
    "set_autostart", "set_duk_validator", "set_fiscal_receipt_status", "set_received_exchange_rate",
    "set_received_advance_flag", "set_received_line_account", "set_received_line_product",
    "set_received_reverse_charge_rate",
    "set_setting", "set_smartbill_credentials",
    "set_stock_settings", "set_stock_valuation", "settle_fiscal_receipt_pos", "smartbill_confirm_push", "smartbill_push_invoice",
    "smartbill_reconcile_push", "transfer_stock",
    "unlock_period", "wipe_all_data"};

// A new command with one of these prefixes is open to viewers at once unless a list above names
// it.
const std::initializer_list<std::string_view> kReadPrefixes = {
    "get_", "list_", "preview_", "compute_", "export_", "check_", "fetch_", "search_", "validate_", "count_",
    "load_"};

const std::initializer_list<std::string_view> kAllRoles = {
    "aging_report", "bilant", "cash_vat_plafon_status", "etva_fetch_precompletat", "gather_diagnostic",
    "general_ledger", "generate_vat_report", "intrastat_status", "is_period_locked", "journal_register",
    "nir_from_received_invoice", "open_archive_folder", "open_doc_in_browser", "partner_ledger",
    "preflight_declaration", "profit_and_loss", "resolve_accounts", "stock_ledger", "stock_on_hand",
    "tax_regime_status", "trial_balance", "unread_notification_count", "vat_rate_note",
    "vat_registration_status", "verify_archive_integrity", "verify_invoice_files"};

}  // namespace

// The first match decides, so the strict lists must come before the prefixes: list_users gives
// admin, export_bilant_xml contabil, export_report viewer, and create_aviz, found nowhere,
// operator.
std::uint8_t last_allowed_role(std::string_view n) {
  if (in(n, kAdminOnly)) return kRoleAdmin;
  if (in(n, kAdminContabil)) return kRoleContabil;
  for (auto p : kReadPrefixes)
    if (n.substr(0, p.size()) == p) return kRoleViewer;
  if (in(n, kAllRoles)) return kRoleViewer;
  return kRoleOperator;
}

namespace {

const std::string& session_expired_text() {
  static const std::string text = [] {
    try {
      Json j = Json::object();
      j["kind"] = "SessionExpired";
      j["message"] = "Sesiunea a expirat din cauza inactivității. Vă rugăm să vă autentificați din nou.";
      return compact(j);
    } catch (...) {
      // Building the object may throw, for want of memory say; the literal keeps the same kind for
      // the page.
      return std::string(R"({"kind":"SessionExpired","message":"Sesiune expirată."})");
    }
  }();
  return text;
}

bool refuse(Call& call, std::string text) {
  // The text is wrapped as a JSON string, so the session-expired object arrives as a string that
  // holds JSON.
  call.respond({false, Json(std::move(text))});
  // True because the call now has its answer; false would make run_call report an unknown command.
  return true;
}

}  // namespace

bool command_guard(const CommandTable& table, Call&& call) {
  if (is_public_command(call.name)) return dispatch_command(table, std::move(call));

  auto state = call.app->state();
  if (!state) return refuse(call, "SERVICE_UNAVAILABLE");

  std::uint8_t role = kRoleNone;
  const auto check = state->session->check_and_touch(now_unix(), idle_timeout_secs(), role);
  if (check == Session::Check::Expired) return refuse(call, session_expired_text());
  if (check == Session::Check::Inactive) return refuse(call, "UNAUTHORIZED");

  // Roles grow weaker as their number grows. A number beyond viewer counts as viewer; uncapped, it
  // would exceed every limit and be refused even the reads.
  const std::uint8_t effective = role <= kRoleViewer ? role : std::uint8_t{kRoleViewer};
  // The role is judged by name before the table is searched, so a viewer who sends an unknown name
  // with no read prefix gets FORBIDDEN, not the not-found text.
  if (effective > last_allowed_role(call.name)) return refuse(call, "FORBIDDEN");

  return dispatch_command(table, std::move(call));
}

namespace {

// Guard, dispatcher and handler, waiting for the answer; a result written as
// text by its handler stays text.
Reply run_call(const CommandTable& table, App& app, std::string_view name, Json&& args) {
  // Shared because std::function needs a copyable callable and a std::promise can only be moved.
  auto promise = std::make_shared<std::promise<Reply>>();
  auto fut = promise->get_future();
  Call call;
  call.name = std::string(name);
  call.args = std::move(args);
  call.app = &app;
  call.respond = [promise](Reply r) { promise->set_value(std::move(r)); };
  // Has to return before the wait: nobody will answer this call, and the promise held here would
  // keep get() blocked for good.
  if (!command_guard(table, std::move(call))) return {false, Json(not_found_text(name))};
  return fut.get();
}

}  // namespace

Reply invoke_with(const CommandTable& table, App& app, std::string_view name, Json args) {
  Reply r = run_call(table, app, name, std::move(args));
  // Only value is filled in; text stays, so wire_text still sends the handler's own bytes.
  if (!r.text.empty()) r.value = Json::parse(r.text);
  return r;
}

Reply invoke(App& app, std::string_view name, Json args) {
  return invoke_with(command_table(), app, name, std::move(args));
}

Reply invoke_raw(App& app, std::string_view name, std::string_view body) {
  Json args;
  std::string_view trimmed = body;
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front()))) trimmed.remove_prefix(1);
  // An empty or blank body means no arguments, for commands that need none.
  if (trimmed.empty()) {
    args = Json::object();
  } else {
    try {
      args = args::parse_strict(body);
    } catch (const std::exception& e) {
      return {false, Json("invalid args for command `" + std::string(name) +
                          "`: the request body is not valid JSON (" + e.what() + ")")};
    }
  }
  // Valid JSON such as [] or null stops here. Like the parse failure above, this is answered
  // before the guard, whatever the session.
  if (!args.is_object())
    return {false, Json("invalid args for command `" + std::string(name) +
                        "`: the arguments must be a JSON object, found " + args::describe(args))};
  return run_call(command_table(), app, name, std::move(args));
}

}  // namespace tavorin::cmd
