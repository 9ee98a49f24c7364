// Calendar days as YYYY-MM-DD text: a date's local day, today in Romania, a day moved by whole
// days.

import { localToday } from "./format";

// ---------------------------------------------------------------------------------------
// Dates of the form

export function pad(n: number): string {
  return String(n).padStart(2, "0");
}

/** A day of the calendar arithmetic below as YYYY-MM-DD; with no date, today in Romania. */
export function localDay(date?: Date): string {
  if (!date) return localToday();
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** A YYYY-MM-DD day moved by whole days in the local calendar; an unreadable day stays. */
export function addDays(day: string, days: number): string {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  if (!match) return day;
  return localDay(new Date(Number(match[1]), Number(match[2]) - 1, Number(match[3]) + days));
}

/** Whole days from one YYYY-MM-DD day to another (negative when `to` is earlier); null when either is unreadable. */
export function daysBetween(from: string, to: string): number | null {
  const a = /^(\d{4})-(\d{2})-(\d{2})$/.exec(from);
  const b = /^(\d{4})-(\d{2})-(\d{2})$/.exec(to);
  if (!a || !b) return null;
  // Counted on UTC midnights, so a summer-time change between the two days is no hour short.
  const ms = Date.UTC(Number(b[1]), Number(b[2]) - 1, Number(b[3])) - Date.UTC(Number(a[1]), Number(a[2]) - 1, Number(a[3]));
  return Math.round(ms / 86_400_000);
}
