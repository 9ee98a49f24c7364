// The ids this domain keeps, for the door's check that an id of a call
// belongs to the call's company.
#include "commands/door.h"

namespace tavorin {
namespace {
const cmd::door::IdKind kGestiune("gestiune", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM gestiune WHERE id = ?1", id);
});
const cmd::door::IdKind kNirDocuments("nir_documents", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM nir_documents WHERE id = ?1", id);
});
const cmd::door::IdKind kStockLedger("stock_ledger", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM stock_ledger WHERE id = ?1", id);
});
const cmd::door::IdKind kStockMovements("stock_movements", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM stock_movements WHERE id = ?1", id);
});
const cmd::door::IdKind kStockTransfers("stock_transfers", [](db::Connection& c, std::string_view id) {
  return cmd::door::owner_by(c, "SELECT company_id FROM stock_transfers WHERE id = ?1", id);
});
}  // namespace
}  // namespace tavorin
