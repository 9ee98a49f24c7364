// The pure rules of the transfer screen: the record the backend answers, the request of a
// new transfer, the texts of the list and of the printed slip.

import { formatDateDots, formatNumber, parseAmount, shortId } from "../../lib/format";

export { localToday } from "../../lib/format";

export type StockTransfer = {
  id: string;
  companyId: string;
  productId: string;
  fromGestiuneId: string;
  toGestiuneId: string;
  transferDate: string;
  qty: string;
  unitCost: string;
  value: string;
  transferRef: string | null;
  notes: string | null;
  createdAt: number;
  /** The product as named now, with its code and unit ("", null and "" when it is gone). */
  productName?: string;
  productCode?: string | null;
  productUnit?: string;
};

export type TransferForm = {
  productId: string;
  fromGestiuneId: string;
  toGestiuneId: string;
  qty: string;
  transferDate: string;
  transferRef: string;
  notes: string;
};

export type TransferInput = {
  productId: string;
  fromGestiuneId: string;
  toGestiuneId: string;
  transferDate: string;
  qty: string;
  transferRef?: string;
  notes?: string;
};

export type Location = { id: string; cod: string; denumire: string };
export type ProductRow = { id: string; name: string; code: string | null; unit: string; isService: boolean };

export function emptyTransferForm(today: string): TransferForm {
  return { productId: "", fromGestiuneId: "", toGestiuneId: "", qty: "", transferDate: today, transferRef: "", notes: "" };
}

/** The request of `transfer_stock`: the quantity as typed, empty reference and notes left out. */
export function transferInput(form: TransferForm): TransferInput {
  const input: TransferInput = {
    productId: form.productId,
    fromGestiuneId: form.fromGestiuneId,
    toGestiuneId: form.toGestiuneId,
    transferDate: form.transferDate,
    qty: form.qty,
  };
  if (form.transferRef) input.transferRef = form.transferRef;
  if (form.notes) input.notes = form.notes;
  return input;
}

/**
 * The slip's number: its reference, else the last eight hex digits of its id in capitals
 * (the first eight are the id's creation time, the same for every transfer of weeks).
 */
export function slipNumber(t: Pick<StockTransfer, "id" | "transferRef">): string {
  return t.transferRef ?? shortId(t.id, true);
}

/** Quantities with three decimals, Romanian style. */
export function qty3(value: unknown): string {
  return formatNumber(parseAmount(value), 3);
}

/** DD.MM.YYYY, or the stored text when it does not begin with a day. */
export function listDate(value: string): string {
  return /^\d{4}-\d{2}-\d{2}/.test(value) ? formatDateDots(value) : value;
}

/** "Denumire (COD)", or the id when the location is no longer listed. */
export function locationText(locations: readonly Location[], id: string): string {
  const g = locations.find((l) => l.id === id);
  return g ? `${g.denumire} (${g.cod})` : id;
}
