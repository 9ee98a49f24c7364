import { describe, expect, it } from "vitest";
import { REPORT_VIEWS, validateReportsSearch } from "../../routes";
import { monthBounds } from "../../lib/months";
import { TAB_LABEL_KEYS, monthSlices } from "./frame";
import ro from "../../locales/ro/reports.json";
import en from "../../locales/en/reports.json";

describe("reports frame", () => {
  it.each([
    [2028, 2, "2028-02-01", "2028-02-29"],
    [2026, 2, "2026-02-01", "2026-02-28"],
    [2026, 12, "2026-12-01", "2026-12-31"],
    [2025, 4, "2025-04-01", "2025-04-30"],
  ])("month %i-%i runs from %s to %s", (y, m, from, to) => {
    expect(monthBounds(y, m)).toEqual({ dateFrom: from, dateTo: to });
  });

  it("hands the tabs the month's bounds and the counts the backend answered, none yet being 0", () => {
    expect(monthSlices({ all: 5, counted: 3 }, 2026, 3)).toEqual({ dateFrom: "2026-03-01", dateTo: "2026-03-31", monthCount: 5, countedCount: 3 });
    expect(monthSlices(undefined, 2028, 2)).toEqual({ dateFrom: "2028-02-01", dateTo: "2028-02-29", monthCount: 0, countedCount: 0 });
  });

  it("keeps a view only when it names a tab exactly", () => {
    expect(validateReportsSearch({ view: "aging" })).toEqual({ view: "aging" });
    expect(validateReportsSearch({ view: "TVA" })).toEqual({});
    expect(validateReportsSearch({ view: "nope" })).toEqual({});
  });

  it("lists the tabs in the tab bar's order, the VAT declarations after D100", () => {
    expect(REPORT_VIEWS).toEqual([
      "tva", "etva", "d390", "d394", "d101", "d100", "D301", "D700", "D710", "salariu", "saft", "sales-journal",
      "purchase-journal", "accounting-export", "aging",
    ]);
  });

  it("labels every tab in both languages", () => {
    for (const v of REPORT_VIEWS) {
      const key = TAB_LABEL_KEYS[v].replace("reports.tabs.", "") as keyof typeof ro.tabs;
      expect(ro.tabs[key], v).toBeTruthy();
      expect(en.tabs[key], v).toBeTruthy();
    }
    expect(ro.tabs.salary).toBe("Salariu (D112)");
    expect(en.tabs.aging).toBe("Aged balances");
  });
});
