// The amounts a settlement of an advance proposes: the base as the user typed it (the
// Romanian form "1.234,56" or the plain "1234.56"), the advance's own VAT rate, and the VAT
// of that base at that rate, all as exact decimals with two places.

import { formatDateTime } from "./format";
import { readNumberText } from "./numberText";
import { compare, decToText, mul, parseDec, percentOf, round, ZERO, type Dec } from "./decimal";

export type SettlementAmounts = { advanceBase: string; advanceVat: string; advanceVatRate: string };

/** Two decimals always: "5" → "5.00", "1.005" → "1.01". */
export function fixed2(value: Dec): string {
  const r = round(value, 2);
  const text = decToText(r);
  const [whole, fraction = ""] = text.split(".");
  return `${whole}.${fraction.padEnd(2, "0")}`;
}

/**
 * The base field read: empty (the advance's own base applies), a non-negative number as
 * plain text, or null for a text that is no such number (the page shows an error then).
 */
export function readBaseField(text: string): { kind: "empty" } | { kind: "ok"; value: string } | null {
  const reading = readNumberText(text);
  if (reading.kind === "empty") return { kind: "empty" };
  if (reading.kind !== "ok" || reading.value.startsWith("-")) return null;
  return reading;
}

/** round(vat ÷ base × 100, 2) in exact integers, half away from zero; 0 without a positive base. */
export function ratioRate(base: string | null | undefined, vat: string | null | undefined): Dec {
  const b = parseDec(base ?? "");
  const v = parseDec(vat ?? "");
  if (compare(b, ZERO) <= 0) return ZERO;
  // rate·100 = v·10000 / b, both mantissas brought to one scale.
  const s = Math.max(b.s, v.s);
  const bm = b.m * 10n ** BigInt(s - b.s);
  const vm = v.m * 10n ** BigInt(s - v.s);
  const num = vm * 10000n;
  const negative = num < 0n;
  const mag = negative ? -num : num;
  let q = mag / bm;
  if ((mag % bm) * 2n >= bm) q += 1n;
  return { m: negative ? -q : q, s: 2 };
}

/**
 * The advance's VAT rate: the one rate all its lines carry when they share one (the
 * ratio of the totals can miss it by the rounding of each line), else the ratio.
 */
export function proposedRate(base: string | null | undefined, vat: string | null | undefined, lineRates: readonly string[] | null | undefined): string {
  const rates = (lineRates ?? []).map((r) => parseDec(r));
  if (rates.length > 0 && rates.every((r) => compare(r, rates[0]) === 0)) return fixed2(rates[0]);
  return fixed2(ratioRate(base, vat));
}

/** What is sent: the typed base (else the advance's base, else 0), the rate, and the VAT of the base. */
export function settlementAmounts(typed: { kind: "empty" } | { kind: "ok"; value: string }, advanceBase: string | null | undefined, rate: string): SettlementAmounts {
  const base = typed.kind === "ok" ? parseDec(typed.value) : parseDec(advanceBase ?? "0");
  const base2 = round(base, 2);
  const vat = round(percentOf(mul(base2, parseDec(rate))), 2);
  return { advanceBase: fixed2(base2), advanceVat: fixed2(vat), advanceVatRate: rate };
}

/** "Bază … · TVA … (…%)" amounts: the Romanian number form with two decimals, from the exact text. */
export function roMoney(text: string): string {
  const value = fixed2(parseDec(text));
  const negative = value.startsWith("-");
  const [whole, fraction] = (negative ? value.slice(1) : value).split(".");
  const grouped = whole.replace(/\B(?=(\d{3})+(?!\d))/g, ".");
  return `${negative ? "-" : ""}${grouped},${fraction}`;
}

/** Unix seconds as "05.03.2026, 14:07" in local time. */
export function settledAt(unix: number): string {
  return formatDateTime(unix);
}
