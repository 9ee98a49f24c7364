// The small rules of the expense-report page that need no React.

import { formatDate, numberFormat } from "../../lib/format";

const ISO = /^(\d{4})-(\d{2})-(\d{2})$/;

function localMidnight(text: string): Date | null {
  const m = ISO.exec(text);
  if (!m) return null;
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  return d.getMonth() === Number(m[2]) - 1 ? d : null;
}

/** The calendar days from `from` to `to`, both included; null when either is not a day or `to` is earlier. */
export function calendarSpan(from: string, to: string): number | null {
  const a = localMidnight(from);
  const b = localMidnight(to);
  if (!a || !b || b < a) return null;
  return Math.round((b.getTime() - a.getTime()) / 86_400_000) + 1;
}

/** "2026-03-05" as every screen writes a day, "05.03.2026"; an empty date as "—". */
export function displayDate(text: string | null | undefined): string {
  if (!text) return "—";
  return formatDate(text) || text;
}

/** The allowance behind limit A as the label writes it: "23", "22,5". */
export function rateText(value: string | null | undefined): string {
  const n = Number(value ?? "");
  if (!Number.isFinite(n)) return "—";
  return numberFormat("ro-RO", { minimumFractionDigits: 0, maximumFractionDigits: 2 }).format(n);
}

/** The year and month of the delegation's first day, as the preview asks for them; null for a text that is not a day. */
export function previewMonth(from: string): { year: number; month: number } | null {
  const d = localMidnight(from);
  if (!d) return null;
  return { year: d.getFullYear(), month: d.getMonth() + 1 };
}

/** A positive decimal text read as a number; 0 for anything else. */
export function positive(value: string | null | undefined): boolean {
  const n = Number(value ?? "");
  return Number.isFinite(n) && n > 0;
}
