// The journal tabs' rules without the screen: the proposed file names, the received
// invoices of the month, and period totals summed exactly in bani.

import type { ReceivedInvoice } from "../../../lib/api/received";

export function journalFileName(kind: "sales" | "purchases", dateFrom: string, dateTo: string): string {
  return `${kind === "sales" ? "jurnal-vanzari" : "jurnal-cumparari"}-${dateFrom}-${dateTo}.csv`;
}

/** The received invoices whose issue date lies in [dateFrom, dateTo]. */
export function receivedOfMonth(items: readonly ReceivedInvoice[], dateFrom: string, dateTo: string): ReceivedInvoice[] {
  return items.filter((i) => i.issueDate >= dateFrom && i.issueDate <= dateTo);
}

/** A decimal text as bani; a text that is no number counts 0. */
function bani(text: string): bigint {
  const m = /^\s*(-?)(\d+)(?:\.(\d+))?\s*$/.exec(text);
  if (!m) return 0n;
  const frac = (m[3] ?? "").padEnd(3, "0");
  let v = BigInt(m[2]) * 100n + BigInt(frac.slice(0, 2));
  if (Number(frac[2]) >= 5) v += 1n;
  return m[1] ? -v : v;
}

function lei(v: bigint): string {
  const neg = v < 0n;
  const a = neg ? -v : v;
  const text = `${a / 100n}.${String(a % 100n).padStart(2, "0")}`;
  return neg && a !== 0n ? `-${text}` : text;
}

/** Column sums of rows of decimal texts, each value rounded to bani first. */
export function periodTotals(rows: readonly (readonly string[])[]): string[] {
  const width = rows.reduce((w, r) => Math.max(w, r.length), 3);
  const sums = new Array<bigint>(width).fill(0n);
  for (const r of rows) r.forEach((v, i) => (sums[i] += bani(v)));
  return sums.map(lei);
}
