import { describe, expect, it } from "vitest";
import { emptyTransferForm, listDate, locationText, qty3, slipNumber, transferInput } from "./transferRules";

describe("transfer slip rules", () => {
  it("numbers a slip without reference by the last eight hex digits of its id", () => {
    // Two ids made the same day share their first eight digits; the last eight tell them apart.
    expect(slipNumber({ id: "0193f3a2-7c4e-7a10-8b2c-5d6e7f8a9b0c", transferRef: null })).toBe("7F8A9B0C");
    expect(slipNumber({ id: "0193f3a2-7c4e-7a10-8b2c-5d6e12345678", transferRef: null })).toBe("12345678");
    expect(slipNumber({ id: "x", transferRef: "BON-001" })).toBe("BON-001");
  });

  it("writes quantities with three decimals and days as DD.MM.YYYY", () => {
    expect(qty3("1.123456")).toBe("1,123");
    expect(qty3("1500")).toBe("1.500,000");
    expect(listDate("2026-12-10")).toBe("10.12.2026");
    expect(listDate("ieri")).toBe("ieri");
  });

  it("sends the quantity as typed and leaves out an empty reference and notes", () => {
    const form = { ...emptyTransferForm("2026-12-16"), productId: "p", fromGestiuneId: "a", toGestiuneId: "b", qty: "2.5" };
    expect(transferInput(form)).toEqual({ productId: "p", fromGestiuneId: "a", toGestiuneId: "b", transferDate: "2026-12-16", qty: "2.5" });
    expect(transferInput({ ...form, transferRef: "BON-1", notes: "n" })).toMatchObject({ transferRef: "BON-1", notes: "n" });
  });

  it("names a location by its name and code, or by its id once it is gone", () => {
    expect(locationText([{ id: "g", cod: "MAG", denumire: "Magazin" }], "g")).toBe("Magazin (MAG)");
    expect(locationText([], "g-old")).toBe("g-old");
  });
});
