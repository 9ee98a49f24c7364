import { describe, expect, it } from "vitest";
import { calendarSpan, displayDate, previewMonth, rateText } from "./deconturiRules";

describe("the calendar span of a delegation", () => {
  it.each([
    ["2026-03-01", "2026-03-03", 3],
    ["2026-03-05", "2026-03-05", 1],
    ["2026-03-29", "2026-03-30", 2], // across the change to summer time
    ["2026-12-30", "2027-01-02", 4],
    ["2026-03-05", "2026-03-04", null],
    ["", "2026-03-04", null],
    ["2026-02-30", "2026-03-04", null],
  ])("%s to %s is %s", (from, to, span) => {
    expect(calendarSpan(from, to)).toBe(span);
  });
});

describe("the page's values", () => {
  it("shows dates as every screen does and the allowance without empty decimals", () => {
    expect(displayDate("2026-03-05")).toBe("05.03.2026");
    expect(displayDate(null)).toBe("—");
    expect(rateText("23.00")).toBe("23");
    expect(rateText("22.50")).toBe("22,5");
    expect(previewMonth("2026-04-02")).toEqual({ year: 2026, month: 4 });
    expect(previewMonth("2026-13-01")).toBeNull();
  });
});
