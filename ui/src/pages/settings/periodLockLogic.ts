// What the locked-periods card shows of a lock: where it came from and when.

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
