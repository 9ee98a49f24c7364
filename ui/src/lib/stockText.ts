// How a stock card writes its quantities and days.

import { shortMonthNamesRo } from "./format";

/** Digits, optionally a point and more digits: no sign, no comma, no grouping. */
export function isPlainQuantity(text: string): boolean {
  return /^\d+(\.\d+)?$/.test(text.trim());
}

/** "2025-03-07" → "07 mar 2025"; any other text stays as it is. */
export function cardDate(date: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(date);
  if (!m) return date;
  const month = shortMonthNamesRo[Number(m[2]) - 1];
  return month ? `${m[3]} ${month} ${m[1]}` : date;
}
