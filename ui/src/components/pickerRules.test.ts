import { describe, expect, test } from "vitest";
import { pickerResults, pickerState, showsMore } from "./pickerRules";
import type { Contact } from "../lib/api/types";

const c = (id: string, contactType: string) => ({ id, contactType, legalName: id }) as Contact;

describe("contact picker", () => {
  const reply = [c("a", "CUSTOMER"), c("b", "SUPPLIER"), c("d", "BOTH")];

  test("a buyer picker never offers a supplier; without a limit every partner stays, in the reply's order", () => {
    expect(pickerResults(reply, ["CUSTOMER", "BOTH"]).map((x) => x.id)).toEqual(["a", "d"]);
    expect(pickerResults(reply).map((x) => x.id)).toEqual(["a", "b", "d"]);
    expect(pickerResults(undefined, ["CUSTOMER"])).toEqual([]);
  });

  test.each([
    [{ query: "", searching: false, count: 0 }, "minChars"],
    [{ query: "a", searching: true, count: 3 }, "minChars"],
    [{ query: "ab", searching: true, count: 0 }, "searching"],
    [{ query: "ab", searching: false, count: 0 }, "empty"],
    [{ query: "ab", searching: false, count: 2 }, "results"],
  ] as const)("%j → %s", (input, state) => {
    expect(pickerState(input)).toBe(state);
  });

  test.each([
    ["results, more found", "results", { more: true }, true],
    ["results, all of them shown", "results", { more: false }, false],
    ["still searching", "searching", { more: true }, false],
    ["nothing found", "empty", { more: false }, false],
    ["too short a text, an older page kept", "minChars", { more: true }, false],
    ["no answer yet", "results", undefined, false],
  ] as const)("the line that more match: %s", (_, state, page, shown) => {
    expect(showsMore(state, page)).toBe(shown);
  });
});
