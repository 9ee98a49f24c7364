/*
 * Collects the sources that registrars add, in a mutex-guarded list built on first use and handed
 * out as a copy.
 */
#include "ledger/vat_figure_sources.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace tavorin::ledger {

namespace {

struct Registry {
  std::mutex mu;
  std::vector<VatFigureSource> sources;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

VatFigureRegistrar::VatFigureRegistrar(VatFigureSource s) {
  auto& r = registry();
  std::lock_guard lk(r.mu);
  for (const auto& e : r.sources)
    if (e.name == s.name) throw std::logic_error("VAT figure source registered twice: " + s.name);
  auto before = [](const VatFigureSource& a, const VatFigureSource& b) { return a.name < b.name; };
  // Inserting at the upper bound keeps the list sorted by name, whatever order the registrars of
  // different files are constructed in.
  r.sources.insert(std::upper_bound(r.sources.begin(), r.sources.end(), s, before), std::move(s));
}

std::vector<VatFigureSource> vat_figure_sources() {
  auto& r = registry();
  std::lock_guard lk(r.mu);
  return r.sources;
}

}  // namespace tavorin::ledger
