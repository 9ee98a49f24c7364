import { describe, expect, it } from "vitest";
import i18n from "./i18n";

// The program's own sentences in Romanian: counts in the grammar's plural forms, sums and days
// in the Romanian way, no English words left in them.
describe("Romanian forms of the screens' sentences", () => {
  const ro = i18n.getFixedT("ro");

  it.each([
    [0, "0 chitanțe emise"],
    [1, "1 chitanță emisă"],
    [2, "2 chitanțe emise"],
    [19, "19 chitanțe emise"],
    [20, "20 de chitanțe emise"],
    [26, "26 de chitanțe emise"],
  ])("%i receipts: %s", (count, text) => {
    expect(ro("receipts.sub.count", { count, n: String(count) })).toBe(text);
  });

  it("names a document as Romanian writes it, a capital only at its start", () => {
    expect(ro("stockTransfer.title")).toBe("Bon de transfer (14-3-3A)");
  });

  it.each([
    ["assets.modal.methodDegresivaHint", /switch/],
    ["payroll.banner.body", /carve-out/],
    ["d394.tab.totalPurchases", /parsate/],
    ["declarations.cards.saft.desc", /master files/],
    ["payroll.sim.noteDedApplied", /lei\/lună/],
  ])("%s says it in Romanian", (key, english) => {
    const text = ro(key, { amount: "779,00", n: 0, persoane: "persoane", date: "31.12.2026", total: "1.250,00" });
    expect(text).not.toBe(key);
    expect(text).not.toMatch(english);
  });
});
