import { createElement as h } from "react";
import { renderToStaticMarkup } from "react-dom/server";
import { beforeEach, describe, expect, test, vi } from "vitest";

const api = vi.hoisted(() => ({
  contacts: { search: vi.fn() },
  products: { search: vi.fn() },
}));
vi.mock("../lib/api", () => ({ api }));

import i18n from "../i18n";
import { PickerMore } from "../components/PickerMore";
import { contactSearch } from "../lib/queries/contacts";
import { productSearch } from "../lib/queries/products";

// The document forms pick their partner and their products through the search pickers: on
// ten-year books the whole partner list or catalogue is megabytes and hundreds of milliseconds,
// read each time a form opens. Read as text, none of these forms asks for either.
const forms = import.meta.glob<string>(
  [
    "./orders/DocumentForm.tsx",
    "./avize/AvizForm.tsx",
    "./stockTransfer/TransferModal.tsx",
    "./dezmembrari/DezmembrareDialogs.tsx",
    "./productie/*.tsx",
    "./received/ReceivedLinesCard.tsx",
    "./ledger/StatementTabs.tsx",
  ],
  { query: "?raw", import: "default", eager: true },
);
const pickers = import.meta.glob<string>(["../components/ContactPicker.tsx", "../components/ProductPicker.tsx"], { query: "?raw", import: "default", eager: true });

test("the order, quote, delivery-note, transfer, dismantling and production forms, a received invoice's lines and the partner ledger read no whole partner list or catalogue", () => {
  expect(Object.keys(forms).length).toBeGreaterThan(9);
  const found = Object.entries(forms).flatMap(([path, text]) =>
    [...text.matchAll(/\b(useContacts|useCompanyProducts|useProductsList|useLedgerPartners|api\.contacts\.list|api\.products\.list)\b/g)].map((m) => `${path}: ${m[1]}`),
  );
  expect(found).toEqual([]);
  // and each picks through the shared pickers
  for (const path of ["./orders/DocumentForm.tsx", "./avize/AvizForm.tsx", "./ledger/StatementTabs.tsx"]) expect(forms[path]).toContain("<ContactPicker");
  for (const path of ["./stockTransfer/TransferModal.tsx", "./dezmembrari/DezmembrareDialogs.tsx", "./productie/BomForm.tsx", "./received/ReceivedLinesCard.tsx"]) expect(forms[path]).toContain("<ProductPicker");
});

test("a form that offers some articles or partners asks the search for them, so its first rows are all of them", () => {
  const asked = (path: string, pattern: RegExp) => [...forms[path].matchAll(pattern)].map((m) => m[1]);
  expect(asked("./stockTransfer/TransferModal.tsx", /\bkind="(\w+)"/g)).toEqual(["goods"]);
  expect(asked("./dezmembrari/DezmembrareDialogs.tsx", /\bkind="(\w+)"/g)).toEqual(["goods", "goods"]);
  expect(asked("./productie/BomForm.tsx", /\bkind="(\w+)"/g)).toEqual(["finished", "components"]);
  // The partner ledger reads a partner by its fiscal code: only partners that have one are offered.
  expect(forms["./ledger/StatementTabs.tsx"]).toMatch(/<ContactPicker\s[^<]*\n\s*withCode\n/);
});

describe("the pickers' searches", () => {
  beforeEach(() => {
    api.contacts.search.mockReset().mockResolvedValue({ items: [], more: false });
    api.products.search.mockReset().mockResolvedValue({ items: [], more: false });
  });

  test("ask a page of fifty with the form's filter, each filter its own cached answer", async () => {
    await contactSearch("co1", "al").queryFn();
    await contactSearch("co1", "al", { types: ["CUSTOMER", "BOTH"] }).queryFn();
    await contactSearch("co1", "al", { withCode: true }).queryFn();
    expect(api.contacts.search.mock.calls).toEqual([
      ["al", "co1", { limit: 50 }],
      ["al", "co1", { limit: 50, types: ["CUSTOMER", "BOTH"] }],
      ["al", "co1", { limit: 50, withCode: true }],
    ]);
    await productSearch("co1", "ab").queryFn();
    await productSearch("co1", "ab", "goods").queryFn();
    expect(api.products.search.mock.calls).toEqual([
      ["co1", "ab", { limit: 50 }],
      ["co1", "ab", { limit: 50, kind: "goods" }],
    ]);
    const keys = [contactSearch("co1", "al").queryKey, contactSearch("co1", "al", { types: ["CUSTOMER"] }).queryKey, contactSearch("co1", "al", { withCode: true }).queryKey];
    expect(new Set(keys.map((k) => JSON.stringify(k))).size).toBe(3);
    // under the prefixes a change of the partners or of the catalogue makes stale
    for (const key of keys) expect(key.slice(0, 4)).toEqual(["contacts", "search", "co1", "al"]);
    expect(productSearch("co1", "ab", "goods").queryKey).not.toEqual(productSearch("co1", "ab").queryKey);
    expect(productSearch("co1", "ab", "goods").queryKey.slice(0, 4)).toEqual(["products", "search", "co1", "ab"]);
  });
});

test("both pickers end a list that does not hold every match with the same line, in Romanian", () => {
  const t = i18n.getFixedT("ro");
  expect(t("contacts.picker.more")).toBe("Mai sunt rezultate: scrieți mai multe litere.");
  expect(t("products.picker.more")).toBe(t("contacts.picker.more"));
  expect(renderToStaticMarkup(h(PickerMore, { text: t("products.picker.more") }))).toContain(">Mai sunt rezultate: scrieți mai multe litere.</div>");
  for (const text of Object.values(pickers)) expect(text).toMatch(/showsMore\(state, [\w.]+\) && <PickerMore/);
});
