/*
 * Turns tray menu ids and icon clicks into window, navigation, sync and exit actions. The ids in
 * the menu table must match the strings the menu handler compares; an id it does not know does
 * nothing. The callbacks given to the host hold the application by reference, so it must outlive
 * them.
 */
#include "app/tray.h"

#include "companies/companies.h"
#include "error/app_error.h"

namespace tavorin {

const std::vector<platform::TrayMenuEntry>& tray_menu() {
  static const std::vector<platform::TrayMenuEntry> menu = {
      {"show", "Deschide Tavorin"},
      {"", ""},
      {"new_invoice", "Factură nouă"},
      {"new_receipt", "Chitanță nouă"},
      {"new_contact", "Client / Furnizor nou"},
      {"", ""},
      {"sync", "Sincronizare ANAF"},
      {"", ""},
      {"quit", "Ieșire"},
  };
  return menu;
}

namespace {

// Showing and focusing are tried separately: a failed show does not prevent the focus, and neither
// exception reaches the tray's callback.
void show_and_focus(platform::Window& w) {
  try {
    w.show();
  } catch (...) {
  }
  try {
    w.set_focus();
  } catch (...) {
  }
}

void navigate(App& app, const char* route) {
  auto w = app.window("main");
  // Without a main window the route is dropped and no event is emitted.
  if (!w) return;
  show_and_focus(*w);
  app.emit("tray_navigate", route);
}

}  // namespace

void build_tray(App& app, platform::TrayHost& host) {
  host.build(
      tray_menu(), [&app](const std::string& id) { handle_tray_menu(app, id); },
      [&app](platform::TrayIconEvent ev) { handle_tray_icon_event(app, ev); });
  app.set_tray(&host);
}

void handle_tray_icon_event(App& app, platform::TrayIconEvent ev) {
  if (ev != platform::TrayIconEvent::LeftClickUp) return;
  if (auto w = app.window("main")) show_and_focus(*w);
}

void handle_tray_menu(App& app, const std::string& id) {
  if (id == "show") {
    if (auto w = app.window("main")) show_and_focus(*w);
  } else if (id == "new_invoice") {
    navigate(app, "/invoices/new");
  } else if (id == "new_receipt") {
    navigate(app, "/receipts");
  } else if (id == "new_contact") {
    navigate(app, "/contacts");
  } else if (id == "sync") {
    // Spawned so that the menu callback does not wait for the whole sync.
    app.spawn([&app] { tray_sync(app); });
  } else if (id == "quit") {
    app.request_exit(0);
  }
}

hooks::SyncOutcome tray_sync(App& app) {
  auto state = app.state();
  // Without state there is no pool to sync from, so a default outcome is returned and
  // `sync_completed` is not emitted.
  if (!state) return {};
  std::vector<std::string> companies;
  try {
    // If listing fails, the list stays empty and the run continues, so the completion event below
    // is still reached.
    companies = db::list_active_company_ids(*state->pool);
  } catch (...) {
  }
  const auto outcome = hooks::run_sync(app, *state->pool, *state->token_refresh_lock, companies, /*notify=*/true);
  Json payload = Json::object();
  payload["source"] = "tray";
  app.emit("sync_completed", payload);
  return outcome;
}

}  // namespace tavorin
