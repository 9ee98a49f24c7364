import { expect, test } from "vitest";
import avize from "./locales/ro/avize.json";
import dashboard from "./locales/ro/dashboard.json";
import dezmembrari from "./locales/ro/dezmembrari.json";
import fiscalReceipts from "./locales/ro/fiscalReceipts.json";
import invoices from "./locales/ro/invoices.json";
import orders from "./locales/ro/orders.json";
import quotes from "./locales/ro/quotes.json";

// A document not yet issued is called one name on every screen: the overview's recent invoices,
// the invoice list and its tab, delivery notes, receipts, quotes and orders. Two names for one
// state ("Schiță" on the list, "Ciornă" on the overview) read as two states.
test("a draft is a «Ciornă» on every screen that names it", () => {
  const named: Record<string, string | undefined> = {
    "invoice status": invoices.status.DRAFT,
    "invoice editor step": findKey(invoices, "stepDraft"),
    "overview": findKey(dashboard, "draft"),
    "delivery note": findKey(avize, "DRAFT"),
    "disassembly": findKey(dezmembrari, "DRAFT"),
    "fiscal receipt": findKey(fiscalReceipts, "DRAFT"),
    "order": findKey(orders, "draft"),
    "quote": findKey(quotes, "draft"),
  };
  expect(Object.entries(named).filter(([, word]) => word !== "Ciornă")).toEqual([]);
  expect(findKey(invoices, "DRAFT", 2)).toBe("Ciorne");
});

type Tree = { [key: string]: string | Tree };
/** The `n`-th text (1 first) under `key` anywhere in the tree, depth first. */
function findKey(tree: unknown, key: string, n = 1): string | undefined {
  const found: string[] = [];
  const walk = (node: Tree) => {
    for (const [k, v] of Object.entries(node)) {
      if (k === key && typeof v === "string") found.push(v);
      else if (typeof v === "object" && v !== null) walk(v);
    }
  };
  walk(tree as Tree);
  return found[n - 1];
}
