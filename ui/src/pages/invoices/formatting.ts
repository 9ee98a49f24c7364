// Dates and amounts as the invoice screens write them, whatever the interface language.

import { formatNumber, parseAmount } from "../../lib/format";
import { decToText, type Dec } from "./decimal";

export const MONTH_ABBR = ["ian", "feb", "mar", "apr", "mai", "iun", "iul", "aug", "sep", "oct", "nov", "dec"] as const;

/** "2025-03-05" → "05 mar 2025"; an empty or unreadable day gives "—". */
export function formatDay(value: string | null | undefined): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec((value ?? "").trim());
  if (!match) return "—";
  const month = MONTH_ABBR[Number(match[2]) - 1];
  return month ? `${match[3]} ${month} ${match[1]}` : "—";
}

function pad(n: number): string {
  return String(n).padStart(2, "0");
}

/** Unix seconds as the local day and time: "05 mar 2025, 14:07"; missing or 0 gives "—". */
export function formatUnix(seconds: number | null | undefined): string {
  if (seconds === null || seconds === undefined || !Number.isFinite(seconds) || seconds === 0) return "—";
  const date = new Date(seconds * 1000);
  const day = `${pad(date.getDate())} ${MONTH_ABBR[date.getMonth()]} ${date.getFullYear()}`;
  return `${day}, ${pad(date.getHours())}:${pad(date.getMinutes())}`;
}

/** An amount (decimal text, number or exact decimal) with two decimals, 1.234,50. */
export function money(value: unknown): string {
  if (value !== null && typeof value === "object" && "m" in (value as object)) return formatNumber(Number(decToText(value as Dec)), 2);
  return formatNumber(parseAmount(value), 2);
}

/** Two letters for a name's badge: the first letters of the first two words, else the first two. */
export function initials(name: string | null | undefined): string {
  const words = (name ?? "").trim().split(/\s+/).filter((w) => w !== "");
  if (words.length === 0) return "—";
  if (words.length === 1) return words[0].slice(0, 2).toUpperCase();
  return (words[0][0] + words[1][0]).toUpperCase();
}
