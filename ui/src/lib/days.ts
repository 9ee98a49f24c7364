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
