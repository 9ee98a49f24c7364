// Issued invoices: the paged list, one invoice with its lines and history, drafts, status
// moves, credit notes, duplicates; their XML and PDF files; advance settlements.

import { command } from "./entry";

export type Invoice = {
  id: string;
  companyId: string;
  contactId: string;
  series: string;
  number: number;
  fullNumber: string;
  issueDate: string;
  dueDate: string;
  currency: string;
  exchangeRate: number | null;
  subtotalAmount: string;
  vatAmount: string;
  totalAmount: string;
  status: string;
  anafUploadId: string | null;
  anafIndex: string | null;
  anafSubmittedAt: number | null;
  anafValidatedAt: number | null;
  anafRejectedAt: number | null;
  xmlPath: string | null;
  pdfPath: string | null;
  signatureXmlPath?: string | null;
  rejectionReason: string | null;
  rejectionCode: string | null;
  notes: string | null;
  paymentMeansCode: string;
  invoiceKind: string;
  stornoOfInvoiceId: string | null;
  createdAt: number;
  updatedAt: number;
  /** In the list's rows: how far the invoice is paid, as its payment summary says. */
  paymentStatus?: "UNPAID" | "PARTIAL" | "PAID" | null;
  /** In the list's rows: the client as the partner is named now, and its fiscal code ("" without one). */
  contactName?: string;
  contactCui?: string;
};

/** A row of the working list, asked with `brief: true`: what the list shows, counts, filters,
 *  searches and sums, and what its row menu needs. */
export type InvoiceListRow = Pick<
  Invoice,
  "id" | "fullNumber" | "issueDate" | "currency" | "subtotalAmount" | "vatAmount" | "totalAmount" | "status" | "anafUploadId"
> & {
  paymentStatus: "UNPAID" | "PARTIAL" | "PAID" | null;
  contactName: string;
  contactCui: string;
};

export type InvoiceLine = {
  id: string;
  invoiceId?: string;
  position: number;
  name: string;
  description?: string | null;
  quantity: string;
  unit: string;
  unitPrice: string;
  vatRate: string;
  vatCategory: string;
  subtotalAmount: string;
  vatAmount: string;
  totalAmount: string;
  cpvCode?: string | null;
  art331Code?: string | null;
  revenueKind?: string | null;
  /** The catalogue product the line was picked from, if any. */
  productId?: string | null;
};

export type InvoiceEvent = { id: string; invoiceId: string; eventType: string; message: string; metadata: string | null; createdAt: number };

export type InvoiceWithLines = { invoice: Invoice; lines: InvoiceLine[]; events: InvoiceEvent[] };

/** One page of a list and where it stands in the whole. */
export type PagedList<T> = { items: T[]; total: number; offset: number; limit: number };

export type Page = { offset: number; limit: number };

export type InvoiceFilter = {
  companyId?: string | null;
  statuses?: string[] | null;
  dateFrom?: string | null;
  dateTo?: string | null;
  query?: string | null;
  page?: Page | null;
};

/** A line as the form sends it: the figures go as numbers, the backend stores them as decimals. */
export type InvoiceLineInput = {
  name: string;
  description: string | null;
  quantity: number;
  unit: string;
  unitPrice: number;
  vatRate: number;
  vatCategory: string;
  cpvCode: string | null;
  art331Code: string | null;
  revenueKind: string | null;
  /** The catalogue product the line sells: a stocked article leaves the stock with the invoice. */
  productId: string | null;
};

/** A draft as the form sends it, for creation and for an edit. */
export type InvoiceDraftInput = {
  companyId: string;
  contactId: string | undefined;
  series: string;
  number: number | null;
  issueDate: string;
  dueDate: string;
  currency: string;
  exchangeRate: number | null;
  notes: string | null;
  paymentMeansCode: string;
  invoiceKind: string | null;
  lines: InvoiceLineInput[];
};

/** The backend's checks of a stored draft: the XML structure and the CIUS-RO rules. */
export type DraftValidation = { isValid: boolean; errors: string[]; warnings: string[] };

/** The structure check of a generated XML file. */
export type XmlCheck = { valid: boolean; errors: string[]; warnings: string[] };

/** The look of the invoice PDF, as the template preview takes it. */
export type TemplateOptions = {
  preset: string;
  accentHex: string;
  headerNote: string;
  footerNote: string;
  showWords: boolean;
  showVatDetail: boolean;
};

export const invoices = {
  list: command("list_invoices(filter)").as<(filter: InvoiceFilter) => PagedList<Invoice>>(),
  /** The working list's brief rows. */
  listRows: command("list_invoices(filter)").as<(filter: InvoiceFilter & { brief: true }) => PagedList<InvoiceListRow>>(),
  get: command("get_invoice(id, companyId)").as<(id: string, companyId: string) => InvoiceWithLines>(),
  createDraft: command("create_invoice_draft(input, confirmRate=false)").as<(input: InvoiceDraftInput, confirmRate?: boolean) => Invoice>(),
  updateDraft: command("update_invoice_draft(id, companyId, input, confirmRate=false)").as<
    (id: string, companyId: string, input: InvoiceDraftInput, confirmRate?: boolean) => Invoice
  >(),
  validateDraft: command("validate_invoice_draft(id, companyId)").as<(id: string, companyId: string) => DraftValidation>(),
  delete: command("delete_invoice(id, companyId)").as<(id: string, companyId: string) => null>(),
  setStatus: command("set_invoice_status(id, companyId, status, message?)").as<
    (id: string, companyId: string, status: string, message?: string | null) => null
  >(),
  /** The credit note, a new draft. */
  storno: command("storno_invoice(invoiceId, companyId, reason, dueDate?)").as<
    (invoiceId: string, companyId: string, reason: string, dueDate?: string | null) => Invoice
  >(),
  /** The new draft's id. */
  duplicate: command("duplicate_invoice(invoiceId, companyId)").as<(invoiceId: string, companyId: string) => string>(),
  devalidate: command("devalidate_invoice(invoiceId, companyId)").as<(invoiceId: string, companyId: string) => Invoice>(),
} as const;

export const ubl = {
  /** The path of the written XML file. */
  generateXml: command("generate_invoice_xml(invoiceId, companyId)").as<(invoiceId: string, companyId: string) => string>(),
  /** The path of the written PDF file. */
  generatePdf: command("generate_invoice_pdf(invoiceId, companyId)").as<(invoiceId: string, companyId: string) => string>(),
  validateXml: command("validate_invoice_xml(invoiceId, companyId)").as<(invoiceId: string, companyId: string) => XmlCheck>(),
  /** The path of a demonstration PDF in the template's look; the options go beside the company as given. */
  previewInvoiceTemplate: command("preview_invoice_template(companyId, ...options)").as<
    (companyId: string, options?: TemplateOptions | Record<string, unknown>) => string
  >(),
} as const;

export const advanceSettlements = {
  create: "create_advance_settlement(input)",
  list: "list_advance_settlements(companyId, finalInvoiceId)",
  get: "get_advance_settlement(id, companyId)",
  delete: "delete_advance_settlement(id, companyId)",
  createReceived: "create_advance_received_settlement(input)",
  listReceived: "list_advance_received_settlements(companyId, finalReceivedId)",
  getReceived: "get_advance_received_settlement(id, companyId)",
  deleteReceived: "delete_advance_received_settlement(id, companyId)",
} as const;

