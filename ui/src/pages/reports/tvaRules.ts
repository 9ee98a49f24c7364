// The VAT summary's small rules: the category's name and a bar's width.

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
