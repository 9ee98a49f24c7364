// The keyboard inside dialogs, for every dialog of the program at once: when a modal dialog
// opens the focus moves into it (to its first field), Tab and Shift+Tab stay inside the
// topmost one, and when it closes the focus goes back to where it was when it opened.
// Escape is the dialogs' own (lib/useEscapeClose), as each knows how it closes.

import { focusables, openDialog } from "./focusOrder";

const MODAL = '[role="dialog"][aria-modal="true"], [role="alertdialog"][aria-modal="true"]';
const FIELD = 'input:not([disabled]):not([type="hidden"]):not([type="checkbox"]):not([type="radio"]), select:not([disabled]), textarea:not([disabled])';

// Each open dialog and the element that had the focus when it appeared.
const openers = new Map<HTMLElement, HTMLElement | null>();
let lastFocused: HTMLElement | null = null;
let installed = false;

/** The control a dialog starts on: the one marked autofocus, else its first field, else its first control. */
export function startingControl(dialog: HTMLElement): HTMLElement | null {
  const marked = dialog.querySelector<HTMLElement>("[autofocus]");
  const controls = focusables(dialog);
  if (marked && controls.includes(marked)) return marked;
  const field = controls.find((el) => el.matches(FIELD));
  if (field) return field;
  // The header's close button is the last choice: Enter there would drop what the dialog is for.
  return controls.find((el) => !el.closest(".modal-head")) ?? controls[0] ?? null;
}

function enter(dialog: HTMLElement): void {
  if (openers.has(dialog)) return;
  const active = document.activeElement instanceof HTMLElement && document.activeElement !== document.body ? document.activeElement : lastFocused;
  openers.set(dialog, active && !dialog.contains(active) ? active : null);
  if (dialog.contains(document.activeElement)) return;
  const start = startingControl(dialog);
  if (start) start.focus();
  else {
    if (!dialog.hasAttribute("tabindex")) dialog.setAttribute("tabindex", "-1");
    dialog.focus();
  }
}

function leave(dialog: HTMLElement): void {
  const opener = openers.get(dialog);
  openers.delete(dialog);
  const now = document.activeElement;
  if (opener?.isConnected && (now === null || now === document.body || !now.isConnected)) opener.focus();
}

function scan(): void {
  for (const dialog of Array.from(openers.keys())) if (!dialog.isConnected) leave(dialog);
  for (const dialog of Array.from(document.querySelectorAll<HTMLElement>(MODAL))) enter(dialog);
}

type Containing = { contains(other: Containing | null): boolean };

/**
 * Where Tab (or Shift+Tab, `back`) goes inside a modal dialog: `"stay"` when it has no control
 * at all, the control to wrap to at either end or from outside the dialog, else `null` (the
 * browser's own next control, which is inside).
 */
export function tabTarget<T extends Containing>(dialog: T, controls: readonly T[], active: T | null, back: boolean): T | "stay" | null {
  if (controls.length === 0) return "stay";
  const first = controls[0];
  const last = controls[controls.length - 1];
  const inside = active !== null && dialog.contains(active);
  if (!inside) return back ? last : first;
  if (!back && (active === last || last.contains(active))) return first;
  if (back && (active === first || active === dialog)) return last;
  return null;
}

function onTab(event: KeyboardEvent): void {
  if (event.key !== "Tab" || event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
  const dialog = openDialog();
  if (!dialog) return;
  const active = document.activeElement as HTMLElement | null;
  const target = tabTarget<HTMLElement>(dialog, focusables(dialog), active, event.shiftKey);
  if (target === null) return;
  event.preventDefault();
  if (target !== "stay") target.focus();
}

/** Starts watching the page for dialogs; once. */
export function installDialogFocus(): void {
  if (installed || typeof document === "undefined") return;
  installed = true;
  document.addEventListener(
    "focusin",
    (event) => {
      if (event.target instanceof HTMLElement) lastFocused = event.target;
    },
    true,
  );
  document.addEventListener("keydown", onTab);
  // Dialogs come and go as the pages render them; a check per batch of changes is enough.
  let queued = false;
  new MutationObserver(() => {
    if (queued) return;
    queued = true;
    queueMicrotask(() => {
      queued = false;
      scan();
    });
  }).observe(document.body, { childList: true, subtree: true });
}
