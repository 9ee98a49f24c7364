import { describe, expect, test } from "vitest";
import { matchingQuestions, shortcutKeys } from "./helpLogic";

describe("help: searching the questions", () => {
  const entries = [
    { id: 1, q: "Cum stornez o factură?", a: "Din factura validată → „Storno”." },
    { id: 2, q: "De ce ANAF păstrează mesajele doar 60 de zile?", a: "SPV șterge mesajele după 60 de zile." },
  ];
  test.each([
    ["", [1, 2]],
    ["   ", [1, 2]],
    ["STORNEZ", [1]],
    ["pastreaza", [2]],
    [" șterge ", [2]],
    ["factura", [1]],
    ["D394", []],
  ])("%j finds %j", (search, ids) => {
    expect(matchingQuestions(entries, search).map((e) => e.id)).toEqual(ids);
  });
});

describe("help: the shortcut keys", () => {
  test.each([
    ["⌘ K", false, "Ctrl+K"],
    ["⌘ /", false, "Ctrl+/"],
    ["⌘ K", true, "⌘ K"],
    ["F5", false, "F5"],
    ["Ctrl ↵", true, "Ctrl ↵"],
  ])("%s on macOS %s reads %s", (keys, mac, shown) => {
    expect(shortcutKeys(keys, mac)).toBe(shown);
  });
});
