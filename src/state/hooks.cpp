/*
 * Collects the tasks, recoveries and sync steps announced by registrar objects, and runs the sync
 * steps company by company. Registrars add to one registry under its lock, and registered() hands
 * out a copy of it. add() keeps each list in run order, which run_sync() relies on when it walks
 * the steps.
 */
#include "state/hooks.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "db/settings.h"
#include "state/app.h"

namespace tavorin::hooks {

namespace {

// Filled by the registrars while the program's static objects are built; a
// function-local value is ready whichever registrar runs first.
struct Registry {
  std::mutex mu;
  Hooks hooks;
};

Registry& registry() {
  static Registry r;
  return r;
}

// Refuses a duplicate name before touching the list, which must already be sorted for the binary
// search. With b at order 10 and a at order 20, a new c at order 10 lands between them.
template <class T>
void insert_ordered(std::vector<T>& list, T item, const char* what) {
  for (const auto& e : list)
    if (e.name == item.name) throw std::logic_error(std::string(what) + " registered twice: " + item.name);
  auto before = [](const T& a, const T& b) { return a.order != b.order ? a.order < b.order : a.name < b.name; };
  // std::move is only a cast here: item is emptied inside insert(), after upper_bound has compared
  // with it.
  list.insert(std::upper_bound(list.begin(), list.end(), item, before), std::move(item));
}

}  // namespace

void Hooks::add(BackgroundTask t) { insert_ordered(tasks, std::move(t), "background task"); }

void Hooks::add(StartupRecovery r) {
  // Ordered by phase first, so each phase reads its part in order.
  for (const auto& e : recoveries)
    if (e.name == r.name) throw std::logic_error("start-up recovery registered twice: " + r.name);
  auto before = [](const StartupRecovery& a, const StartupRecovery& b) {
    // Enum order puts Blocking first, so a Blocking recovery of order 90 still precedes a
    // Background one of order 0.
    if (a.phase != b.phase) return a.phase < b.phase;
    return a.order != b.order ? a.order < b.order : a.name < b.name;
  };
  recoveries.insert(std::upper_bound(recoveries.begin(), recoveries.end(), r, before), std::move(r));
}

void Hooks::add(SyncContributor s) { insert_ordered(sync, std::move(s), "sync contributor"); }

// The pointer leads into the vector, so a later add() can invalidate it.
const BackgroundTask* Hooks::find_task(const std::string& name) const {
  for (const auto& t : tasks)
    if (t.name == name) return &t;
  return nullptr;
}

std::mutex& pass_lock(const std::string& task) {
  static std::mutex mu;
  // Never erased: a reference handed out stays valid for the program's life.
  static std::map<std::string, std::mutex> locks;
  // Guards only the map; the caller locks the returned mutex itself. An unknown name gets a new
  // one.
  std::lock_guard lk(mu);
  return locks[task];
}

Hooks registered() {
  auto& r = registry();
  std::lock_guard lk(r.mu);
  return r.hooks;
}

TaskRegistrar::TaskRegistrar(BackgroundTask t) {
  auto& r = registry();
  std::lock_guard lk(r.mu);
  r.hooks.add(std::move(t));
}

RecoveryRegistrar::RecoveryRegistrar(StartupRecovery rec) {
  auto& r = registry();
  std::lock_guard lk(r.mu);
  r.hooks.add(std::move(rec));
}

SyncRegistrar::SyncRegistrar(SyncContributor s) {
  auto& r = registry();
  std::lock_guard lk(r.mu);
  r.hooks.add(std::move(s));
}

SyncOutcome run_sync(App& app, db::Pool& pool, std::mutex& token_lock, const std::vector<std::string>& companies,
                     bool notify) {
  // A copy: a test may add a contributor to the program while a run goes on.
  const auto contributors = app.hooks().sync;
  SyncOutcome out;
  for (const auto& id : companies) {
    // Points into the local copy, which stays unchanged for the whole run.
    std::vector<const SyncContributor*> steps;
    for (const auto& c : contributors) {
      bool applies = true;
      if (c.applies) {
        try {
          applies = c.applies(id);
        } catch (...) {
          // A check that throws skips the step, which then does not count as attempted.
          applies = false;
        }
      }
      if (applies) steps.push_back(&c);
    }
    if (steps.empty()) continue;

    bool test_env = false;
    try {
      test_env = db::get_bool_setting(pool, "use_anaf_test_env", false);
    } catch (...) {
    }
    const SyncContext cx{app, pool, id, token_lock, test_env, notify};
    for (const auto* c : steps) {
      ++out.attempted;
      try {
        // A step without `run` succeeds with 0. When one throws, the lines below are skipped, so
        // four steps with one failure give attempted 4, succeeded 3.
        const std::int64_t n = c->run ? c->run(cx) : 0;
        ++out.succeeded;
        if (c->counts == SyncCount::StatusPolls) out.status_polls += n;
        if (c->counts == SyncCount::NewReceived) out.new_received += n;
        if (c->marks_sync) out.marked = true;
      } catch (...) {
      }
    }
  }
  return out;
}

}  // namespace tavorin::hooks
