import { describe, expect, it } from "vitest";
import { componentsTotal, glPreview, keptComponents, stockExpenseAccount, visibleRows, type Dezmembrare } from "./dezmembrareRules";

describe("disassembly rules", () => {
  it("expenses the carrying cost on the account paired with the product's stock account", () => {
    const cases: [string | null, string][] = [["371", "607"], ["345", "711"], ["3451", "711"], ["301", "601"], ["381", "608"], [null, "607"], ["35", "607"]];
    for (const [account, expense] of cases) expect(stockExpenseAccount(account)).toBe(expense);
  });

  it("keeps only rows with a product, a quantity above 0 and a value of 0 or more", () => {
    const rows = [
      { key: "a", productId: "p1", qty: "3", value: "10.125" },
      { key: "b", productId: "", qty: "1", value: "5" },
      { key: "c", productId: "p2", qty: "0", value: "5" },
      { key: "d", productId: "p2", qty: "1", value: "" },
      { key: "e", productId: "p2", qty: "2", value: "0" },
    ];
    expect(keptComponents(rows)).toEqual([
      { productId: "p1", qty: 3, unitFairValue: 10.125 },
      { productId: "p2", qty: 2, unitFairValue: 0 },
    ]);
    expect(componentsTotal(rows.slice(0, 1))).toBe(30.38);
  });

  it("previews the journal by the products' accounts", () => {
    const products = [
      { id: "fg", name: "Ansamblu", stockAccount: "345" },
      { id: "a", name: "Motor", stockAccount: "371" },
      { id: "b", name: "Tablă", stockAccount: "301" },
    ];
    const rows = [
      { key: "1", productId: "a", qty: "4", value: "20" },
      { key: "2", productId: "b", qty: "3", value: "10" },
      { key: "3", productId: "", qty: "1", value: "9" },
    ];
    expect(glPreview(products[0], rows, products, "(cost)", "Diferență valoare")).toEqual([
      { debit: "711", credit: "345", desc: "Ansamblu (cost)", amount: null },
      { debit: "371", credit: "", desc: "Motor", amount: 80 },
      { debit: "301", credit: "", desc: "Tablă", amount: 30 },
      { debit: "", credit: "7588", desc: "Diferență valoare", amount: 110 },
    ]);
    expect(glPreview(undefined, rows, products, "", "")).toEqual([]);
  });

  it("searches product names in any case and dates by their text", () => {
    const d = (id: string, date: string, product: string): Dezmembrare => ({
      id, companyId: "co", gestiuneId: "g", dismantledProductId: product, dismantledQty: "1.000000", dismantledCarryingCost: "0.00",
      dezmembrareDate: date, status: "DRAFT", notes: null, createdAt: 0, updatedAt: 0,
    });
    const rows = [d("1", "2025-03-14", "p"), d("2", "2025-04-01", "q")];
    const name = (id: string) => (id === "p" ? "motor vechi" : "Tablă");
    expect(visibleRows(rows, "all", "2025-03", name).map((r) => r.id)).toEqual(["1"]);
    expect(visibleRows(rows, "all", "MOTOR", name).map((r) => r.id)).toEqual(["1"]);
    expect(visibleRows(rows, "posted", "", name)).toEqual([]);
  });
});
