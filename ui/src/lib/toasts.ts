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
 * are at its lower right and a notice there would cover them and take their clicks.
 */
export function noticePosition(openDialogs: number): "bottom-right" | "top-center" {
  return openDialogs > 0 ? "top-center" : "bottom-right";
}
