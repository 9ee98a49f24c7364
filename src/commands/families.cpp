#include "commands/families.h"

#include <algorithm>
#include <mutex>

namespace tavorin::cmd {

namespace {

// Filled by the registrars while the program's static objects are built; a
// function-local list is ready whichever registrar runs first.
struct FamilyList {
  std::mutex mu;
  std::vector<Family> families;
};

FamilyList& family_list() {
  static FamilyList list;
  return list;
}

}  // namespace

FamilyRegistrar::FamilyRegistrar(const char* name, void (*add)(CommandTable&)) {
  auto& l = family_list();
  std::lock_guard lk(l.mu);
  l.families.push_back({name, add});
}

std::vector<Family> registered_families() {
  auto& l = family_list();
  std::vector<Family> out;
  {
    std::lock_guard lk(l.mu);
    out = l.families;
  }
  std::sort(out.begin(), out.end(), [](const Family& a, const Family& b) { return a.name < b.name; });
  for (std::size_t i = 1; i < out.size(); ++i)
    if (out[i].name == out[i - 1].name) throw std::logic_error("command family registered twice: " + out[i].name);
  return out;
}

const CommandTable& command_table() {
  static const CommandTable table = [] {
    CommandTable t;
    for (const auto& f : registered_families()) f.add(t);
    return t;
  }();
  return table;
}

}  // namespace tavorin::cmd
