// The stock locations (gestiuni) and a product's stock card rows as the backend answers them.



// The pure rules of the stock screens: what quantity the panel sends, how a card line
// shows its date, and the initials of a location's avatar.

export type Gestiune = {
  id: string;
  companyId: string;
  cod: string;
  denumire: string;
  tip: string;
  metodaEvaluare: string;
  contStoc: string;
  adresa: string | null;
  dispersataTeritorial: number;
  isDefault: number;
  activ: number;
  createdAt: number;
};

export type StockLedgerRow = {
  id: string;
  entryDate: string;
  direction: string;
  qty: string;
  unitCost: string;
  value: string;
  runQty: string;
  runValue: string;
  docType: string | null;
  docRef: string | null;
  gestiuneId: string | null;
  /** The movement's document as the card names it ("NIR 12 din 11.03.2026"); never an internal id. */
  document?: string;
};

/** A page of a product's stock card: its rows from `offset`, and what the whole card adds up to. */
export type StockCardPage = {
  rows: StockLedgerRow[];
  offset: number;
  totalRows: number;
  inQty: string;
  inValue: string;
  outQty: string;
  outValue: string;
  /** The balance after the card's last row. */
  balanceQty: string;
  balanceValue: string;
};

/** A stocked-article line of a sales invoice, with what its location holds now. */
export type InvoiceStockLine = {
  position: number;
  productId: string;
  name: string;
  unit: string;
  quantity: string;
  gestiuneId: string;
  onHand: string;
};

/** A sales invoice's goods: "pending" while they are still in stock after its validation. */
export type InvoiceStockState = "none" | "aviz" | "credit_note" | "not_validated" | "by_hand" | "pending" | "discharged";

export type InvoiceStock = {
  state: InvoiceStockState;
  gestiuneId: string | null;
  lines: InvoiceStockLine[];
  rows: { id: string; productId: string; gestiuneId: string; entryDate: string; direction: "IN" | "OUT"; qty: string; unitCost: string; value: string }[];
  /** The discharge's answer: the stock went below zero. */
  warning?: string | null;
};

export type StockSettings = { dischargeAtValidation: boolean };
