// Customer orders and quotes (offers and cost estimates) as the backend answers them:
// amounts and quantities stay the decimal texts that were stored.

export type Order = {
  id: string;
  companyId: string;
  contactId: string | null;
  series: string | null;
  number: number;
  fullNumber: string | null;
  orderDate: string;
  expectedDelivery: string | null;
  currency: string;
  exchangeRate: string | null;
  subtotalAmount: string;
  vatAmount: string;
  totalAmount: string;
  status: string;
  notes: string | null;
  convertedInvoiceId: string | null;
  createdAt: number;
  updatedAt: number;
  /** In the list's rows: the client as the partner is named now and its fiscal code ("" without one); null without a client. */
  contactName?: string | null;
  contactCui?: string | null;
};

export type Quote = {
  id: string;
  companyId: string;
  contactId: string | null;
  kind: string;
  series: string | null;
  number: number;
  fullNumber: string | null;
  issueDate: string;
  validUntil: string | null;
  currency: string;
  exchangeRate: string | null;
  subtotalAmount: string;
  vatAmount: string;
  totalAmount: string;
  status: string;
  notes: string | null;
  acceptedAt: number | null;
  convertedInvoiceId: string | null;
  createdAt: number;
  updatedAt: number;
  /** In the list's rows: the client as the partner is named now and its fiscal code ("" without one); null without a client. */
  contactName?: string | null;
  contactCui?: string | null;
};

type StoredLine = {
  id: string;
  position: number;
  name: string;
  description: string | null;
  quantity: string;
  unit: string | null;
  unitPrice: string;
  vatRate: string;
  vatCategory: string | null;
  subtotalAmount: string;
  vatAmount: string;
  totalAmount: string;
  revenueKind: string | null;
};
export type OrderLine = StoredLine & { orderId: string; qtyReserved: string };
export type QuoteLine = StoredLine & { quoteId: string; costSection: string | null };
export type OrderWithLines = { order: Order; lines: OrderLine[] };
export type QuoteWithLines = { quote: Quote; lines: QuoteLine[] };

/** One line as the forms send it. */
export type DocumentLineInput = {
  name: string;
  description?: string;
  quantity: number;
  unit?: string;
  unitPrice: number;
  vatRate: number;
  vatCategory: string;
  revenueKind?: string;
};

export type UpdateOrderInput = {
  contactId: string | null;
  series: string | null;
  orderDate: string;
  expectedDelivery: string | null;
  currency: string;
  notes: string | null;
  lines: DocumentLineInput[];
};
export type CreateOrderInput = { companyId: string } & UpdateOrderInput;

export type UpdateQuoteInput = {
  contactId: string | null;
  kind: string;
  series: string | null;
  issueDate: string;
  validUntil: string | null;
  currency: string;
  notes: string | null;
  lines: DocumentLineInput[];
};
export type CreateQuoteInput = { companyId: string } & UpdateQuoteInput;
