import { describe, expect, test } from "vitest";
import { formatNumberText, numberToPlain, plainToNumber, readAmountText, readNumberText } from "./numberText";

describe("reading a typed number", () => {
  test.each([
    // the Romanian form
    ["4.250,50", "4250.50"],
    ["4,9752", "4.9752"],
    ["1.234,56", "1234.56"],
    ["1.234.567,8", "1234567.8"],
    ["1.234.567", "1234567"],
    ["1 234,56", "1234.56"],
    ["1\u00a0234\u00a0567", "1234567"],
    ["0,5", "0.5"],
    [",5", "0.5"],
    ["1,234", "1.234"],
    // the plain form
    ["1234.56", "1234.56"],
    ["25.5", "25.5"],
    ["0.123", "0.123"],
    ["1234.567", "1234.567"],
    ["4.25050", "4.25050"],
    ["42", "42"],
    ["007", "7"],
    // the English grouping, which cannot be read two ways
    ["1,234.56", "1234.56"],
    // signs and typing in progress
    ["-12,5", "-12.5"],
    ["\u22123", "-3"],
    ["+3", "3"],
    ["-0", "0"],
    ["5,", "5"],
    ["  7,25  ", "7.25"],
  ])("%j reads as %s", (typed, value) => {
    expect(readNumberText(typed)).toEqual({ kind: "ok", value });
  });

  test.each([
    ["1.234", "1234", "1,234"],
    ["12.345", "12345", "12,345"],
    ["-999.000", "-999000", "-999,000"],
  ])("%j could be either of two numbers and is refused", (typed, thousands, decimal) => {
    expect(readNumberText(typed)).toEqual({ kind: "ambiguous", thousands, decimal });
  });

  test.each(["abc", "1,2,3", "1,234,567", "1.23.456", "1.234,5,6", "12 34", "1 234.567.8", "1e5", "1.2.3", "-", ".", "1,234.567,8", "4.250,50 lei", "1'234", "0.123.456"])(
    "%j is not a number",
    (typed) => {
      expect(readNumberText(typed)).toEqual({ kind: "invalid" });
    },
  );

  test("empty text is empty", () => {
    expect(readNumberText("   ")).toEqual({ kind: "empty" });
  });
});

describe("reading a typed sum of lei", () => {
  // At most two decimals: a dot before three digits groups thousands; everything else reads as above.
  test.each([
    ["4.325", "4325"],
    ["6.500", "6500"],
    ["4.050,50", "4050.50"],
    ["4050,50", "4050.50"],
    ["4050.50", "4050.50"],
    ["1.234.567", "1234567"],
    ["12.5", "12.5"],
  ])("%j reads as %s", (typed, value) => {
    expect(readAmountText(typed)).toEqual({ kind: "ok", value });
  });

  test.each(["5000 lei", "4,325,1", "abc"])("%j is not a sum", (typed) => {
    expect(readAmountText(typed)).toEqual({ kind: "invalid" });
  });
});

describe("showing a value in the Romanian form", () => {
  test.each([
    ["4250.5", { minDecimals: 2 }, "4.250,50"],
    ["4.9752", {}, "4,9752"],
    ["1234567.891", {}, "1.234.567,891"],
    ["-1234.5", { minDecimals: 2 }, "-1.234,50"],
    ["1234", {}, "1234"],
    ["123456", {}, "123456"],
    ["1234567", {}, "1.234.567"],
    ["1234.56", { grouped: false }, "1234,56"],
    ["0012", {}, "12"],
    ["300.0000", { minDecimals: 2 }, "300,00"],
    ["4.9750", {}, "4,975"],
    ["", {}, ""],
  ] as const)("%j %j → %j", (value, options, shown) => {
    expect(formatNumberText(value, options)).toBe(shown);
  });

  test("a number is written without binary run-off or exponent", () => {
    expect(formatNumberText(25.5)).toBe("25,5");
    expect(numberToPlain(1e-7)).toBe("0.0000001");
    expect(formatNumberText(0.000025)).toBe("0,000025");
  });

  test("what is shown reads back as the same value", () => {
    for (const value of ["4250.50", "4.9752", "1234", "123456", "1234567", "1.234", "0.001", "1234567.8", "-12345"]) {
      for (const grouped of [true, false]) {
        const shown = formatNumberText(value, { grouped });
        const reading = readNumberText(shown);
        expect(reading.kind === "ok" && Number(reading.value), `${value} shown as ${shown}`).toBe(Number(value));
      }
    }
  });
});

describe("plain text as a number", () => {
  test.each([
    ["4250.50", 0, 4250.5],
    ["", 0, 0],
    ["", 1, 1],
    ["x", 0, Number.NaN],
  ])("%j (empty %d) → %d", (value, empty, number) => {
    expect(plainToNumber(value, empty)).toBe(number);
  });
  test("a refused field is NaN", () => expect(plainToNumber(null)).toBeNaN());
});
