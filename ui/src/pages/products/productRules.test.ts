import { describe, expect, it } from "vitest";
import {
  signedQty,
  buildInput,
  CARD_READ_AHEAD,
  cardNeedsMore,
  cardRows,
  filterProducts,
  initialValues,
  initials,
  negativeStock,
  pageView,
  selectedProduct,
  serviceTicked,
  stockCells,
  vatOptions,
  withService,
  withType,
} from "./productRules";
import type { Product } from "../../lib/api/types";
import type { StockCardPage } from "../../lib/api/stockTypes";
import { nextCardOffset } from "../../lib/queries/stock";

function product(over: Partial<Product>): Product {
  return {
    id: "p",
    companyId: "c1",
    name: "Articol",
    unit: "buc",
    unitPrice: "0.00",
    vatRate: "21",
    vatCategory: "S",
    code: null,
    barcode: null,
    stockQty: null,
    art331Code: null,
    valuationMethod: "CMP",
    stockAccount: "371",
    isService: false,
    productType: "marfa",
    productGroupId: null,
    active: true,
    createdAt: 0,
    updatedAt: 0,
    ...over,
  };
}

describe("initials", () => {
  it.each([
    ["Servicii consultanță IT", "SC"],
    ["  cafea  ", "CA"],
    ["ș", "Ș"],
    ["țuică bătrână", "ȚB"],
    ["   ", "—"],
    ["", "—"],
  ])("%j gives %j", (name, want) => expect(initials(name)).toBe(want));
});

describe("filtering", () => {
  const list = [
    product({ id: "1", name: "Abac", code: "X-1" }),
    product({ id: "2", name: "Zmeu", code: "AB-2", active: false }),
    product({ id: "3", name: "Șurub" }),
  ];
  it("matches the trimmed, lower-cased text in the name or the code", () => {
    expect(filterProducts(list, "all", "  aB ").map((p) => p.id)).toEqual(["1", "2"]);
    expect(filterProducts(list, "all", "ș").map((p) => p.id)).toEqual(["3"]);
    expect(filterProducts(list, "active", "ab").map((p) => p.id)).toEqual(["1"]);
    expect(filterProducts(list, "active", "").map((p) => p.id)).toEqual(["1", "3"]);
  });
  it("lets letter case and diacritics pass either way", () => {
    expect(filterProducts(list, "all", "surub").map((p) => p.id)).toEqual(["3"]);
    expect(filterProducts(list, "all", "ȘURUB").map((p) => p.id)).toEqual(["3"]);
    expect(filterProducts(list, "all", "âbăc").map((p) => p.id)).toEqual(["1"]);
  });
});

describe("paging", () => {
  it("names the rows of the chosen page and at most five buttons", () => {
    expect(pageView(120, 1)).toEqual({ page: 1, pages: 3, first: 1, last: 50, buttons: [1, 2, 3] });
    expect(pageView(120, 3)).toMatchObject({ first: 101, last: 120 });
    expect(pageView(120, 9).page).toBe(3);
    expect(pageView(0, 1)).toEqual({ page: 1, pages: 1, first: 0, last: 0, buttons: [1] });
    expect(pageView(50 * 10, 6).buttons).toEqual([4, 5, 6, 7, 8]);
    expect(pageView(50 * 10, 10).buttons).toEqual([6, 7, 8, 9, 10]);
    expect(pageView(50 * 10, 1).buttons).toEqual([1, 2, 3, 4, 5]);
  });
});

describe("the selected product", () => {
  const rows = [product({ id: "a" }), product({ id: "b", stockQty: "2" }), product({ id: "c" })];
  it("keeps the clicked product while the filter shows it, else the first with stock, else the first", () => {
    expect(selectedProduct(rows, rows.slice(0, 1), "c")?.id).toBe("c");
    expect(selectedProduct(rows, rows, "gone")?.id).toBe("b");
    expect(selectedProduct(rows, [rows[0], rows[2]], null)?.id).toBe("a");
    expect(selectedProduct([], [], "a")).toBeNull();
  });
});

describe("the negative-stock banner", () => {
  it("names three products below zero and counts the others", () => {
    const list = [
      product({ name: "A", stockQty: "-1.5", unit: "kg" }),
      product({ name: "B", stockQty: "0" }),
      product({ name: "C", stockQty: "-2" }),
      product({ name: "D", stockQty: "-0.001" }),
      product({ name: "E", stockQty: "-3" }),
      product({ name: "F", stockQty: null }),
    ];
    expect(negativeStock(list)).toEqual({ items: "A (-1,5 kg), C (-2 buc), D (-0,001 buc)", more: 1 });
    expect(negativeStock(list.slice(1, 2))).toBeNull();
  });
});

describe("the method and stock-account cells", () => {
  it("show what a stocked product has before its first movement, and nothing for a service", () => {
    const cases: { name: string; over: Partial<Product>; want: { method: string; account: string } }[] = [
      { name: "new goods, no movement yet", over: { stockQty: null, valuationMethod: null, stockAccount: "371" }, want: { method: "CMP", account: "371" } },
      { name: "raw material on FIFO", over: { stockQty: "4", productType: "materie_prima", valuationMethod: "FIFO", stockAccount: "301" }, want: { method: "FIFO", account: "301" } },
      { name: "an account never stored", over: { stockAccount: "  " }, want: { method: "CMP", account: "—" } },
      { name: "a service", over: { isService: true, productType: "serviciu", stockAccount: null }, want: { method: "—", account: "—" } },
    ];
    for (const c of cases) expect(stockCells(product(c.over)), c.name).toEqual(c.want);
  });
});

describe("the form", () => {
  it("couples the type and the service box", () => {
    const v = initialValues(null);
    expect(withType(v, "serviciu")).toMatchObject({ productType: "serviciu", isService: true });
    expect(withType({ ...v, isService: true }, "marfa")).toMatchObject({ productType: "marfa", isService: false });
    expect(withType({ ...v, isService: true }, "produs_finit")).toMatchObject({ isService: true });
    expect(withService(v, true)).toMatchObject({ productType: "serviciu", isService: true });
    expect(withService({ ...v, productType: "serviciu", isService: true }, false)).toMatchObject({ productType: "marfa" });
    expect(withService({ ...v, productType: "materie_prima", isService: true }, false)).toMatchObject({ productType: "materie_prima" });
    expect(serviceTicked({ ...v, productType: "serviciu", isService: false })).toBe(true);
  });

  it("builds the input of a new product with its defaults", () => {
    expect(buildInput({ ...initialValues(null), name: "  Consultanță ", unit: "", unitPrice: "", vatRate: "", vatCategory: "" })).toEqual({
      name: "Consultanță",
      unit: "buc",
      unitPrice: "0.00",
      vatRate: "21",
      vatCategory: "S",
      isService: false,
      productType: "marfa",
      active: true,
    });
  });

  it("leaves cleared fields out, so an update keeps them", () => {
    const stored = product({ code: "C-1", stockQty: "4", art331Code: "29", productGroupId: "g1", vatRate: "19" });
    const v = { ...initialValues(stored), code: "  ", stockQty: "", art331Code: " ", productGroupId: "" };
    const input = buildInput(v);
    expect(input).not.toHaveProperty("code");
    expect(input).not.toHaveProperty("stockQty");
    expect(input).not.toHaveProperty("art331Code");
    expect(input).not.toHaveProperty("productGroupId");
    expect(input).not.toHaveProperty("barcode");
    expect(input.vatRate).toBe("19");
  });

  it("sends no stock quantity for a service", () => {
    const v = withService({ ...initialValues(null), name: "x", stockQty: "5" }, true);
    expect(buildInput(v)).toMatchObject({ isService: true, productType: "serviciu" });
    expect(buildInput(v)).not.toHaveProperty("stockQty");
    expect(buildInput({ ...initialValues(null), name: "x", stockQty: " 5 ", code: " A " })).toMatchObject({ stockQty: "5", code: "A" });
  });

  it.each([
    { name: "the day shown goes with the opening stock", v: { stockQty: "50", stockUnitCost: "4.20", stockDate: "2026-03-01" }, editing: false, day: "2026-03-01" },
    { name: "no day chosen leaves it to the first day of the books", v: { stockQty: "50", stockUnitCost: "4.20", stockDate: " " }, editing: false, day: undefined },
    { name: "no quantity, no day", v: { stockQty: "", stockDate: "2026-03-01" }, editing: false, day: undefined },
    { name: "an edit sends no opening stock", v: { stockQty: "50", stockDate: "2026-03-01" }, editing: true, day: undefined },
  ])("$name", ({ v, editing, day }) => {
    expect(buildInput({ ...initialValues(null), name: "Făină", ...v }, editing).stockDate).toBe(day);
  });

  it("offers a stored rate outside the list so it is sent back unchanged", () => {
    expect(vatOptions("21")).toEqual(["0", "9", "11", "21"]);
    expect(vatOptions("19")).toEqual(["0", "9", "11", "21", "19"]);
    expect(vatOptions("5")).toContain("5");
  });
});

describe("the stock card read a page at a time", () => {
  const row = (id: string) => ({ id });
  it("lists the rows of the pages read in their order, each once", () => {
    expect(cardRows([])).toEqual([]);
    expect(cardRows([{ rows: [row("a"), row("b")] }, { rows: [row("c")] }]).map((r) => r.id)).toEqual(["a", "b", "c"]);
    // A page read again after a movement came in before it starts on a row already listed.
    expect(cardRows([{ rows: [row("a"), row("b")] }, { rows: [row("b"), row("c")] }]).map((r) => r.id)).toEqual(["a", "b", "c"]);
  });

  it.each([
    ["a first page of a longer card: the next starts after it", 0, 200, 450, 200],
    ["a middle page", 200, 200, 450, 400],
    ["the last page", 400, 50, 450, undefined],
    ["an empty card", 0, 0, 0, undefined],
    // The card lost rows since: a page past its end reads nothing more.
    ["a page past the end of a card that shrank", 400, 0, 380, undefined],
  ])("where the next page starts: %s", (_, offset, rows, totalRows, expected) => {
    const page = { offset, totalRows, rows: Array.from({ length: rows }, (_, i) => ({ id: String(offset + i) })) } as unknown as StockCardPage;
    expect(nextCardOffset(page)).toBe(expected);
  });

  it.each([
    ["the rows drawn far from the end of those read", 100, 400, true, false, false],
    ["the rows drawn near the end of those read", 400 - CARD_READ_AHEAD + 1, 400, true, false, true],
    ["every row read drawn", 200, 200, true, false, true],
    ["the card read whole", 200, 200, false, false, false],
    ["a page being read already", 200, 200, true, true, false],
  ])("reads the next page: %s", (_, lastDrawn, read, more, reading, expected) => {
    expect(cardNeedsMore(lastDrawn, read, more, reading)).toBe(expected);
  });
});

describe("signedQty", () => {
  it.each([
    ["+", "3000.000000", "+3.000"],
    ["-", "600", "-600"],
    ["-", "0.000000", "0"],
    ["+", "0", "0"],
    ["-", "2.5", "-2,5"],
  ] as const)("%s %s reads %s", (sign, value, expected) => {
    expect(signedQty(sign, value)).toBe(expected);
  });
});
