import { describe, expect, test } from "vitest";
import { decFromNumber, decToText, parseDec, round } from "../decimal";
import { buyerHasVatId, lineFromStored, newLine, rateOptions, revenueKindForProduct, rederive, vatCategoryFor, withCategory, withProductVat, withRate, type EditorLine } from "./lineRules";
import { editPageLineProblem, exchangeRateProblem, lineWarnings, markFromMessage, newPageLineProblems, problemMarks, unreadableLine } from "./lineProblems";
import { documentFigures, ronEquivalent } from "./lineFigures";
import { composeNotes } from "../../pages/invoices/paymentMeans";

const RO = { country: "RO", sellerVatPayer: true, buyerHasVatId: true };

function line(quantity: number, unitPrice: number, vatRate: number, vatCategory = "S", name = "Articol"): EditorLine {
  return { rowId: `r${quantity}-${unitPrice}-${vatRate}`, name, quantity, unit: "buc", unitPrice, vatRate, vatCategory };
}

describe("exact decimals", () => {
  test.each([
    [0.1, "0.1"],
    [2.0, "2"],
    [19.99, "19.99"],
    [0.1 + 0.2, "0.3"],
    [1e-7, "0.0000001"],
    [Number.NaN, "0"],
  ])("%s reads as %s", (value, text) => {
    expect(decToText(decFromNumber(value))).toBe(text);
  });

  test.each([
    [2.345, "2.35"],
    [-2.345, "-2.35"],
    [99.999, "100.00"],
    [1.005, "1.01"],
    [10.7, "10.7"],
  ])("%s rounds half away from zero to %s", (value, text) => {
    expect(decToText(round(decFromNumber(value)))).toBe(text);
  });
});

describe("vatCategoryFor", () => {
  test.each([
    [21, "RO", true, true, "S"],
    [0, "DE", true, true, "K"],
    [0, " de ", true, true, "K"],
    [0, "DE", true, false, "S"],
    [0, "CH", true, true, "G"],
    [0, "RO", true, true, "E"],
    [0, "", true, true, "E"],
    [0, "DE", false, true, "O"],
    [-1, "RO", true, true, "S"],
    [Number.NaN, "RO", true, true, "S"],
  ] as const)("rate %s, country %j, payer %s, VAT id %s → %s", (rate, country, payer, vatId, expected) => {
    expect(vatCategoryFor(rate, country, payer, vatId)).toBe(expected);
  });

  test("choosing AE clears the rate, choosing 21 brings S back", () => {
    const ae = withCategory(line(1, 10, 21), "AE");
    expect([ae.vatCategory, ae.vatRate]).toEqual(["AE", 0]);
    const back = withRate(ae, 21, RO);
    expect([back.vatCategory, back.vatRate]).toEqual(["S", 21]);
    expect(withCategory(line(1, 10, 11), "S").vatRate).toBe(11);
  });

  test("a stored AE line at 0 % stays AE when the edit page reads it", () => {
    const stored = lineFromStored({
      id: "l1", name: "Montaj", quantity: "2", unit: "buc", unitPrice: "50.00", vatRate: "0", vatCategory: "AE",
    });
    expect(stored.vatCategory).toBe("AE");
    expect([stored.quantity, stored.unitPrice, stored.vatRate]).toEqual([2, 50, 0]);
    // Only a buyer chosen by the user proposes the categories again.
    expect(rederive([stored], RO)[0].vatCategory).toBe("E");
  });

  test("rate options add a stored rate that is not offered, in order", () => {
    expect(rateOptions([0, 9, 11, 21], 19)).toEqual([0, 9, 11, 19, 21]);
    expect(rateOptions([], 21)).toEqual([0, 9, 11, 21]);
  });
});

// A buyer registered for VAT in Germany, as its VIES check records it: a supply to it from
// Romania is intra-Community (Cod fiscal art. 294(2)(a) for goods, art. 278(2) for services).
describe("a buyer registered for VAT in another member state", () => {
  const DE = { country: "DE", sellerVatPayer: true, buyerHasVatId: true };
  const goods = (rate: number, category = "S"): EditorLine => ({ ...line(1, 325, rate, category, "Echipament"), revenueKind: "goods" });
  const service = (rate: number): EditorLine => ({ ...line(1, 100, rate, "S", "Consultanță"), revenueKind: "service" });

  test.each([
    [21, "DE", true, true, null, "K"],
    [11, "DE", true, true, "goods", "K"],
    [21, "FR", true, true, "service", "AE"],
    [0, "DE", true, true, "service", "AE"],
    [21, "DE", true, false, null, "S"],
    [21, "DE", false, true, null, "S"],
    [21, "RO", true, true, "service", "S"],
    [21, "CH", true, true, null, "S"],
  ] as const)("rate %s, country %s, payer %s, VAT id %s, kind %s → %s", (rate, country, payer, vatId, kind, expected) => {
    expect(vatCategoryFor(rate, country, payer, vatId, kind)).toBe(expected);
  });

  test("the lines default to the intra-Community category at 0 %, goods K and services AE", () => {
    const fresh = newLine(DE);
    expect([fresh.vatCategory, fresh.vatRate]).toEqual(["K", 0]);
    // The buyer chosen: a product line at 11 % (35.75 VAT on 325.00) becomes K, a service AE.
    const lines = rederive([goods(11), service(21)], DE);
    expect(lines.map((l) => [l.vatCategory, l.vatRate])).toEqual([["K", 0], ["AE", 0]]);
    // A product picked at its Romanian rate takes the buyer's category; for a Romanian buyer it keeps its own.
    expect([withProductVat(goods(11), DE).vatCategory, withProductVat(goods(11), DE).vatRate]).toEqual(["K", 0]);
    expect(withProductVat(service(21), DE).vatCategory).toBe("AE");
    expect(withProductVat(goods(11), RO)).toEqual(goods(11));
    expect(documentFigures(lines).vat).toEqual(parseDec("0"));
  });

  test("a Romanian rate chosen by hand is kept as S and warned of", () => {
    const kept = withRate(goods(0, "K"), 11, DE);
    expect([kept.vatCategory, kept.vatRate]).toEqual(["S", 11]);
    expect(lineWarnings([kept], "2026-12-15", true, DE)).toContain("intraEuRomanianVat");
    expect(lineWarnings([goods(0, "K"), service(0)].map((l) => withRate(l, 0, DE)), "2026-12-15", true, DE)).not.toContain("intraEuRomanianVat");
    expect(lineWarnings([kept], "2026-12-15", true, RO)).not.toContain("intraEuRomanianVat");
    expect(lineWarnings([kept], "2026-12-15", true, { ...DE, buyerHasVatId: false })).not.toContain("intraEuRomanianVat");
  });

  test("the buyer's VAT registration is the one its record holds", () => {
    expect(buyerHasVatId({ cui: "DE811234567", vatPayer: true, isIndividual: false })).toBe(true);
    expect(buyerHasVatId({ cui: "DE811234567", vatPayer: false, isIndividual: false })).toBe(false);
    expect(buyerHasVatId({ cui: " ", vatPayer: true, isIndividual: false })).toBe(false);
    expect(buyerHasVatId({ cui: "DE811234567", vatPayer: true, isIndividual: true })).toBe(false);
    expect(buyerHasVatId(null)).toBe(true);
  });
});

const texts = (doc: ReturnType<typeof documentFigures>) => ({
  lines: doc.lines.map((l) => decToText(l.vat)),
  subtotal: decToText(doc.subtotal),
  vat: decToText(doc.vat),
  total: decToText(doc.total),
});

describe("line and document figures follow the stored rule", () => {
  test.each([
    // quantity, price, rate, category, net, vat, total — a group of one line is that line rounded
    [2, 25.5, 21, "S", "51.0", "10.71", "61.71"],
    [3, 33.333, 19, "S", "100.00", "19.00", "119.00"],
    [0, 12, 21, "S", "0", "0", "0"],
    [1, 100, 20.9995, "S", "100", "21.00", "121.00"],
    [1, 100, 21, "AE", "100", "0", "100"],
    [1, 100, 21, "E", "100", "0", "100"],
    [1, 100, 21, "s", "100", "0", "100"],
    [8, 0.125, 21, "S", "1.00", "0.21", "1.21"],
    [1, 0.05, 21, "S", "0.05", "0.01", "0.06"],
  ] as const)("one line %s × %s at %s%% %s", (q, p, r, c, net, vat, total) => {
    const doc = documentFigures([line(q, p, r, c)]);
    const only = doc.lines[0];
    expect([decToText(only.net), decToText(only.vat), decToText(only.total)]).toEqual([net, vat, total]);
    expect([decToText(doc.subtotal), decToText(doc.vat), decToText(doc.total)]).toEqual([net, vat, total]);
  });

  // Cases where the group's VAT rounded once differs from the sum of the lines rounded one by one.
  test.each([
    {
      name: "eight lines of 1.25 at 21 %: 2.10, not 8 × 0.26, the first lines take the cents",
      lines: Array.from({ length: 8 }, () => line(1, 1.25, 21)),
      expected: { lines: ["0.27", "0.27", "0.26", "0.26", "0.26", "0.26", "0.26", "0.26"], subtotal: "10.00", vat: "2.10", total: "12.10" },
    },
    {
      name: "three lines of 0.07 at 21 %: 0.0441 → 0.04, not 3 × 0.01",
      lines: [line(1, 0.07, 21), line(1, 0.07, 21), line(1, 0.07, 21)],
      expected: { lines: ["0.02", "0.01", "0.01"], subtotal: "0.21", vat: "0.04", total: "0.25" },
    },
    {
      name: "the cent goes to the largest rest, not to the first line",
      // 0.0105 (rest 0.0005) and 0.0147 (rest 0.0047): 0.0252 → 0.03
      lines: [line(1, 0.05, 21), line(1, 0.07, 21)],
      expected: { lines: ["0.01", "0.02"], subtotal: "0.12", vat: "0.03", total: "0.15" },
    },
    {
      name: "groups are per category and rate: an 11 % line and an E line beside the 21 % group",
      lines: [...Array.from({ length: 8 }, () => line(1, 1.25, 21)), line(1, 0.05, 11), line(1, 1.25, 21, "E")],
      expected: {
        lines: ["0.27", "0.27", "0.26", "0.26", "0.26", "0.26", "0.26", "0.26", "0.01", "0"],
        subtotal: "11.30",
        vat: "2.11",
        total: "13.41",
      },
    },
    {
      name: "an S line at 0 % is its own group beside E lines",
      lines: [line(1, 0.07, 0), line(1, 0.07, 21), line(1, 0.07, 0, "E"), line(1, 0.07, 21)],
      expected: { lines: ["0", "0.02", "0", "0.01"], subtotal: "0.28", vat: "0.03", total: "0.31" },
    },
  ])("$name", ({ lines, expected }) => {
    expect(texts(documentFigures(lines))).toEqual(expected);
  });

  test("a negated group takes exactly the negated shares", () => {
    const prices = [1.25, 1.25, 1.25, 3.33, 1.25];
    const plus = texts(documentFigures(prices.map((p) => line(1, p, 21))));
    const minus = texts(documentFigures(prices.map((p) => line(1, -p, 21))));
    expect(plus.vat).toBe("1.75"); // 8.33 × 0.21 = 1.7493
    expect(minus.lines).toEqual(plus.lines.map((v) => (v === "0" ? "0" : `-${v}`)));
    expect(minus.vat).toBe("-1.75");
  });

  test("the breakdown adds each group's spread VAT, highest rate first", () => {
    const lines = [line(1, 0.07, 21), line(1, 0.07, 21), line(1, 0.07, 21), line(2, 10, 11), line(1, 40, 0, "AE")];
    const doc = documentFigures(lines);
    expect(texts(doc)).toMatchObject({ subtotal: "60.21", vat: "2.24", total: "62.45" });
    expect(doc.groups.map((g) => [g.rate, g.category, decToText(g.base), decToText(g.vat)])).toEqual([
      [21, "S", "0.21", "0.04"],
      [11, "S", "20", "2.20"],
      [0, "AE", "40", "0"],
    ]);
  });

  test("a rate on a line of another category counts no VAT in the totals", () => {
    const doc = documentFigures([line(1, 100, 21, "E")]);
    expect(decToText(doc.vat)).toBe("0");
    expect(doc.groups[0]).toMatchObject({ rate: 0, category: "E" });
  });
});

describe("warnings and checks", () => {
  test("warnings above the table", () => {
    expect(lineWarnings([line(1, 1, 19)], "2025-09-01", true)).toEqual(["abrogatedRate"]);
    expect(lineWarnings([line(1, 1, 9)], "2026-08-01", true)).toEqual(["expiredNine"]);
    expect(lineWarnings([line(1, 1, 9)], "2026-07-31", true)).toEqual([]);
    expect(lineWarnings([line(1, 1, 0, "O")], "2026-01-01", false)).toEqual([]);
    expect(lineWarnings([line(1, 1, 0, "Z")], "2026-01-01", false)).toEqual(["notVatPayer"]);
  });

  test("the new page reports every failing line, the edit page the first only", () => {
    const lines = [line(0, 10, 21, "S", " "), line(1, -1, 20)];
    expect(newPageLineProblems(lines)).toEqual([
      { key: "nameRequired", n: 1 },
      { key: "quantityPositive", n: 1 },
      { key: "priceNegative", n: 2 },
      { key: "rateInvalid", n: 2, rate: 20 },
    ]);
    expect(editPageLineProblem(lines)).toEqual({ key: "nameRequiredLong", n: 1 });
    expect(editPageLineProblem([line(1, 1, 21), line(1, -1, 21)])).toEqual({ key: "priceNegativeLong", n: 2 });
    expect(editPageLineProblem([line(1, 1, 5)])).toBeNull();
  });

  test("a number the field refused (NaN) stops the save with its own reason, not as zero", () => {
    const lines = [line(Number.NaN, 10, 21), line(1, Number.NaN, 21)];
    expect(newPageLineProblems(lines)).toEqual([
      { key: "quantityUnreadable", n: 1 },
      { key: "priceUnreadable", n: 2 },
    ]);
    expect(editPageLineProblem(lines)).toEqual({ key: "quantityUnreadable", n: 1 });
    expect(editPageLineProblem([line(1, 1, 21), line(1, Number.NaN, 21)])).toEqual({ key: "priceUnreadable", n: 2 });    // The orders, quotes and recurring templates stop on the same refusal, the box marked.
    expect(unreadableLine(lines)).toEqual({ problem: { key: "quantityUnreadable", n: 1 }, mark: { line: 1, field: "quantity" } });
    expect(unreadableLine([line(1, 1, 21), line(1, Number.NaN, 21)])?.mark).toEqual({ line: 2, field: "unitPrice" });
    expect(unreadableLine([line(2, 0, 21)])).toBeNull();
  });

  test("the amount in lei is worked out from the exact rate text, and not at all from a refused rate", () => {
    expect(ronEquivalent(parseDec("100.00"), "4.9752")).toEqual(parseDec("497.52"));
    expect(ronEquivalent(parseDec("0.01"), "4.9752")).toEqual(parseDec("0.05"));
    expect(ronEquivalent(parseDec("100"), null)).toBeNull();
    expect(ronEquivalent(parseDec("100"), "")).toBeNull();
  });

  test.each([
    ["RON", "", false],
    ["EUR", "", true],
    ["EUR", "0", true],
    ["EUR", "abc", true],
    ["EUR", null, true],
    ["EUR", "-4.97", true],
    ["EUR", "4.97", false],
    ["EUR", "4.9750", false],
  ])("currency %s with rate %j refused: %s", (currency, rate, refused) => {
    expect(exchangeRateProblem(currency, rate)).toBe(refused);
  });

  test.each([
    ["", "ot", "", "", null],
    ["Mulțumim", "ot", "", "", "Mulțumim"],
    ["", "cash", "", "", "Metodă plată: cash"],
    ["Note", "card", " RO49AAAA ", "F12", "Note\nMetodă plată: card | IBAN: RO49AAAA | Ref: F12"],
  ])("notes %j method %s iban %j ref %j", (notes, method, iban, ref, expected) => {
    expect(composeNotes(notes, method, iban, ref)).toBe(expected);
  });
});

describe("where a refused save points", () => {
  test("each check of a line names its box", () => {
    expect(
      problemMarks([
        { key: "nameRequired", n: 1 },
        { key: "quantityPositive", n: 1 },
        { key: "priceUnreadable", n: 3 },
        { key: "rateInvalid", n: 4, rate: 20 },
        { key: "somethingElse", n: 5 },
      ]),
    ).toEqual([
      { line: 1, field: "name" },
      { line: 1, field: "quantity" },
      { line: 3, field: "unitPrice" },
      { line: 4, field: "vatRate" },
      { line: 5, field: null },
    ]);
  });

  test.each([
    ["Linia 4: cantitatea trebuie > 0", { line: 4, field: "quantity" }],
    ["Date invalide: linia 2: prețul unitar nu poate fi negativ.", { line: 2, field: "unitPrice" }],
    ["Linia 3: cotă TVA invalidă (20).", { line: 3, field: "vatRate" }],
    ["Linia 12: denumirea este obligatorie", { line: 12, field: "name" }],
    ["Linia 7 nu poate fi salvată.", { line: 7, field: null }],
    ["Cursul valutar lipsește.", null],
    ["Linia 0: x", null],
  ])("%j → %j", (text, mark) => {
    expect(markFromMessage(text)).toEqual(mark);
  });
});

describe("the revenue kind of a picked product", () => {
  const mapping = [
    { productType: "marfa", incomeAccount: "707" },
    { productType: "produs_finit", incomeAccount: "701" },
    { productType: "materie_prima", incomeAccount: null },
    { productType: "serviciu", incomeAccount: "704" },
  ];
  test.each([
    ["produs_finit", false, mapping, "product"],
    ["marfa", false, mapping, "goods"],
    ["serviciu", true, mapping, "service"],
    ["materie_prima", false, mapping, null],
    ["produs_finit", false, [{ productType: "produs_finit", incomeAccount: "7045" }], "service"],
    ["produs_finit", false, null, "product"],
    ["marfa", true, null, "service"],
    ["marfa", false, null, null],
  ] as const)("%s (service %s) sells as %s", (productType, isService, mappings, kind) => {
    expect(revenueKindForProduct({ productType, isService }, mappings)).toBe(kind);
  });
});
