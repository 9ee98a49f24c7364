// The VAT summary's small rules: the short date, the category's name and a bar's width.



export const SHORT_MONTHS = ["ian", "feb", "mar", "apr", "mai", "iun", "iul", "aug", "sep", "oct", "nov", "dec"];

/** An issue date as the invoice card writes it: 05 mar 2026; "—" without one. */
export function shortDate(date: string | null | undefined): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(date ?? "");
  if (!m) return "—";
  return `${m[3]} ${SHORT_MONTHS[Number(m[2]) - 1] ?? m[2]} ${m[1]}`;
}

/** The category cell: "S — Standard"; an unknown code stands alone. */
export function categoryKey(code: string): string | null {
  const known = ["S", "Z", "E", "AE", "K", "G", "O"];
  return known.includes(code) ? `declarations.vatCat.${code.toLowerCase()}` : null;
}

/** The bar of a group: its VAT as a share of the largest, at least 4 pixels when not zero. */
export function barWidth(vat: number, largest: number, full: number): number {
  const share = largest > 0 ? (vat / largest) * full : 0;
  return vat !== 0 ? Math.max(4, share) : Math.max(0, share);
}
