import { describe, expect, it } from "vitest";
import { enterAction } from "./usePicker";

describe("Enter in an open picker list", () => {
  it.each([
    // The rows shown are those of the typed text: Enter takes the highlighted one, if any.
    [{ ready: true, settled: true, hasRow: true }, "pick"],
    [{ ready: true, settled: true, hasRow: false }, "none"],
    // The search is still out, or the last keystrokes are not searched yet: Enter waits for the
    // rows instead of taking a row of an older text or being lost.
    [{ ready: false, settled: true, hasRow: false }, "wait"],
    [{ ready: true, settled: false, hasRow: true }, "wait"],
    [{ ready: false, settled: false, hasRow: true }, "wait"],
  ] as const)("%o → %s", (state, expected) => {
    expect(enterAction(state)).toBe(expected);
  });
});
