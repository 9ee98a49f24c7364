import { describe, expect, test } from "vitest";
import { categoryKey, categoryTone, summonsCount } from "./spvInbox";

describe("SPV inbox card", () => {
  test.each([
    ["somatie", "late"],
    ["recipisa", "paid"],
    ["decizie", "wait"],
    ["notificare", "wait"],
    ["factura", "sent"],
    ["altele", "sent"],
    ["ceva-nou", "sent"],
  ])("a %s chip is %s", (category, tone) => {
    expect(categoryTone(category)).toBe(tone);
  });

  test("known categories are translated, others shown as they come", () => {
    expect(categoryKey("somatie")).toBe("shared.spvInbox.cat.somatie");
    expect(categoryKey("ceva-nou")).toBeNull();
  });

  test("only summonses are counted for the warning", () => {
    expect(summonsCount([{ category: "somatie" }, { category: "recipisa" }, { category: "somatie" }])).toBe(2);
    expect(summonsCount([])).toBe(0);
  });
});
