#pragma once
// Accounts made many at once, as an import of another program's chart makes
// them, with the checks of an account made alone.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ledger/accounts.h"

namespace tavorin::ledger {

// Each account is checked as insert_account meets it (a code the chart has,
// or one added before it, is refused with its text) when it is added, before
// the write lock, and kept on the connection; `write`, on the write
// transaction, writes them all in one statement.
class AccountBatch {
 public:
  AccountBatch(db::Connection& c, std::string_view company_id);
  struct Added {
    std::optional<std::string> id;  // the id the account is written under
    std::string refusal;            // else insert_account's text of why not
  };
  Added add(db::Connection& c, const AccountInput& in);
  // Writes the accounts kept, but those whose code an account made since they
  // were added has taken: these are answered, by id, with insert_account's text.
  std::vector<std::pair<std::string, std::string>> write(db::Connection& c);
  static void discard(db::Connection& c);

 private:
  std::string company_id_;
  std::unordered_set<std::string> codes_;
  std::size_t kept_ = 0;
};

}  // namespace tavorin::ledger
