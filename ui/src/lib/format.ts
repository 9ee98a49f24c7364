// Numbers, amounts and dates are written the Romanian way whatever the interface language.

const LOCALE = "ro-RO";

/** An amount as the backend sends it (decimal text) or a number; missing or unreadable is 0. */
export function parseAmount(value: unknown): number {
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  const text = value === null || value === undefined ? "0" : String(value);
  const number = Number.parseFloat(text);
  return Number.isNaN(number) ? 0 : number;
}

export function formatNumber(value: number, decimals = 2): string {
  return new Intl.NumberFormat(LOCALE, {
    minimumFractionDigits: decimals,
    maximumFractionDigits: decimals,
  }).format(value);
}

/** Two decimals, no currency: the screen writes the currency after it. */
export function formatMoney(value: unknown): string {
  return formatNumber(parseAmount(value), 2);
}

const ISO_DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

/** A YYYY-MM-DD text is that day at local midnight, so it never shifts with the time zone. */
export function parseDate(value: string | Date): Date {
  if (value instanceof Date) return value;
  const match = ISO_DAY.exec(value);
  if (match) return new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]));
  return new Date(value);
}

export function formatDateLong(value: string | Date, withTime = false): string {
  const options: Intl.DateTimeFormatOptions = { day: "numeric", month: "long", year: "numeric" };
  if (withTime) Object.assign(options, { hour: "2-digit", minute: "2-digit" });
  return new Intl.DateTimeFormat(LOCALE, options).format(parseDate(value));
}

/** "2026-03-05..." → "05.03.2026"; anything else gives the empty text. */
export function formatDateDots(value: string | null | undefined): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(value ?? "");
  return match ? `${match[3]}.${match[2]}.${match[1]}` : "";
}

export const monthNamesRo = [
  "Ianuarie",
  "Februarie",
  "Martie",
  "Aprilie",
  "Mai",
  "Iunie",
  "Iulie",
  "August",
  "Septembrie",
  "Octombrie",
  "Noiembrie",
  "Decembrie",
] as const;

/**
 * The short form of a record id shown to people (document numbers made from an id, toasts): its last
 * eight hex digits. An id begins with its creation time, so its first eight are the same for every id
 * made within weeks; the last eight are random. Hyphens are skipped.
 */
export function shortId(id: string, upper = false): string {
  const digits = id.replace(/-/g, "").slice(-8);
  return upper ? digits.toUpperCase() : digits.toLowerCase();
}
