// The advances a final invoice deducts, as its editor shows them: chosen on the saved draft
// before validation, each one stated on the invoice as the advance reversed at its own rate,
// so the invoice asks for the delivery less the advance already invoiced (Cod fiscal art. 287).

import { add, compare, parseDec, ZERO, type Dec } from "../../../lib/decimal";

/** A settlement as the settlement commands answer it. */
export type SettlementReply = {
  id: string;
  advanceInvoiceId: string;
  advanceBase: string;
  advanceVat: string;
  advanceVatRate: string;
  onInvoice?: boolean;
};

/** An advance invoice the draft may deduct, as the invoice list gives it. */
export type AdvanceCandidate = { id: string; fullNumber: string; subtotalAmount: string; vatAmount: string; totalAmount: string };

export type DeductedAdvance = { id: string; advanceInvoiceId: string; number: string; base: Dec; vat: Dec; rate: string };

/** The settlements the invoice states on its face, named by their advance's number. */
export function deductedAdvances(settlements: readonly SettlementReply[], advances: readonly AdvanceCandidate[]): DeductedAdvance[] {
  return settlements
    .filter((s) => s.onInvoice === true)
    .map((s) => ({
      id: s.id,
      advanceInvoiceId: s.advanceInvoiceId,
      number: advances.find((a) => a.id === s.advanceInvoiceId)?.fullNumber ?? "—",
      base: parseDec(s.advanceBase),
      vat: parseDec(s.advanceVat),
      rate: s.advanceVatRate,
    }));
}

/** The advances still free to deduct: not deducted on this invoice already. */
export function deductible(advances: readonly AdvanceCandidate[], deducted: readonly DeductedAdvance[]): AdvanceCandidate[] {
  return advances.filter((a) => !deducted.some((d) => d.advanceInvoiceId === a.id));
}

const negate = (d: Dec): Dec => ({ m: -d.m, s: d.s });

/** The invoice's figures net of the advances it deducts; `negative` when they would go below zero. */
export function netOfDeducted(figures: { subtotal: Dec; vat: Dec; total: Dec }, deducted: readonly DeductedAdvance[]) {
  let subtotal = figures.subtotal;
  let vat = figures.vat;
  for (const d of deducted) {
    subtotal = add(subtotal, negate(d.base));
    vat = add(vat, negate(d.vat));
  }
  const total = add(subtotal, vat);
  return { subtotal, vat, total, negative: compare(total, ZERO) < 0 };
}
