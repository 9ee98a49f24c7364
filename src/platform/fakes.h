/*
 * Stands in for the desktop in tests: the classes keep what they are given and answer from preset
 * values. Call lists grow in call order under a mutex, while the public fields of the dialog and
 * tray fakes can also be read directly, without that lock.
 */
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "platform/shell.h"

namespace tavorin::platform {

class RecordingWindow final : public Window {
 public:
  void show() override { add("show"); }
  void unminimize() override { add("unminimize"); }
  void set_focus() override { add("set_focus"); }
  void hide() override { add("hide"); }
  // Returns a copy made under the lock, so a test can look through it while other threads still
  // add calls.
  std::vector<std::string> calls() {
    std::lock_guard lk(mu_);
    return calls_;
  }

 private:
  void add(const char* c) {
    std::lock_guard lk(mu_);
    calls_.emplace_back(c);
  }
  std::mutex mu_;
  std::vector<std::string> calls_;
};

class RecordingNotifier final : public OsNotifier {
 public:
  struct Shown {
    std::string title, body;
  };
  void show(const std::string& t, const std::string& b) override {
    std::lock_guard lk(mu_);
    shown_.push_back({t, b});
  }
  std::vector<Shown> shown() {
    std::lock_guard lk(mu_);
    return shown_;
  }

 private:
  std::mutex mu_;
  std::vector<Shown> shown_;
};

// Answers the dialogs from lists given by the test and records what was asked.
class RecordingDesktopUi final : public DesktopUi {
 public:
  std::string message(const MessageBoxRequest& r) override {
    std::lock_guard lk(mu_);
    messages.push_back(r);
    return message_answer;
  }
  std::optional<std::vector<std::string>> pick(const FileDialogRequest& r) override {
    std::lock_guard lk(mu_);
    dialogs.push_back(r);
    return pick_answer;
  }
  void write_clipboard(const std::string& text) override {
    std::lock_guard lk(mu_);
    clipboard.push_back(text);
  }
  // Read without the lock, so a test sets the answer before another thread asks for it.
  std::optional<std::string> theme() override { return theme_answer; }

  std::string message_answer = "Ok";
  // Left unset, pick() answers as if the user had cancelled.
  std::optional<std::vector<std::string>> pick_answer;
  std::optional<std::string> theme_answer = "dark";
  std::vector<MessageBoxRequest> messages;
  std::vector<FileDialogRequest> dialogs;
  std::vector<std::string> clipboard;

 private:
  std::mutex mu_;
};

class RecordingTray final : public TrayHost {
 public:
  void build(const std::vector<TrayMenuEntry>& menu, std::function<void(const std::string&)> on_menu,
             std::function<void(TrayIconEvent)> on_icon) override {
    // The callbacks are kept so that a test can call on_menu or on_icon itself to play a click; a
    // second build replaces them. Unlike the tooltips, these fields are written without a lock.
    this->menu = menu;
    this->on_menu = std::move(on_menu);
    this->on_icon = std::move(on_icon);
  }
  void set_tooltip(const std::string& text) override {
    std::lock_guard lk(tooltip_mu);
    tooltips.push_back(text);
  }
  // Every tooltip set, oldest first.
  std::vector<std::string> tooltip_history() {
    std::lock_guard lk(tooltip_mu);
    return tooltips;
  }
  std::vector<TrayMenuEntry> menu;
  std::function<void(const std::string&)> on_menu;
  std::function<void(TrayIconEvent)> on_icon;
  std::mutex tooltip_mu;
  std::vector<std::string> tooltips;
};

}  // namespace tavorin::platform
