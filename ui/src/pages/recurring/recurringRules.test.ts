import { describe, expect, it } from "vitest";
import { linesFromJson, linesToJson, proposedNextDate } from "./recurringRules";

describe("recurring templates screen", () => {
  it("reopens each line with its stored category and rate", () => {
    const text = '[{"name":"UE","quantity":2,"unit":"ora","unitPrice":75,"vatRate":0,"vatCategory":"AE"},{"name":"K","vatRate":0,"vatCategory":"K"},{"name":"B","quantity":1,"unit":"buc","unitPrice":10,"vatRate":21,"vatCategory":"S"}]';
    const lines = linesFromJson(text);
    expect(lines.map((l) => [l.vatCategory, l.vatRate])).toEqual([["AE", 0], ["K", 0], ["S", 21]]);
    expect(linesToJson(lines)).toBe(text.replace(',{"name":"K","vatRate":0,"vatCategory":"K"}', ',{"name":"K","quantity":1,"unit":"buc","unitPrice":0,"vatRate":0,"vatCategory":"K"}'));
    expect(linesToJson(lines)).not.toContain("rowId");
  });

  it("reads what is no array as no lines", () => {
    expect(linesFromJson("nu e JSON")).toEqual([]);
    expect(linesFromJson('{"a":1}')).toEqual([]);
  });

  it.each([
    ["monthly", 20, "2026-12-20"], // the day has not come this month
    ["monthly", 15, "2027-01-15"], // today at 10:00 is after midnight of the 15th
    ["monthly", 5, "2027-01-05"],
    ["quarterly", 5, "2027-03-05"],
    ["quarterly", 28, "2026-12-28"],
    ["annual", 1, "2027-12-01"],
    ["monthly", 40, "2026-12-28"],
    ["monthly", 0, "2027-01-01"],
  ])("proposes for %s on day %i: %s", (f, d, want) => {
    expect(proposedNextDate(new Date(2026, 11, 15, 10, 0), f, d)).toBe(want);
  });
});
