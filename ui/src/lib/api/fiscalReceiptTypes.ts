// The records of cash-register Z reports as the backend answers them; amounts are decimal text.

export type FiscalReceiptStatus = "DRAFT" | "POSTED" | "STORNAT";

export type FiscalReceipt = {
  id: string;
  companyId: string;
  serieCasa: string;
  nrZ: number;
  reportDate: string;
  nrBonuri: number;
  total: string;
  numerar: string;
  card: string;
  tichete: string;
  status: FiscalReceiptStatus | string;
  retailMethod: number;
  notes: string | null;
  createdAt: number;
};

/** A row of the list: the report with the VAT of its lines at 21, 11 and 9 %. */
export type FiscalReceiptRow = FiscalReceipt & { tva21: string | null; tva11: string | null; tva9: string | null };

export type FiscalReceiptVatLine = { id: string; receiptId: string; vatCategory: string; rate: string; baza: string; tva: string };
export type FiscalReceiptInvoiceLink = { id: string; receiptId: string; invoiceId: string; amount: string; payMeans: string };
export type FiscalReceiptDetail = { receipt: FiscalReceipt; vatLines: FiscalReceiptVatLine[]; invoiceLinks: FiscalReceiptInvoiceLink[] };

export type FiscalReceiptInput = {
  serieCasa: string;
  nrZ: number;
  reportDate: string;
  nrBonuri: number;
  total: string;
  numerar: string;
  card: string;
  tichete: string;
  notes: string;
};
export type VatLineInput = { vatCategory: string; rate: string; baza: string; tva: string };
export type InvoiceLinkInput = { invoiceId: string; amount: string; payMeans: "CASH" | "CARD" };
