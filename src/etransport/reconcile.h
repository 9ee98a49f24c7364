#pragma once
// Settling e-Transport uploads whose outcome is unknown against the
// authority's list of the company's declarations (see etransport.h).
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "db/pool.h"
#include "etransport/etransport_api.h"
#include "etransport/etransport_store.h"

namespace tavorin {
class App;
}

namespace tavorin::etransport {

struct Settled {
  enum class Kind { Adopted, Released, Pending };
  std::string id;
  Kind kind = Kind::Pending;
  std::string index;
  std::optional<std::string> uit;
  bool quota = false;  // the list's daily quota is used up
  std::string error;   // why it stays pending, when the list failed
};

// The listed declaration that is this row's upload: the one with its
// reference, else (for a list that does not echo references) the one of the
// same operation, vehicle and transport date; none when another row of the
// company already holds it.
const ListedDeclaration* match_listed(const store::DeclarationRow& row, const std::vector<ListedDeclaration>& listed);

// UNCONFIRMED rows of one company and one environment, with one list since
// the oldest mark.
std::vector<Settled> reconcile_rows(App& app, db::Pool& pool, std::mutex& token_lock, const std::string& company_id,
                                    std::vector<store::DeclarationRow> rows, bool test_mode);

}  // namespace tavorin::etransport
