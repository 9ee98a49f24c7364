// The calendar months as the screens name them: one list of translation-key suffixes (each
// locale file holds `months.<key>` with the full name) and the bounds of a month as the
// commands take them.

export const MONTH_KEYS = ["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"] as const;

export type MonthKey = (typeof MONTH_KEYS)[number];

const pad2 = (n: number) => String(n).padStart(2, "0");

/** First and last day of a month (1..12) as "YYYY-MM-DD"; February follows the leap years. */
export function monthBounds(year: number, month: number): { dateFrom: string; dateTo: string } {
  const last = new Date(Date.UTC(year, month, 0)).getUTCDate();
  return { dateFrom: `${year}-${pad2(month)}-01`, dateTo: `${year}-${pad2(month)}-${pad2(last)}` };
}

/** "YYYY-MM" of a month (1..12). */
export function monthPrefix(year: number, month: number): string {
  return `${year}-${pad2(month)}`;
}

/** The translation key of a month's full name (1..12), as the ledger's locale files hold them. */
export function monthNameKey(month: number): string {
  return `gl.months.${MONTH_KEYS[month - 1]}`;
}
