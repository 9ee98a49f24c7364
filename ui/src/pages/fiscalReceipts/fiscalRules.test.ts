import { describe, expect, it } from "vitest";
import { directRevenue, localToday, vatSumMatches, zDate, zTotal } from "./fiscalRules";

describe("Z report rules", () => {
  it("writes days in the product's date form", () => {
    expect(zDate("2026-03-05")).toBe("05.03.2026");
    expect(zDate("")).toBe("—");
  });
  it("takes today's date from Romania's calendar", () => {
    // 00:30 in Bucharest on 16 December is the 16th, whatever UTC or the computer's zone says.
    expect(localToday(new Date(Date.UTC(2026, 11, 15, 22, 30)))).toBe("2026-12-16");
  });
  it("adds the means of payment into the total text", () => {
    expect(zTotal("100.00", "23.45", "0.00")).toBe("123.45");
    // The fields hand over plain text; the sum is exact, not a float's.
    expect(zTotal("1210.50", "605", "")).toBe("1815.50");
    expect(zTotal("0.1", "0.2", "0")).toBe("0.30");
    expect(zTotal("100.00", null, "0")).toBeNull();
  });
  it("lets a VAT breakdown within one ban of the total be saved", () => {
    expect(vatSumMatches([{ baza: "100.00", tva: "21.008" }], "121.00")).toBe(true);
    expect(vatSumMatches([{ baza: "100.00", tva: "21.02" }], "121.00")).toBe(false);
    expect(directRevenue("121.00", [{ amount: "130.00" }])).toBeCloseTo(-9);
  });
  it("sums the VAT lines as their fields read them, and never matches while one is refused", () => {
    // Exact: three lines of 0,10 + 0,00 make 0,30, not 0,30000000000000004.
    const tenth = { baza: "0.10", tva: "0" };
    expect(vatSumMatches([tenth, tenth, tenth], "0.30")).toBe(true);
    expect(vatSumMatches([{ baza: "1210.50", tva: "" }, { baza: "605", tva: "0" }], "1815.50")).toBe(true);
    expect(vatSumMatches([{ baza: null, tva: "21.00" }], "21.00")).toBe(false);
    expect(vatSumMatches([{ baza: "100.00", tva: null }], "100.00")).toBe(false);
  });
});
