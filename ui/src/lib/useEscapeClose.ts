// Escape closes the topmost open popover or dialog, and the focus goes back to where it
// was when it opened. Popovers and dialogs stack: a popover inside a dialog closes first,
// the dialog on the next Escape.

import { useEffect, useRef } from "react";

type Entry = { close: () => void };
const stack: Entry[] = [];
let listening = false;
// The element focused last: a button that started a layer and was disabled while it loaded
// lost the focus to the page's body, and still is where the focus goes back.
let lastFocused: HTMLElement | null = null;
if (typeof document !== "undefined") {
  document.addEventListener(
    "focusin",
    (event) => {
      if (event.target instanceof HTMLElement) lastFocused = event.target;
    },
    true,
  );
}

/**
 * Puts a layer on top of the open ones; answers the function that takes it off again. A layer
 * that may not close now (a dialog that saves) stays on top and ignores Escape in its `close`,
 * so the Escape never reaches the layer under it.
 */
export function openLayer(close: () => void): () => void {
  const entry: Entry = { close };
  stack.push(entry);
  return () => {
    const at = stack.indexOf(entry);
    if (at >= 0) stack.splice(at, 1);
  };
}

/** What an Escape does: the topmost layer's close; answers whether a layer took it. */
export function escapeTopLayer(): boolean {
  const top = stack[stack.length - 1];
  if (!top) return false;
  top.close();
  return true;
}

function onKey(event: KeyboardEvent): void {
  if (event.key !== "Escape" || event.defaultPrevented) return;
  if (stack.length === 0) return;
  event.preventDefault();
  event.stopPropagation();
  escapeTopLayer();
}

function focusedNow(): HTMLElement | null {
  const active = document.activeElement;
  return active instanceof HTMLElement && active !== document.body ? active : lastFocused;
}

/** How many popovers and dialogs are open; a page's own Escape handling waits while any is. */
export function openLayers(): number {
  return stack.length;
}

/**
 * While `open`, Escape calls `onClose`; once closed (or unmounted) the element that had the
 * focus when it opened gets it back, when it is still on the page.
 */
export function useEscapeClose(onClose: () => void, open = true): void {
  const callback = useRef(onClose);
  callback.current = onClose;
  // The opener is read while the layer renders for the first time: once it is on the page a
  // box of its own may have taken the focus (autofocus), and that box leaves with the layer.
  const openedFrom = useRef<HTMLElement | null>(null);
  const wasOpen = useRef(false);
  if (open && !wasOpen.current && typeof document !== "undefined") openedFrom.current = focusedNow();
  wasOpen.current = open;
  useEffect(() => {
    if (!open) return;
    const opener = openedFrom.current ?? focusedNow();
    const remove = openLayer(() => callback.current());
    if (!listening) {
      // On the way back up: a control inside the layer that uses Escape itself (a picker's
      // open list) stops it first, and the page's own handlers check `defaultPrevented`.
      window.addEventListener("keydown", onKey);
      listening = true;
    }
    return () => {
      remove();
      // The focus left with the closed layer's elements; one moved elsewhere (a click outside) stays there.
      const now = document.activeElement;
      if (opener?.isConnected && (now === null || now === document.body || !now.isConnected)) opener.focus();
    };
  }, [open]);
}
