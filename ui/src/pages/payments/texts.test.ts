import { expect, test } from "vitest";
import enPayments from "../../locales/en/payments.json";
import enPi from "../../locales/en/pi.json";
import roPayments from "../../locales/ro/payments.json";
import roPi from "../../locales/ro/pi.json";

// The screens' sources, read as text: every literal key they look up must exist in both
// languages, or the screen shows the bare key.
const sources = import.meta.glob<string>(["./*.{ts,tsx}", "../instruments/*.{ts,tsx}", "!**/*.test.ts"], {
  query: "?raw",
  import: "default",
  eager: true,
});

type Tree = { [key: string]: string | Tree };
const trees: Record<string, Record<string, Tree>> = {
  ro: { payments: roPayments, pi: roPi },
  en: { payments: enPayments, pi: enPi },
};

function has(language: string, key: string): boolean {
  const [namespace, ...path] = key.split(".");
  let node: string | Tree | undefined = trees[language][namespace];
  for (const [i, part] of path.entries()) {
    if (node === undefined || typeof node === "string") return false;
    node = node[part] ?? (i === path.length - 1 ? node[`${part}_one`] : undefined);
  }
  return typeof node === "string";
}

test("every text key of the payments and instruments screens exists in Romanian and English", () => {
  const keys = new Set<string>();
  for (const text of Object.values(sources)) {
    for (const match of text.matchAll(/["'`]((?:payments|pi)\.[A-Za-z0-9_.]+[A-Za-z0-9_])["'`]/g)) keys.add(match[1]);
  }
  // Keys built from parts.
  for (const m of ["transfer", "cash", "card", "other"]) keys.add(`payments.method.${m}`);
  for (const s of ["PAID", "PARTIAL", "UNPAID"]) keys.add(`payments.supplier.chip.${s}`);
  for (const tab of ["all", "received", "issued", "active", "settled"]) keys.add(`pi.tabs.${tab}`);
  for (const s of ["registered", "deposited", "discounted", "collected", "paid", "dishonored"]) keys.add(`pi.status.${s}`);
  for (const a of ["deposit", "collect", "discount", "dishonor", "pay", "edit", "delete"]) keys.add(`pi.row.${a}`);
  for (const k of ["CEC", "BO"]) keys.add(`pi.kind.${k}`);
  for (const d of ["received", "issued"]) keys.add(`pi.direction.${d}`);
  expect(keys.size).toBeGreaterThan(150);
  const missing = [...keys].filter((key) => !has("ro", key) || !has("en", key));
  expect(missing).toEqual([]);
});
