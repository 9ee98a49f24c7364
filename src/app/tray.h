#pragma once
#include <string>
#include <vector>

#include "platform/shell.h"
#include "state/app.h"

namespace tavorin {

// The tray menu, top to bottom; an empty id is a separator.
const std::vector<platform::TrayMenuEntry>& tray_menu();

void build_tray(App& app, platform::TrayHost& host);
void handle_tray_menu(App& app, const std::string& id);
void handle_tray_icon_event(App& app, platform::TrayIconEvent ev);
// Status poll then SPV synchronisation for every active company with tokens;
// ends with `sync_completed` {"source":"tray"}. Answers the run's counts.
hooks::SyncOutcome tray_sync(App& app);

}  // namespace tavorin
