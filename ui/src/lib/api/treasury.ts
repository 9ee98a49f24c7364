// Payments of issued and received invoices, bank accounts and statements, cash receipts,
// fiscal receipts, payment orders and instruments, and employee advances and expense reports.

import { command } from "./entry";

/** How far an issued invoice is paid. */
export type PaymentSummaryRow = { invoiceId: string; paymentStatus: string };

export const payments = {
  add: "add_payment(args)",
  list: "list_payments(invoiceId, companyId)",
  delete: "delete_payment(paymentId, companyId)",
  summary: "get_payment_summary(invoiceId, companyId)",
  listSummaries: command("list_payment_summaries(companyId)").as<(companyId: string) => PaymentSummaryRow[]>(),
} as const;

export const receivedPayments = {
  add: "add_received_payment(args)",
  list: "list_received_payments(receivedInvoiceId, companyId)",
  delete: "delete_received_payment(id, companyId)",
  summary: "get_received_payment_summary(receivedInvoiceId, companyId)",
} as const;

export const bankImport = {
  createAccount: "create_bank_account(args)",
  listAccounts: "list_bank_accounts(companyId)",
  deleteAccount: "delete_bank_account(id, companyId)",
  importStatement: "import_bank_statement(companyId, sourceFormat, fileBytes, bankAccountId?)",
  listStatements: "list_bank_statements(companyId)",
  listTransactions: "list_bank_transactions(statementId, companyId)",
  matchTxn: "match_bank_txn(args)",
  unmatchTxn: "unmatch_bank_txn(txnId, companyId)",
  ignoreTxn: "ignore_bank_txn(txnId, companyId)",
} as const;

export const receipts = {
  list: "list_receipts(companyId)",
  get: "get_receipt(id, companyId)",
  create: "create_receipt(companyId, input)",
  delete: "delete_receipt(id, companyId)",
  generatePdf: "generate_receipt_pdf(id, companyId)",
} as const;

export const fiscalReceipts = {
  create: "create_fiscal_receipt(companyId, input)",
  list: "list_fiscal_receipts(companyId, dateFrom?, dateTo?)",
  get: "get_fiscal_receipt(id, companyId)",
  update: "update_fiscal_receipt(id, companyId, input)",
  delete: "delete_fiscal_receipt(id, companyId)",
  setVatLines: "set_fiscal_receipt_vat_lines(receiptId, companyId, lines)",
  addInvoiceLink: "add_fiscal_receipt_invoice_link(receiptId, companyId, input)",
  removeInvoiceLink: "remove_fiscal_receipt_invoice_link(linkId, receiptId, companyId)",
  setStatus: "set_fiscal_receipt_status(id, companyId, status)",
  settlePos: "settle_fiscal_receipt_pos(id, companyId, commission?)",
} as const;

export const ordinPlata = {
  getData: "get_ordin_plata_data(args)",
} as const;

export const paymentInstruments = {
  list: "list_payment_instruments(companyId)",
  get: "get_payment_instrument(id, companyId)",
  create: "create_payment_instrument(args)",
  update: "update_payment_instrument(args)",
  delete: "delete_payment_instrument(id, companyId)",
  deposit: "deposit_payment_instrument(id, companyId, date)",
  collect: "collect_payment_instrument(id, companyId, date)",
  discount: "discount_payment_instrument(args)",
  dishonor: "dishonor_payment_instrument(id, companyId, date)",
  pay: "pay_payment_instrument(id, companyId, date)",
} as const;

export const deconturi = {
  createAdvance: "create_treasury_advance(input)",
  listAdvances: "list_treasury_advances(companyId)",
  getAdvance: "get_treasury_advance(id, companyId)",
  returnAdvance: "return_treasury_advance(id, companyId, returnDate)",
  deleteAdvance: "delete_treasury_advance(id, companyId)",
  createReport: "create_expense_report(input)",
  listReports: "list_expense_reports(companyId)",
  getReport: "get_expense_report(id, companyId)",
  approveReport: "approve_expense_report(id, companyId, approveDate)",
  deleteReport: "delete_expense_report(id, companyId)",
  computeDiurna: "compute_diurna(companyId, diurnaAcordata, zileDelegare, salariuBrut, year, month)",
} as const;
