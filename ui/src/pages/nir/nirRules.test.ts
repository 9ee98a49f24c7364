import { describe, expect, it } from "vitest";
import { applyPrefill, buildInput, emptyForm, finalizeSummary, lineTotals, localToday, renumber, shownNumber, tabCounts, visibleNotes, type NirDocument, type NirLine } from "./nirRules";

const doc = (over: Partial<NirDocument>): NirDocument => ({
  id: "n",
  companyId: "c",
  gestiuneId: "g",
  receivedInvoiceId: null,
  supplierName: null,
  supplierCui: null,
  nirSeries: null,
  nirNumber: 1,
  nirDate: "2026-12-10",
  retailMode: false,
  status: "draft",
  comisieReceptie: null,
  observatii: null,
  createdAt: 0,
  finalizedAt: null,
  ...over,
});

describe("reception note rules", () => {
  it("shows the number with its series when it has one", () => {
    expect(shownNumber(doc({ nirNumber: 7 }))).toBe("7");
    expect(shownNumber(doc({ nirNumber: 7, nirSeries: "A" }))).toBe("A-7");
  });

  it("counts the tabs over the whole list and filters by number or supplier", () => {
    const list = [
      doc({ id: "1", nirNumber: 1, supplierName: "Alfa SRL" }),
      doc({ id: "2", nirNumber: 12, status: "finalized", supplierName: "Beta SA" }),
      doc({ id: "3", nirNumber: 3, nirSeries: "B", status: "finalized" }),
    ];
    expect(tabCounts(list)).toEqual({ all: 3, draft: 1, finalized: 2 });
    expect(visibleNotes(list, "all", "beta").map((d) => d.id)).toEqual(["2"]);
    expect(visibleNotes(list, "all", "1").map((d) => d.id)).toEqual(["1", "2"]);
    expect(visibleNotes(list, "finalized", "b-3").map((d) => d.id)).toEqual(["3"]);
    expect(visibleNotes(list, "draft", "beta")).toEqual([]);
  });

  it("takes the default day from Romania's calendar", () => {
    // 00:30 in Bucharest on 16 December is still the 15th in UTC; the note bears the 16th.
    expect(localToday(new Date(Date.UTC(2026, 11, 15, 22, 30)))).toBe("2026-12-16");
    expect(emptyForm("2026-12-16").lines).toEqual([{ denumire: "", qty: "1.000000", unitCost: "0.00", vatRate: "21", lineNo: 1 }]);
  });

  it("sends the lines by position and leaves out the empty texts", () => {
    const form = { ...emptyForm("2026-12-10"), gestiuneId: "g", supplierName: "Alfa", lines: renumber([{ denumire: "a", qty: "1", unitCost: "2", vatRate: "21", lineNo: 9, adaosPct: "30" }]) };
    expect(buildInput({ ...form, retailMode: false })).toEqual({
      gestiuneId: "g",
      nirDate: "2026-12-10",
      retailMode: false,
      supplierName: "Alfa",
      lines: [{ denumire: "a", qty: "1", unitCost: "2", vatRate: "21", lineNo: 1, adaosPct: "30" }],
    });
  });

  it("takes over supplier, date, invoice and lines from a proposal and keeps the rest", () => {
    const form = { ...emptyForm("2026-12-10"), gestiuneId: "g", retailMode: true, comisieReceptie: "Ion", supplierName: "Vechi" };
    const next = applyPrefill(
      form,
      { gestiuneId: "", receivedInvoiceId: "ri-1", supplierName: "Furnizor", supplierCui: null, nirDate: "2026-11-30", lines: [{ denumire: "x", qty: "1.000000", unitCost: "10", vatRate: "21", lineNo: 5 }] },
      "typed",
    );
    expect(next.gestiuneId).toBe("g");
    expect(next.retailMode).toBe(true);
    expect(next.comisieReceptie).toBe("Ion");
    expect(next.supplierName).toBe("Furnizor");
    expect(next.supplierCui).toBe("");
    expect(next.nirDate).toBe("2026-11-30");
    expect(next.receivedInvoiceId).toBe("ri-1");
    expect(next.lines[0].lineNo).toBe(1);
  });

  it("adds up the stored line texts", () => {
    const l = (valueCost: string, pretAmanunt: string) => ({ valueCost, valueAdaos: "0", valueTvaNeex: "0", pretAmanunt }) as NirLine;
    expect(lineTotals([l("123.45", "194.19"), l("0.03", "0")])).toEqual({ cost: 123.48, adaos: 0, tvaNeex: 0, amanunt: 194.19 });
  });

  it("says what finalising posts: the stocked lines' cost, and 408 only for a note without an invoice", () => {
    const l = (productId: string | null, valueCost: string) => ({ productId, valueCost }) as NirLine;
    // 0.1 + 0.2 in floating point is not 0.3: the value is summed in bani.
    const lines = [l("p1", "0.10"), l("p2", "0.20"), l(null, "50.00"), l("  ", "7.00")];
    const cases: { name: string; d: Pick<NirDocument, "receivedInvoiceId" | "retailMode">; want: ReturnType<typeof finalizeSummary> }[] = [
      { name: "by hand", d: { receivedInvoiceId: null, retailMode: false }, want: { count: 2, bani: 30, owedOn408: true, retail: false } },
      { name: "from an invoice", d: { receivedInvoiceId: "ri", retailMode: true }, want: { count: 2, bani: 30, owedOn408: false, retail: true } },
    ];
    for (const c of cases) expect(finalizeSummary(c.d, lines), c.name).toEqual(c.want);
    expect(finalizeSummary({ receivedInvoiceId: null, retailMode: false }, [l(null, "5.00")]).owedOn408).toBe(false);
  });
});
