import { describe, expect, it } from "vitest";
import { AVATAR_COLOURS, companyColour, companyInitials } from "./companyAvatar";

describe("a company's avatar", () => {
  it.each([
    ["Mobila Brad Producție SRL", "MB"],
    ["Magazin Lânii SRL", "ML"],
    ["S.C. Ștand Expo S.R.L.", "ȘE"],
    ["Dacia SA", "D"],
    ["Popescu Ion PFA", "PI"],
    ["SRL", "S"],
    ["  ", "—"],
  ])("%s reads %s", (name, want) => {
    expect(companyInitials(name)).toBe(want);
  });

  it("two companies whose names begin with the same letter read apart", () => {
    expect(companyInitials("Mobila Brad Producție SRL")).not.toBe(companyInitials("Magazin Lânii SRL"));
  });

  it("takes its colour from the CUI, with or without RO, the same wherever it is drawn", () => {
    expect(companyColour("RO12345674")).toBe(companyColour("12345674"));
    expect(AVATAR_COLOURS).toContain(companyColour("RO12345674"));
    // The colours of a few neighbouring codes are not all one.
    const colours = new Set(["12345674", "10079207", "18547290", "16341004", "40000001"].map(companyColour));
    expect(colours.size).toBeGreaterThan(1);
    // Two companies kept side by side whose names both begin with M are drawn in two colours.
    expect(companyColour("RO18547290")).not.toBe(companyColour("RO12345674"));
  });
});
