// Dates and amounts as the invoice screens write them, whatever the interface language.

import { formatDate, formatDateTime, formatNumber, parseAmount } from "../../lib/format";
import { decToText, type Dec } from "./decimal";

export const MONTH_ABBR = ["ian", "feb", "mar", "apr", "mai", "iun", "iul", "aug", "sep", "oct", "nov", "dec"] as const;

/** A calendar day as every screen writes it (05.03.2025); an empty or unreadable day gives "—". */
export function formatDay(value: string | null | undefined): string {
  return formatDate(value) || "—";
}

/** Unix seconds as the local day and time: "05.03.2025, 14:07"; missing or 0 gives "—". */
export function formatUnix(seconds: number | null | undefined): string {
  return formatDateTime(seconds ?? null) || "—";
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
