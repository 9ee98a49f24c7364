// Run by `npm test` under TZ=UTC and TZ=America/Los_Angeles (vitest.zones.config.ts):
// hours at which the computer's calendar shows another day than Romania's.
import { describe, expect, test } from "vitest";
import { efacturaDeadline } from "./listLogic";

describe("invoice page, on a computer outside Romania's zone", () => {
  test("this run's zone shows 17 April at 00:30 Bucharest time", () => {
    expect(new Date(Date.UTC(2026, 3, 17, 21, 30)).getDate()).toBe(17);
  });

  test("the e-Factura days left count from today in Romania, whatever the computer's zone", () => {
    // 21:30 UTC on 17 April (summer time) is 00:30 on the 18th in Bucharest: two days to the 20th.
    expect(efacturaDeadline("2026-04-10", "DRAFT", new Date(Date.UTC(2026, 3, 17, 21, 30)))?.daysLeft).toBe(2);
    expect(efacturaDeadline("2026-04-10", "DRAFT", new Date(Date.UTC(2026, 3, 17, 20, 30)))?.daysLeft).toBe(3);
  });
});
