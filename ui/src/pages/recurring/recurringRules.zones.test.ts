// Run by `npm test` under TZ=UTC and TZ=America/Los_Angeles (vitest.zones.config.ts):
// hours at which the computer's calendar shows another day than Romania's.
import { describe, expect, it } from "vitest";
import { proposedNextDate } from "./recurringRules";

describe("recurring templates screen, on a computer outside Romania's zone", () => {
  it("this run's zone shows 14 December at 00:30 Bucharest time", () => {
    expect(new Date(Date.UTC(2026, 11, 14, 22, 30)).getDate()).toBe(14);
  });

  it("counts the day in Romania, whatever the computer's zone", () => {
    // 22:30 UTC on 14 December is already the 15th in Bucharest: the 15th has come.
    expect(proposedNextDate(new Date(Date.UTC(2026, 11, 14, 22, 30)), "monthly", 15)).toBe("2027-01-15");
    expect(proposedNextDate(new Date(Date.UTC(2026, 11, 14, 21, 30)), "monthly", 15)).toBe("2026-12-15");
  });
});
