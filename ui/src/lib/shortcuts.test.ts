import { describe, expect, test } from "vitest";
import { frameAction, goHint, goSequence, isTypingTarget, SEQUENCE_MS } from "./shortcuts";

const press = (key: string, mods: Partial<{ ctrl: boolean; meta: boolean; shift: boolean; alt: boolean }> = {}) => ({
  key,
  ctrlKey: mods.ctrl ?? false,
  metaKey: mods.meta ?? false,
  shiftKey: mods.shift ?? false,
  altKey: mods.alt ?? false,
});

describe("the frame's keys", () => {
  test.each([
    [press("k", { ctrl: true }), "palette"],
    [press("K", { meta: true }), "palette"],
    [press("n", { ctrl: true }), "newInvoice"],
    [press("/", { ctrl: true }), "help"],
    [press("F5"), "refresh"],
    [press("D", { ctrl: true, shift: true }), "toggleTheme"],
    [press("d", { ctrl: true }), null],
    [press("k"), null],
    [press("k", { ctrl: true, alt: true }), null],
    [press("n", { ctrl: true, shift: true }), null],
    [press("F9"), null],
  ])("%j → %s", (event, action) => {
    expect(frameAction(event)).toBe(action);
  });
});

describe("the G keys", () => {
  test("G then a letter opens its page, within the moment only", () => {
    const feed = goSequence();
    expect(feed(press("g"), 0)).toBeNull();
    expect(feed(press("f"), 500)).toBe("/invoices");
    // Used up: the letter alone does nothing.
    expect(feed(press("f"), 600)).toBeNull();
    expect(feed(press("G"), 1000)).toBeNull();
    expect(feed(press("c"), 1000 + SEQUENCE_MS + 1)).toBeNull();
    expect(feed(press("g"), 5000)).toBeNull();
    expect(feed(press("x"), 5100)).toBeNull();
    expect(feed(press("d"), 5200)).toBeNull();
    expect(feed(press("g"), 6000)).toBeNull();
    expect(feed(press("g"), 6100)).toBeNull();
    expect(feed(press("r"), 6200)).toBe("/received");
    expect(feed(press("g"), 7000)).toBeNull();
    expect(feed(press("d", { ctrl: true }), 7100)).toBeNull();
    expect(feed(press("d"), 7200)).toBeNull();
  });

  test("the palette's hints are the keys that work", () => {
    expect(goHint("/")).toBe("G D");
    expect(goHint("/contacts")).toBe("G C");
    expect(goHint("/reports")).toBeUndefined();
  });

  test("typing in a field is never a shortcut", () => {
    expect(isTypingTarget({ tagName: "INPUT", type: "text" } as unknown as EventTarget)).toBe(true);
    expect(isTypingTarget({ tagName: "INPUT", type: "search" } as unknown as EventTarget)).toBe(true);
    expect(isTypingTarget({ tagName: "INPUT", type: "checkbox" } as unknown as EventTarget)).toBe(false);
    expect(isTypingTarget({ tagName: "TEXTAREA" } as unknown as EventTarget)).toBe(true);
    expect(isTypingTarget({ tagName: "SELECT" } as unknown as EventTarget)).toBe(true);
    expect(isTypingTarget({ tagName: "DIV", isContentEditable: true } as unknown as EventTarget)).toBe(true);
    expect(isTypingTarget({ tagName: "BUTTON" } as unknown as EventTarget)).toBe(false);
    expect(isTypingTarget(null)).toBe(false);
  });
});
