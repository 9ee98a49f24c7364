// Cash receipts (chitanțe) as the backend sends and takes them.

/** One receipt; `amount` is decimal text as stored. */
export type Receipt = {
  id: string;
  companyId: string;
  series: string;
  number: number;
  contactId: string | null;
  invoiceId: string | null;
  amount: string;
  currency: string;
  issueDate: string;
  payerName: string | null;
  notes: string | null;
  pdfPath: string | null;
  createdAt: number;
  /** In the list's rows: the partner as named now and its fiscal code ("" without one); null for a typed payer. */
  contactName?: string | null;
  contactCui?: string | null;
  /** In the list's rows: the full number of the invoice it pays ("" when that invoice is gone); null without one. */
  invoiceNumber?: string | null;
};

/** A new receipt; a key left out takes the backend's default (series "CH", currency "RON"). */
export type ReceiptInput = {
  amount: string;
  issueDate: string;
  series?: string;
  contactId?: string;
  invoiceId?: string;
  currency?: string;
  payerName?: string;
  notes?: string;
};
