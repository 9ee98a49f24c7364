import { describe, expect, it, vi } from "vitest";

const sonner = vi.hoisted(() => ({ toast: { success: vi.fn(), error: vi.fn(), info: vi.fn(), warning: vi.fn() } }));
vi.mock("sonner", () => sonner);

import { errorDetail } from "./errorDetail";
import { errorText, notify } from "./invoke";
import { dialogClosed, dialogOpened, usePageDialogs } from "./pageDialogs";
import { noticeOptions, noticePosition, noticeRoom } from "./toasts";

describe("how long a notice stays", () => {
  it("a failure and a warning stay long enough to read and then go, the rest goes by itself", () => {
    // A failure that stayed until closed lay over the form's own buttons (Salvează contact).
    expect(noticeOptions("error", "x")).toEqual({ duration: 10_000, closeButton: true });
    expect(noticeOptions("error", "a".repeat(300)).duration).toBeGreaterThan(20_000);
    expect(noticeOptions("warning", "scurt").duration).toBe(10_000);
    // A long warning (a bulk send's first refusal) is given its reading time.
    expect(noticeOptions("warning", "a".repeat(300)).duration).toBeGreaterThan(20_000);
    expect(noticeOptions("success", "ok").duration).toBe(4_000);
    expect(noticeOptions("info", "ok").duration).toBe(4_000);
  });

  it("every notice of the kit goes out with its kind's options", () => {
    notify.error("[BR-61] Modul de plată 30 cere contul IBAN.");
    expect(sonner.toast.error).toHaveBeenCalledWith("[BR-61] Modul de plată 30 cere contul IBAN.", {
      duration: 10_000,
      closeButton: true,
      id: "error:[BR-61] Modul de plată 30 cere contul IBAN.",
    });
    notify.warn("Atenție");
    expect(sonner.toast.warning).toHaveBeenCalledWith("Atenție", expect.objectContaining({ duration: 10_000, closeButton: true }));
    notify.success("Salvat.");
    expect(sonner.toast.success).toHaveBeenCalledWith("Salvat.", { duration: 4_000 });
  });
});

describe("a failure told while a dialog is open", () => {
  it("is shown by the topmost dialog above its buttons, not in the corner over them", () => {
    sonner.toast.error.mockClear();
    const under = dialogOpened();
    const top = dialogOpened();
    notify.error("Denumirea este obligatorie.");
    expect(sonner.toast.error).not.toHaveBeenCalled();
    expect(usePageDialogs.getState().failure).toMatchObject({ owner: top, text: "Denumirea este obligatorie." });
    dialogClosed(top);
    expect(usePageDialogs.getState().failure).toBeNull();
    notify.error("Alt mesaj.");
    expect(usePageDialogs.getState().failure).toMatchObject({ owner: under, text: "Alt mesaj." });
    dialogClosed(under);
    notify.error("Fără dialog.");
    expect(sonner.toast.error).toHaveBeenCalledWith("Fără dialog.", expect.objectContaining({ closeButton: true }));
  });
});

describe("a refusal is shown as the backend's own sentence", () => {
  const refusal = { kind: "Validation", message: "Date invalide: [BR-61] Modul de plată 30 (transfer bancar) cere contul IBAN al furnizorului pe factură." };
  const t = ((key: string) => key) as never;
  it.each([
    ["the toast's text", errorText(refusal)],
    ["a failed call's detail line", errorDetail(refusal, t)],
  ])("%s", (_where, shown) => {
    expect(shown).toBe("[BR-61] Modul de plată 30 (transfer bancar) cere contul IBAN al furnizorului pe factură.");
  });
  it("a refusal that is only its prefix falls back to the page's words", () => {
    expect(errorDetail({ kind: "Validation", message: "Date invalide: " }, t)).toBe("shared.queryError.unknown");
  });
});

describe("where the notices show", () => {
  it.each([
    [0, "bottom-right"],
    [1, "top-center"],
    [2, "top-center"],
  ] as const)("with %i dialog(s) open: %s, off a dialog's buttons at its lower right", (open, position) => {
    expect(noticePosition(open)).toBe(position);
  });
});

describe("the room the notices take above an open dialog", () => {
  it("is the lowest notice's edge and a gap, none when no notice shows", () => {
    expect(noticeRoom([])).toBe(0);
    // A notice that has gone (drawn with no height) takes no room.
    expect(noticeRoom([{ bottom: 80, height: 0 }])).toBe(0);
    // Two notices stacked from the top edge: a two-line success and the one under it.
    expect(noticeRoom([{ bottom: 96.4, height: 72.4 }, { bottom: 110.2, height: 52 }])).toBe(123);
    expect(noticeRoom([{ bottom: 96, height: 72 }], 0)).toBe(96);
  });
});
