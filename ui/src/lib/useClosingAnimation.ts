import { useCallback, useEffect, useRef, useState } from "react";
import { useEscapeClose } from "./useEscapeClose";

/**
 * Closing with a short closing style first; Escape closes too, unless the dialog says not now
 * (while it saves), or goes to `onEscape` when given (a dialog that asks first).
 */
export function useClosingAnimation(onClose: () => void, delay = 140, closeOnEscape = true, onEscape?: () => void) {
  const [closing, setClosing] = useState(false);
  const pending = useRef(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const callback = useRef(onClose);
  callback.current = onClose;

  const close = useCallback(() => {
    if (pending.current) return;
    // No delay: the layer goes at once (a palette, a viewer over the page).
    if (delay === 0) {
      callback.current();
      return;
    }
    pending.current = true;
    setClosing(true);
    const reduced = window.matchMedia?.("(prefers-reduced-motion: reduce)").matches;
    timer.current = setTimeout(
      () => {
        pending.current = false;
        timer.current = null;
        setClosing(false);
        callback.current();
      },
      reduced ? 0 : delay,
    );
  }, [delay]);

  // The dialog keeps its place among the open layers for as long as it is open: while it
  // says "not now" (it saves) Escape does nothing, rather than the dialog leaving the stack
  // and coming back above a layer opened from it meanwhile (the XML viewer of a preview).
  const escapeNow = useRef(closeOnEscape);
  escapeNow.current = closeOnEscape;
  const escape = useRef(onEscape);
  escape.current = onEscape;
  useEscapeClose(() => {
    if (!escapeNow.current) return;
    if (escape.current) escape.current();
    else close();
  });

  // An unmounted dialog drops its pending callback.
  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);

  return { close, closing };
}
