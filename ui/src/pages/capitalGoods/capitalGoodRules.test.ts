import { expect, test } from "vitest";
import { percentOr, previewAdjustment, yearlySlice } from "./capitalGoodRules";

test.each([
  ["210000", 5, 100, 50, -21000],
  ["210000", 20, 100, 50, -5250],
  ["210000", 5, 80, 100, 8400],
  ["210000", 5, 100, 100, 0],
  ["x", 5, 100, 50, 0],
  ["210000", 0, 100, 50, 0],
  ["0.01", 5, 100, 0, 0],
])("VAT %s over %i years, %i → %i %% previews %d", (vat, years, from, to, want) => {
  expect(previewAdjustment(vat, years, from, to)).toBe(want);
});

test("the slice and the typed percentages", () => {
  expect(yearlySlice("210000", 5)).toBe(42000);
  expect(percentOr("", 100)).toBe(100);
  expect(percentOr(null, 100)).toBe(100);
  expect(percentOr("0", 100)).toBe(0);
  expect(percentOr("33.3", 100)).toBe(33.3);
});
