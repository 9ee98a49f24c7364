#pragma once
// Products made many at once, as an import of another program's articles
// makes them, with the checks of a product made alone.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "products/products.h"

namespace tavorin::db {

// Each product is checked as insert_product checks it (a code neither the
// company's products nor one added before it has, a price and a rate that
// read) when it is added, on a read of the books before the write lock, and
// kept on the connection; `write`, on the write transaction, writes them all
// in one statement, each with its type's stock account as it is then.
class ProductBatch {
 public:
  ProductBatch(Connection& c, std::string_view company_id);
  struct Added {
    std::optional<std::string> id;  // the id the product is written under
    std::string refusal;            // else insert_product's text of why not
  };
  Added add(Connection& c, const ProductInput& in);
  // Writes the products kept, but those whose code a product made since they
  // were added has taken: these are answered, by id, with insert_product's text.
  std::vector<std::pair<std::string, std::string>> write(Connection& c);
  static void discard(Connection& c);
  // After the transaction of `write` has committed: the full-text rows of the
  // company's products that have none (those the batches wrote, and any other
  // written while they waited), in short transactions of their own on `c`;
  // until then the company's searches walk the name index, which finds the same
  // products. Answers how many were written.
  static std::int64_t write_search_rows(Connection& c, std::string_view company_id);
  // The same for every company an import left waiting for them (it stopped
  // between its commit and these rows), as the books open.
  static std::int64_t mend_search_rows(Connection& c);

 private:
  std::string company_id_;
  std::unordered_set<std::string> codes_;
  std::size_t kept_ = 0;
};

}  // namespace tavorin::db
