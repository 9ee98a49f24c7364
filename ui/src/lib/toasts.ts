// How long each kind of notice stays in the corner of the window. A success or a piece of
// information is read at a glance and goes by itself; a failure or a warning says what the
// user must do next (a field to fill, a rule of ANAF to meet), so it stays long enough to be
// read to its end (and while the pointer is on it), then goes, so that it does not stay over
// the screen's own buttons. A failure told while a dialog is open is shown inside the dialog
// instead (components/kit/Modal).

import type { ExternalToast } from "sonner";

export type NoticeKind = "success" | "info" | "warning" | "error";

/** Seconds a notice that goes by itself stays up, at the least. */
const SHORT_MS = 4_000;
/** A warning stays at least this long, and longer for a long text (about 15 characters a second). */
const WARNING_MS = 10_000;
const READING_MS_PER_CHAR = 70;

/** The options every notice of `kind` with `text` is shown with. */
export function noticeOptions(kind: NoticeKind, text: string): ExternalToast {
  switch (kind) {
    case "error":
    case "warning":
      return { duration: Math.max(WARNING_MS, text.length * READING_MS_PER_CHAR), closeButton: true };
    default:
      return { duration: SHORT_MS };
  }
}

/** The words of the notices' own controls, for screen readers. */
export const NOTICE_LABELS = { close: "Închide notificarea", container: "Notificări" };

/**
 * Where the notices show: the window's lower right corner, where a page has no buttons of its
 * own; while a dialog is open, the middle of the window's top edge, since a dialog's buttons
 * are at its lower right and a notice there would cover them and take their clicks. The dialog
 * then keeps below the notices (keepNoticeRoom), so that they do not cover its title either.
 */
export function noticePosition(openDialogs: number): "bottom-right" | "top-center" {
  return openDialogs > 0 ? "top-center" : "bottom-right";
}

/** The room kept free above the dialogs while notices show at the top: none when there is none. */
export const NOTICE_ROOM_VAR = "--notice-room";

/**
 * How much of the window's top the notices take, in pixels, from the boxes of the notices shown
 * (those on their way out left aside): the lowest edge and a gap under it, so that an open
 * dialog starts below them and no notice lies over its title or its first fields.
 */
export function noticeRoom(boxes: readonly { bottom: number; height: number }[], gap = 12): number {
  const shown = boxes.filter((b) => b.height > 0);
  if (shown.length === 0) return 0;
  return Math.ceil(Math.max(...shown.map((b) => b.bottom))) + gap;
}

/**
 * While a dialog is open, keeps `--notice-room` on the document equal to the room the notices
 * at the top of the window take; the dialogs' backdrop leaves that room above them. Gives back
 * the function that stops it and clears the room.
 */
export function keepNoticeRoom(doc: Document = document): () => void {
  const root = doc.documentElement;
  const measure = () => {
    const boxes = [...doc.querySelectorAll<HTMLElement>("[data-sonner-toaster][data-y-position=top] [data-sonner-toast]:not([data-removed=true])")].map((el) =>
      el.getBoundingClientRect(),
    );
    const room = noticeRoom(boxes);
    const text = room > 0 ? `${room}px` : "";
    if (root.style.getPropertyValue(NOTICE_ROOM_VAR) !== text) {
      if (text) root.style.setProperty(NOTICE_ROOM_VAR, text);
      else root.style.removeProperty(NOTICE_ROOM_VAR);
    }
  };
  const changes = new MutationObserver(measure);
  changes.observe(doc.body, { childList: true, subtree: true, attributes: true, attributeFilter: ["data-removed", "data-expanded", "data-front", "style"] });
  const view = doc.defaultView;
  view?.addEventListener("resize", measure);
  measure();
  return () => {
    changes.disconnect();
    view?.removeEventListener("resize", measure);
    root.style.removeProperty(NOTICE_ROOM_VAR);
  };
}
