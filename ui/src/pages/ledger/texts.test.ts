import { expect, test } from "vitest";
import i18n from "../../i18n";
import enAccounts from "../../locales/en/accounts.json";
import enGl from "../../locales/en/gl.json";
import roAccounts from "../../locales/ro/accounts.json";
import roGl from "../../locales/ro/gl.json";

// The screens' sources, read as text: every literal key they look up must exist in both
// languages, or the screen shows the bare key.
const sources = import.meta.glob<string>(["./*.{ts,tsx}", "../accounts/*.{ts,tsx}", "!**/*.test.ts"], {
  query: "?raw",
  import: "default",
  eager: true,
});

type Tree = { [key: string]: string | Tree };
const trees: Record<string, Record<string, Tree>> = {
  ro: { gl: roGl, accounts: roAccounts },
  en: { gl: enGl, accounts: enAccounts },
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

test("every text key of the ledger and accounts screens exists in Romanian and English", () => {
  const keys = new Set<string>();
  for (const text of Object.values(sources)) {
    for (const match of text.matchAll(/["'`]((?:gl|accounts)\.[A-Za-z0-9_.]+[A-Za-z0-9_])["'`]/g)) keys.add(match[1]);
  }
  // Keys built from parts: months, tabs, classes, checklist steps, equalities.
  for (const m of ["jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"]) keys.add(`gl.months.${m}`);
  for (const tab of ["journal", "balance", "closings", "reconcile", "bilant", "ledger", "pnl", "partner"]) keys.add(`gl.tabs.${tab}`);
  for (let n = 1; n <= 9; n++) keys.add(`accounts.class.${n}`);
  for (let n = 1; n <= 8; n++) keys.add(`gl.closings.checklistS${n}`);
  for (let n = 1; n <= 4; n++) keys.add(`gl.balance.eq${n}`);
  expect(keys.size).toBeGreaterThan(200);
  const missing = [...keys].flatMap((key) => ["ro", "en"].filter((lang) => !has(lang, key)).map((lang) => `${lang}: ${key}`));
  expect(missing).toEqual([]);
});

test("Romanian plural forms pick one, few and other", () => {
  const t = i18n.getFixedT("ro");
  expect(t("accounts.sub", { count: 1, n: 1 })).toContain("· 1 cont ·");
  expect(t("accounts.sub", { count: 3, n: 3 })).toContain("· 3 conturi ·");
  expect(t("accounts.sub", { count: 105, n: 105 })).toContain("· 105 conturi ·");
  expect(t("accounts.sub", { count: 120, n: 120 })).toContain("· 120 de conturi ·");
  expect(t("accounts.notify.seeded", { count: 105 })).toBe("105 conturi standard încărcate.");
  expect(t("accounts.notify.seeded", { count: 20 })).toBe("20 de conturi standard încărcate.");
  expect(t("accounts.notify.seeded", { count: 0 })).toBe("0 conturi standard încărcate.");
  expect(i18n.getFixedT("en")("accounts.notify.seeded", { count: 105 })).toBe("105 standard accounts loaded.");
});

test("texts with their values", () => {
  const t = i18n.getFixedT("ro");
  expect(t("accounts.confirm.deleteMsg", { code: "4111", name: "Clienți" })).toBe('Șterge contul 4111 — "Clienți"? Această acțiune nu poate fi anulată.');
  expect(t("gl.journal.empty", { month: "martie" })).toBe("Nicio notă contabilă în perioadă — apăsați «Generează notele pe martie».");
});
