// The questions and failures the page shows in its own dialogs, as plain state outside React:
// lib/shell's confirmAction and lib/invoke's notices are plain functions, and the dialogs that
// show them (components/kit/ConfirmHost, the failure line of components/kit/Modal) read it.

import { create } from "zustand";

export type ConfirmKind = "info" | "warning" | "error";

export type ConfirmQuestion = {
  id: number;
  message: string;
  title: string | null;
  kind: ConfirmKind | null;
  /** The words of the button that goes ahead; "Confirmă" when not given. */
  confirmLabel: string | null;
  answer: (yes: boolean) => void;
};

type DialogFailure = { owner: number; text: string; seq: number };

type PageDialogs = {
  /** The questions waiting for an answer, the first one shown. */
  questions: ConfirmQuestion[];
  /** The dialogs open now, each by its number, the topmost last. */
  open: number[];
  /** A failure told while a dialog was open: the topmost one shows it above its buttons. */
  failure: DialogFailure | null;
};

export const usePageDialogs = create<PageDialogs>(() => ({ questions: [], open: [], failure: null }));

let next = 1;

/** Asks `message` in the page's own dialog; answers true only for the button that goes ahead. */
export function askInPage(
  message: string,
  options: { title?: string | null; kind?: ConfirmKind | null; confirmLabel?: string | null } = {},
): Promise<boolean> {
  return new Promise((resolve) => {
    const id = next++;
    const answer = (yes: boolean) => {
      usePageDialogs.setState((s) => ({ questions: s.questions.filter((q) => q.id !== id) }));
      resolve(yes);
    };
    const question: ConfirmQuestion = {
      id,
      message,
      title: options.title ?? null,
      kind: options.kind ?? null,
      confirmLabel: options.confirmLabel ?? null,
      answer,
    };
    usePageDialogs.setState((s) => ({ questions: [...s.questions, question] }));
  });
}

/** A dialog opens: its number, to give back when it closes. */
export function dialogOpened(): number {
  const id = next++;
  usePageDialogs.setState((s) => ({ open: [...s.open, id] }));
  return id;
}

/** A dialog closes; a failure it was showing goes with it. */
export function dialogClosed(id: number): void {
  usePageDialogs.setState((s) => ({
    open: s.open.filter((o) => o !== id),
    failure: s.failure?.owner === id ? null : s.failure,
  }));
}

/**
 * Gives a failure to the topmost open dialog, which shows it above its buttons, so that the
 * notice never lies over them; false when no dialog is open (the corner's notice shows it).
 */
export function tellOpenDialog(text: string): boolean {
  const { open, failure } = usePageDialogs.getState();
  const owner = open[open.length - 1];
  if (owner === undefined) return false;
  usePageDialogs.setState({ failure: { owner, text, seq: (failure?.seq ?? 0) + 1 } });
  return true;
}

/** The topmost dialog's failure closed by hand. */
export function dismissDialogFailure(): void {
  usePageDialogs.setState({ failure: null });
}
