// The overview's months and days: the trend's six months, a month's first and last day and
// the calendar popup's grid.

import { MONTH_KEYS } from "../../lib/months";

const pad = (n: number) => String(n).padStart(2, "0");

export type Month = { year: number; month: number };

/** The translation keys of the months, January first. */
export { MONTH_KEYS };

export function dayText(year: number, month: number, day: number): string {
  return `${String(year).padStart(4, "0")}-${pad(month)}-${pad(day)}`;
}

export function daysIn({ year, month }: Month): number {
  return new Date(year, month, 0).getDate();
}

export function monthOf(day: string): Month {
  const [y, m] = day.split("-").map(Number);
  return { year: y, month: m };
}

export function addMonths({ year, month }: Month, by: number): Month {
  const index = year * 12 + (month - 1) + by;
  return { year: Math.floor(index / 12), month: (index % 12) + 1 };
}

/** The first and last day of a month, as "%Y-%m-%d". */
export function monthRange(m: Month): { first: string; last: string } {
  return { first: dayText(m.year, m.month, 1), last: dayText(m.year, m.month, daysIn(m)) };
}

/** The six months that end with `today`'s month, oldest first. */
export function trendMonths(today: string): Month[] {
  const end = monthOf(today);
  return [-5, -4, -3, -2, -1, 0].map((by) => addMonths(end, by));
}

/** The 42 days of the calendar popup, from the Sunday on or before the 1st. */
export function calendarGrid(m: Month): string[] {
  const first = new Date(m.year, m.month - 1, 1);
  const start = new Date(m.year, m.month - 1, 1 - first.getDay());
  return Array.from({ length: 42 }, (_, i) => {
    const d = new Date(start.getFullYear(), start.getMonth(), start.getDate() + i);
    return dayText(d.getFullYear(), d.getMonth() + 1, d.getDate());
  });
}
