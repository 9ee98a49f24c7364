// How a stock card writes its quantities and days.

import { formatDateDots } from "./format";

/** Digits, optionally a point and more digits: no sign, no comma, no grouping. */
export function isPlainQuantity(text: string): boolean {
  return /^\d+(\.\d+)?$/.test(text.trim());
}

/** "2025-03-07" → "07.03.2025", as the card's day box and the printed forms write it; any other text stays as it is. */
export function cardDate(date: string): string {
  return /^\d{4}-\d{2}-\d{2}/.test(date) ? formatDateDots(date) : date;
}
