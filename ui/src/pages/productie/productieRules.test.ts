import { describe, expect, test } from "vitest";
import { bomLabel, bomProblem, componentChoices, consumedNoteRows, escapeHtml, finishedChoices, formatQty, handoverNoteRows, noteHtml, orderNumber, shownDate, unabsorbedPreview, type NoteLabels } from "./productieRules";
import type { ProductieOrder } from "../../lib/api/productionTypes";

const product = (id: string, productType: string, stockAccount: string | null = null) => ({ id, name: id, productType, stockAccount });

describe("the product choices of a bill", () => {
  test("finished products by type or account, else every product", () => {
    const list = [product("a", "marfa"), product("b", "produs_finit"), product("c", "marfa", "345")];
    expect(finishedChoices(list).map((p) => p.id)).toEqual(["b", "c"]);
    expect(finishedChoices([product("a", "marfa")]).map((p) => p.id)).toEqual(["a"]);
  });
  test("components: materials first, then merchandise and the rest, never the bill's own product", () => {
    const list = [product("a", "materie_prima"), product("b", "produs_finit"), product("c", "marfa", "302"), product("d", "material_consumabil"), product("m", "marfa")];
    expect(componentChoices(list).map((p) => p.id)).toEqual(["a", "c", "d", "b", "m"]);
    expect(componentChoices(list, "b").map((p) => p.id)).toEqual(["a", "c", "d", "m"]);
  });
  test("what a bill still needs, in Romanian, before the browser would say it in English", () => {
    expect(bomProblem({ name: " ", productId: "p", components: ["c"] })?.key).toBe("productie.bom.needName");
    expect(bomProblem({ name: "Masă", productId: "", components: ["c"] })?.key).toBe("productie.bom.needProduct");
    expect(bomProblem({ name: "Masă", productId: "p", components: ["c", ""] })).toEqual({ key: "productie.bom.needComponent", values: { line: 2 } });
    expect(bomProblem({ name: "Masă", productId: "p", components: ["c"] })).toBeNull();
  });
});

test.each([
  { open: true, f: "100", c: "100", q: "60", want: 40 },
  { open: true, f: "100", c: "100", q: "100", want: 0 },
  { open: true, f: "100", c: "100", q: "150", want: 0 },
  { open: false, f: "100", c: "100", q: "60", want: 0 },
  { open: true, f: "100", c: "", q: "60", want: 0 },
  { open: true, f: "100", c: "3", q: "1", want: 66.67 },
])("the unabsorbed preview of F=$f C=$c Q=$q (open $open) is $want", ({ open, f, c, q, want }) => {
  expect(unabsorbedPreview(open, f, c, q)).toBe(want);
});

test("quantities in the Romanian form with two to six decimals", () => {
  expect(formatQty("7.500000")).toBe("7,50");
  expect(formatQty("1234.123456")).toBe("1.234,123456");
  expect(formatQty("abc")).toBe("abc");
});

test("a planned order shows its planned day until it is finalised", () => {
  expect(shownDate({ plannedDate: "2026-12-10", status: "planned", productionDate: "2026-12-11" })).toEqual({ date: "2026-12-10", planned: true });
  expect(shownDate({ plannedDate: "2026-12-10", status: "finalized", productionDate: "2026-12-11" })).toEqual({ date: "2026-12-11", planned: false });
});

const labels: NoteLabels = {
  heading: "BON DE CONSUM (cod 14-3-4A)",
  title: "Bon de consum",
  date: "Data",
  gestiune: "Gestiune",
  orderRef: "Ordin producție",
  colNo: "Nr. crt.",
  colDenumire: "Denumire",
  colCod: "Cod",
  colUm: "U.M.",
  colQty: "Cantitate",
  colUnitCost: "Preț unitar",
  colValue: "Valoare",
  totalValue: "TOTAL",
  semnEliberat: "Eliberat",
  semnPrimitor: "Primit",
  semnatura: "Semnătură",
};

describe("the printed notes", () => {
  test("the consumption note lists what was issued, unit value = value ÷ quantity, total = their sum", () => {
    const { rows, total } = consumedNoteRows(
      [
        { productId: "a", qty: "7.500000", value: "187.50" },
        { productId: "b", qty: "3.000000", value: "10.00" },
      ],
      (id) => ({ name: id === "a" ? "Lemn <fag>" : "Cuie", unit: "kg", code: "" }),
    );
    expect(rows.map((r) => r.unitValue)).toEqual(["25.00", "3.33"]);
    expect(total).toBe("197.50");
    const html = noteHtml(labels, { date: "2026-12-12", gestiune: "Depozit & Co", orderNumber: "PRD-0007" }, rows, total);
    expect(html).toContain("Lemn &lt;fag&gt;");
    expect(html).toContain("Depozit &amp; Co");
    expect(html).toContain("<b>PRD-0007</b>");
    // An order from before numbering is still named, by the end of its id.
    expect(orderNumber({ id: "0190abcd-1234-7000-8000-00000000beef", fullNumber: null })).toBe("0000BEEF");
    expect(orderNumber({ id: "0190abcd-1234-7000-8000-00000000beef", fullNumber: "PRD-0007" })).toBe("PRD-0007");
    expect(html).toContain("<b>12.12.2026</b>");
    expect(html).toContain("7,500");
    expect(html).toContain("197,50");
    expect(html).not.toContain("<fag>");
  });
  test("the handover note values the finished good at its full cost", () => {
    const o = { qtyProduced: "3.000000", unitCost: "83.33", totalMaterialCost: "250.00", fullUnitCost: "116.67", fullCost: "350.00" } as ProductieOrder;
    const { rows, total } = handoverNoteRows(o, { name: "Masă", unit: "buc", code: "" });
    expect(rows[0]).toMatchObject({ qty: "3.000000", unitValue: "116.67", value: "350.00" });
    expect(total).toBe("350.00");
  });
  test("escaping covers the markup characters", () => {
    expect(escapeHtml(`<a href="x">&</a>`)).toBe("&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;");
  });
});

describe("a recipe's name in the lists", () => {
  test.each([
    ["Rețetă standard", "Masă de brad", "Rețetă standard — Masă de brad"],
    ["Masă de brad", "Masă de brad", "Masă de brad"],
    ["masă de brad ", "Masă de brad", "masă de brad"],
    ["Rețetă", "", "Rețetă"],
    ["", "Masă de brad", "Masă de brad"],
  ])("%s for %s reads %s", (name, product, expected) => {
    expect(bomLabel(name, product)).toBe(expected);
  });
});
