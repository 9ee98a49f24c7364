import { describe, expect, test } from "vitest";
import type { FixedAsset } from "../../lib/api/accounting";
import { assetInput, estimateStraightLine, monthBounds, pifText, previewAssets, previewEntry, tabOf } from "./assetRules";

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
