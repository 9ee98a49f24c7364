#pragma once
// Partners made many at once, as an import of another program's partners
// makes them, with the checks of a partner made alone.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "contacts/partner_writes.h"
#include "db/sqlite.h"

namespace tavorin::db {

struct CreateContactInput;
// The creation input of a partner another domain brings in, as add_partner takes it.
CreateContactInput partner_input(const NewPartner& p);

// Each partner is checked as add_partner checks it (own company, control
// digit, no partner of the company nor one added before it with its code's
// key) when it is added, on a read of the books before the write lock, and
// kept on the connection; `write`, on the write transaction, writes them all
// in one statement, so the lock is held for the rows and not for the checks.
class PartnerBatch {
 public:
  // `table` names the temporary table the batch keeps its partners in, so a
  // writer can keep two batches on one connection (an import's partners of
  // its file, and those it makes by name for its invoices).
  PartnerBatch(Connection& c, std::string_view company_id, std::string table = kKeptPartners);
  struct Added {
    std::optional<std::string> id;  // the id the partner is written under
    std::string refusal;            // else add_partner's text of why not
  };
  Added add(Connection& c, const NewPartner& p);
  // A partner kept that is not to be written after all (by its id).
  void drop(Connection& c, std::string_view id);
  // Writes the partners kept, but those whose code a partner made since they
  // were added has taken: these are answered, by id, with add_partner's text.
  std::vector<std::pair<std::string, std::string>> write(Connection& c);
  // What a batch keeps on the connection goes.
  static void discard(Connection& c, std::string_view table = kKeptPartners);
  // After the transaction of `write` has committed: the full-text rows of the
  // company's partners that have none (those the batches wrote, and any other
  // written while they waited), in short transactions of their own on `c`;
  // until then the company's searches walk the name index, which finds the same
  // partners. Answers how many were written.
  static std::int64_t write_search_rows(Connection& c, std::string_view company_id);
  // The same for every company an import left waiting for them (it stopped
  // between its commit and these rows), as the books open.
  static std::int64_t mend_search_rows(Connection& c);

  static constexpr const char* kKeptPartners = "new_contacts";

 private:
  std::string company_id_, company_cui_, table_;
  std::unordered_set<std::string> keys_;
  std::size_t kept_ = 0;
};

// The company's partners without a code (none, or only blanks), in the order
// they were made: those an import finds by name.
std::vector<PartnerKey> list_uncoded_partner_keys(Connection& c, std::string_view company_id);

}  // namespace tavorin::db
