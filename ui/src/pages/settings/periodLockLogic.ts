// What the locked-periods card shows of a lock: which month, where it came from and when.

import { monthNameKey } from "../../lib/months";

export type PeriodLock = {
  id: string;
  companyId: string;
  period: string;
  lockedAt: number;
  source: string;
  lockedBy: string | null;
  note: string | null;
};

/** The source as the card names it: a filed declaration with its code, a manual lock, or the raw text. */
export function lockSource(source: string): { kind: "declaration"; code: string } | { kind: "manual" } | { kind: "raw"; text: string } {
  if (source.startsWith("declaration:")) return { kind: "declaration", code: source.slice("declaration:".length) };
  if (source === "manual") return { kind: "manual" };
  return { kind: "raw", text: source };
}

/** Unix seconds as the local date "DD.MM.YYYY". */
export function lockedOn(unixSeconds: number): string {
  const d = new Date(unixSeconds * 1000);
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(d.getDate())}.${two(d.getMonth() + 1)}.${d.getFullYear()}`;
}

/** A locked month "YYYY-MM" as the screens name it ("martie 2025"), with the month names of `t`;
 * a text that is no month stays as it is. */
export function periodWords(period: string, t: (key: string) => string): string {
  const m = /^(\d{4})-(\d{2})$/.exec(period);
  const month = m ? Number(m[2]) : 0;
  if (!m || month < 1 || month > 12) return period;
  return `${t(monthNameKey(month)).toLowerCase()} ${m[1]}`;
}

/** Whether the signed-in role may unlock a month: an administrator or an accountant (the program refuses the rest). */
export function mayUnlock(role: string | null): boolean {
  return role === "admin" || role === "contabil";
}
