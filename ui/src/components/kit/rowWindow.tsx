// Drawing only the rows of a long list that are in view, and some more on each side: a
// thousand rows of cells, chips and buttons cost the page over a second to lay out, while
// the frame shows some twenty of them. Rows out of the window stand as two spacer rows of
// the height they would take, so the scrollbar keeps the whole list's length and place.
//
//   const body = useRef<HTMLTableSectionElement>(null);
//   const win = useRowWindow(rows.length, body);
//   <tbody ref={body}>
//     <SpacerRow height={win.before} columns={n} />
//     {rows.slice(win.first, win.last).map(…)}
//     <SpacerRow height={win.after} columns={n} />
//   </tbody>
//
// The rows' height is measured from the rows drawn (their average: a folded row or a long
// name takes two lines), so the spacers follow the layout the list has.
//
// The rows in view are drawn at once, before the page is painted (nothing is drawn before
// the list's place on the page is known); the margin around them follows in renders that
// yield to the page (transitions), ten rows a side at a time: drawn in the same task, the
// margin tripled the work that stood between an answer and the screen showing it.

import { startTransition, useCallback, useLayoutEffect, useRef, useState, type RefObject } from "react";

export type RowRange = { first: number; last: number };

/** The rows each render of the margin adds on a side: one of them costs the page some 15 ms. */
export const MARGIN_STEP = 10;

/** Whether `range` draws every row of `needed`. */
export function covers(range: RowRange, needed: RowRange): boolean {
  return needed.first >= needed.last || (range.first <= needed.first && range.last >= needed.last);
}

/**
 * The next window on the way from `from` (the rows drawn, those in view among them) to `to`:
 * rows leave at once, and at most `step` rows come on each side.
 */
export function stepTowards(from: RowRange, to: RowRange, step: number): RowRange {
  if (to.last <= from.first || to.first >= from.last) return to;
  return {
    first: to.first < from.first ? Math.max(to.first, from.first - step) : to.first,
    last: to.last > from.last ? Math.min(to.last, from.last + step) : to.last,
  };
}

/**
 * The rows [first, last) to draw of `count` rows of `rowHeight` px, the list's first row
 * starting `top` px below the top of a view `height` px tall (negative: scrolled past it),
 * with `margin` rows more on each side: none of a list farther than that out of view. `current`
 * is kept while it still covers the rows in view with half the margin to spare, so a scroll
 * of a few pixels draws nothing again.
 */
export function windowRange(count: number, rowHeight: number, top: number, height: number, margin: number, current?: RowRange): RowRange {
  if (count <= 0) return { first: 0, last: 0 };
  const h = rowHeight > 0 ? rowHeight : 1;
  const clamp = (n: number) => Math.min(count, Math.max(0, n));
  // The places in view counted past the list's ends (negative: above its first row), so that a
  // list far out of view draws none of its rows: a page of many cards draws only those near.
  const seenFirst = Math.floor(-top / h);
  const seenLast = Math.max(seenFirst, Math.ceil((height - top) / h));
  if (current) {
    const spare = Math.floor(margin / 2);
    const fromOk = current.first <= clamp(seenFirst - spare);
    const toOk = current.last >= clamp(seenLast + spare);
    if (fromOk && toOk && current.last <= count && current.last - current.first <= seenLast - seenFirst + 3 * margin) return current;
  }
  const first = clamp(seenFirst - margin);
  return { first, last: Math.max(first, clamp(seenLast + margin)) };
}

/**
 * The nearest box around `node` that scrolls up and down, or null for the page itself. A box
 * that scrolls only sideways (a table's own) computes its vertical overflow as "auto" too:
 * only one with more to show than its height counts.
 */
function scrollFrame(node: HTMLElement): HTMLElement | null {
  for (let at = node.parentElement; at; at = at.parentElement) {
    const overflow = getComputedStyle(at).overflowY;
    if ((overflow === "auto" || overflow === "scroll" || overflow === "overlay") && at.scrollHeight > at.clientHeight + 1) return at;
  }
  return null;
}

const same = (a: RowRange, b: RowRange) => a.first === b.first && a.last === b.last;

export type RowWindow = RowRange & {
  /** The heights of the spacers above and below the rows drawn, in px. */
  before: number;
  after: number;
};

/**
 * The window of the rows of a list body (`body`: the element holding the rows, whose
 * children other than the spacers are the rows drawn) in its scrolling frame.
 */
export function useRowWindow(count: number, body: RefObject<HTMLElement | null>, options: { estimate?: number; margin?: number } = {}): RowWindow {
  const margin = options.margin ?? 30;
  const [rowHeight, setRowHeight] = useState(options.estimate ?? 40);
  const [range, setRange] = useState<RowRange>({ first: 0, last: 0 });
  const latest = useRef({ count, rowHeight, margin });
  latest.current = { count, rowHeight, margin };
  // The window as last drawn on the screen (a transition's render may be dropped unshown).
  const drawn = useRef(range);

  // `urgent`: the whole window at once (the focus has moved into the margin, and the next key
  // must find rows past it).
  const update = useCallback((urgent = false) => {
    const node = body.current;
    if (!node) return;
    const { count: n, rowHeight: h, margin: m } = latest.current;
    const frame = scrollFrame(node);
    const viewTop = frame ? frame.getBoundingClientRect().top : 0;
    const viewHeight = frame ? frame.clientHeight : window.innerHeight;
    const top = node.getBoundingClientRect().top - viewTop;
    const current = drawn.current;
    const next = windowRange(n, h, top, viewHeight, m, current);
    if (same(next, current)) return;
    if (urgent) {
      setRange(next);
      return;
    }
    const seen = windowRange(n, h, top, viewHeight, 0);
    const base = covers(current, seen) ? current : seen;
    if (base !== current) setRange(seen);
    const step = stepTowards(base, next, MARGIN_STEP);
    if (!same(step, base)) startTransition(() => setRange(step));
  }, [body]);

  // Follow the frame's scrolling and the window's size. Scrolls do not bubble: the document
  // catches them all on their way down, whichever box turns out to be the frame.
  useLayoutEffect(() => {
    let queued = 0;
    const onScroll = () => {
      if (queued) return;
      queued = requestAnimationFrame(() => {
        queued = 0;
        update();
      });
    };
    // A focus moved into the list (Tab from the last row drawn) has scrolled its row into view
    // already: the window follows at once, before the next key could leave the rows drawn.
    const onFocus = (event: FocusEvent) => {
      if (event.target instanceof Node && body.current?.contains(event.target)) update(true);
    };
    document.addEventListener("scroll", onScroll, { passive: true, capture: true });
    document.addEventListener("focusin", onFocus);
    window.addEventListener("resize", onScroll);
    return () => {
      document.removeEventListener("scroll", onScroll, { capture: true });
      document.removeEventListener("focusin", onFocus);
      window.removeEventListener("resize", onScroll);
      if (queued) cancelAnimationFrame(queued);
    };
  }, [body, update]);

  // After each drawing: the rows' measured height, and the window of the list as it now is
  // (its length or its place on the page may have changed).
  useLayoutEffect(() => {
    drawn.current = range;
    const node = body.current;
    if (node) {
      let total = 0;
      let rows = 0;
      for (const child of Array.from(node.children)) {
        if (child instanceof HTMLElement && !child.hasAttribute("data-spacer")) {
          total += child.getBoundingClientRect().height;
          rows += 1;
        }
      }
      const measured = rows > 0 ? total / rows : 0;
      if (measured > 0 && Math.abs(measured - rowHeight) > 0.5) setRowHeight(measured);
    }
    update();
  });

  const first = Math.min(range.first, count);
  const last = Math.min(Math.max(range.last, first), count);
  return { first, last, before: first * rowHeight, after: (count - last) * rowHeight };
}

/** A row standing for the rows not drawn; none when there are none. */
export function SpacerRow({ height, columns }: { height: number; columns: number }) {
  if (height <= 0) return null;
  return (
    <tr data-spacer="" aria-hidden="true">
      <td colSpan={columns} className="p-0 border-0" style={{ height }} />
    </tr>
  );
}
