import { describe, expect, it } from "vitest";
import { lockedOn, lockSource, mayUnlock, periodWords } from "./periodLockLogic";

describe("locked periods", () => {
  it("names the source of a lock", () => {
    expect(lockSource("declaration:D300")).toEqual({ kind: "declaration", code: "D300" });
    expect(lockSource("manual")).toEqual({ kind: "manual" });
    expect(lockSource("import")).toEqual({ kind: "raw", text: "import" });
  });

  it("shows the lock time as the local day", () => {
    // 2026-03-31 22:30 UTC is already April 1st in Bucharest (UTC+3 in summer).
    const t = Date.UTC(2026, 2, 31, 22, 30) / 1000;
    const d = new Date(t * 1000);
    const want = `${String(d.getDate()).padStart(2, "0")}.${String(d.getMonth() + 1).padStart(2, "0")}.${d.getFullYear()}`;
    expect(lockedOn(t)).toBe(want);
    expect(lockedOn(Date.UTC(2025, 0, 5, 12) / 1000)).toBe("05.01.2025");
  });
});

describe("a locked month in words", () => {
  const names: Record<string, string> = { "gl.months.mar": "Martie", "gl.months.dec": "Decembrie" };
  const t = (key: string) => names[key] ?? key;
  it.each([
    ["2025-03", "martie 2025"],
    ["2026-12", "decembrie 2026"],
    ["2026-13", "2026-13"],
    ["anual", "anual"],
  ])("%s reads %s", (period, expected) => {
    expect(periodWords(period, t)).toBe(expected);
  });
});

describe("who is offered the unlock", () => {
  it.each([
    ["admin", true],
    ["contabil", true],
    ["operator", false],
    ["viewer", false],
    [null, false],
  ])("%s: %s, as the program allows unlock_period", (role, may) => {
    expect(mayUnlock(role)).toBe(may);
  });
});
