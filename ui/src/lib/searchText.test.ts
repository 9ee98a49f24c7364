import { describe, expect, test } from "vitest";
import { matchesSearch, searchKey } from "./searchText";

describe("the search of the lists", () => {
  test.each([
    ["Ștand expoziție", "tand"],
    ["Masă de lucru", "masa"],
    ["ŞURUB cu sedilă", "surub"],
    ["Țesătorie", "tesatorie"],
    ["Învățământ", "invatamant"],
    ["Brașov", "BRASOV"],
  ])("%s is found by %s", (text, typed) => {
    expect(matchesSearch(typed, text)).toBe(true);
  });

  test("a search still needs its letters; an empty one finds all", () => {
    expect(matchesSearch("masc", "Masă")).toBe(false);
    expect(matchesSearch("  ", "orice")).toBe(true);
    expect(matchesSearch("x", null, undefined)).toBe(false);
    expect(searchKey("Ăâîșț ĂÂÎȘȚ")).toBe("aaist aaist");
  });
});
