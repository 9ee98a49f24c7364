import { beforeEach, describe, expect, test, vi } from "vitest";

const api = vi.hoisted(() => ({
  invoices: { list: vi.fn() },
  contacts: { search: vi.fn() },
  products: { search: vi.fn() },
}));
vi.mock("../lib/api", () => ({ api }));

import { validateListSearch } from "../routes";
import { visibleEntries } from "./CommandPalette";
import { foundEntries } from "./paletteSearch";
import { searchRecords } from "../lib/queries/shell";

const invoice = { id: "i1", fullNumber: "FACT-0007", issueDate: "2026-03-05", totalAmount: "1234.5", currency: "RON" };
const bakery = { id: "c1", legalName: "Brutăria Ștefan SRL", cui: "RO123", city: "Brașov" };
const bread = { id: "p1", name: "Pâine albă", code: "PA-1", unitPrice: "4.5", unit: "buc" };

describe("the palette's search of the records", () => {
  beforeEach(() => {
    api.invoices.list.mockReset().mockResolvedValue({ items: [invoice], total: 1, offset: 0, limit: 5 });
    api.contacts.search.mockReset().mockResolvedValue({ items: [bakery], more: true });
    api.products.search.mockReset().mockResolvedValue({ items: [bread], more: false });
  });

  test("asks the three commands the screens use, for the active company and only as many as it shows", async () => {
    const found = await searchRecords("co1", "brut");
    expect(api.invoices.list).toHaveBeenCalledWith({ companyId: "co1", query: "brut", page: { offset: 0, limit: 5 } });
    expect(api.contacts.search).toHaveBeenCalledWith("brut", "co1", { limit: 5 });
    expect(api.products.search).toHaveBeenCalledWith("co1", "brut", { limit: 5 });
    expect(found).toEqual({ invoices: [invoice], contacts: [bakery], products: [bread] });
  });

  test("a command that fails leaves its kind empty, the others still answer", async () => {
    api.invoices.list.mockRejectedValue("Command list_invoices not found");
    api.products.search.mockResolvedValue(null);
    expect(await searchRecords("co1", "brut")).toEqual({ invoices: [], contacts: [bakery], products: [] });
  });

  test("each record becomes a row that leads to it", () => {
    const rows = foundEntries({ invoices: [invoice as never], contacts: [bakery as never], products: [bread as never] });
    expect(rows.map((r) => [r.kind, r.label, r.hint, r.to, r.params ?? r.search])).toEqual([
      ["invoices", "FACT-0007", "05.03.2026 · 1.234,50 RON", "/invoices/$id", { id: "i1" }],
      ["contacts", "Brutăria Ștefan SRL", "RO123 · Brașov", "/contacts", { q: "Brutăria Ștefan SRL" }],
      ["products", "Pâine albă", "PA-1 · 4,50 / buc", "/products", { q: "Pâine albă" }],
    ]);
    // Rows found by the records are not filtered again by the typed text: "brut" is not in every label.
    expect(visibleEntries([{ label: "Rapoarte", section: "Navigare" }], "brut")).toEqual([]);
    // The palette's own entries ignore letter case and diacritics.
    expect(visibleEntries([{ label: "Încasări", section: "Navigare" }], "incasari").map((e) => e.label)).toEqual(["Încasări"]);
    expect(visibleEntries([{ label: "Stoc", section: "Gestiune" }], "GEȘTIUNE").map((e) => e.label)).toEqual(["Stoc"]);
  });

  test("at most five of each kind", () => {
    const many = Array.from({ length: 8 }, (_, i) => ({ ...bakery, id: `c${i}` }));
    expect(foundEntries({ invoices: [], contacts: many as never, products: [] })).toHaveLength(5);
  });

  test.each([
    [{ q: "Brutăria" }, { q: "Brutăria" }],
    [{ q: "  " }, {}],
    [{ q: 7 }, {}],
    [{}, {}],
  ])("the list's search %j → %j", (search, expected) => {
    expect(validateListSearch(search)).toEqual(expected);
  });
});
