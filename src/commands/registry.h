#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "error/app_error.h"
#include "state/app_state.h"
#include "support/json_args.h"

namespace tavorin {
// Handlers that use the program's handle include state/app.h themselves; the
// table needs only its name.
class App;
}  // namespace tavorin

namespace tavorin::cmd {

enum class Mode { Sync, Async };

struct Reply {
  bool ok = false;
  Json value;  // the result; or the rejection: a JSON string or {kind, message}
  // A result the handler wrote as compact JSON text itself (value stays null
  // on the bridge's road; `invoke` reads it back into value for callers in process).
  std::string text;
};

// What the bridge sends for a reply: the handler's text, or the value serialised.
std::string wire_text(Reply&& r);

// The result of a handler that writes its JSON text itself (see support::JsonText).
struct JsonReply {
  std::string text;
};

// One call of the page: name, arguments, and the channel that takes exactly one answer.
struct Call {
  std::string name;
  Json args = Json::object();
  bool bytes_payload = false;
  App* app = nullptr;
  std::function<void(Reply)> respond;
};

// A failure of the command layer itself, answered as a plain JSON string.
class LayerError : public std::exception {
 public:
  explicit LayerError(std::string t) : text(std::move(t)) {}
  const char* what() const noexcept override { return text.c_str(); }
  std::string text;
};

struct Ctx {
  App& app;
  const Call& call;
};

// How a handler parameter is taken from the call. Named arguments are read under
// their camelCase key; `AppState&` comes from the registry of shared state.
template <class T>
struct Param {
  using Held = std::decay_t<T>;
  static Held take(Ctx& cx, const std::string& key) {
    const auto& name = cx.call.name;
    const std::string head = "invalid args `" + key + "` for command `" + name + "`: ";
    if (cx.call.bytes_payload)
      throw LayerError(head + "command " + name + " expected a value for key " + key +
                       " but the IPC call used a bytes payload");
    auto it = cx.call.args.find(key);
    if (it == cx.call.args.end()) {
      if constexpr (args::is_optional<Held>::value) return Held{};
      throw LayerError(head + "command " + name + " missing required key " + key);
    }
    try {
      return args::decode<Held>(*it);
    } catch (const args::DecodeError& e) {
      throw LayerError(head + e.what());
    }
  }
  static T get(Held& h) { return std::move(h); }
};

template <>
struct Param<AppState&> {
  using Held = std::shared_ptr<AppState>;
  static Held take(Ctx& cx, const std::string& key);
  static AppState& get(Held& h) { return *h; }
};

// The door: the call's arguments against the command's declarations
// (commands/door.h), once every parameter is taken and before the body runs.
void check_declared(Ctx& cx);

struct Entry {
  std::string name;
  Mode mode;
  std::function<Reply(Ctx&)> run;
  // The keys of the named arguments, in the handler's order.
  std::vector<std::string> keys;
  // Every argument path its decoders ask for (see args::KeyProbe), nested
  // records and lists included; nothing is read, nothing runs.
  std::function<std::vector<std::string>()> probe;
  // The same walk with what each path's decoder takes (JSON types, whether it
  // may be left out): the shapes the page checks a call against.
  std::function<std::vector<args::PathShape>()> shapes;
  // Takes every named argument of the call as the handler would, and nothing
  // more: throws the decoder's refusal (LayerError) of the first one it cannot take.
  std::function<void(Ctx&)> take;
};

class CommandTable {
 public:
  // One declaration per command: name, mode, handler and the keys of its
  // parameters in order ("state" for the shared state).
  template <class R, class... A>
  void add(std::string name, Mode mode, R (*fn)(Ctx&, A...), std::vector<std::string> keys = {}) {
    static_assert(std::is_same_v<R, Json> || std::is_same_v<R, JsonReply>, "a handler answers Json or JsonReply");
    if (keys.size() != sizeof...(A)) throw std::logic_error("parameter keys do not match handler of " + name);
    std::vector<std::string> named;
    for (std::size_t i = 0; i < sizeof...(A); ++i)
      if (!is_state_param<A...>(i)) named.push_back(keys[i]);
    auto probe = [keys]() {
      args::KeyProbe p;
      probe_params<A...>(p, keys, std::index_sequence_for<A...>{});
      return p.paths();
    };
    auto shapes = [keys]() {
      args::KeyProbe p;
      probe_params<A...>(p, keys, std::index_sequence_for<A...>{});
      return p.shapes();
    };
    auto take = [keys](Ctx& cx) { take_params<A...>(cx, keys, std::index_sequence_for<A...>{}); };
    auto run = [fn, keys = std::move(keys)](Ctx& cx) -> Reply {
      R r = call_with<R, A...>(fn, cx, keys, std::index_sequence_for<A...>{});
      if constexpr (std::is_same_v<R, JsonReply>)
        return Reply{true, Json(), std::move(r.text)};
      else
        return Reply{true, std::move(r), {}};
    };
    insert(Entry{std::move(name), mode, std::move(run), std::move(named), std::move(probe), std::move(shapes),
                 std::move(take)});
  }

  const Entry* find(std::string_view name) const;
  std::size_t size() const { return entries_.size(); }
  std::vector<std::string> names() const;

 private:
  template <class R, class... A, std::size_t... I>
  static R call_with(R (*fn)(Ctx&, A...), Ctx& cx, const std::vector<std::string>& keys,
                        std::index_sequence<I...>) {
    // Brace initialisation takes the parameters left to right: the first one
    // that cannot be taken ends the call before the body runs.
    std::tuple<typename Param<A>::Held...> held{Param<A>::take(cx, keys[I])...};
    check_declared(cx);
    return fn(cx, Param<A>::get(std::get<I>(held))...);
  }
  template <class... A>
  static bool is_state_param(std::size_t i) {
    constexpr bool flags[] = {std::is_same_v<typename Param<A>::Held, std::shared_ptr<AppState>>..., false};
    return flags[i];
  }
  template <class... A, std::size_t... I>
  static void probe_params(args::KeyProbe& p, const std::vector<std::string>& keys, std::index_sequence<I...>) {
    (probe_one<typename Param<A>::Held>(p, keys[I]), ...);
  }
  template <class... A, std::size_t... I>
  static void take_params(Ctx& cx, const std::vector<std::string>& keys, std::index_sequence<I...>) {
    (take_one<A>(cx, keys[I]), ...);
  }
  template <class A>
  static void take_one(Ctx& cx, const std::string& key) {
    if constexpr (!std::is_same_v<typename Param<A>::Held, std::shared_ptr<AppState>>) (void)Param<A>::take(cx, key);
  }
  template <class H>
  static void probe_one(args::KeyProbe& p, const std::string& key) {
    if constexpr (!std::is_same_v<H, std::shared_ptr<AppState>>) {
      try {
        (void)args::probe_key<H>(p, key);
      } catch (const std::exception&) {
      }
    }
  }
  void insert(Entry e);
  std::vector<std::unique_ptr<Entry>> entries_;
  std::unordered_map<std::string_view, const Entry*> index_;
};

// The table of every command built into this program.
const CommandTable& command_table();

// Passes the call to its handler; false (and the call unanswered) for a name
// outside the table.
bool dispatch_command(const CommandTable& table, Call&& call);

// The guard in front of the dispatcher: public commands, state, idle timeout,
// session and role. Answers refusals itself.
bool command_guard(const CommandTable& table, Call&& call);

// The idle timeout as TAVORIN_IDLE_TIMEOUT_SECS gives it, read anew each call.
std::int64_t idle_timeout_secs();
bool is_public_command(std::string_view name);
// The last role, in the order admin, contabil, operator, viewer, that may run the command.
std::uint8_t last_allowed_role(std::string_view name);

// The whole road without HTTP: guard, dispatcher, handler; waits for the answer.
// Behaves byte for byte like the bridge.
// A result its handler wrote as text is also read back into value.
// The arguments are the call's own from here on: moved along, never copied
// (a caller that keeps its tree passes a copy).
Reply invoke(App& app, std::string_view name, Json args);
// The bridge's road: the body as the page sent it; a text result stays text (see wire_text).
Reply invoke_raw(App& app, std::string_view name, std::string_view body);
Reply invoke_with(const CommandTable& table, App& app, std::string_view name, Json args);

std::string not_found_text(std::string_view name);

}  // namespace tavorin::cmd
