// The inbox of received invoices: the list, one invoice, the review marks, the VAT
// re-reading and the CSV export of a selection.

import { command } from "./entry";
import type { Page, PagedList } from "./invoices";

export type ReceivedInvoice = {
  id: string;
  companyId: string;
  anafDownloadId: string;
  anafIndex: string | null;
  issuerCui: string;
  issuerName: string;
  series: string | null;
  number: string | null;
  /** The number as the supplier's document wrote it (its cbc:ID). */
  documentNumber: string | null;
  totalAmount: string;
  netAmount: string | null;
  vatAmount: string | null;
  currency: string;
  exchangeRate: number | null;
  issueDate: string;
  /** The supplier's due date, when the document names one. */
  dueDate: string | null;
  xmlPath: string;
  pdfPath: string | null;
  status: string;
  intraEuKind: string;
  isAdvance: boolean;
  downloadedAt: number;
  createdAt: number;
  /** The day it is booked and declared on: its issue date, or the first open month's first day when its own was declared before it came. */
  bookedOn?: string;
};

/** One line of the supplier's document, its figures as written there (decimal text). */
export type ReceivedLine = {
  position: number;
  name: string;
  sellerCode: string | null;
  quantity: string;
  unitCode: string | null;
  unitPrice: string | null;
  lineAmount: string;
  vatRate: string | null;
  vatCategory: string | null;
  /** The product the user matched the line to. */
  productId?: string | null;
  /** The account the user chose for the line. */
  expenseAccount?: string | null;
  /** The product the line is (chosen or matched by code or name). */
  matchedProductId?: string | null;
  /** The account the line is booked on, and where it comes from. */
  account?: string;
  accountSource?: AccountSource;
  /** The account the line has without a choice of its own (its product's, the supplier's or 607), and where it comes from. */
  prefillAccount?: string;
  prefillSource?: AccountSource;
};

export type AccountSource = "product" | "supplier" | "chosen" | "default";

/** One row of the VAT breakdown; on a reverse-charge line (AE, K) the rate and VAT are the buyer's own. */
export type ReceivedVatLine = {
  id: string;
  vatCategory: string;
  vatRate: string;
  baseAmount: string;
  vatAmount: string;
  selfAssessed: boolean;
};

/** `dateFrom` and `dateTo` bound the issue date, both included. */
export type ReceivedFilter = {
  companyId?: string | null;
  statuses?: string[] | null;
  dateFrom?: string | null;
  dateTo?: string | null;
  page?: Page | null;
};

/** A supplier file of the SPV inbox that could not be read as an invoice: kept with its archive, never booked. */
export type UnreadableReceivedFile = {
  id: string;
  anafDownloadId: string;
  anafIndex: string | null;
  messageDate: string | null;
  archivePath: string;
  xmlPath: string | null;
  archiveSize: number;
  reason: string;
  createdAt: number;
};

/** A received invoice whose payable total disagrees with its lines: booked only once reviewed. */
export type ReceivedTotalToReview = {
  id: string;
  number: string;
  issuerName: string;
  totalAmount: string;
  currency: string;
  reason: string;
};

export type ReceivedFileNotices = { unreadable: UnreadableReceivedFile[]; totalsToReview: ReceivedTotalToReview[] };

export const received = {
  /** What the inbox shows apart: files that cannot be read, totals to review. */
  fileNotices: command("list_received_file_notices(companyId)").as<(companyId: string) => ReceivedFileNotices>(),
  list: command("list_received_invoices(filter)").as<(filter: ReceivedFilter) => PagedList<ReceivedInvoice>>(),
  get: command("get_received_invoice(id, companyId)").as<(id: string, companyId: string) => ReceivedInvoice>(),
  lines: command("list_received_invoice_lines(id, companyId)").as<(id: string, companyId: string) => ReceivedLine[]>(),
  vatLines: command("list_received_vat_lines(id, companyId)").as<(id: string, companyId: string) => ReceivedVatLine[]>(),
  /** The buyer's VAT of a reverse-charge line at another rate in force; the invoice is booked again. */
  setReverseChargeRate: command("set_received_reverse_charge_rate(receivedInvoiceId, companyId, lineId, rate)").as<
    (receivedInvoiceId: string, companyId: string, lineId: string, rate: number) => ReceivedVatLine[]
  >(),
  /** The exchange rate of a foreign invoice; the invoice is booked again. */
  setExchangeRate: command("set_received_exchange_rate(receivedInvoiceId, companyId, exchangeRate, confirmRate=false)").as<
    (receivedInvoiceId: string, companyId: string, exchangeRate: number, confirmRate?: boolean) => ReceivedInvoice
  >(),
  setLineAccount: command("set_received_line_account(companyId, id, position, account)").as<
    (companyId: string, id: string, position: number, account: string | null) => null
  >(),
  setLineProduct: command("set_received_line_product(companyId, id, position, productId)").as<
    (companyId: string, id: string, position: number, productId: string | null) => null
  >(),
  updateStatus: command("update_received_status(id, companyId, status)").as<(id: string, companyId: string, status: string) => null>(),
  /** How many invoices got their VAT breakdown. */
  reparseVat: command("reparse_received_vat(companyId?)").as<(companyId?: string | null) => number>(),
  /** The CSV text of the chosen invoices. */
  exportCsv: command("export_received_csv(companyId, ids)").as<(companyId: string, ids: string[]) => string>(),
  setIntraEuKind: command("set_received_intra_eu_kind(receivedInvoiceId, companyId, kind)").as<
    (receivedInvoiceId: string, companyId: string, kind: "goods" | "services") => null
  >(),
  setAdvanceFlag: command("set_received_advance_flag(receivedInvoiceId, companyId, isAdvance)").as<
    (receivedInvoiceId: string, companyId: string, isAdvance: boolean) => null
  >(),
  advanceCandidates: command("list_received_advance_candidates(companyId, issuerCui, excludeId)").as<
    (companyId: string, issuerCui: string, excludeId: string) => ReceivedInvoice[]
  >(),
} as const;
