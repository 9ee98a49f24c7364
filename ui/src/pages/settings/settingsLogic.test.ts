import { describe, expect, test } from "vitest";
import { anafRestBase, invoiceNumbers, preferenceOf, toggledQuietHours } from "./settingsLogic";

describe("settings rules", () => {
  test("ANAF environment address", () => {
    expect(anafRestBase(true)).toBe("https://api.anaf.ro/test/FCTEL/rest/");
    expect(anafRestBase(false)).toBe("https://api.anaf.ro/prod/FCTEL/rest/");
  });

  test.each([
    [7, "0007", "0008"],
    [0, "0000", "0001"],
    [9999, "9999", "10000"],
    [undefined, "0000", "0001"],
  ])("last invoice number %j", (value, last, next) => {
    expect(invoiceNumbers(value)).toEqual({ last, next });
  });

  test.each([
    ["inapp", "inapp"],
    ["off", "off"],
    ["os", "os"],
    [null, "os"],
    ["loud", "os"],
  ])("preference %j shows %s", (stored, shown) => {
    expect(preferenceOf(stored)).toBe(shown);
  });

  test("quiet hours: two presses write 1 then 0", () => {
    const first = toggledQuietHours(null);
    expect(first).toBe("1");
    expect(toggledQuietHours(first)).toBe("0");
  });
});
