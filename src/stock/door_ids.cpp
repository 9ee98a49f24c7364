// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kGestiune("gestiune", "gestiune");
const cmd::door::IdKind kNirDocuments("nir_documents", "nir_documents");
const cmd::door::IdKind kStockLedger("stock_ledger", "stock_ledger");
const cmd::door::IdKind kStockMovements("stock_movements", "stock_movements");
const cmd::door::IdKind kStockTransfers("stock_transfers", "stock_transfers");
}  // namespace
}  // namespace tavorin
