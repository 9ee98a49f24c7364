// Stock: warehouses (gestiuni), receptions (NIR), inventory counts, production,
// transfers, valuation and dismantling.

import { command } from "./entry";
import type { InvoiceStock, StockSettings } from "./stockTypes";
import type { CreateSessionInput, InventoryLine, InventorySession, RegistruInventarEntry, UpdateLineFapticInput } from "./inventoryTypes";
import type {
  Bom,
  BomInput,
  BomWithLines,
  CreatePlannedOrderInput,
  PlannedOrderEstimate,
  ProduceInput,
  ProductieOrder,
  ProductieOrderDetail,
} from "./productionTypes";

export const gestiuni = {
  list: "list_gestiuni(companyId)",
  create: "create_gestiune(companyId, input)",
  update: "update_gestiune(id, companyId, input)",
  delete: "delete_gestiune(id, companyId)",
  getDefaultId: "get_default_gestiune_id(companyId)",
  stockOnHand: "stock_on_hand(companyId, productId, gestiuneId?)",
} as const;

/** A sales invoice's goods and their discharge; the company's choice to discharge at validation. */
export const invoiceStock = {
  get: command("get_invoice_stock(companyId, invoiceId, gestiuneId?)").as<
    (companyId: string, invoiceId: string, gestiuneId?: string | null) => InvoiceStock
  >(),
  discharge: command("discharge_invoice_stock(companyId, invoiceId, gestiuneId?)").as<
    (companyId: string, invoiceId: string, gestiuneId?: string | null) => InvoiceStock
  >(),
  settings: command("get_stock_settings(companyId)").as<(companyId: string) => StockSettings>(),
  setSettings: command("set_stock_settings(companyId, dischargeAtValidation)").as<
    (companyId: string, dischargeAtValidation: boolean) => StockSettings
  >(),
} as const;

export const nir = {
  create: "create_nir(companyId, input)",
  get: "get_nir(companyId, nirId)",
  list: "list_nir(companyId)",
  finalize: "finalize_nir(companyId, nirId, confirmReceivedAgain?)",
  fromReceivedInvoice: "nir_from_received_invoice(companyId, receivedInvoiceId)",
  /** The ids of the received invoices with goods to receive (an invoice of services alone is left out). */
  sources: "list_nir_sources(companyId)",
} as const;

export const inventory = {
  createSession: command("create_inventory_session(input)").as<(input: CreateSessionInput) => InventorySession>(),
  getSession: command("get_inventory_session(id, companyId)").as<(id: string, companyId: string) => InventorySession>(),
  listSessions: command("list_inventory_sessions(companyId, fiscalYear?)").as<
    (companyId: string, fiscalYear?: number | null) => InventorySession[]
  >(),
  deleteSession: command("delete_inventory_session(id, companyId)").as<(id: string, companyId: string) => null>(),
  listLines: command("list_inventory_lines(sessionId, companyId)").as<(sessionId: string, companyId: string) => InventoryLine[]>(),
  updateLineFaptic: command("update_inventory_line_faptic(input)").as<(input: UpdateLineFapticInput) => InventoryLine>(),
  prefillSession: command("prefill_inventory_session(sessionId, companyId)").as<
    (sessionId: string, companyId: string) => InventoryLine[]
  >(),
  finalizeSession: command("finalize_inventory_session(sessionId, companyId)").as<
    (sessionId: string, companyId: string) => InventorySession
  >(),
  postDiffs: command("post_inventory_diffs(sessionId, companyId)").as<(sessionId: string, companyId: string) => null>(),
  listRegistru: command("list_registru_inventar(companyId, fiscalYear)").as<
    (companyId: string, fiscalYear: number) => RegistruInventarEntry[]
  >(),
} as const;

export const productie = {
  createBom: command("create_bom(companyId, input)").as<(companyId: string, input: BomInput) => BomWithLines>(),
  listBom: command("list_bom(companyId)").as<(companyId: string) => Bom[]>(),
  getBom: command("get_bom(companyId, bomId)").as<(companyId: string, bomId: string) => BomWithLines>(),
  deleteBom: command("delete_bom(companyId, bomId)").as<(companyId: string, bomId: string) => null>(),
  updateBom: command("update_bom(companyId, bomId, input)").as<
    (companyId: string, bomId: string, input: BomInput) => BomWithLines
  >(),
  produce: command("produce(companyId, input)").as<(companyId: string, input: ProduceInput) => ProductieOrder>(),
  listOrders: command("list_productie(companyId)").as<(companyId: string) => ProductieOrder[]>(),
  listOrdersByStatus: command("list_productie_by_status(companyId, status)").as<
    (companyId: string, status: string) => ProductieOrder[]
  >(),
  getOrder: command("get_productie(companyId, orderId)").as<
    (companyId: string, orderId: string) => ProductieOrderDetail
  >(),
  createPlannedOrder: command("create_planned_order(companyId, input)").as<
    (companyId: string, input: CreatePlannedOrderInput) => [ProductieOrder, PlannedOrderEstimate]
  >(),
  executeOrder: command("execute_order(companyId, orderId)").as<(companyId: string, orderId: string) => ProductieOrder>(),
  cancelOrder: command("cancel_order(companyId, orderId)").as<(companyId: string, orderId: string) => ProductieOrder>(),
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
  /** One page of the card, with the whole card's row count, totals and balance. */
  ledgerPage: "stock_ledger(companyId, productId, gestiuneId, offset, limit)",
  setValuation: "set_stock_valuation(companyId, productId, method, stockAccount)",
} as const;

export const dezmembrari = {
  create: "create_dezmembrare(input)",
  get: "get_dezmembrare(companyId, dezmembrareId)",
  list: "list_dezmembrari(companyId)",
  post: "post_dezmembrare(companyId, dezmembrareId)",
} as const;
