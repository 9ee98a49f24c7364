// The page's own arithmetic: the preview of an adjustment before it is recorded (the
// stored amount is the backend's, exact) and the yearly slice of a good's VAT.

/** 1/years × (new % − initial %) × VAT, rounded to the ban; 0 when it cannot be computed. */
export function previewAdjustment(vatDeducted: string, years: number, initialPct: number, newPct: number): number {
  const vat = Number(vatDeducted);
  if (!Number.isFinite(vat) || !(years > 0)) return 0;
  const raw = (vat / years) * ((newPct - initialPct) / 100);
  const rounded = Math.round(raw * 100) / 100;
  return Object.is(rounded, -0) ? 0 : rounded;
}

export function yearlySlice(vatDeducted: string, years: number): number {
  const vat = Number(vatDeducted);
  return Number.isFinite(vat) && years > 0 ? vat / years : 0;
}

/** A percentage as typed: a number, or the fallback when the field is empty or unreadable. */
export function percentOr(text: string | null, fallback: number): number {
  if (text === null || text.trim() === "") return fallback;
  const n = Number(text);
  return Number.isFinite(n) ? n : fallback;
}
