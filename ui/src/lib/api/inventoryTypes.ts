// Stock-taking records as the backend answers them.

export type InventorySession = {
  id: string;
  companyId: string;
  referenceDate: string;
  fiscalYear: number;
  type: string;
  gestiune: string | null;
  status: string;
  comisieMembers: string;
  notes: string | null;
  createdAt: number;
  updatedAt: number;
};

export type InventoryLine = {
  id: string;
  sessionId: string;
  accountCode: string;
  itemName: string;
  um: string;
  qtyScriptic: string;
  qtyFaptic: string;
  unitPrice: string;
  valueContabila: string;
  valueInventar: string;
  diffValue: string;
  diffCause: string | null;
  imputable: number;
  productId: string | null;
  createdAt: number;
  updatedAt: number;
  /** The count sheet's reading: validated invoices dated up to the count that sold the
   *  article and never took it out of stock. */
  undischargedInvoices?: { invoiceId: string; fullNumber: string; issueDate: string; quantity: string }[];
  /** On a shortage line that such invoices explain, the note that says so. */
  shortageNote?: string | null;
};

export type RegistruInventarEntry = {
  id: string;
  companyId: string;
  fiscalYear: number;
  seqNo: number;
  recapText: string;
  valueContabila: string;
  valueInventar: string;
  diffValue: string;
  diffCause: string;
  sourceSessionId: string | null;
  createdAt: number;
};

export type CreateSessionInput = {
  companyId: string;
  referenceDate: string;
  fiscalYear: number;
  type: string;
  gestiune?: string;
  comisieMembers?: string;
  notes?: string;
};

export type UpdateLineFapticInput = {
  lineId: string;
  sessionId: string;
  companyId: string;
  qtyFaptic: string;
  diffCause?: string;
  imputable: boolean;
};
