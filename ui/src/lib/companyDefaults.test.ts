import { describe, expect, it, vi } from "vitest";
import { readyNewCompany } from "./companyDefaults";

describe("a company made on the screens is made ready for its first documents", () => {
  it("loads the standard chart, then makes the main location, and answers null", async () => {
    const calls: string[] = [];
    const steps = {
      seedChart: vi.fn(async (id: string) => void calls.push(`chart ${id}`)),
      mainLocation: vi.fn(async (id: string) => void calls.push(`location ${id}`)),
    };
    expect(await readyNewCompany("c1", steps)).toBeNull();
    expect(calls).toEqual(["chart c1", "location c1"]);
  });

  it.each([
    ["the chart", { kind: "Database", message: "x" }, 0],
    ["the location", { kind: "Validation", message: "Date invalide: y" }, 1],
  ])("a refusal of %s is answered, not thrown: the company stands", async (_what, refusal, failing) => {
    const step = (i: number) => vi.fn(async () => {
      if (i === failing) throw refusal;
    });
    const steps = { seedChart: step(0), mainLocation: step(1) };
    expect(await readyNewCompany("c1", steps)).toBe(refusal);
    // A chart that failed is not followed by a location made alone.
    expect(steps.mainLocation).toHaveBeenCalledTimes(failing === 0 ? 0 : 1);
  });
});
