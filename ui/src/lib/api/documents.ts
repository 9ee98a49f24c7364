// Quotes, orders, recurring invoices, contracts and delivery notes (avize).

export const quotes = {
  create: "create_quote(args)",
  list: "list_quotes(companyId)",
  get: "get_quote(id, companyId)",
  update: "update_quote(id, companyId, input)",
  delete: "delete_quote(id, companyId)",
  setStatus: "set_quote_status(id, companyId, status)",
  convertToInvoice: "convert_quote_to_invoice(companyId, quoteId)",
} as const;

export const orders = {
  create: "create_order(args)",
  list: "list_orders(companyId)",
  get: "get_order(id, companyId)",
  update: "update_order(id, companyId, input)",
  delete: "delete_order(id, companyId)",
  setStatus: "set_order_status(id, companyId, status)",
  convertToInvoice: "convert_order_to_invoice(companyId, orderId)",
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
  create: "create_aviz(input)",
  get: "get_aviz(companyId, avizId)",
  list: "list_avize(companyId)",
  issue: "issue_aviz(companyId, avizId)",
  convertToInvoice: "convert_aviz_to_invoice(companyId, avizId, invoiceId)",
} as const;
