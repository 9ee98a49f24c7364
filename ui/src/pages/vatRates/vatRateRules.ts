// What the VAT-rate page checks before it sends an entry, in the order the backend
// checks it too, and the order the rows are shown in.

export type VatRate = { id: string; rate: string; label: string; active: boolean; sortOrder: number; createdAt: number };

export type RateForm = { rate: string; label: string; sortOrder: string; active: boolean };

export type RateProblem = "rateRequired" | "labelRequired" | "rateRange" | null;

// A plain decimal, as the catalogue stores it: no exponent, no comma, no hex.
const PLAIN = /^\+?\d+(\.\d+)?$/;

/** The first failing check, or null when the entry can be sent. */
export function rateProblem(form: Pick<RateForm, "rate" | "label">): RateProblem {
  const rate = form.rate.trim();
  if (rate === "") return "rateRequired";
  if (form.label.trim() === "") return "labelRequired";
  if (!PLAIN.test(rate) || Number(rate) > 100) return "rateRange";
  return null;
}

/** The typed order as a whole number; anything unreadable is 0. */
export function sortOrderOf(text: string): number {
  const n = Number.parseInt(text.trim(), 10);
  return Number.isFinite(n) ? n : 0;
}

export function payload(form: RateForm) {
  return { rate: form.rate.trim(), label: form.label.trim(), active: form.active, sortOrder: sortOrderOf(form.sortOrder) };
}

/** By display order, ties by the rate as a number. */
export function sortRates(rows: readonly VatRate[]): VatRate[] {
  const num = (r: string) => {
    const n = Number.parseFloat(r);
    return Number.isFinite(n) ? n : 0;
  };
  return [...rows].sort((a, b) => a.sortOrder - b.sortOrder || num(a.rate) - num(b.rate));
}
