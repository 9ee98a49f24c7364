// The journal tabs' rules without the screen: the proposed file names.

export function journalFileName(kind: "sales" | "purchases", dateFrom: string, dateTo: string): string {
  return `${kind === "sales" ? "jurnal-vanzari" : "jurnal-cumparari"}-${dateFrom}-${dateTo}.csv`;
}
