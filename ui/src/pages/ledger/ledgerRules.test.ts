import { describe, expect, it } from "vitest";
import type { AccountLedger, ProfitAndLoss, TrialBalance, VatCloseResult } from "../../lib/api/types";
import {
  balanceChecks,
  bookedVatClose,
  vatPeriodBalances,
  closingFigures,
  bilantDialogValues,
  bilantEmployeesReadable,
  bilantFileName,
  synthDate,
  canSave,
  closingOf,
  dialogAmount,
  dialogProblem,
  dialogSums,
  glDate,
  isNil,
  linesToSend,
  monthRange,
  openingOf,
  pageView,
  REGISTER_PAGE_SIZE,
  typeSide,
  vatChip,
  vatDueDate,
  vatNotice,
  type DialogLine,
  documentInWords,
} from "./ledgerRules";

describe("the month and its dates", () => {
  it.each([
    [{ year: 2025, month: 3 }, "2025-03-01", "2025-03-31"],
    [{ year: 2024, month: 2 }, "2024-02-01", "2024-02-29"],
    [{ year: 2025, month: 2 }, "2025-02-01", "2025-02-28"],
    [{ year: 2025, month: 4 }, "2025-04-01", "2025-04-30"],
    [{ year: 2025, month: 12 }, "2025-12-01", "2025-12-31"],
  ])("%o runs from %s to %s", (month, from, to) => {
    expect(monthRange(month)).toEqual({ periodFrom: from, periodTo: to });
  });

  it.each([
    ["2025-03-05", "05.03.2025"],
    ["2025-05-31T10:00:00", "31.05.2025"],
    ["2026-01-25", "25.01.2026"],
    ["", "—"],
    ["martie", "martie"],
    ["2025-13-01", "2025-13-01"],
  ])("%j is shown as %j", (value, shown) => {
    expect(glDate(value)).toBe(shown);
  });

  it("the VAT of December falls due on 25 January of the next year", () => {
    expect(glDate(vatDueDate({ year: 2025, month: 12 }))).toBe("25.01.2026");
    expect(vatDueDate({ year: 2025, month: 3 })).toBe("2025-04-25");
  });

  it("amounts below half a ban show as a dash", () => {
    expect([isNil("0.00"), isNil("0.004"), isNil("-0.004"), isNil("0.005"), isNil("-0.01")]).toEqual([true, true, true, false, false]);
  });
});

describe("the journal register", () => {
  it("250 rows make three pages; page 3 shows rows 201–250 with buttons 1, 2, 3", () => {
    expect(pageView(250, 3, REGISTER_PAGE_SIZE)).toEqual({ page: 3, pages: 3, first: 201, last: 250, buttons: [1, 2, 3] });
    expect(pageView(250, 9, REGISTER_PAGE_SIZE).page).toBe(3);
    expect(pageView(0, 1, REGISTER_PAGE_SIZE)).toEqual({ page: 1, pages: 1, first: 0, last: 0, buttons: [1] });
    expect(pageView(1000, 7, REGISTER_PAGE_SIZE).buttons).toEqual([5, 6, 7, 8, 9]);
    expect(pageView(1000, 10, REGISTER_PAGE_SIZE).buttons).toEqual([6, 7, 8, 9, 10]);
  });
});

describe("the trial balance's four equalities", () => {
  const tb = (over: Partial<TrialBalance>): TrialBalance => ({
    rows: [],
    totalOpeningDebit: "150.00",
    totalOpeningCredit: "150.00",
    totalPeriodDebit: "1000000.10",
    totalPeriodCredit: "1000000.10",
    totalTotalDebit: "1000150.10",
    totalTotalCredit: "1000150.10",
    totalClosingDebit: "0.00",
    totalClosingCredit: "0.00",
    balanced: true,
    ...over,
  });

  it("each pair is checked on its own, by the page and not by `balanced`", () => {
    expect(balanceChecks(tb({}))).toEqual([true, true, true, true]);
    expect(balanceChecks(tb({ totalPeriodCredit: "1000000.09", balanced: true }))).toEqual([true, false, true, true]);
    expect(balanceChecks(tb({ totalClosingDebit: "0.01" }))).toEqual([true, true, true, false]);
  });
});

describe("ledger cards", () => {
  const ledger = (over: Partial<AccountLedger>): AccountLedger => ({
    accountCode: "401",
    accountName: "Furnizori",
    openingDebit: "0.00",
    openingCredit: "0.00",
    entries: [],
    totalDebit: "0.00",
    totalCredit: "0.00",
    closingDebit: "0.00",
    closingCredit: "0.00",
    ...over,
  });

  it("a balance reads as the debit with D, else the credit with C, else 0", () => {
    expect(openingOf(ledger({}))).toBe("0");
    expect(openingOf(ledger({ openingCredit: "150.00" }))).toBe("150,00 C");
    expect(openingOf(ledger({ openingDebit: "1234.5" }))).toBe("1.234,50 D");
    expect(closingOf(ledger({ closingDebit: "10.00" }))).toBe("10,00 D");
  });
});

describe("VAT settlement notices", () => {
  const vat = (over: Partial<VatCloseResult>): VatCloseResult => ({
    collected: "0.00",
    deductible: "0.00",
    netVat: "0.00",
    dePlata: "0.00",
    deRecuperat: "0.00",
    entryDate: "2025-03-31",
    posted: true,
    ...over,
  });

  it.each([
    [vat({ posted: false }), "gl.notify.vatNothing", undefined, "nothingToSettle"],
    [vat({ dePlata: "700.00" }), "gl.notify.vatPay", "700,00", "run"],
    [vat({ deRecuperat: "120.00" }), "gl.notify.vatRecover", "120,00", "run"],
    [vat({ collected: "50.00", deductible: "50.00" }), "gl.notify.vatZero", undefined, "run"],
  ])("%o → %s", (result, key, amount, chip) => {
    expect(vatNotice(result)).toEqual(amount === undefined ? { key } : { key, amount });
    expect(vatChip(result)).toBe(chip);
  });

  it("before a run the chip says not run", () => {
    expect(vatChip(null)).toBe("notRun");
  });
});

describe("the manual-journal dialog", () => {
  const line = (accountCode: string, debit: string, credit: string, key = 0): DialogLine => ({ key, accountCode, debit, credit });

  it.each([
    ["12,5", 12.5],
    ["12.50", 12.5],
    [" 7 ", 7],
    ["", 0],
    ["abc", 0],
    ["-5", 0],
    ["1,2,3", 0],
  ])("the amount %j counts as %d", (text, value) => {
    expect(dialogAmount(text)).toBe(value);
  });

  it("12,5 against 12.50 balances and is sent as typed", () => {
    const lines = [line("5121", "12,5", ""), line("411", "", "12.50")];
    expect(dialogSums(lines)).toMatchObject({ debit: 12.5, credit: 12.5, balanced: true });
    expect(canSave(lines, false)).toBe(true);
    expect(linesToSend(lines)).toEqual([
      { accountCode: "5121", debit: "12,5", credit: "" },
      { accountCode: "411", debit: "", credit: "12.50" },
    ]);
  });

  it("tenths add up exactly and a difference shows as unbalanced", () => {
    expect(dialogSums([line("a", "0.1", ""), line("b", "0.2", ""), line("c", "", "0.3")]).balanced).toBe(true);
    const off = dialogSums([line("a", "100", ""), line("b", "", "99.99")]);
    expect(off.balanced).toBe(false);
    expect(off.diff).toBeCloseTo(0.01, 10);
    expect(dialogSums([line("a", "", ""), line("b", "", "")]).balanced).toBe(false);
  });

  it("save stays off while a line has no account or while saving", () => {
    expect(canSave([line("5121", "100", ""), line("", "", "100")], false)).toBe(false);
    expect(canSave([line("5121", "100", ""), line("411", "", "100")], true)).toBe(false);
  });

  it("emptying one side empties the other; typing keeps it", () => {
    const l = line("5121", "5", "3");
    expect(typeSide(l, "debit", "")).toMatchObject({ debit: "", credit: "" });
    expect(typeSide(l, "debit", "6")).toMatchObject({ debit: "6", credit: "3" });
    expect(typeSide(l, "credit", "")).toMatchObject({ debit: "", credit: "" });
  });

  it.each([
    ["", [line("a", "1", ""), line("b", "", "1")], "gl.nc.modal.errorMinLines"],
    ["2025-03-05", [line("a", "1", "")], "gl.nc.modal.errorMinLines"],
    ["2025-03-05", [line("a", "1", ""), line("", "", "1")], "gl.nc.modal.errorNoAccount"],
    ["2025-03-05", [line("a", "1", "1"), line("b", "", "1")], "gl.nc.modal.errorBothSides"],
    ["2025-03-05", [line("a", "1", ""), line("b", "", "")], "gl.nc.modal.errorDebitOrCredit"],
    ["2025-03-05", [line("a", "1", ""), line("b", "", "2")], "gl.nc.modal.errorUnbalanced"],
    ["2025-03-05", [line("a", "1", ""), line("b", "", "1")], null],
  ])("date %j with %o → %s", (date, lines, problem) => {
    expect(dialogProblem(date, lines)).toBe(problem);
  });
});

describe("the financial-statements tab", () => {
  it.each([
    ["2024-12-31", "31.12.2024"],
    ["2025-03-01", "01.03.2025"],
    ["2024-02-29", "29.02.2024"],
    ["2025-13-01", "2025-13-01"],
    ["abc", "abc"],
  ])("synthesis date %s → %s", (periodTo, shown) => {
    expect(synthDate(periodTo)).toBe(shown);
  });

  it("names the file by the year", () => {
    expect(bilantFileName(2025)).toBe("bilant-2025.xml");
  });

  it.each([
    [{ caen: " 6201 ", employees: "", form: "auto", prior: "" }, { caen: "6201", avgEmployees: null, formOverride: null, priorYearForm: null }],
    [{ caen: "6201", employees: " 8 ", form: "BL", prior: "UU" }, { caen: "6201", avgEmployees: 8, formOverride: "BL", priorYearForm: "UU" }],
    [{ caen: "6201", employees: "x", form: "BS", prior: "BS" }, { caen: "6201", avgEmployees: null, formOverride: "BS", priorYearForm: "BS" }],
    [{ caen: "6201", employees: "2.5", form: "auto", prior: "" }, { caen: "6201", avgEmployees: 2.5, formOverride: null, priorYearForm: null }],
    [{ caen: "620", employees: "", form: "auto", prior: "" }, null],
    [{ caen: "62A1", employees: "", form: "auto", prior: "" }, null],
    [{ caen: "62011", employees: "", form: "auto", prior: "" }, null],
  ] as const)("dialog %o sends %o", (input, sent) => {
    expect(bilantDialogValues({ ...input })).toEqual(sent);
  });

  // The command reads the average as a whole number: a fraction or a text would be refused in its
  // decoder's English ("invalid type: floating point `2.5`, expected u32"), so the dialog refuses
  // it first, in the field's words, and sends nothing.
  it.each([
    ["", true],
    [" 8 ", true],
    ["0", true],
    ["1000000", true],
    ["2.5", false],
    ["2,5", false],
    ["x", false],
    ["1000001", false],
    ["99999999999", false],
  ])("takes %o as an average number of employees: %s", (employees, readable) => {
    expect(bilantEmployeesReadable({ caen: "6201", employees, form: "auto", prior: "" })).toBe(readable);
  });
});

describe("the closing cards' figures", () => {
  const pnl = (incomeTaxEstimated: boolean): ProfitAndLoss => ({
    periodFrom: "2026-12-01",
    periodTo: "2026-12-31",
    taxRegime: "micro",
    revenueLines: [],
    expenseLines: [],
    operatingRevenue: "19935.26",
    cifraAfaceri: "15900.00",
    financialRevenue: "0.00",
    totalRevenue: "19935.26",
    operatingExpense: "12922.52",
    financialExpense: "0.00",
    totalExpense: "12922.52",
    grossResult: "7012.74",
    incomeTax: "159.00",
    incomeTaxEstimated,
    microTaxBase: "15900.00",
    netResult: "6853.74",
    closingEntries: [],
  });

  it.each([
    // An estimate is in no journal: the closing moves revenues less expenses, 7.012,74.
    [true, 19935.26, 12922.52, 7012.74],
    // Booked (698 = 4418), the tax is an expense the closing moves too.
    [false, 19935.26, 13081.52, 6853.74],
  ])("tax estimated %s: revenues %d, expenses %d, result %d, the one adding up", (estimated, revenues, expenses, result) => {
    const f = closingFigures(pnl(estimated));
    expect(f).toEqual({ revenues, expenses, result });
    expect(Math.round((f.revenues - f.expenses) * 100) / 100).toBe(f.result);
  });

  const tb = (rows: [string, string, string][]): TrialBalance =>
    ({
      rows: rows.map(([accountCode, periodDebit, periodCredit]) => ({ accountCode, periodDebit, periodCredit })),
    }) as unknown as TrialBalance;

  it("reads the month's booked VAT closing from its journal, for a page opened after the run", () => {
    const without = tb([["4427", "0.00", "1900.00"], ["4426", "760.00", "0.00"], ["4111", "11900.00", "0.00"]]);
    const all = tb([["4427", "1900.00", "1900.00"], ["4426", "760.00", "760.00"], ["4423", "0.00", "1140.00"], ["4111", "11900.00", "0.00"]]);
    expect(bookedVatClose(all, without, "2026-12-31")).toEqual({
      collected: "1900.00",
      deductible: "760.00",
      netVat: "1140.00",
      dePlata: "1140.00",
      deRecuperat: "0.00",
      entryDate: "2026-12-31",
      posted: true,
    });
    expect(vatChip(bookedVatClose(all, without, "2026-12-31"))).toBe("run");
    expect(bookedVatClose(without, without, "2026-12-31")).toBeNull();
  });

  it("gives the period's 4427 and 4426 balances before the closing is run, its own journal left out", () => {
    // The month's sales VAT 1.407,00 less 210,00 of an advance taken back; deductible 1.680,00
    // less a 0,50 return; 4111 not VAT.
    const without = tb([["4427", "210.00", "1407.00"], ["4426", "1680.50", "0.50"], ["4111", "6897.00", "0.00"]]);
    expect(vatPeriodBalances(without)).toEqual({ collected: "1197.00", deductible: "1680.00" });
    expect(vatPeriodBalances(tb([["4111", "100.00", "0.00"]]))).toEqual({ collected: "0.00", deductible: "0.00" });
  });
});

describe("a register line's document", () => {
  it.each([
    ["VANZARI MLN-1200", "Vânzări MLN-1200"],
    ["CUMPARARI LV-611", "Cumpărări LV-611"],
    ["STOCURI NIR 1", "Stocuri NIR 1"],
    ["BANCA OP-7", "Bancă OP-7"],
    ["CASA CH-1", "Casă CH-1"],
    ["MIJLOACE_FIXE MF-1", "Mijloace fixe MF-1"],
    ["VANZARI", "Vânzări"],
    ["VANZARIX 12", "VANZARIX 12"],
    ["Factura 12", "Factura 12"],
  ])("%s reads %s", (stored, shown) => {
    expect(documentInWords(stored)).toBe(shown);
  });
});
