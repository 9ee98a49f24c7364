import { describe, expect, test } from "vitest";
import { lastLoginDate, userStatus } from "./userRows";

describe("users list rows", () => {
  const now = 1_800_000_000;
  test.each([
    { isActive: true, lockedUntil: null, want: "active" },
    { isActive: false, lockedUntil: null, want: "inactive" },
    { isActive: true, lockedUntil: now - 1, want: "active" },
    { isActive: false, lockedUntil: now - 60, want: "inactive" },
    { isActive: true, lockedUntil: now, want: "active" },
    { isActive: true, lockedUntil: now + 1, want: "locked" },
    { isActive: false, lockedUntil: now + 900, want: "locked" },
  ])("active=$isActive lockedUntil=$lockedUntil shows $want", ({ isActive, lockedUntil, want }) => {
    expect(userStatus({ isActive, lockedUntil }, now)).toBe(want);
  });

  test("last login: two-digit day and month, full year; none and 0 mean never", () => {
    const stamp = new Date(2026, 2, 5, 23, 59).getTime() / 1000;
    expect(lastLoginDate(stamp)).toBe("05.03.2026");
    expect(lastLoginDate(null)).toBeNull();
    expect(lastLoginDate(undefined)).toBeNull();
    expect(lastLoginDate(0)).toBeNull();
  });
});
