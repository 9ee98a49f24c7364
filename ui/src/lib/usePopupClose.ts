import { useEffect, useRef } from "react";
import { useEscapeClose } from "./useEscapeClose";

/** Closes a popup on a mouse-down outside the returned element's box and on Escape. */
export function usePopupClose(open: boolean, close: () => void) {
  const ref = useRef<HTMLDivElement>(null);
  useEscapeClose(close, open);
  useEffect(() => {
    if (!open) return;
    const onDown = (event: MouseEvent) => {
      if (ref.current && event.target instanceof Node && !ref.current.contains(event.target)) close();
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [open, close]);
  return ref;
}
