import { describe, expect, it } from "vitest";
import { nextDigits, typedDay, typedMask } from "./dayTyping";

describe("a day typed day first", () => {
  it.each([
    ["01122026", "2026-12-01"],
    ["31122026", "2026-12-31"],
    ["29022028", "2028-02-29"],
    ["29022026", null], // not a leap year
    ["31042026", null],
    ["00122026", null],
    ["01132026", null],
    ["0112202", null],
    ["01121899", null],
    ["ab122026", null],
  ])("%s reads as %s", (digits, day) => {
    expect(typedDay(digits)).toBe(day);
  });

  it("adds digits up to eight, pads a lone day or month at a separator and takes digits back", () => {
    const typed = (keys: string[]) => keys.reduce<string | null>((d, k) => (d === null ? null : nextDigits(d, k)), "");
    expect(typed([..."01122026"])).toBe("01122026");
    expect(typed([..."011220269"])).toBe("01122026");
    expect(typed(["1", ".", "1", "2", ".", "2", "0", "2", "6"])).toBe("01122026");
    expect(typed(["5", "/", "3", "/", ..."2027"])).toBe("05032027");
    expect(typed(["0", "1", "Backspace"])).toBe("0");
    expect(nextDigits("01", "a")).toBeNull();
    expect(nextDigits("01", "ArrowUp")).toBeNull();
  });

  it("shows what is typed in the language's form", () => {
    expect(typedMask("0112", "ro")).toBe("01.12.____");
    expect(typedMask("01122", "en")).toBe("01/12/2___");
  });
});
