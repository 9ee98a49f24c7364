// Payments of issued and received invoices, bank accounts and statements, cash receipts,
// fiscal receipts, payment orders and instruments, and employee advances and expense reports.

import { command } from "./entry";
import type {
  FiscalReceipt,
  FiscalReceiptDetail,
  FiscalReceiptInput,
  FiscalReceiptInvoiceLink,
  FiscalReceiptRow,
  FiscalReceiptVatLine,
  InvoiceLinkInput,
  VatLineInput,
} from "./fiscalReceiptTypes";
import type { Receipt, ReceiptInput } from "./receiptTypes";
import type { CreateAdvanceInput, CreateReportInput, DiurnaCalc, ExpenseReport, ExpenseReportDetail, TreasuryAdvance } from "./deconturiTypes";

/** One payment of an issued invoice; `amount` is decimal text in the invoice's currency. */
export type Payment = {
  id: string;
  invoiceId: string;
  companyId: string;
  amount: string;
  currency: string;
  paidAt: string;
  method: string;
  reference: string | null;
  notes: string | null;
  createdAt: number;
};

/** One payment of a received (supplier) invoice. */
export type ReceivedPayment = Omit<Payment, "invoiceId"> & { receivedInvoiceId: string };

export type PaymentStatus = "UNPAID" | "PARTIAL" | "PAID";

/** How far an issued invoice is paid; the amounts are decimal text. */
export type PaymentSummary = { invoiceId: string; totalAmount: string; paidAmount: string; paymentStatus: PaymentStatus; payments: Payment[] };

/** What the company's issued invoices have been paid in all, in lei (decimal text), and the foreign invoices left out for want of a rate. */
export type PaymentsCollected = { collected: string; withoutRate: string[] };

export type ReceivedPaymentSummary = {
  receivedInvoiceId: string;
  totalAmount: string;
  paidAmount: string;
  paymentStatus: PaymentStatus;
  payments: ReceivedPayment[];
};

/** A payment to record; a key left out takes the backend's default (the invoice's currency, "transfer"). */
export type AddPaymentArgs = {
  invoiceId: string;
  companyId: string;
  amount: string;
  paidAt: string;
  currency?: string;
  method?: string;
  reference?: string;
  notes?: string;
  exchangeRate?: number;
};

export type AddReceivedPaymentArgs = Omit<AddPaymentArgs, "invoiceId"> & { receivedInvoiceId: string };

/** The data of a printable payment order for one supplier payment; every value is text. */
export type OrdinPlataData = {
  opNumber: string;
  issueDate: string;
  platitorName: string;
  platitorCui: string;
  platitorIban: string;
  platitorBanca: string;
  beneficiarName: string;
  beneficiarCui: string;
  beneficiarIban: string;
  beneficiarBanca: string;
  amount: string;
  currency: string;
  amountWords: string;
  reference: string;
  notes: string;
};

export const payments = {
  add: command("add_payment(args, confirmRate=false)").as<(args: AddPaymentArgs, confirmRate?: boolean) => Payment>(),
  list: command("list_payments(invoiceId, companyId)").as<(invoiceId: string, companyId: string) => Payment[]>(),
  delete: command("delete_payment(paymentId, companyId)").as<(paymentId: string, companyId: string) => null>(),
  summary: command("get_payment_summary(invoiceId, companyId)").as<(invoiceId: string, companyId: string) => PaymentSummary>(),
  /** Every invoice's summary, or with `invoiceIds` only those invoices' (the rows a list shows). */
  listSummaries: command("list_payment_summaries(companyId, invoiceIds?)").as<
    (companyId: string, invoiceIds?: string[] | null) => PaymentSummary[]
  >(),
  /** The company's payments in lei, for a list that reads only its rows' summaries. */
  collected: command("get_payments_collected(companyId)").as<(companyId: string) => PaymentsCollected>(),
} as const;

export const receivedPayments = {
  add: command("add_received_payment(args, confirmRate=false)").as<(args: AddReceivedPaymentArgs, confirmRate?: boolean) => ReceivedPayment>(),
  list: command("list_received_payments(receivedInvoiceId, companyId)").as<(receivedInvoiceId: string, companyId: string) => ReceivedPayment[]>(),
  delete: command("delete_received_payment(id, companyId)").as<(id: string, companyId: string) => null>(),
  summary: command("get_received_payment_summary(receivedInvoiceId, companyId)").as<
    (receivedInvoiceId: string, companyId: string) => ReceivedPaymentSummary
  >(),
} as const;

export type BankAccount = { id: string; companyId: string; iban: string; bankName: string; currency: string; glAccount: string; createdAt: number };
export type CreateBankAccountArgs = { companyId: string; iban: string; bankName: string; currency: string; glAccount?: string | null };
export type BankStatement = {
  id: string;
  companyId: string;
  bankAccountId: string | null;
  sourceFormat: string;
  statementRef: string;
  openingBalance: string;
  closingBalance: string;
  statementDate: string;
  /** The first and last day its lines were booked (the statement's own days; its opening balance's day is the one before). */
  periodFrom?: string;
  periodTo?: string;
  contentHash: string;
  createdAt: number;
  currency: string;
};
export type StatementImportResult = { statement: BankStatement; importedTxns: number; duplicate: boolean; warnings: string[]; integrityOk: boolean | null };
export type MatchSuggestion = {
  invoiceId: string;
  invoiceNumber: string | null;
  partnerName: string | null;
  outstanding: string;
  direction: "issued" | "received";
  confidence: "EXACT" | "HIGH" | "LOW";
};
export type BankTransaction = {
  id: string;
  statementId: string;
  companyId: string;
  bookingDate: string;
  valueDate: string | null;
  amount: string;
  currency: string;
  counterpartyName: string | null;
  counterpartyIban: string | null;
  counterpartyCui: string | null;
  reference: string | null;
  txnHash: string;
  status: string;
  matchedInvoiceId: string | null;
  matchedPaymentId: string | null;
  suggestions: MatchSuggestion[];
};
export type MatchBankTxnArgs = { txnId: string; companyId: string; invoiceId: string; direction: string; paidAt?: string | null };

export const bankImport = {
  createAccount: command("create_bank_account(args)").as<(args: CreateBankAccountArgs) => BankAccount>(),
  listAccounts: command("list_bank_accounts(companyId)").as<(companyId: string) => BankAccount[]>(),
  deleteAccount: command("delete_bank_account(id, companyId)").as<(id: string, companyId: string) => null>(),
  importStatement: command("import_bank_statement(companyId, sourceFormat, fileBytes, bankAccountId?)").as<
    (companyId: string, sourceFormat: string, fileBytes: number[], bankAccountId?: string | null) => StatementImportResult
  >(),
  listStatements: command("list_bank_statements(companyId)").as<(companyId: string) => BankStatement[]>(),
  listTransactions: command("list_bank_transactions(statementId, companyId)").as<(statementId: string, companyId: string) => BankTransaction[]>(),
  matchTxn: command("match_bank_txn(args)").as<(args: MatchBankTxnArgs) => null>(),
  unmatchTxn: command("unmatch_bank_txn(txnId, companyId)").as<(txnId: string, companyId: string) => null>(),
  ignoreTxn: command("ignore_bank_txn(txnId, companyId)").as<(txnId: string, companyId: string) => null>(),
} as const;

export const receipts = {
  list: command("list_receipts(companyId)").as<(companyId: string) => Receipt[]>(),
  get: command("get_receipt(id, companyId)").as<(id: string, companyId: string) => Receipt>(),
  create: command("create_receipt(companyId, input)").as<(companyId: string, input: ReceiptInput) => Receipt>(),
  delete: command("delete_receipt(id, companyId)").as<(id: string, companyId: string) => null>(),
  /** Writes the receipt's PDF and answers the file's path. */
  generatePdf: command("generate_receipt_pdf(id, companyId)").as<(id: string, companyId: string) => string>(),
} as const;

export const fiscalReceipts = {
  create: command("create_fiscal_receipt(companyId, input)").as<(companyId: string, input: FiscalReceiptInput) => FiscalReceipt>(),
  list: command("list_fiscal_receipts(companyId, dateFrom?, dateTo?)").as<
    (companyId: string, dateFrom?: string | null, dateTo?: string | null) => FiscalReceiptRow[]
  >(),
  get: command("get_fiscal_receipt(id, companyId)").as<(id: string, companyId: string) => FiscalReceiptDetail>(),
  update: command("update_fiscal_receipt(id, companyId, input)").as<
    (id: string, companyId: string, input: FiscalReceiptInput) => FiscalReceipt
  >(),
  delete: command("delete_fiscal_receipt(id, companyId)").as<(id: string, companyId: string) => null>(),
  setVatLines: command("set_fiscal_receipt_vat_lines(receiptId, companyId, lines)").as<
    (receiptId: string, companyId: string, lines: VatLineInput[]) => FiscalReceiptVatLine[]
  >(),
  addInvoiceLink: command("add_fiscal_receipt_invoice_link(receiptId, companyId, input)").as<
    (receiptId: string, companyId: string, input: InvoiceLinkInput) => FiscalReceiptInvoiceLink
  >(),
  removeInvoiceLink: command("remove_fiscal_receipt_invoice_link(linkId, receiptId, companyId)").as<
    (linkId: string, receiptId: string, companyId: string) => null
  >(),
  setStatus: command("set_fiscal_receipt_status(id, companyId, status)").as<
    (id: string, companyId: string, status: string) => FiscalReceipt
  >(),
  settlePos: command("settle_fiscal_receipt_pos(id, companyId, commission?)").as<
    (id: string, companyId: string, commission?: string | null) => FiscalReceipt
  >(),
} as const;

export const ordinPlata = {
  getData: command("get_ordin_plata_data(args)").as<(args: { paymentId: string; companyId: string }) => OrdinPlataData>(),
} as const;

export type InstrumentKind = "CEC" | "BO";
export type InstrumentDirection = "received" | "issued";

/** A cheque or promissory note; `amount` is the decimal text as stored. */
export type PaymentInstrument = {
  id: string;
  companyId: string;
  kind: string;
  direction: string;
  partnerId: string | null;
  partnerCui: string | null;
  number: string | null;
  amount: string;
  currency: string;
  issueDate: string;
  scadenta: string | null;
  status: string;
  discountAmount: string | null;
  commissionAmount: string | null;
  notes: string | null;
  createdAt: number;
  updatedAt: number;
};

type InstrumentFields = {
  companyId: string;
  partnerCui: string | null;
  number: string | null;
  amount: string;
  currency: string;
  issueDate: string;
  scadenta: string | null;
  notes: string | null;
};

export type CreatePaymentInstrumentArgs = InstrumentFields & { kind: string; direction: string };
export type UpdatePaymentInstrumentArgs = InstrumentFields & { id: string };
export type DiscountArgs = { id: string; companyId: string; date: string; discountAmount: string; commissionAmount: string | null };

type InstrumentMove = (id: string, companyId: string, date: string) => PaymentInstrument;

export const paymentInstruments = {
  list: command("list_payment_instruments(companyId)").as<(companyId: string) => PaymentInstrument[]>(),
  get: command("get_payment_instrument(id, companyId)").as<(id: string, companyId: string) => PaymentInstrument>(),
  create: command("create_payment_instrument(args)").as<(args: CreatePaymentInstrumentArgs) => PaymentInstrument>(),
  update: command("update_payment_instrument(args)").as<(args: UpdatePaymentInstrumentArgs) => PaymentInstrument>(),
  delete: command("delete_payment_instrument(id, companyId)").as<(id: string, companyId: string) => null>(),
  deposit: command("deposit_payment_instrument(id, companyId, date)").as<InstrumentMove>(),
  collect: command("collect_payment_instrument(id, companyId, date)").as<InstrumentMove>(),
  discount: command("discount_payment_instrument(args)").as<(args: DiscountArgs) => PaymentInstrument>(),
  dishonor: command("dishonor_payment_instrument(id, companyId, date)").as<InstrumentMove>(),
  pay: command("pay_payment_instrument(id, companyId, date)").as<InstrumentMove>(),
} as const;

export const deconturi = {
  createAdvance: command("create_treasury_advance(input)").as<(input: CreateAdvanceInput) => TreasuryAdvance>(),
  listAdvances: command("list_treasury_advances(companyId)").as<(companyId: string) => TreasuryAdvance[]>(),
  getAdvance: command("get_treasury_advance(id, companyId)").as<(id: string, companyId: string) => TreasuryAdvance>(),
  returnAdvance: command("return_treasury_advance(id, companyId, returnDate)").as<(id: string, companyId: string, returnDate: string) => TreasuryAdvance>(),
  deleteAdvance: command("delete_treasury_advance(id, companyId)").as<(id: string, companyId: string) => null>(),
  createReport: command("create_expense_report(input)").as<(input: CreateReportInput) => ExpenseReportDetail>(),
  listReports: command("list_expense_reports(companyId)").as<(companyId: string) => ExpenseReport[]>(),
  getReport: command("get_expense_report(id, companyId)").as<(id: string, companyId: string) => ExpenseReportDetail>(),
  approveReport: command("approve_expense_report(id, companyId, approveDate)").as<(id: string, companyId: string, approveDate: string) => ExpenseReportDetail>(),
  deleteReport: command("delete_expense_report(id, companyId)").as<(id: string, companyId: string) => null>(),
  computeDiurna: command("compute_diurna(companyId, diurnaAcordata, zileDelegare, salariuBrut, year, month)").as<
    (companyId: string, diurnaAcordata: string, zileDelegare: number, salariuBrut: string, year: number, month: number) => DiurnaCalc
  >(),
} as const;
