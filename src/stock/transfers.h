#pragma once
// Transfers of a product between two locations of a company: an issue in the
// source and a receipt in the destination worth exactly what the issue is
// worth, with their stock_transfers row, all in one transaction.
#include <cstdint>
#include <optional>
#include <string>

#include "db/pool.h"
#include "stock/stock_store.h"

namespace tavorin::stock {

struct TransferInput {
  std::string product_id, from_gestiune_id, to_gestiune_id, transfer_date, qty;
  std::optional<std::string> transfer_ref, notes;
  static TransferInput decode(const Json& v);
};

store::Transfer transfer_stock(db::Pool& pool, const std::string& company_id, const TransferInput& in);

// Removes the stock rows of transfers that have no stock_transfers row (left
// by older versions that wrote a transfer in several steps) and values their
// ledgers again; answers how many transfers it removed. One transaction.
std::int64_t recover_stock_transfers(db::Pool& pool, const std::string& company_id);

}  // namespace tavorin::stock
