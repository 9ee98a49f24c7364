// The order the Tab key walks: the controls a form moves through, inside the open dialog
// when there is one. A field that acts for the Tab key itself (a date box, a picker that
// has just taken its choice) moves the focus on with these.

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

function shown(el: HTMLElement): boolean {
  if (el.getAttribute("tabindex") === "-1" || el.closest("[inert]")) return false;
  return el.getClientRects().length > 0 && getComputedStyle(el).visibility !== "hidden";
}

/** The controls of `root` that Tab reaches, in the document's order. */
export function focusables(root: ParentNode): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE)).filter(shown);
}

/** The topmost open modal dialog, if any. */
export function openDialog(): HTMLElement | null {
  const all = document.querySelectorAll<HTMLElement>('[role="dialog"][aria-modal="true"], [role="alertdialog"][aria-modal="true"]');
  return all.length > 0 ? all[all.length - 1] : null;
}

/** Moves the focus to the control after (or before) `from`, staying inside its dialog; answers whether it moved. */
export function focusNext(from: HTMLElement, backwards = false): boolean {
  const scope = from.closest<HTMLElement>('[role="dialog"], [role="alertdialog"]') ?? document.body;
  const list = focusables(scope);
  if (list.length === 0) return false;
  const n = list.length;
  let at = list.indexOf(from);
  if (at < 0) at = list.findIndex((el) => el.contains(from));
  let next: HTMLElement | undefined;
  if (at >= 0) {
    next = list[(at + (backwards ? -1 : 1) + n) % n];
  } else {
    // `from` is not a stop of its own: it stands just before the first control that follows it.
    const after = list.findIndex((el) => Boolean(from.compareDocumentPosition(el) & Node.DOCUMENT_POSITION_FOLLOWING));
    if (backwards) next = after < 0 ? list[n - 1] : list[(after - 1 + n) % n];
    else next = after < 0 ? list[0] : list[after];
  }
  if (!next || next === from) return false;
  next.focus();
  return true;
}
