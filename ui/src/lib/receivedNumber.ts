// The number a received invoice is listed under.

import type { ReceivedInvoice } from "./api/types";

export function filled(text: string | null | undefined): text is string {
  return text !== null && text !== undefined && text !== "";
}

/** The list's document number: the supplier's own, else series-number, else the number, else the download id. */
export function listNumber(inv: Pick<ReceivedInvoice, "documentNumber" | "series" | "number" | "anafDownloadId">): string {
  if (filled(inv.documentNumber)) return inv.documentNumber;
  if (filled(inv.series) && filled(inv.number)) return `${inv.series}-${inv.number}`;
  if (filled(inv.number)) return inv.number;
  return inv.anafDownloadId;
}
