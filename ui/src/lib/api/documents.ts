// Quotes, orders, recurring invoices, contracts and delivery notes (avize).

import { command } from "./entry";
import type { Invoice } from "./invoices";
import type { CreateOrderInput, CreateQuoteInput, Order, OrderWithLines, Quote, QuoteWithLines, UpdateOrderInput, UpdateQuoteInput } from "./orderTypes";


export const quotes = {
  create: command("create_quote(args)").as<(args: CreateQuoteInput) => Quote>(),
  list: command("list_quotes(companyId)").as<(companyId: string) => Quote[]>(),
  get: command("get_quote(id, companyId)").as<(id: string, companyId: string) => QuoteWithLines>(),
  update: command("update_quote(id, companyId, input)").as<(id: string, companyId: string, input: UpdateQuoteInput) => Quote>(),
  delete: command("delete_quote(id, companyId)").as<(id: string, companyId: string) => null>(),
  setStatus: command("set_quote_status(id, companyId, status)").as<(id: string, companyId: string, status: string) => Quote>(),
  convertToInvoice: command("convert_quote_to_invoice(companyId, quoteId)").as<(companyId: string, quoteId: string) => Invoice>(),
} as const;

export const orders = {
  create: command("create_order(args)").as<(args: CreateOrderInput) => Order>(),
  list: command("list_orders(companyId)").as<(companyId: string) => Order[]>(),
  get: command("get_order(id, companyId)").as<(id: string, companyId: string) => OrderWithLines>(),
  update: command("update_order(id, companyId, input)").as<(id: string, companyId: string, input: UpdateOrderInput) => Order>(),
  delete: command("delete_order(id, companyId)").as<(id: string, companyId: string) => null>(),
  setStatus: command("set_order_status(id, companyId, status)").as<(id: string, companyId: string, status: string) => Order>(),
  convertToInvoice: command("convert_order_to_invoice(companyId, orderId)").as<(companyId: string, orderId: string) => Invoice>(),
} as const;

export const recurring = {
  create: "create_recurring_invoice(args)",
  list: "list_recurring_invoices(companyId)",
  delete: "delete_recurring_invoice(id, companyId)",
  update: "update_recurring_invoice(args)",
  toggleActive: "toggle_recurring_active(id, companyId, active)",
} as const;

export const contracts = {
  create: "create_contract(args)",
  list: "list_contracts(companyId)",
  get: "get_contract(id, companyId)",
  update: "update_contract(args)",
  setStatus: "set_contract_status(id, companyId, status)",
  delete: "delete_contract(id, companyId)",
  listRecurring: "list_contract_recurring(contractId, companyId)",
} as const;

export const avize = {
  create: "create_aviz(input, confirmRate=false)",
  get: "get_aviz(companyId, avizId)",
  list: "list_avize(companyId)",
  issue: "issue_aviz(companyId, avizId)",
  convertToInvoice: "convert_aviz_to_invoice(companyId, avizId, invoiceId)",
  invoiceFromAviz: "invoice_from_aviz(companyId, avizId)",
} as const;
