/*
 * Runs the program as a GTK desktop application: a window whose WebKit view shows the page served
 * by the local bridge, a tray indicator, and the dialogs that page asks for. run_desktop first
 * hands a second start over to the running program, then starts the bridge, builds the window and
 * tray, and stays in the GTK loop until an exit is requested. Shell holds the GTK state that the
 * window, dialog and tray classes share. Those classes reach GTK through on_main, which moves a
 * call to the main thread and waits for its result.
 */
#include "desktop/desktop.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "support/log.h"
#include "app/program.h"
#include "app/startup.h"
#include "app/tray.h"
#include "desktop/icon.h"
#include "desktop/single_instance.h"
#include "desktop/window_state.h"
#include "bridge/bridge.h"
#include "platform/known_folders.h"
#include "platform/os_notifier.h"
#include "bridge/plugins.h"
#include "state/app.h"
#include "support/text.h"

namespace tavorin::desktop {

namespace fs = std::filesystem;
using platform::Json;

namespace {

constexpr const char* kTarget = "rovendra_desktop_lib::desktop";

// Set at the top of run_desktop. Until then it equals no running thread, so on_main would take
// every caller for a foreign one.
std::thread::id g_main_thread;
// Raised by run_desktop once nobody will run the loop again. Callers waiting in on_main look at
// it.
std::atomic<bool> g_loop_gone{false};

// Runs `fn` on the GTK main thread and waits for it; directly when already
// there. Throws once the main loop has ended, so no caller waits for ever.
void on_main(std::function<void()> fn) {
  // Queueing from the main thread and then waiting would block the very thread that has to run the
  // queued call.
  if (std::this_thread::get_id() == g_main_thread) {
    fn();
    return;
  }
  // Shared by the waiting thread and the queued callback. Each holds its own reference, so the
  // object stays valid for whichever of them finishes last.
  struct Call {
    std::function<void()> fn;
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    std::exception_ptr error;
  };
  auto call = std::make_shared<Call>();
  call->fn = std::move(fn);
  // A GLib callback carries only a raw pointer, so the reference travels in a heap-allocated
  // shared_ptr. The destroy function passed below frees it.
  auto* holder = new std::shared_ptr<Call>(call);
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      +[](gpointer p) -> gboolean {
        auto& c = *static_cast<std::shared_ptr<Call>*>(p);
        // An exception must not unwind through GLib's C frames. It is stored here and thrown again
        // on the waiting thread.
        try {
          c->fn();
        } catch (...) {
          c->error = std::current_exception();
        }
        {
          // Setting done under the mutex means the waiter cannot miss the change between its test
          // and its sleep, and that it sees the stored error too.
          std::lock_guard lk(c->mu);
          c->done = true;
        }
        c->cv.notify_all();
        return G_SOURCE_REMOVE;
      },
      holder, +[](gpointer p) { delete static_cast<std::shared_ptr<Call>*>(p); });
  std::unique_lock lk(call->mu);
  // The wait wakes every 100 ms to look at g_loop_gone. Without that, a call queued after the
  // loop's end would hang its thread.
  while (!call->cv.wait_for(lk, std::chrono::milliseconds(100), [&] { return call->done; }))
    if (g_loop_gone) throw std::runtime_error("the window has closed");
  if (call->error) std::rethrow_exception(call->error);
}

// Only the searched text is lowered, so needle has to be given in lower case. ":dark" is then
// found in "Adwaita:Dark".
bool contains_ci(const std::string& hay, const std::string& needle) {
  return text::ascii_lower(hay).find(needle) != std::string::npos;
}

// Draws the icon into a temporary surface and copies it into a pixbuf. The caller owns the result
// and has to unref it.
GdkPixbuf* icon_pixbuf(int size) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(s);
  draw_icon(cr, size);
  cairo_destroy(cr);
  GdkPixbuf* pb = gdk_pixbuf_get_from_surface(s, 0, 0, size, size);
  cairo_surface_destroy(s);
  return pb;
}

// --- the shell -----------------------------------------------------------------

class Shell {
 public:
  Shell(App& app, const ServeOptions& o) : app_(app), opts_(o) {}

  App& app_;
  // Kept by reference: the options handed to run_desktop have to outlive the shell.
  const ServeOptions& opts_;
  // Null until build_window has run.
  GtkWidget* window = nullptr;
  // Null until build_window has run, and again once run_desktop has destroyed the view at the end.
  // test_hook checks it for that reason.
  WebKitWebView* view = nullptr;
  AppIndicator* indicator = nullptr;
  // Menu items by their id, filled when the tray is built. Separators have no id and are not
  // listed.
  std::map<std::string, GtkWidget*> tray_items;
  std::set<GtkWidget*> open_dialogs;
  // The size and position of the window while not maximised, together with the maximised flag. The
  // event handlers of build_window keep it current and save_state writes it.
  WindowState state;
  // Follows the window-state events. GTK counts a minimised window as still visible, so visibility
  // alone would not tell.
  bool iconified = false;
  // Stays empty when no configuration folder is known; the window state is then not saved.
  fs::path state_file;
  std::string base_url;

  void build_window(const std::string& token, const std::string& url);
  void save_state();
  std::string theme();
  // Ends every open dialog as cancelled, so the loop can end.
  void cancel_dialogs() {
    // Walks over a copy, since each answered dialog is taken out of open_dialogs by its own
    // run_dialog.
    for (auto* d : std::set<GtkWidget*>(open_dialogs)) gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CANCEL);
  }
  // A hidden window gives no parent, so a dialog opened while the program sits in the tray stands
  // on its own.
  GtkWindow* parent() { return window && gtk_widget_get_visible(window) ? GTK_WINDOW(window) : nullptr; }
  // Blocks its caller in a nested loop, during which other events are still handled. The dialog is
  // registered just for that time, and destroying it stays with the caller.
  int run_dialog(GtkWidget* d) {
    open_dialogs.insert(d);
    int r = gtk_dialog_run(GTK_DIALOG(d));
    open_dialogs.erase(d);
    return r;
  }
  std::optional<std::pair<int, Json>> test_hook(const std::string& what, const std::string& body);
};

// The window as the rest of the program sees it. Each call may come from any thread, and returns
// after GTK has carried it out.
class MainWindow final : public platform::Window {
 public:
  explicit MainWindow(Shell& s) : s_(s) {}
  void show() override {
    on_main([this] { gtk_widget_show(s_.window); });
  }
  void unminimize() override {
    on_main([this] { gtk_window_deiconify(GTK_WINDOW(s_.window)); });
  }
  void set_focus() override {
    // Focusing a minimised window would un-minimise it: only a visible,
    // not minimised window is raised and focused.
    on_main([this] {
      if (gtk_widget_get_visible(s_.window) && !s_.iconified) gtk_window_present(GTK_WINDOW(s_.window));
    });
  }
  void hide() override {
    on_main([this] { gtk_widget_hide(s_.window); });
  }

 private:
  Shell& s_;
};

// Dialogs, clipboard and theme for callers on any thread. A dialog call returns only when the user
// has answered, so the lambdas can capture the request and the result by reference.
class GtkUi final : public platform::DesktopUi {
 public:
  explicit GtkUi(Shell& s) : s_(s) {}

  std::string message(const platform::MessageBoxRequest& r) override {
    std::string out = "Cancel";
    on_main([&] {
      GtkMessageType type = GTK_MESSAGE_INFO;
      // The kind decides before the buttons: a "warning" with YesNo buttons shows the warning
      // picture, and the question picture is left for two-button boxes of another kind.
      if (r.kind == "warning") type = GTK_MESSAGE_WARNING;
      else if (r.kind == "error") type = GTK_MESSAGE_ERROR;
      else if (r.buttons == "OkCancel" || r.buttons == "YesNo") type = GTK_MESSAGE_QUESTION;
      // The text goes in as an argument of "%s", so a percent sign in it is shown and not read as
      // a format.
      GtkWidget* d = gtk_message_dialog_new(s_.parent(), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            type, GTK_BUTTONS_NONE, "%s", r.message.c_str());
      gtk_window_set_title(GTK_WINDOW(d), r.title.empty() ? "Tavorin" : r.title.c_str());
      if (r.buttons == "OkCancel") {
        gtk_dialog_add_buttons(GTK_DIALOG(d), "Anulează", GTK_RESPONSE_CANCEL, "OK", GTK_RESPONSE_OK, nullptr);
        gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_OK);
      } else if (r.buttons == "YesNo") {
        gtk_dialog_add_buttons(GTK_DIALOG(d), "Nu", GTK_RESPONSE_NO, "Da", GTK_RESPONSE_YES, nullptr);
      } else {
        gtk_dialog_add_buttons(GTK_DIALOG(d), "OK", GTK_RESPONSE_OK, nullptr);
      }
      const int resp = s_.run_dialog(d);
      gtk_widget_destroy(d);
      // A dialog closed without a button, or cancelled at exit, matches none of the three
      // responses. It then answers "No" for YesNo, "Cancel" for OkCancel and "Ok" for a box with
      // the single button.
      if (resp == GTK_RESPONSE_OK) out = "Ok";
      else if (resp == GTK_RESPONSE_YES) out = "Yes";
      else if (resp == GTK_RESPONSE_NO) out = "No";
      else out = r.buttons == "OkCancel" || r.buttons == "YesNo" ? (r.buttons == "YesNo" ? "No" : "Cancel") : "Ok";
    });
    return out;
  }

  // Answers the chosen paths, or nothing when the user cancels. Save wins over directory, and
  // multiple is ignored when saving.
  std::optional<std::vector<std::string>> pick(const platform::FileDialogRequest& r) override {
    std::optional<std::vector<std::string>> out;
    on_main([&] {
      const GtkFileChooserAction action = r.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                          : r.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                        : GTK_FILE_CHOOSER_ACTION_OPEN;
      const char* title = !r.title.empty() ? r.title.c_str() : r.save ? "Salvare" : "Deschidere";
      GtkWidget* d = gtk_file_chooser_dialog_new(title, s_.parent(), action, "_Anulează", GTK_RESPONSE_CANCEL,
                                                 r.save ? "_Salvează" : "_Deschide", GTK_RESPONSE_ACCEPT, nullptr);
      GtkFileChooser* fc = GTK_FILE_CHOOSER(d);
      if (r.save) gtk_file_chooser_set_do_overwrite_confirmation(fc, TRUE);
      if (!r.save && r.multiple) gtk_file_chooser_set_select_multiple(fc, TRUE);
      if (!r.default_path.empty()) {
        const fs::path p(r.default_path);
        // With an error code, is_directory reports a missing path as false where it would
        // otherwise throw.
        std::error_code ec;
        // When saving, "/tmp/out/d390.xml" opens /tmp/out with "d390.xml" as the name, unless the
        // path itself is a folder, which is then opened. A relative path counts only when saving,
        // and only its last part is used.
        if (p.is_absolute()) {
          if (fs::is_directory(p, ec)) {
            gtk_file_chooser_set_current_folder(fc, p.c_str());
          } else {
            gtk_file_chooser_set_current_folder(fc, p.parent_path().c_str());
            if (r.save) gtk_file_chooser_set_current_name(fc, p.filename().c_str());
            else gtk_file_chooser_set_filename(fc, p.c_str());
          }
        } else if (r.save) {
          gtk_file_chooser_set_current_name(fc, p.filename().c_str());
        }
      }
      for (auto& f : r.filters) {
        GtkFileFilter* ff = gtk_file_filter_new();
        gtk_file_filter_set_name(ff, f.name.c_str());
        for (auto& e : f.extensions) {
          if (e == "*") {
            gtk_file_filter_add_pattern(ff, "*");
            continue;
          }
          std::string pattern = "*.";
          // GTK's patterns are case-sensitive: "*.[xX][mM][lL]".
          for (char c : e) {
            // A character without case is added as it is, so the extension "p7s" becomes
            // "*.[pP]7[sS]".
            const char lo = text::ascii_lower(c), up = text::ascii_upper(c);
            if (lo != up) {
              pattern += '[';
              pattern += lo;
              pattern += up;
              pattern += ']';
            } else {
              pattern += c;
            }
          }
          gtk_file_filter_add_pattern(ff, pattern.c_str());
        }
        // The chooser takes ownership of the new filter, so there is no unref here.
        gtk_file_chooser_add_filter(fc, ff);
      }
      if (s_.run_dialog(d) == GTK_RESPONSE_ACCEPT) {
        std::vector<std::string> paths;
        // GTK hands over both the list and its strings: each name is freed after being copied,
        // then the list itself.
        GSList* list = gtk_file_chooser_get_filenames(fc);
        for (GSList* i = list; i; i = i->next) {
          paths.emplace_back(static_cast<char*>(i->data));
          g_free(i->data);
        }
        g_slist_free(list);
        if (!paths.empty()) out = std::move(paths);
      }
      // Destroyed only after the names have been read, since fc is the same widget as d.
      gtk_widget_destroy(d);
    });
    return out;
  }

  void write_clipboard(const std::string& text) override {
    on_main([&] {
      GtkClipboard* cb = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
      gtk_clipboard_set_text(cb, text.c_str(), static_cast<gint>(text.size()));
      // Hands the text to a clipboard manager, so it outlives the program.
      gtk_clipboard_set_can_store(cb, nullptr, 0);
      gtk_clipboard_store(cb);
    });
  }

  std::optional<std::string> theme() override {
    std::string t;
    on_main([&] { t = s_.theme(); });
    return t;
  }

 private:
  Shell& s_;
};

// Builds the tray menu and routes its clicks. The menu items keep a plain pointer to this object,
// so it must neither move nor go away while they can still be activated; run_desktop keeps it as a
// local beyond the end of the loop.
class IndicatorTray final : public platform::TrayHost {
 public:
  IndicatorTray(Shell& s, fs::path icon_dir) : s_(s), icon_dir_(std::move(icon_dir)) {}

  void build(const std::vector<platform::TrayMenuEntry>& menu, std::function<void(const std::string&)> on_menu,
             std::function<void(platform::TrayIconEvent)> on_icon) override {
    // Both handlers are stored before the menu exists, because an activated item reads on_menu_
    // from this object.
    on_menu_ = std::move(on_menu);
    on_icon_ = std::move(on_icon);
    on_main([&] {
      GtkWidget* m = gtk_menu_new();
      for (auto& e : menu) {
        GtkWidget* item;
        // An entry without an id stands for a separator.
        if (e.id.empty()) {
          item = gtk_separator_menu_item_new();
        } else {
          item = gtk_menu_item_new_with_label(e.text.c_str());
          // The item gets its own copy of the id, freed together with it, so a click does not
          // depend on the menu vector that was passed in.
          g_object_set_data_full(G_OBJECT(item), "tavorin-id", g_strdup(e.id.c_str()), g_free);
          g_signal_connect(item, "activate", reinterpret_cast<GCallback>(+[](GtkMenuItem* it, gpointer self) {
                             auto* t = static_cast<IndicatorTray*>(self);
                             const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(it), "tavorin-id"));
                             if (id && t->on_menu_) t->on_menu_(id);
                           }),
                           this);
          s_.tray_items[e.id] = item;
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(m), item);
      }
      gtk_widget_show_all(m);
      // A tray without its picture still works: the icon is written first and
      // a failure leaves the indicator with a name the theme may not know.
      const bool have_icon = write_icon_png(icon_dir_ / "tavorin-tray.png", 128);
      // The icon is named without its extension, and icon_dir_ is given as the folder to look it
      // up in, where tavorin-tray.png has just been written.
      s_.indicator = app_indicator_new_with_path("com.merovan.rovendra", have_icon ? "tavorin-tray" : "",
                                                 APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon_dir_.c_str());
      // The error reaches the caller of build, through on_main's stored exception if that caller
      // is on another thread.
      if (!s_.indicator) throw std::runtime_error("the tray icon cannot be created");
      app_indicator_set_menu(s_.indicator, GTK_MENU(m));
      app_indicator_set_status(s_.indicator, APP_INDICATOR_STATUS_ACTIVE);
      // The indicator opens the menu itself on a click and reports no click
      // of its own, so the icon handler never hears of one here.
    });
  }

  void set_tooltip(const std::string& text) override {
    // An indicator has no hover text of its own; its title is what the
    // panels that show one read.
    on_main([&] {
      // Does nothing before build has created the indicator.
      if (s_.indicator) app_indicator_set_title(s_.indicator, text.c_str());
    });
  }

 private:
  Shell& s_;
  fs::path icon_dir_;
  std::function<void(const std::string&)> on_menu_;
  std::function<void(platform::TrayIconEvent)> on_icon_;
};

// A GTK_THEME ending such as "Adwaita:dark" decides at once. Otherwise the dark preference or a
// theme name containing "dark", such as "Yaru-dark", is enough. A GTK_THEME without ":dark" does
// not settle it and the settings are still asked.
std::string Shell::theme() {
  if (const char* t = std::getenv("GTK_THEME"); t && contains_ci(t, ":dark")) return "dark";
  GtkSettings* st = gtk_settings_get_default();
  gboolean prefer = FALSE;
  gchar* name = nullptr;
  g_object_get(st, "gtk-application-prefer-dark-theme", &prefer, "gtk-theme-name", &name, nullptr);
  const bool dark = prefer || (name && contains_ci(name, "dark"));
  g_free(name);
  return dark ? "dark" : "light";
}

// True when at least 64 by 64 pixels of the window lie on one monitor. With a monitor of 1920 by
// 1080 at 0,0 and a window of 1280 by 800 at 1800,100, the overlap is 120 by 800 and passes; at x
// 1900 only 20 pixels of width remain and it fails. Overlaps with several monitors are not added
// up.
bool on_screen(int x, int y, int w, int h) {
  GdkDisplay* d = gdk_display_get_default();
  const int n = gdk_display_get_n_monitors(d);
  for (int i = 0; i < n; ++i) {
    GdkRectangle g;
    gdk_monitor_get_geometry(gdk_display_get_monitor(d, i), &g);
    const int ix = std::max(0, std::min(x + w, g.x + g.width) - std::max(x, g.x));
    const int iy = std::max(0, std::min(y + h, g.y + g.height) - std::max(y, g.y));
    if (ix >= 64 && iy >= 64) return true;
  }
  return false;
}

// Tells whether an address belongs to the page. A blob address carries the origin of the page that
// made it, and the two about addresses are those of empty and inline frames. A null address does
// not belong.
bool own_address(const std::string& base, const char* uri) {
  if (!uri) return false;
  const std::string u(uri);
  return u.rfind(base, 0) == 0 || u.rfind("blob:" + base, 0) == 0 || u == "about:blank" || u == "about:srcdoc";
}

// Has to run on the main thread, after GTK is initialised and state_file is set, because the saved
// geometry is read here. The bridge must already be serving url, which is loaded at the end.
void Shell::build_window(const std::string& token, const std::string& url) {
  base_url = url;
  window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Tavorin");
  GdkGeometry geo{};
  geo.min_width = kMinWidth;
  geo.min_height = kMinHeight;
  gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geo, GDK_HINT_MIN_SIZE);
  GList* icons = nullptr;
  // Each pixbuf arrives with a reference owned here. The window takes its own, so the list and its
  // references are released right after.
  for (int size : {32, 128}) icons = g_list_append(icons, icon_pixbuf(size));
  gtk_window_set_icon_list(GTK_WINDOW(window), icons);
  g_list_free_full(icons, g_object_unref);

  // Without a readable saved state, the defaults of WindowState stay in force.
  if (auto saved = load_window_state(state_file)) state = *saved;
  gtk_window_set_default_size(GTK_WINDOW(window), state.width, state.height);
  // A position saved on a monitor that is no longer there would open the window out of sight. It
  // is dropped then, and the window is centred.
  if (state.x && state.y && on_screen(*state.x, *state.y, state.width, state.height)) {
    gtk_window_move(GTK_WINDOW(window), *state.x, *state.y);
  } else {
    state.x = state.y = std::nullopt;
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  }
  // The normal size is set before this, so un-maximising returns to it.
  if (state.maximized) gtk_window_maximize(GTK_WINDOW(window));

  // Closing only hides: the program lives on in the tray.
  g_signal_connect(window, "delete-event", reinterpret_cast<GCallback>(+[](GtkWidget* w, GdkEvent*, gpointer) -> gboolean {
                     // TRUE stops GTK's default handling, which would destroy the window and leave
                     // window and view pointing at freed widgets.
                     gtk_widget_hide(w);
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(window, "configure-event", reinterpret_cast<GCallback>(+[](GtkWidget* w, GdkEventConfigure*, gpointer self) -> gboolean {
                     auto* s = static_cast<Shell*>(self);
                     // The size of a maximised window is not recorded. Otherwise the saved normal
                     // size would be lost and un-maximising after a restart would change nothing.
                     if (!s->state.maximized) {
                       int width, height, x, y;
                       gtk_window_get_size(GTK_WINDOW(w), &width, &height);
                       gtk_window_get_position(GTK_WINDOW(w), &x, &y);
                       s->state.width = width;
                       s->state.height = height;
                       s->state.x = x;
                       s->state.y = y;
                     }
                     // FALSE lets GTK go on with its own handling of the event.
                     return FALSE;
                   }),
                   this);
  g_signal_connect(window, "window-state-event", reinterpret_cast<GCallback>(+[](GtkWidget*, GdkEventWindowState* e, gpointer self) -> gboolean {
                     auto* s = static_cast<Shell*>(self);
                     s->state.maximized = (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
                     s->iconified = (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) != 0;
                     return FALSE;
                   }),
                   this);

  // Web storage lives in the data folder and survives restarts; the page's
  // origin (the fixed port) stays the same from run to run.
  const auto folders = platform::resolve_known_folders(app_.app_data_dir(), app_.log_dir());
  const std::string data_dir = (folders.data / "webkit").string();
  // Without a cache folder the web cache goes beside the web storage, under a name of its own.
  const std::string cache_dir = (folders.cache.empty() ? folders.data / "webkit-cache" : folders.cache / "webkit").string();
  WebKitWebsiteDataManager* dm = webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                                                 "base-cache-directory", cache_dir.c_str(), nullptr);
  WebKitWebContext* ctx = webkit_web_context_new_with_website_data_manager(dm);
  // The context keeps its own reference to the data manager.
  g_object_unref(dm);
  // With the browser's caches the modules the page preloads are used instead of
  // fetched a second time, and the page's files are read from the disk cache at
  // the next start.
  webkit_web_context_set_cache_model(ctx, WEBKIT_CACHE_MODEL_WEB_BROWSER);

  // The token reaches the page before any of its scripts, and only on the
  // program's own origin; it is never part of the address or the HTML.
  std::string origin = url;
  // location.origin has no slash at its end. If the one of url stayed, the comparison in the
  // script would fail and the page would get no token.
  if (!origin.empty() && origin.back() == '/') origin.pop_back();
  // Dumping both values as JSON quotes and escapes them, which makes them valid JavaScript string
  // literals.
  const std::string js = "if (location.origin === " + Json(origin).dump() +
                         ") Object.defineProperty(window, '__TAVORIN_TOKEN__', {value: " + Json(token).dump() +
                         ", writable: false, configurable: false, enumerable: false});";
  WebKitUserContentManager* ucm = webkit_user_content_manager_new();
  // Only the top document gets the script, not the frames inside it, and it runs before the page's
  // own scripts, which can therefore rely on the token.
  WebKitUserScript* us = webkit_user_script_new(js.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(ucm, us);
  webkit_user_script_unref(us);

  // The context and the content manager can be given only at construction, so both have to be
  // ready before the view is made.
  view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", ctx, "user-content-manager", ucm, nullptr));
  g_object_unref(ctx);
  g_object_unref(ucm);
  WebKitSettings* ws = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(ws, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(ws, FALSE);
  // Forms and tables paint faster in software than through a GL context set
  // up for them, and a display without a GPU (a remote or virtual one) gets
  // no slow emulated GL in the way.
  webkit_settings_set_hardware_acceleration_policy(ws, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  // The page stays on its own origin: any other address (a link of the web,
  // e-mail or telephone) goes to the desktop's opener, and nothing opens a
  // second web view.
  g_signal_connect(view, "decide-policy", reinterpret_cast<GCallback>(+[](WebKitWebView*, WebKitPolicyDecision* d, WebKitPolicyDecisionType type, gpointer self) -> gboolean {
                     auto* s = static_cast<Shell*>(self);
                     // Other decisions, such as those about responses, are left to WebKit's
                     // default.
                     if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
                         type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
                       return FALSE;
                     auto* nav = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(d));
                     const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(nav));
                     // Only a navigation within the page's own addresses goes on in the view. A
                     // request for a new window is ignored here even for an own address.
                     if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && own_address(s->base_url, uri)) return FALSE;
                     webkit_policy_decision_ignore(d);
                     // An address that bridge::refuse_url objects to is dropped without being
                     // opened.
                     if (uri && !bridge::refuse_url(uri)) {
                       auto opener = s->app_.opener();
                       std::string target = uri;
                       // The task may run after this handler has returned, so it holds copies of
                       // the opener and the address. A failure to open ends in the log, not in the
                       // page.
                       s->app_.spawn([opener, target] {
                         try {
                           opener->open(target);
                         } catch (const std::exception& e) {
                           log::warn(kTarget, "link not opened", {{"err", e.what()}});
                         }
                       });
                     }
                     return TRUE;
                   }),
                   this);
  g_signal_connect(view, "permission-request", reinterpret_cast<GCallback>(+[](WebKitWebView*, WebKitPermissionRequest* r, gpointer) -> gboolean {
                     // Whatever the page asks permission for, such as the camera or the location,
                     // is refused without a question to the user.
                     webkit_permission_request_deny(r);
                     return TRUE;
                   }),
                   nullptr);
  g_signal_connect(view, "web-process-terminated", reinterpret_cast<GCallback>(+[](WebKitWebView* v, WebKitWebProcessTerminationReason, gpointer) {
                     log::warn(kTarget, "web process ended; reloading the page");
                     // The token script belongs to the view's content manager, so the reloaded
                     // page receives it again.
                     webkit_web_view_reload(v);
                   }),
                   nullptr);

  // The theme follows the desktop's: the page hears of a change.
  auto on_theme = +[](GObject*, GParamSpec*, gpointer self) {
    auto* s = static_cast<Shell*>(self);
    s->app_.emit("window_theme_changed", s->theme());
  };
  // Both settings are watched because Shell::theme looks at both. The event carries the theme
  // worked out anew, which may be the same as before.
  g_signal_connect(gtk_settings_get_default(), "notify::gtk-theme-name", G_CALLBACK(on_theme), this);
  g_signal_connect(gtk_settings_get_default(), "notify::gtk-application-prefer-dark-theme", G_CALLBACK(on_theme), this);

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  // The load comes after the handlers are connected and the token script is added, so they already
  // apply to the first page.
  webkit_web_view_load_uri(view, url.c_str());
  gtk_widget_show_all(window);
}

void Shell::save_state() {
  // An unknown state file means there is nothing to do, and a failed write is only logged, so it
  // does not hold up the exit.
  if (!state_file.empty() && !save_window_state(state_file, state))
    log::warn(kTarget, "window state not saved", {{"file", state_file.string()}});
}

// Answers an HTTP-like status with a JSON body, or nothing for a name it does not know.
// run_desktop connects it only when the options ask for test hooks.
std::optional<std::pair<int, Json>> Shell::test_hook(const std::string& what, const std::string& body) {
  Json args = Json::object();
  if (!body.empty()) {
    // Parsed without exceptions: bad JSON gives a discarded value, answered with 400. An empty
    // body counts as an empty object.
    args = Json::parse(body, nullptr, false);
    if (args.is_discarded() || !args.is_object()) return std::pair{400, Json("body must be a JSON object")};
  }
  if (!view) return std::pair{503, Json("the window is closing")};
  if (what == "state") {
    Json out = Json::object();
    on_main([&] {
      int w, h, x, y;
      gtk_window_get_size(GTK_WINDOW(window), &w, &h);
      gtk_window_get_position(GTK_WINDOW(window), &x, &y);
      out["visible"] = static_cast<bool>(gtk_widget_get_visible(window));
      out["iconified"] = iconified;
      out["maximized"] = static_cast<bool>(gtk_window_is_maximized(GTK_WINDOW(window)));
      out["width"] = w;
      out["height"] = h;
      out["x"] = x;
      out["y"] = y;
      out["title"] = gtk_window_get_title(GTK_WINDOW(window));
      // The address is null as long as nothing has been loaded.
      const char* uri = webkit_web_view_get_uri(view);
      out["uri"] = uri ? uri : "";
      out["trayItems"] = static_cast<int>(tray_items.size());
      out["indicator"] = indicator != nullptr;
    });
    return std::pair{200, out};
  }
  if (what == "eval") {
    // Runs a script in the page and answers its value as JSON (the tests'
    // stand-in for a browser driver).
    const std::string script = args.value("script", "");
    // The promise is shared, because the script may end after the 20-second wait below has given
    // up. The late callback then still has a valid promise to fill.
    auto done = std::make_shared<std::promise<std::pair<int, Json>>>();
    auto fut = done->get_future();
    // on_main only starts the script, and its result arrives through the loop. The wait therefore
    // stands outside, and this hook must not be called on the main thread, where the wait would
    // block that loop.
    on_main([&] {
      auto* holder = new std::shared_ptr<std::promise<std::pair<int, Json>>>(done);
      webkit_web_view_evaluate_javascript(
          view, script.c_str(), -1, nullptr, nullptr, nullptr,
          +[](GObject* src, GAsyncResult* res, gpointer p) {
            std::unique_ptr<std::shared_ptr<std::promise<std::pair<int, Json>>>> h(
                static_cast<std::shared_ptr<std::promise<std::pair<int, Json>>>*>(p));
            GError* err = nullptr;
            JSCValue* v = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(src), res, &err);
            if (!v) {
              (*h)->set_value({500, Json(err ? err->message : "script failed")});
              if (err) g_error_free(err);
              return;
            }
            Json out = nullptr;
            // An undefined result answers as null, since JSON has no word for it.
            if (!jsc_value_is_undefined(v)) {
              char* text = jsc_value_to_json(v, 0);
              if (text) {
                out = Json::parse(text, nullptr, false);
                if (out.is_discarded()) out = nullptr;
                g_free(text);
              }
            }
            g_object_unref(v);
            (*h)->set_value({200, out});
          },
          holder);
    });
    if (fut.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return std::pair{504, Json("timeout")};
    return fut.get();
  }
  if (what == "close") {
    // Takes the same way as the user's close button, through delete-event, so the window is hidden
    // and not destroyed.
    on_main([&] { gtk_window_close(GTK_WINDOW(window)); });
    return std::pair{200, nullptr};
  }
  if (what == "geometry") {
    on_main([&] {
      // Maximising excludes the other requests. Un-maximising comes before the size and the
      // position, so these apply to the normal window.
      if (args.value("maximize", false)) {
        gtk_window_maximize(GTK_WINDOW(window));
        return;
      }
      if (args.value("unmaximize", false)) gtk_window_unmaximize(GTK_WINDOW(window));
      if (args.contains("width") && args.contains("height"))
        gtk_window_resize(GTK_WINDOW(window), args["width"].get<int>(), args["height"].get<int>());
      if (args.contains("x") && args.contains("y")) gtk_window_move(GTK_WINDOW(window), args["x"].get<int>(), args["y"].get<int>());
    });
    return std::pair{200, nullptr};
  }
  if (what == "tray") {
    // Activates the item as a click would, so the real menu handler runs. A separator or an
    // unknown id answers 404.
    const std::string id = args.value("id", "");
    bool found = false;
    on_main([&] {
      auto it = tray_items.find(id);
      if (it == tray_items.end()) return;
      found = true;
      gtk_menu_item_activate(GTK_MENU_ITEM(it->second));
    });
    if (!found) return std::pair{404, Json("no tray item " + id)};
    return std::pair{200, nullptr};
  }
  if (what == "screenshot") {
    // What the X server shows of the window, as a PNG.
    const std::string path = args.value("path", "");
    std::string err;
    on_main([&] {
      GdkWindow* gw = gtk_widget_get_window(window);
      // A window that was never realised has no GdkWindow, and a hidden one has nothing on the
      // screen to copy.
      if (!gw || !gtk_widget_get_visible(window)) {
        err = "window not shown";
        return;
      }
      const int w = gdk_window_get_width(gw), h = gdk_window_get_height(gw);
      GdkPixbuf* pb = gdk_pixbuf_get_from_window(gw, 0, 0, w, h);
      if (!pb) {
        err = "window not readable";
        return;
      }
      GError* e = nullptr;
      if (!gdk_pixbuf_save(pb, path.c_str(), "png", &e, nullptr)) {
        err = e ? e->message : "not saved";
        if (e) g_error_free(e);
      }
      g_object_unref(pb);
    });
    if (!err.empty()) return std::pair{500, Json(err)};
    return std::pair{200, nullptr};
  }
  return std::nullopt;
}

}  // namespace

// A variable that is set but empty counts as no display.
bool display_named() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

// Tries to reach a running program by the same socket path run_desktop would use, before any
// options are fully parsed. A start with "serve" as its first argument is never handed over.
bool hand_over_to_running(const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "serve") return false;
  std::optional<fs::path> data_dir;
  // Stops one short of the end, so a last "--data-dir" without a value is ignored. When it is
  // given twice, the later one wins.
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--data-dir") data_dir = fs::path(args[i + 1]);
  return SingleInstance::hand_over(SingleInstance::socket_path(data_dir));
}

// Has to be called on the thread that will run GTK. It answers 0 after handing over, 1 when the
// start-up fails, nothing when GTK cannot be initialised, and otherwise the exit code that was
// requested.
std::optional<int> run_desktop(const ServeOptions& o) {
  const auto t0 = std::chrono::steady_clock::now();

  g_main_thread = std::this_thread::get_id();
  // Writing to a connection the other side has closed then fails with an error instead of ending
  // the process.
  signal(SIGPIPE, SIG_IGN);

  // A second start hands over to the running program before anything shows.
  std::optional<fs::path> data_dir;
  if (o.data_dir) data_dir = fs::path(*o.data_dir);
  auto single = std::make_unique<SingleInstance>();
  // Empty until the window is built. Setting it and the restore callback's check of it are both
  // done under restore_mu.
  std::shared_ptr<platform::Window> main_window;
  std::mutex restore_mu;
  try {
    auto outcome = single->acquire(SingleInstance::socket_path(data_dir), [&] {
      std::lock_guard lk(restore_mu);
      if (!main_window) return;  // still starting: the window shows by itself
      // Un-minimise, show, focus: each tried even when the one before failed.
      auto w = main_window;
      // The three steps are queued for the GTK loop, and the caller does not wait for them. The
      // heap copy of the shared pointer keeps the window object alive until they have run.
      g_idle_add(+[](gpointer p) -> gboolean {
        std::unique_ptr<std::shared_ptr<platform::Window>> w(static_cast<std::shared_ptr<platform::Window>*>(p));
        try { (*w)->unminimize(); } catch (...) {}
        try { (*w)->show(); } catch (...) {}
        try { (*w)->set_focus(); } catch (...) {}
        return G_SOURCE_REMOVE;
      }, new std::shared_ptr<platform::Window>(w));
    });
    if (outcome == SingleInstance::Outcome::HandedOver) return 0;
  } catch (const std::exception& e) {
    // Without the socket the program still runs; a second start would then
    // open a second window.
    std::cerr << "tavorin: single-instance check failed: " << e.what() << "\n";
  }

  g_set_prgname("tavorin");
  g_set_application_name("Tavorin");
  if (!gtk_init_check(nullptr, nullptr)) return std::nullopt;

  // The window's part of the bridge (dialogs, clipboard, theme and its test
  // hooks) needs the shell, and the shell the application handle.
  std::unique_ptr<Shell> shell_holder;
  // build_program has to call this function before it returns, since shell_holder is dereferenced
  // right after.
  Program program = build_program(o, [&](App& a, bridge::BridgeOptions& bo) {
    shell_holder = std::make_unique<Shell>(a, o);
    bo.ui = std::make_shared<GtkUi>(*shell_holder);
    if (o.test_hooks)
      bo.desktop_test_hook = [s = shell_holder.get()](const std::string& what, const std::string& body) {
        return s->test_hook(what, body);
      };
  });
  App& app = *program.app;
  Shell& shell = *shell_holder;
  bridge::Bridge& bridge = *program.bridge;
  // The bridge starts before the window is built, because the window needs its address and loads
  // the page from it at once.
  try {
    bridge.start();
  } catch (const std::exception& e) {
    std::cerr << "tavorin: " << e.what() << "\n";
    return 1;
  }
  if (o.token_file && !write_token_file(*o.token_file, program.token)) {
    std::cerr << "tavorin: cannot write the token file " << *o.token_file << "\n";
    return 1;
  }

  fs::path config_dir;
  // When no configuration folder can be found, config_dir stays empty and the window neither
  // restores nor saves its state.
  if (auto c = platform::xdg_base("XDG_CONFIG_HOME", ".config")) config_dir = *c / App::kIdentifier;
  if (!config_dir.empty()) shell.state_file = config_dir / ".window-state.json";
  fs::path icon_dir;
  if (auto c = platform::xdg_base("XDG_CACHE_HOME", ".cache")) icon_dir = *c / App::kIdentifier / "icons";
  else icon_dir = app.app_data_dir() / "icons";

  shell.build_window(program.token, bridge.url());
  {
    // The window is published only once it is fully built. A second start that asks for it earlier
    // finds nothing and returns.
    std::lock_guard lk(restore_mu);
    main_window = std::make_shared<MainWindow>(shell);
    app.set_main_window(main_window);
  }
  app.set_notifier(std::make_shared<platform::LibnotifyNotifier>());

  // Logging, start-up sequence and tray; a tray that cannot be built stops
  // the program.
  IndicatorTray tray(shell, icon_dir);
  try {
    setup_app(app, &tray);
  } catch (const std::exception& e) {
    log::error(kTarget, "setup failed", {{"err", e.what()}});
    std::cerr << "tavorin: " << e.what() << "\n";
    return 1;
  }
  log::info(kTarget, "window created",
            {{"ms", std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count())}});

  // An exit request from any thread (the tray's "Ieșire", the page's exit, a
  // signal) ends the loop.
  std::thread([&app, &shell] {
    app.wait_for_exit();
    // This thread may not touch GTK itself. g_idle_add can be called from any thread and moves the
    // work to the loop.
    g_idle_add(+[](gpointer p) -> gboolean {
      // A dialog still open runs a loop of its own: it ends as cancelled.
      static_cast<Shell*>(p)->cancel_dialogs();
      gtk_main_quit();
      return G_SOURCE_REMOVE;
    }, &shell);
  }).detach();
  // GLib calls this from the main loop and not inside the signal handler, so ordinary code may run
  // in it. G_SOURCE_CONTINUE keeps it installed for a further signal.
  auto on_signal = +[](gpointer p) -> gboolean {
    static_cast<App*>(p)->request_exit(0);
    return G_SOURCE_CONTINUE;
  };
  g_unix_signal_add(SIGINT, on_signal, &app);
  g_unix_signal_add(SIGTERM, on_signal, &app);

  std::printf("Tavorin listening on %s\n", bridge.url().c_str());
  // Output to a pipe is buffered in blocks, so without the flush a reader waiting for this line
  // might not see it until the program ends.
  std::fflush(stdout);

  gtk_main();
  // Saved before the window is hidden and taken apart, so no event from that can change the
  // recorded geometry.
  shell.save_state();
  // The web engine writes the page's storage from processes of its own:
  // closing the view and giving the loop a moment lets them finish instead
  // of losing the last writes with the process.
  gtk_widget_hide(shell.window);
  gtk_widget_destroy(GTK_WIDGET(shell.view));
  // From here on the test hooks answer that the window is closing.
  shell.view = nullptr;
  // For 600 ms all pending events are handled without blocking, with a pause of 10 ms between
  // rounds. Calls queued by on_main are still served during this time.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
  while (std::chrono::steady_clock::now() < until) {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Comes before the bridge stops: a thread still waiting in on_main gives up within about 100 ms,
  // where it would otherwise wait on a loop nobody runs.
  g_loop_gone = true;
  bridge.stop();
  // Let go only after the bridge has stopped, while the locals its callback refers to still exist.
  single.reset();
  return app.exit_code().value_or(0);
}

}  // namespace tavorin::desktop
