import { describe, expect, it, vi } from "vitest";
import { adjustmentFigure, exportAskingFirst, balance, d300DialogChecks, declaredRange, dukVerdict, openPeriodQuestion, periodNotOver, dueD100, dueD101, dueD300, dueSaft, formatDue, intrastatLevel, officialFileName, returnState } from "./declarationRules";

describe("the declared period of a return", () => {
  it.each([
    ["L", 5, "2026-05-01", "2026-05-31", "d300-2026-05.xml"],
    ["T", 5, "2026-04-01", "2026-06-30", "d300-2026-06.xml"],
    ["S", 7, "2026-07-01", "2026-12-31", "d300-2026-12.xml"],
    ["S", 6, "2026-01-01", "2026-06-30", "d300-2026-06.xml"],
    ["A", 3, "2026-01-01", "2026-12-31", "d300-2026-12.xml"],
  ] as const)("%s in month %i", (type, month, from, to, name) => {
    const r = declaredRange(type, 2026, month);
    expect(r).toEqual({ from, to });
    expect(officialFileName(r)).toBe(name);
  });
});

describe("due dates", () => {
  it("December rolls into January", () => {
    expect(formatDue(dueD300(2026, 12))).toBe("25.01.2027");
    expect(formatDue(dueSaft(2026, 12))).toBe("31.01.2027");
    expect(formatDue(dueD100(2026, 11))).toBe("25.01.2027");
    expect(formatDue(dueD300(2026, 3))).toBe("25.04.2026");
  });
  it("the yearly return moves to March after 2025's income", () => {
    expect(formatDue(dueD101(2026))).toBe("25.06.2026");
    expect(formatDue(dueD101(2027))).toBe("25.03.2027");
  });
});

describe("figures sent and shown", () => {
  it("rounds adjustments halves upwards and sends 0 as null", () => {
    expect(adjustmentFigure("12.5")).toBe(13);
    expect(adjustmentFigure("-12.5")).toBe(-12);
    expect(adjustmentFigure("0")).toBeNull();
    expect(adjustmentFigure("abc")).toBeNull();
  });
  it("balances collected against the typed deductible", () => {
    expect(balance("2000.00", "1200.50")).toBeCloseTo(799.5);
    expect(balance("100", "")).toBe(100);
  });
  it("takes the worse Intrastat flow", () => {
    expect(intrastatLevel(undefined, undefined)).toBeNull();
    expect(intrastatLevel("ok", "approaching")).toBe("approaching");
    expect(intrastatLevel("exceeded", "ok")).toBe("exceeded");
    expect(intrastatLevel("ok", "ok")).toBe("ok");
  });
});

describe("an official export's answer", () => {
  it("says what the validator said, never valid after its errors", () => {
    expect(dukVerdict({ dukAvailable: true, dukPassed: true })).toBe("valid");
    expect(dukVerdict({ dukAvailable: true, dukPassed: false })).toBe("errors");
    expect(dukVerdict({ dukAvailable: false, dukPassed: false })).toBe("absent");
  });
  it("asks before filing a period that has not ended", () => {
    const issue = { code: "PERIOADA_NEINCHEIATA", message: "Perioada nu s-a încheiat.", hint: "Confirmați." };
    expect(openPeriodQuestion([{ code: "DUK", message: "x", hint: "y" }, issue])).toBe("Perioada nu s-a încheiat. Confirmați.");
    expect(openPeriodQuestion([{ code: "DUK", message: "x", hint: "y" }])).toBeNull();
    expect(periodNotOver("2026-12-31", "2026-12-31")).toBe(true);
    expect(periodNotOver("2026-11-30", "2026-12-01")).toBe(false);
  });
});

describe("an export that files a month not over yet", () => {
  // The export's own question, as D112 answers it on 15 December.
  const question = {
    severity: "warning",
    code: "PERIOADA_NEINCHEIATA",
    message:
      "Perioada declarată se încheie pe 31.12.2026 și nu s-a încheiat încă. Exportul înregistrează declarația D112 ca depusă și " +
      "blochează luna decembrie 2026: niciun document și nicio notă contabilă a lunii (facturi emise și primite, plăți, stocuri, " +
      "salarii, amortizare, note contabile) nu mai pot fi adăugate, modificate sau postate până la deblocarea ei.",
    hint: "Confirmați dacă doriți să o depuneți acum.",
  };
  const asked = { written: false, issues: [question] };
  const filed = { written: true, issues: [] };

  it("puts the export's question in its words and files with the yes", async () => {
    const send = vi.fn(async (yes: boolean) => (yes ? filed : asked));
    const ask = vi.fn(async () => true);
    expect(await exportAskingFirst(send, ask)).toBe(filed);
    expect(ask).toHaveBeenCalledWith(`${question.message} ${question.hint}`);
    expect(send.mock.calls).toEqual([[false], [true]]);
  });

  it("files nothing when the user says no", async () => {
    const send = vi.fn(async (yes: boolean) => (yes ? filed : asked));
    expect(await exportAskingFirst(send, async () => false)).toBeNull();
    expect(send.mock.calls).toEqual([[false]]);
  });

  it("asks nothing of a month that has ended or of the validator's refusal", async () => {
    const refused = { written: false, issues: [{ code: "DUK", message: "Eroare", hint: "" }] };
    for (const answer of [filed, refused]) {
      const ask = vi.fn(async () => true);
      expect(await exportAskingFirst(async () => answer, ask)).toBe(answer);
      expect(ask).not.toHaveBeenCalled();
    }
  });
});

describe("the D300 dialog's checks", () => {
  const base = { numeDeclar: "Popescu", prenumeDeclar: "Ana", caen: "6201", proRata: 100 };
  it.each([
    [{}, true, false],
    [{ numeDeclar: " " }, false, false],
    [{ caen: " 6201 " }, true, false],
    [{ caen: "620" }, false, true],
    [{ caen: "62A1" }, false, true],
    [{ caen: "" }, false, false],
    [{ proRata: 0 }, true, false],
    [{ proRata: 100.5 }, false, false],
    [{ proRata: -1 }, false, false],
    [{ proRata: Number.NaN }, false, false],
  ] as const)("%o → valid %s, CAEN message %s", (patch, valid, caenWrong) => {
    const c = d300DialogChecks({ ...base, ...patch });
    expect(c.valid).toBe(valid);
    expect(c.caenWrong).toBe(caenWrong);
  });
});

describe("what a return's card says of its month", () => {
  const filings = [
    { kind: "D300", period: "2026-12", anafStatus: "EXPORTED" },
    { kind: "SAFT", period: "2026-11", anafStatus: "REJECTED" },
    { kind: "D300", period: "2026-11", anafStatus: "ACCEPTED" },
  ];
  it.each([
    // Computed or not, a month not filed yet is to file, as every card of the page says.
    ["D300 not computed yet", { form: "D300", month: 10 }, { state: "toFile" }],
    ["D394 of the same month", { form: "D394", month: 10 }, { state: "toFile" }],
    ["D300 filed", { form: "D300", month: 12 }, { state: "filed", status: "EXPORTED" }],
    ["D394 of a month whose D300 is filed", { form: "D394", month: 12 }, { state: "toFile" }],
    ["the audit file refused", { form: "SAFT", month: 11 }, { state: "filed", status: "REJECTED" }],
    ["D300 outside the VAT register", { form: "D300", month: 10, vatPayer: false }, { state: "notFiled", reason: "notVatPayer" }],
    ["D394 outside the VAT register", { form: "D394", month: 10, vatPayer: false }, { state: "notFiled", reason: "notVatPayer" }],
    ["D390 outside the VAT register", { form: "D390", month: 10, vatPayer: false }, { state: "toFile" }],
    // Art. 325 Cod fiscal: the statement of a month with no intra-Community operation is not filed.
    ["D390 of a month with no intra-Community operation", { form: "D390", month: 10, operations: 0 }, { state: "notFiled", reason: "noEuOperations" }],
    ["D390 of a month with one", { form: "D390", month: 10, operations: 2 }, { state: "toFile" }],
    ["D390 not read yet", { form: "D390", month: 10 }, { state: "toFile" }],
    ["D390 of a company outside the VAT register without a special code", { form: "D390", month: 10, failure: "Compania nu are cod special de TVA." }, { state: "notComputed", reason: "Compania nu are cod special de TVA." }],
    ["a failed computation, with its reason", { form: "D300", month: 10, failure: "Perioadă invalidă." }, { state: "notComputed", reason: "Perioadă invalidă." }],
    ["a filed month whatever the last computation", { form: "D300", month: 11, failure: "Perioadă invalidă." }, { state: "filed", status: "ACCEPTED" }],
  ] as const)("%s", (_name, o, want) => {
    expect(returnState({ year: 2026, filings, ...o })).toEqual(want);
  });
});
