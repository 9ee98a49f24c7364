// What a dialog's stray close must not lose: once the user has typed into one of a form
// dialog's fields, Escape or a click beside the dialog asks before the typed text goes. The
// dialog's own buttons (its close button, "Renunță") still close at once: they are a choice.

import { askInPage } from "./pageDialogs";

export const DISCARD_QUESTION = {
  title: "Renunțați la datele completate?",
  message: "Ați completat câmpuri în acest dialog. Dacă îl închideți acum, ce ați scris se pierde.",
  confirmLabel: "Închide fără salvare",
};

type Field = { tagName?: string; type?: string; readOnly?: boolean; isContentEditable?: boolean };

/** Whether an input event from `target` is the user's own entry in a field (not a search of a list). */
export function isTypedEntry(target: unknown): boolean {
  if (target === null || typeof target !== "object") return false;
  const field = target as Field;
  if (field.readOnly) return false;
  const tag = (field.tagName ?? "").toUpperCase();
  if (tag === "TEXTAREA" || tag === "SELECT") return true;
  if (tag === "INPUT") return field.type !== "search" && field.type !== "hidden";
  return field.isContentEditable === true;
}

export type DraftGuard = {
  /** A field was typed into. */
  typed: () => void;
  /** Whether anything was typed since the dialog opened. */
  isDirty: () => boolean;
  /** Answers whether the dialog may close now: at once when nothing was typed, else the user's answer. */
  mayClose: () => Promise<boolean>;
};

/** One dialog's guard; `ask` puts the question (the page's own confirmation dialog by default). */
export function draftGuard(ask: typeof askInPage = askInPage): DraftGuard {
  let dirty = false;
  let asking = false;
  return {
    typed: () => {
      dirty = true;
    },
    isDirty: () => dirty,
    mayClose: async () => {
      if (!dirty) return true;
      // A second Escape or click while the question is up is the question's, not another one.
      if (asking) return false;
      asking = true;
      try {
        return await ask(DISCARD_QUESTION.message, { title: DISCARD_QUESTION.title, kind: "warning", confirmLabel: DISCARD_QUESTION.confirmLabel });
      } finally {
        asking = false;
      }
    },
  };
}
