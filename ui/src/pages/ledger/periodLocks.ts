// How a period lock is shown: where it came from and the local day it was made.

export type LockSource = { kind: "declaration"; code: string } | { kind: "manual" } | { kind: "other"; text: string };

export function lockSource(source: string): LockSource {
  if (source.startsWith("declaration:")) return { kind: "declaration", code: source.slice("declaration:".length) };
  if (source === "manual") return { kind: "manual" };
  return { kind: "other", text: source };
}

/** Unix seconds as the local day DD.MM.YYYY. */
export function lockedOn(seconds: number): string {
  const d = new Date(seconds * 1000);
  const two = (n: number) => String(n).padStart(2, "0");
  return `${two(d.getDate())}.${two(d.getMonth() + 1)}.${d.getFullYear()}`;
}
