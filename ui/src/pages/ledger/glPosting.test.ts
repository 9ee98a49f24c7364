import { expect, test } from "vitest";
import i18n from "../../i18n";
import en from "../../locales/en/glPosting.json";
import ro from "../../locales/ro/glPosting.json";
import { monthLabel, refsText } from "./GlGeneration";
import { rowDifference, SCREEN_TOLERANCE } from "./ReconcileTab";

// The generation and reconciliation sources, read as text: every key they look up exists in
// both languages (a plural key by its "_one" form).
const sources = import.meta.glob<string>(["./GlGeneration.tsx", "./ReconcileTab.tsx"], { query: "?raw", import: "default", eager: true });

type Tree = { [key: string]: string | Tree };

function has(tree: Tree, key: string): boolean {
  let node: string | Tree | undefined = tree;
  const path = key.split(".").slice(1);
  for (const [i, part] of path.entries()) {
    if (node === undefined || typeof node === "string") return false;
    node = node[part] ?? (i === path.length - 1 ? node[`${part}_one`] : undefined);
  }
  return typeof node === "string";
}

test("every key of the generation and reconciliation exists in Romanian and English", () => {
  const keys = new Set<string>();
  for (const text of Object.values(sources)) for (const m of text.matchAll(/["'`](glPosting\.[A-Za-z0-9_.]+)["'`]/g)) keys.add(m[1]);
  expect(keys.size).toBeGreaterThan(35);
  const missing = [...keys].flatMap((key) => [["ro", ro], ["en", en]].filter(([, tree]) => !has(tree as Tree, key)).map(([lang]) => `${lang}: ${key}`));
  expect(missing).toEqual([]);
});

test("references: the first five, then an ellipsis", () => {
  const refs = ["A1", "A2", "A3", "A4", "A5", "A6", "A7"];
  expect(refsText(refs, 7)).toBe("A1, A2, A3, A4, A5 …");
  expect(refsText(refs.slice(0, 5), 5)).toBe("A1, A2, A3, A4, A5");
  expect(refsText(["A12"], 1)).toBe("A12");
});

test("the month is lower case in Romanian only", () => {
  expect(monthLabel("Martie", "ro")).toBe("martie");
  expect(monthLabel("March", "en")).toBe("March");
});

test("Romanian plurals and the toasts' texts", () => {
  const t = i18n.getFixedT("ro");
  expect(t("glPosting.notify.skippedReceived", { count: 1, refs: "A12" })).toBe(
    "O factură primită NU a fost înregistrată (fără defalcare TVA): A12. Completați defalcarea TVA, apoi regenerați.",
  );
  expect(t("glPosting.banner.skipped", { count: 7 })).toBe("7 facturi primite sărite");
  expect(t("glPosting.banner.skipped", { count: 20 })).toBe("20 de facturi primite sărite");
  expect(t("glPosting.notify.reconcileDiscrepancies", { count: 1 })).toBe("Reconciliere completă cu o discrepanță.");
  expect(t("glPosting.notify.generateOk", { journals: 3, entries: 11 }) + t("glPosting.notify.generateReplaced", { n: 2 })).toBe(
    "GL generat: 3 jurnale, 11 intrări (2 re-generate)",
  );
  expect(i18n.getFixedT("en")("glPosting.reconcile.discrepancyCount", { count: 2 })).toBe("2 discrepancies");
});

test("the screen's threshold is half a ban: a difference of one ban is shown", () => {
  expect(rowDifference("190.00", "190.01") < SCREEN_TOLERANCE).toBe(false);
  expect(rowDifference("190.00", "190.004") < SCREEN_TOLERANCE).toBe(true);
  expect(rowDifference("abc", "-12.30")).toBeCloseTo(12.3);
});
