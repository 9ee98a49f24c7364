// What the balance summary says beside its banner when the sheet does not check out:
// the difference itself, and the opening balance left on 891 that explains it (the
// statements leave class 8 out, so an opening stock booked 3xx = 891 before the equity's
// and debts' opening balances leaves the sheet apart by exactly that amount).

import type { BilantSummary } from "../../lib/api/accounting";
import { parseAmount } from "../../lib/format";

export type BilantNotes = {
  /** The assets less the equity and debts, as the backend sent it; null when balanced or not given. */
  imbalance: string | null;
  /** The backend's text on 891 and its amount; null when 891 holds nothing. */
  opening: { text: string; amount: string } | null;
  /** Whether the 891 balance is the whole difference. */
  explained: boolean;
};

export function bilantNotes(s: Pick<BilantSummary, "balanced" | "imbalance" | "openingBalanceUnmatched" | "openingBalanceNote">): BilantNotes {
  const diff = s.imbalance ?? "";
  const imbalance = !s.balanced && diff !== "" && parseAmount(diff) !== 0 ? diff : null;
  const note = (s.openingBalanceNote ?? "").trim();
  const amount = s.openingBalanceUnmatched ?? "";
  const opening = note !== "" ? { text: note, amount } : null;
  const cents = (v: string) => Math.round(parseAmount(v) * 100);
  const explained = imbalance !== null && opening !== null && cents(imbalance) === cents(amount);
  return { imbalance, opening, explained };
}
