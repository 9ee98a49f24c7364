import { describe, expect, test } from "vitest";
import type { FixedAsset, InvoiceLineInBooks } from "../../lib/api/accounting";
import { asksBeforeBooking, assetInput, estimateStraightLine, isFixedAssetAccount, tieToLine, monthBounds, pifText, previewAssets, previewEntry, tabOf } from "./assetRules";

const base: FixedAsset = {
  id: "a",
  companyId: "c",
  assetCode: "MF-001",
  accountId: "2131",
  description: "Strung",
  valuationClass: "Corporala",
  supplierId: "0",
  supplierName: "",
  dateOfAcquisition: "2024-05-10",
  startUpDate: "2024-05-10",
  acquisitionCost: "6000.00",
  lifeMonths: 60,
  depreciationMethod: "liniara",
  depreciationPct: "0.00",
  disposalDate: null,
  active: true,
  createdAt: 0,
  updatedAt: 0,
  fiscalMethod: null,
  isNew: true,
  subgroup: null,
};

describe("the straight-line estimate", () => {
  test.each([
    ["the commissioning month charges nothing", base, 2024, 5, 0],
    ["the next month charges one", base, 2024, 6, 1],
    ["the life caps the months", base, 2031, 1, 60],
    ["a disposal stops the estimate at its month", { ...base, disposalDate: "2024-08-10" }, 2026, 1, 3],
    ["no life, nothing charged", { ...base, lifeMonths: 0 }, 2026, 1, 0],
  ])("%s", (_name, asset, y, m, charged) => {
    const e = estimateStraightLine(asset, y, m);
    expect(e.charged).toBe(charged);
    expect(e.accumulated).toBeCloseTo(charged * (asset.lifeMonths > 0 ? 100 : 0));
  });

  test("tabs: in service, fully depreciated, disposed", () => {
    expect(tabOf(base, estimateStraightLine(base, 2025, 1))).toBe("active");
    expect(tabOf(base, estimateStraightLine(base, 2030, 1))).toBe("full");
    const gone = { ...base, active: false };
    expect(tabOf(gone, estimateStraightLine(gone, 2025, 1))).toBe("disposed");
  });
});

test("the run's month, the preview and the day as written", () => {
  expect(monthBounds(2024, 2)).toEqual({ from: "2024-02-01", to: "2024-02-29" });
  expect(monthBounds(2025, 12)).toEqual({ from: "2025-12-01", to: "2025-12-31" });
  expect(previewEntry(" 2121 ")).toBe("6811 = 2812");
  expect(previewEntry("21")).toBe("6811 = 281x");
  expect(previewAssets([base], 2024, 5)).toEqual([]);
  expect(previewAssets([base], 2024, 6)).toHaveLength(1);
  expect(pifText(base)).toBe("10.05.2024");
  expect(pifText({ startUpDate: "", dateOfAcquisition: "" })).toBe("—");
});

test("the form's input", () => {
  const form = { description: " Laptop ", code: "", account: "", acqDate: "", pifDate: "2026-03-01", cost: "", life: "", method: "liniara", subgroup: "2.1", isNew: true };
  expect(assetInput(form)).toEqual({
    input: {
      assetCode: "MF",
      description: "Laptop",
      accountId: "213",
      dateOfAcquisition: "2026-03-01",
      startUpDate: "2026-03-01",
      acquisitionCost: "0",
      lifeMonths: 0,
      depreciationMethod: "liniara",
      isNew: true,
      subgroup: null,
    },
  });
  expect(assetInput({ ...form, method: "super_accelerata", life: "36" })).toMatchObject({ input: { subgroup: "2.1", lifeMonths: 36 } });
  expect(assetInput({ ...form, description: "  " })).toEqual({ error: "descRequired" });
});

const line: InvoiceLineInBooks = {
  receivedInvoiceId: "ri-1",
  invoiceRef: "UI-204",
  issueDate: "2026-02-03",
  supplierName: "Utilaje Industriale SRL",
  supplierCui: "RO18547290",
  position: 1,
  lineName: "Strung CNC",
  account: "2131",
  amount: "30000.00",
  assetId: null,
  assetCode: null,
};
const blank = { description: "", code: "", account: "213", acqDate: "", pifDate: "", cost: "", life: "30", method: "liniara", subgroup: "", isNew: true, source: "furnizor" };

describe("an asset bought on a received invoice", () => {
  test.each([
    ["2131", true],
    ["203", true],
    ["208", true],
    ["214", true],
    ["217", true],
    ["2811", false],
    ["231", false],
    ["218", false],
    ["202", false],
    ["607", false],
    ["21a", false],
    ["", false],
  ])("account %s is a fixed-asset account: %s", (code, expected) => {
    expect(isFixedAssetAccount(code)).toBe(expected);
  });

  test("the form tied to the line takes its account, supplier, cost and day, and sends the line instead of a second acquisition", () => {
    const tied = tieToLine(blank, line);
    expect(tied).toMatchObject({ account: "2131", source: "factura", supplierName: "Utilaje Industriale SRL", cost: "30000.00", description: "Strung CNC", acqDate: "2026-02-03" });
    // The commissioning day the form shows is the one stored and listed, not an empty field.
    expect(tied.pifDate).toBe("2026-02-03");
    const built = assetInput(tied);
    expect("input" in built && built.input.startUpDate).toBe("2026-02-03");
    expect(pifText({ startUpDate: "input" in built ? (built.input.startUpDate ?? "") : "", dateOfAcquisition: "2026-02-03" })).toBe("03.02.2026");
    expect("input" in built && built.input).toMatchObject({ accountId: "2131", acquisitionSource: "factura", acquisitionCost: "30000.00", receivedInvoiceId: "ri-1", receivedLinePosition: 1 });
    expect("input" in built && built.input.confirmOtherAcquisition).toBeUndefined();
    // What the user typed stays.
    expect(tieToLine({ ...blank, description: "Strung", cost: "31000.00", acqDate: "2026-02-10" }, line)).toMatchObject({ description: "Strung", cost: "31000.00", acqDate: "2026-02-10", pifDate: "2026-02-10" });
    expect(tieToLine({ ...blank, pifDate: "2026-03-01" }, line).pifDate).toBe("2026-03-01");
  });

  test.each([
    { name: "a new card from a supplier asks", values: blank, editing: false, asks: true },
    { name: "a new card with the opening balances asks", values: { ...blank, source: "preluare" }, editing: false, asks: true },
    { name: "a card tied to its line does not", values: tieToLine(blank, line), editing: false, asks: false },
    { name: "a card confirmed as another asset does not", values: { ...blank, confirmOther: true }, editing: false, asks: false },
    { name: "an edited card leaves it to the backend", values: blank, editing: true, asks: false },
  ])("$name", ({ values, editing, asks }) => {
    expect(asksBeforeBooking(values, editing)).toBe(asks);
  });

  test("a card confirmed as another asset says so to the backend", () => {
    const built = assetInput({ ...blank, description: "Strung", confirmOther: true });
    expect("input" in built && built.input.confirmOtherAcquisition).toBe(true);
  });
});
