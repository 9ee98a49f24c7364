import { describe, expect, test } from "vitest";
import { digitsOnly, distributionCount, incomeYearFrom, nonResidentCount } from "./dividendRules";

describe("dividends page rules", () => {
  test("the head counts distributions in Romanian", () => {
    expect([0, 1, 2].map(distributionCount)).toEqual(["0 distribuiri", "1 distribuire", "2 distribuiri"]);
  });
  test("non-residents of any year are counted", () => {
    expect(nonResidentCount([{ beneficiaryResident: true }, { beneficiaryResident: false }, { beneficiaryResident: false }])).toBe(2);
  });
  test("a year field that is emptied or only zeros keeps the previous year", () => {
    expect(incomeYearFrom("", 2025)).toBe(2025);
    expect(incomeYearFrom("000", 2025)).toBe(2025);
    expect(incomeYearFrom("2024", 2025)).toBe(2024);
    expect(incomeYearFrom("20a2", 2025)).toBe(202);
  });
  test("CNP fields keep digits only", () => {
    expect(digitsOnly(" 180-0101 12345a0")).toBe("1800101123450");
  });
});
