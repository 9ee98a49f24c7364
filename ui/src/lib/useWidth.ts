// The width of an element as the window or the layout around it changes, for screens that
// lay their tables out differently when there is little room.

import { useLayoutEffect, useState, type RefObject } from "react";

/** The element's inner width; null until measured (and where nothing measures, as in tests). */
export function useWidth(element: RefObject<HTMLElement | null>): number | null {
  const [width, setWidth] = useState<number | null>(null);
  useLayoutEffect(() => {
    const node = element.current;
    if (!node) return;
    setWidth(node.clientWidth);
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setWidth(node.clientWidth));
    observer.observe(node);
    return () => observer.disconnect();
  }, [element]);
  return width;
}
