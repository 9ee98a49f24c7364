// A document's figures from its lines, worked out exactly as the backend stores them: each line's
// net, VAT and total, the VAT groups and the RON equivalent.

import { add, compare, decFromNumber, decToText, mul, parseDec, percentOf, round, ZERO, type Dec } from "../decimal";
import { EditorLine } from "./lineRules";
import { exchangeRateProblem } from "./lineProblems";

export type Figures = { net: Dec; vat: Dec; total: Dec };

export type VatGroup = { rate: number; category: string; base: Dec; vat: Dec };
export type DocumentFigures = { subtotal: Dec; vat: Dec; total: Dec; groups: VatGroup[]; lines: Figures[] };

/** The rate a line is taxed at: its own for category S, none for every other category. */
export function effectiveRate(line: Pick<EditorLine, "vatRate" | "vatCategory">): Dec {
  return line.vatCategory === "S" ? decFromNumber(line.vatRate) : ZERO;
}

export const CENT: Dec = { m: 1n, s: 2 };

export function negate(value: Dec): Dec {
  return value.m === 0n ? ZERO : { m: -value.m, s: value.s };
}

/** A decimal cut down to cents, toward minus infinity, so that the rest is never negative. */
export function floorToCents(value: Dec): Dec {
  if (value.s <= 2) return value;
  const divisor = 10n ** BigInt(value.s - 2);
  const cut: Dec = value.m / divisor === 0n ? ZERO : { m: value.m / divisor, s: 2 };
  return compare(cut, value) > 0 ? add(cut, negate(CENT)) : cut;
}

/**
 * The document totals as the backend stores them. Lines are grouped by category and taxed
 * rate; a group's VAT is its lines' exact VAT summed and rounded once to cents, then spread
 * back over its lines: each line takes its exact share cut down to cents, and the cents
 * still missing go one by one to the lines with the largest cut-off rest, the earlier line
 * first on a tie. A group whose base is negative is spread on magnitudes, so a credit
 * note's shares are the negated shares of the invoice. The document VAT is the sum of the
 * lines' shares; the breakdown lists the groups highest rate first.
 */
export function documentFigures(lines: EditorLine[]): DocumentFigures {
  const nets = lines.map((line) => round(mul(decFromNumber(line.quantity), decFromNumber(line.unitPrice))));
  const rates = lines.map(effectiveRate);
  const members = new Map<string, number[]>();
  lines.forEach((line, index) => {
    const key = `${line.vatCategory}|${decToText(rates[index])}`;
    members.set(key, [...(members.get(key) ?? []), index]);
  });
  const vats: Dec[] = lines.map(() => ZERO);
  const groups: VatGroup[] = [];
  for (const indexes of members.values()) {
    let base = ZERO;
    for (const i of indexes) base = add(base, nets[i]);
    const negative = base.m < 0n;
    let exactSum = ZERO;
    let floorSum = ZERO;
    const shares = indexes.map((i) => {
      let exact = percentOf(mul(nets[i], rates[i]));
      if (negative) exact = negate(exact);
      exactSum = add(exactSum, exact);
      const floor = floorToCents(exact);
      floorSum = add(floorSum, floor);
      return { floor, rest: add(exact, negate(floor)) };
    });
    let missing = add(round(exactSum), negate(floorSum));
    const order = shares.map((_, k) => k);
    // Array.prototype.sort is stable: equal rests keep the earlier line first.
    order.sort((a, b) => compare(shares[b].rest, shares[a].rest));
    const taken = shares.map((share) => share.floor);
    for (const k of order) {
      if (compare(missing, ZERO) <= 0) break;
      taken[k] = add(taken[k], CENT);
      missing = add(missing, negate(CENT));
    }
    let groupVat = ZERO;
    indexes.forEach((i, k) => {
      vats[i] = negative ? negate(taken[k]) : taken[k];
      groupVat = add(groupVat, vats[i]);
    });
    const first = lines[indexes[0]];
    groups.push({ rate: decToNumberSafe(round(rates[indexes[0]])), category: first.vatCategory, base, vat: groupVat });
  }
  let subtotal = ZERO;
  let vat = ZERO;
  const figures = lines.map((_, i) => {
    subtotal = add(subtotal, nets[i]);
    vat = add(vat, vats[i]);
    return { net: nets[i], vat: vats[i], total: add(nets[i], vats[i]) };
  });
  const sorted = groups.sort((a, b) => b.rate - a.rate || (a.category < b.category ? -1 : a.category > b.category ? 1 : 0));
  return { subtotal: round(subtotal), vat: round(vat), total: round(add(subtotal, vat)), groups: sorted, lines: figures };
}

export function decToNumberSafe(value: Dec): number {
  return Number(decToText(value));
}

/**
 * An amount in lei at the exchange rate (plain decimal text as the rate field gives it; null
 * while the field refuses what was typed), or null when the rate is not a positive number.
 */
export function ronEquivalent(total: Dec, rateText: string | null): Dec | null {
  if (exchangeRateProblem("", rateText)) return null;
  return round(mul(total, parseDec(rateText ?? "")));
}

export function moneyText(value: Dec): string {
  return decToText(round(value));
}
