// Numbers and amounts are written the Romanian way whatever the interface language; a
// calendar day is written one way on every screen, in the form of the interface language.

import { decFromNumber, decToText, isDec, parseDec, round } from "./decimal";

const LOCALE = "ro-RO";

/** An amount as the backend sends it (decimal text) or a number; missing or unreadable is 0. */
export function parseAmount(value: unknown): number {
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  const text = value === null || value === undefined ? "0" : String(value);
  const number = Number.parseFloat(text);
  return Number.isNaN(number) ? 0 : number;
}

// Building an Intl formatter costs some fifty times what formatting one value with it costs,
// and a table formats every cell on every render: one formatter per locale and options, kept.
const formatters = new Map<string, Intl.NumberFormat | Intl.DateTimeFormat>();

function kept<F extends Intl.NumberFormat | Intl.DateTimeFormat>(kind: string, locale: string, options: object, make: () => F): F {
  const key = `${kind}|${locale}|${JSON.stringify(options)}`;
  let format = formatters.get(key) as F | undefined;
  if (format === undefined) {
    format = make();
    formatters.set(key, format);
  }
  return format;
}

/** `new Intl.NumberFormat(locale, options)`, made once for each locale and options. */
export function numberFormat(locale: string, options: Intl.NumberFormatOptions = {}): Intl.NumberFormat {
  return kept("number", locale, options, () => new Intl.NumberFormat(locale, options));
}

/** `new Intl.DateTimeFormat(locale, options)`, made once for each locale and options. */
export function dateTimeFormat(locale: string, options: Intl.DateTimeFormatOptions = {}): Intl.DateTimeFormat {
  return kept("date", locale, options, () => new Intl.DateTimeFormat(locale, options));
}

export function formatNumber(value: number, decimals = 2): string {
  return numberFormat(LOCALE, { minimumFractionDigits: decimals, maximumFractionDigits: decimals }).format(value);
}

/**
 * The one form of an amount on the screens: two decimals, Romanian grouping, no currency (the
 * screen writes the currency after it). Takes decimal text, a number or an exact decimal; a
 * missing value is 0,00, or `empty` when the screen shows a dash for it.
 */
export function formatMoney(value: unknown, empty?: string): string {
  if (empty !== undefined && (value === null || value === undefined || value === "")) return empty;
  if (isDec(value)) return formatNumber(Number(decToText(value)), 2);
  return formatNumber(parseAmount(value), 2);
}

/**
 * An amount with its sign written out: "+" before a positive one (a result, a correction),
 * "-" before a negative one, none on zero; the form of `formatMoney` otherwise.
 */
export function signedMoney(value: unknown): string {
  const text = formatMoney(value);
  return !text.startsWith("-") && /[1-9]/.test(text) ? `+${text}` : text;
}

/**
 * The same amount in whole lei, as the overview cards show it: the exact decimal rounded half
 * away from zero (never through a binary fraction), Romanian grouping, no currency.
 */
export function formatWholeLei(value: unknown): string {
  const exact = isDec(value) ? value : typeof value === "number" ? decFromNumber(value) : parseDec(value === null || value === undefined ? "0" : String(value));
  return formatNumber(Number(round(exact, 0).m), 0);
}

/**
 * A unit price as stored: two decimals at least, and as many more as it has up to six, so a
 * price of 0,125 is not shown as 0,13 beside a line total worked out from 0,125.
 */
export function formatPrice(value: unknown): string {
  const text = typeof value === "number" ? (Number.isFinite(value) ? String(value) : "") : String(value ?? "").trim();
  if (!/^-?\d+(\.\d+)?$/.test(text)) return formatMoney(value);
  const fraction = (text.split(".")[1] ?? "").replace(/0+$/, "");
  return formatNumber(Number(text), Math.min(6, Math.max(2, fraction.length)));
}

/**
 * A quantity as stored, in the Romanian form: the decimals it has (up to six), none when it is
 * whole: "3,5", "1.250", "0,125". A text that is not a plain number is shown as it is.
 */
export function formatQuantity(value: unknown): string {
  const text = typeof value === "number" ? (Number.isFinite(value) ? numberPlain(value) : "") : String(value ?? "").trim();
  if (!/^-?\d+(\.\d+)?$/.test(text)) return text;
  const fraction = (text.split(".")[1] ?? "").replace(/0+$/, "");
  return formatNumber(Number(text), Math.min(6, fraction.length));
}

function numberPlain(value: number): string {
  return Math.abs(value) < 1e21 ? value.toFixed(6).replace(/\.?0+$/, "") : String(value);
}

const ROMANIA_DAY = new Intl.DateTimeFormat("en-US", {
  timeZone: "Europe/Bucharest",
  year: "numeric",
  month: "numeric",
  day: "numeric",
});

/** The calendar day in Romania at that instant: the dates the law counts are Romania's (Europe/Bucharest, with its summer time), whatever zone the computer is set to. */
export function romaniaDay(now: Date = new Date()): { year: number; month: number; day: number } {
  const part = (type: string) => Number(ROMANIA_DAY.formatToParts(now).find((p) => p.type === type)?.value);
  return { year: part("year"), month: part("month"), day: part("day") };
}

/** Today in Romania, YYYY-MM-DD (neither UTC nor the computer's zone: before dawn UTC is still yesterday). */
export function localToday(now: Date = new Date()): string {
  const pad = (n: number) => String(n).padStart(2, "0");
  const d = romaniaDay(now);
  return `${d.year}-${pad(d.month)}-${pad(d.day)}`;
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
  return dateTimeFormat(LOCALE, options).format(parseDate(value));
}

/** "2026-03-05..." → "05.03.2026"; anything else gives the empty text. */
export function formatDateDots(value: string | null | undefined): string {
  return formatDate(value, "ro");
}

// The interface language the days are written in; the translations set it on every change.
let dateLanguage = "ro";

export function setDateLanguage(language: string): void {
  dateLanguage = language;
}

function pad2(n: number): string {
  return String(n).padStart(2, "0");
}

function dayParts(value: string | Date | number | null | undefined): { d: number; m: number; y: number; time: Date | null } | null {
  if (value === null || value === undefined || value === "") return null;
  if (typeof value === "number") {
    if (!Number.isFinite(value) || value === 0) return null;
    const date = new Date(value * 1000);
    return { d: date.getDate(), m: date.getMonth() + 1, y: date.getFullYear(), time: date };
  }
  if (value instanceof Date) {
    if (Number.isNaN(value.getTime())) return null;
    return { d: value.getDate(), m: value.getMonth() + 1, y: value.getFullYear(), time: value };
  }
  // A text is read by its leading YYYY-MM-DD as written, never moved by the time zone.
  const match = /^(\d{4})-(\d{2})-(\d{2})/.exec(value.trim());
  if (!match) return null;
  const [y, m, d] = [Number(match[1]), Number(match[2]), Number(match[3])];
  if (m < 1 || m > 12 || d < 1 || d > 31) return null;
  return { d, m, y, time: null };
}

/**
 * The one form of a calendar day on the screens: 05.03.2026 in Romanian, 05/03/2026 in
 * English. Takes a text that begins with YYYY-MM-DD, a Date or Unix seconds; an empty or
 * unreadable value gives the empty text.
 */
export function formatDate(value: string | Date | number | null | undefined, language: string = dateLanguage): string {
  const parts = dayParts(value);
  if (!parts) return "";
  const separator = language.startsWith("en") ? "/" : ".";
  return [pad2(parts.d), pad2(parts.m), String(parts.y).padStart(4, "0")].join(separator);
}

/** The day and the local time, "05.03.2026, 14:07", for a Date or Unix seconds; a day text gets no time. */
export function formatDateTime(value: string | Date | number | null | undefined, language: string = dateLanguage): string {
  const parts = dayParts(value);
  if (!parts) return "";
  const day = formatDate(value, language);
  return parts.time ? `${day}, ${pad2(parts.time.getHours())}:${pad2(parts.time.getMinutes())}` : day;
}

/** What an empty date box shows, in the form the box will write its day. */
export function datePlaceholder(language: string = dateLanguage): string {
  return language.startsWith("en") ? "dd/mm/yyyy" : "zz.ll.aaaa";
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
 * A month's name as it is written inside a sentence: Romanian writes months in small letters
 * ("Perioada de raportare decembrie 2026"); English keeps its capital.
 */
export function monthInSentence(name: string, language: string = dateLanguage): string {
  return language.startsWith("en") ? name : name.toLocaleLowerCase("ro-RO");
}

/**
 * The short form of a record id shown to people (document numbers made from an id, toasts): its last
 * eight hex digits. An id begins with its creation time, so its first eight are the same for every id
 * made within weeks; the last eight are random. Hyphens are skipped.
 */
export function shortId(id: string, upper = false): string {
  const digits = id.replace(/-/g, "").slice(-8);
  return upper ? digits.toUpperCase() : digits.toLowerCase();
}

/** A receipt's day as every screen writes it ("15.01.2026"); a text that is no day stays; empty → "—". */
export function receiptDate(value: string | null | undefined): string {
  if (!value) return "—";
  return formatDate(value) || value;
}

/** Two letters for a name's badge: the first letters of the first two words, else the first two. */
export function initials(name: string | null | undefined): string {
  const words = (name ?? "").trim().split(/\s+/).filter((w) => w !== "");
  if (words.length === 0) return "—";
  if (words.length === 1) return words[0].slice(0, 2).toUpperCase();
  return (words[0][0] + words[1][0]).toUpperCase();
}

/** A calendar day as every screen writes it (05.03.2025); an empty or unreadable day gives "—". */
export function formatDay(value: string | null | undefined): string {
  return formatDate(value) || "—";
}

/** Unix seconds as the local day and time: "05.03.2025, 14:07"; missing or 0 gives "—". */
export function formatUnix(seconds: number | null | undefined): string {
  return formatDateTime(seconds ?? null) || "—";
}

/** A day of a list as every screen writes it ("05.01.2026"); a text that is no day stays; "—" for no date. */
export function shortDate(date: string | null | undefined): string {
  if (!date) return "—";
  return formatDate(date) || date;
}

/**
 * A rate in percent as the screens write it, without the sign: no trailing zeros and a decimal
 * comma ("21.00" → "21", "5.50" → "5,5", 19 → "19"); a text that is no number stands as it is.
 */
export function percentText(rate: string | number | null | undefined): string {
  if (rate === null || rate === undefined) return "";
  const text = String(rate).trim();
  const m = /^(-?\d+)(?:\.(\d*))?$/.exec(text);
  if (!m) return text;
  const whole = String(BigInt(m[1]));
  const fraction = (m[2] ?? "").replace(/0+$/, "");
  return fraction === "" ? whole : `${whole},${fraction}`;
}

/** The total with the Romanian locale and two decimals, the currency after it unless RON. */
export function totalText(total: string, currency: string): string {
  const amount = formatMoney(total);
  return currency === "RON" ? amount : `${amount} ${currency}`;
}
