import { describe, expect, it, vi } from "vitest";
import { DISCARD_QUESTION, draftGuard, isTypedEntry } from "./dialogDraft";
import { usePageDialogs } from "./pageDialogs";

describe("what counts as typed into a dialog", () => {
  it.each([
    ["a text box", { tagName: "INPUT", type: "text" }, true],
    ["a number box", { tagName: "INPUT", type: "number" }, true],
    ["a tick box", { tagName: "INPUT", type: "checkbox" }, true],
    ["a list of choices", { tagName: "SELECT" }, true],
    ["a note", { tagName: "TEXTAREA" }, true],
    ["an editable block", { tagName: "DIV", isContentEditable: true }, true],
    ["a read-only box", { tagName: "INPUT", type: "text", readOnly: true }, false],
    ["a list's search box", { tagName: "INPUT", type: "search" }, false],
    ["a button", { tagName: "BUTTON" }, false],
    ["nothing", null, false],
  ])("%s: %s", (_, target, typed) => {
    expect(isTypedEntry(target)).toBe(typed);
  });
});

describe("a stray close of a typed dialog", () => {
  it("closes at once while nothing was typed, without a question", async () => {
    const ask = vi.fn(async () => true);
    await expect(draftGuard(ask).mayClose()).resolves.toBe(true);
    expect(ask).not.toHaveBeenCalled();
  });

  it.each([
    [true, true],
    [false, false],
  ])("asks in Romanian once typed; the answer %s closes it: %s", async (answer, closes) => {
    const ask = vi.fn(async () => answer);
    const guard = draftGuard(ask);
    guard.typed();
    await expect(guard.mayClose()).resolves.toBe(closes);
    expect(ask).toHaveBeenCalledWith(DISCARD_QUESTION.message, {
      title: "Renunțați la datele completate?",
      kind: "warning",
      confirmLabel: "Închide fără salvare",
    });
  });

  it("asks in the page's own dialog, once, however many Escapes come while it is up", async () => {
    const guard = draftGuard();
    guard.typed();
    const first = guard.mayClose();
    await expect(guard.mayClose()).resolves.toBe(false);
    const questions = usePageDialogs.getState().questions;
    expect(questions).toHaveLength(1);
    expect(questions[0]).toMatchObject({ title: DISCARD_QUESTION.title, message: DISCARD_QUESTION.message });
    questions[0].answer(false);
    await expect(first).resolves.toBe(false);
    // Kept open, the next Escape asks again.
    const again = guard.mayClose();
    usePageDialogs.getState().questions[0].answer(true);
    await expect(again).resolves.toBe(true);
  });
});
