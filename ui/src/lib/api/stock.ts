// Stock: warehouses (gestiuni), receptions (NIR), inventory counts, production,
// transfers, valuation and dismantling.

export const gestiuni = {
  list: "list_gestiuni(companyId)",
  create: "create_gestiune(companyId, input)",
  update: "update_gestiune(id, companyId, input)",
  delete: "delete_gestiune(id, companyId)",
  getDefaultId: "get_default_gestiune_id(companyId)",
  stockOnHand: "stock_on_hand(companyId, productId, gestiuneId?)",
} as const;

export const nir = {
  create: "create_nir(companyId, input)",
  get: "get_nir(companyId, nirId)",
  list: "list_nir(companyId)",
  finalize: "finalize_nir(companyId, nirId)",
  fromReceivedInvoice: "nir_from_received_invoice(companyId, receivedInvoiceId)",
} as const;

export const inventory = {
  createSession: "create_inventory_session(input)",
  getSession: "get_inventory_session(id, companyId)",
  listSessions: "list_inventory_sessions(companyId, fiscalYear?)",
  deleteSession: "delete_inventory_session(id, companyId)",
  listLines: "list_inventory_lines(sessionId, companyId)",
  updateLineFaptic: "update_inventory_line_faptic(input)",
  prefillSession: "prefill_inventory_session(sessionId, companyId)",
  finalizeSession: "finalize_inventory_session(sessionId, companyId)",
  postDiffs: "post_inventory_diffs(sessionId, companyId)",
  listRegistru: "list_registru_inventar(companyId, fiscalYear)",
} as const;

export const productie = {
  createBom: "create_bom(companyId, input)",
  listBom: "list_bom(companyId)",
  getBom: "get_bom(companyId, bomId)",
  deleteBom: "delete_bom(companyId, bomId)",
  updateBom: "update_bom(companyId, bomId, input)",
  produce: "produce(companyId, input)",
  listOrders: "list_productie(companyId)",
  listOrdersByStatus: "list_productie_by_status(companyId, status)",
  getOrder: "get_productie(companyId, orderId)",
  createPlannedOrder: "create_planned_order(companyId, input)",
  executeOrder: "execute_order(companyId, orderId)",
  cancelOrder: "cancel_order(companyId, orderId)",
} as const;

export const stockTransfer = {
  transfer: "transfer_stock(companyId, input)",
  list: "list_stock_transfers(companyId)",
  get: "get_stock_transfer(companyId, id)",
} as const;

export const stockValuation = {
  recordReceipt: "record_stock_receipt(input)",
  recordIssue: "record_stock_issue(input)",
  ledger: "stock_ledger(companyId, productId, gestiuneId?)",
  setValuation: "set_stock_valuation(companyId, productId, method, stockAccount)",
} as const;

export const dezmembrari = {
  create: "create_dezmembrare(input)",
  get: "get_dezmembrare(companyId, dezmembrareId)",
  list: "list_dezmembrari(companyId)",
  post: "post_dezmembrare(companyId, dezmembrareId)",
} as const;
