// A popover placed by its opener in window coordinates, so neither a card that scrolls its
// table sideways nor the edge of the window cuts it: it opens below the opener, above it
// when there is more room there, and is moved back inside the window.

import { useLayoutEffect, useRef, useState, type CSSProperties, type RefObject } from "react";

export type FloatOptions = {
  /** "start": the left edges meet; "end": the right edges meet; "auto": "end" for an opener in the window's right half. */
  align?: "start" | "end" | "auto";
  /** Distance from the opener. */
  gap?: number;
  /** Distance kept from the window's edges. */
  margin?: number;
  maxHeight?: number;
  /** The popover is as wide as its opener, and at least this wide. */
  matchWidth?: boolean;
  minWidth?: number;
};

type Rect = { left: number; right: number; top: number; bottom: number; width: number };
type Size = { width: number; height: number };

export type FloatBox = { left: number; top: number; maxHeight: number; width?: number };

/** Where the popover goes: `size` is its natural size, `view` the window's. */
export function floatingBox(anchor: Rect, size: Size, view: Size, options: FloatOptions = {}): FloatBox {
  const gap = options.gap ?? 4;
  const margin = options.margin ?? 8;
  const room = Math.max(0, view.width - 2 * margin);
  const wanted = options.matchWidth ? Math.max(anchor.width, options.minWidth ?? 0) : Math.max(size.width, options.minWidth ?? 0);
  const width = Math.min(wanted, room);
  const end = options.align === "end" || (options.align === "auto" && anchor.left + anchor.width / 2 > view.width / 2);
  const start = end ? anchor.right - width : anchor.left;
  const left = Math.min(Math.max(start, margin), view.width - margin - width);

  const height = Math.min(size.height, options.maxHeight ?? Number.POSITIVE_INFINITY);
  const below = view.height - anchor.bottom - gap - margin;
  const above = anchor.top - gap - margin;
  const cap = options.maxHeight ?? Number.POSITIVE_INFINITY;
  const box: FloatBox =
    height <= below || below >= above
      ? { left, top: anchor.bottom + gap, maxHeight: Math.max(0, Math.min(cap, below)) }
      : { left, top: anchor.top - gap - Math.min(height, above), maxHeight: Math.max(0, Math.min(cap, above)) };
  if (options.matchWidth || options.minWidth !== undefined || width < wanted) box.width = width;
  return box;
}

/**
 * The fixed-position style of a popover while `open`: placed against `anchor()` (the opener,
 * read when placing) and kept there through scrolling, resizing and changes of its content.
 */
export function useFloating(anchor: () => Element | null | undefined, float: RefObject<HTMLElement | null>, open: boolean, options: FloatOptions = {}): CSSProperties {
  const [box, setBox] = useState<FloatBox | null>(null);
  const read = useRef({ anchor, options });
  read.current = { anchor, options };

  useLayoutEffect(() => {
    if (!open) {
      setBox(null);
      return;
    }
    const place = () => {
      const opener = read.current.anchor();
      const element = float.current;
      if (!opener || !element) return;
      const next = floatingBox(
        opener.getBoundingClientRect(),
        { width: element.offsetWidth, height: element.scrollHeight },
        { width: window.innerWidth, height: window.innerHeight },
        read.current.options,
      );
      setBox((now) =>
        now && now.left === next.left && now.top === next.top && now.maxHeight === next.maxHeight && now.width === next.width ? now : next,
      );
    };
    place();
    window.addEventListener("resize", place);
    window.addEventListener("scroll", place, true);
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(place);
    if (float.current) observer?.observe(float.current);
    for (const child of float.current ? Array.from(float.current.children) : []) observer?.observe(child);
    return () => {
      window.removeEventListener("resize", place);
      window.removeEventListener("scroll", place, true);
      observer?.disconnect();
    };
  }, [open, float]);

  if (!box) return { position: "fixed", top: 0, left: 0, visibility: "hidden" };
  return { position: "fixed", top: box.top, left: box.left, maxHeight: box.maxHeight, ...(box.width !== undefined ? { width: box.width } : {}) };
}
