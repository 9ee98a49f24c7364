// The behaviour every type-ahead list shares (partners, invoices, products): the typed text
// searched a moment after the last keystroke, the list opened on focus and closed by a click
// outside, the highlighted row moved by the arrows and taken by Enter. Each picker keeps its
// own search and its own rows; this hook only drives them.

import { useEffect, useId, useRef, useState, type KeyboardEvent } from "react";
import { focusables } from "../lib/focusOrder";

export const PICKER_DEBOUNCE_MS = 250;

/**
 * What Enter does in an open list: take the highlighted row when the rows shown are those of the
 * typed text, wait for them while the search is still out (or the last keystrokes not yet
 * searched), and nothing when the search came back empty.
 */
export function enterAction({ ready, settled, hasRow }: { ready: boolean; settled: boolean; hasRow: boolean }): "pick" | "wait" | "none" {
  if (!ready || !settled) return "wait";
  return hasRow ? "pick" : "none";
}

export type PickerOptions<T> = {
  /** Called with the row the user took. */
  onPick: (item: T) => void;
  /** Escape with the list already closed (a compact picker folds back). */
  onEscapeClosed?: () => void;
  disabled?: boolean;
  /** After a pick the focus goes on to the form's next field (a partner, an invoice): the choice is made, the form goes on. */
  advance?: boolean;
};

export function usePicker<T>({ onPick, onEscapeClosed, disabled = false, advance = false }: PickerOptions<T>) {
  const [typed, setTypedText] = useState("");
  const [query, setQuery] = useState("");
  const [opened, setOpen] = useState(false);
  // The highlight belongs to a number of rows: when the count changes it is back on the first.
  const [mark, setMark] = useState({ index: 0, count: 0 });
  // An Enter pressed before the rows of the typed text have come: it takes the highlighted row
  // once they are in, as a fast typist expects, instead of being lost.
  const [enterPending, setEnterPending] = useState(false);
  const shown = useRef<{ items: readonly T[]; ready: boolean }>({ items: [], ready: true });
  const root = useRef<HTMLDivElement>(null);
  const input = useRef<HTMLInputElement>(null);
  const listId = useId();
  const open = opened && !disabled;

  useEffect(() => {
    const timer = setTimeout(() => setQuery(typed.trim()), PICKER_DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [typed]);

  useEffect(() => {
    if (!open) return;
    const onDown = (event: MouseEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", onDown);
    return () => document.removeEventListener("mousedown", onDown);
  }, [open]);

  const settled = typed.trim() === query;

  const highlight = (count: number) => (mark.count === count ? Math.min(mark.index, Math.max(0, count - 1)) : 0);
  const setHighlight = (index: number, count: number) => setMark({ index, count });

  function pick(item: T) {
    // The controls after the box, read before the choice replaces the box with its card.
    const box = input.current;
    const scope = box?.closest<HTMLElement>('[role="dialog"], [role="alertdialog"], form') ?? document.body;
    const before = advance && box ? focusables(scope) : [];
    const after = before.slice(before.indexOf(box as HTMLElement) + 1);
    onPick(item);
    setEnterPending(false);
    setTypedText("");
    setOpen(false);
    box?.blur();
    if (advance && box && after.length > 0) {
      requestAnimationFrame(() => {
        const next = after.find((el) => el.isConnected && !el.matches(":disabled") && el.getClientRects().length > 0);
        next?.focus();
      });
    }
  }

  useEffect(() => {
    if (!enterPending) return;
    if (!open) {
      setEnterPending(false);
      return;
    }
    const { items, ready } = shown.current;
    const action = enterAction({ ready, settled, hasRow: items.length > 0 });
    if (action === "wait") return;
    setEnterPending(false);
    if (action === "pick") pick(items[highlight(items.length)]);
  });

  /** Empties the choice's text and puts the caret back in the box (after "change"). */
  function reset() {
    setTypedText("");
    setQuery("");
    requestAnimationFrame(() => input.current?.focus());
  }

  /**
   * The keys of the box. A key the picker uses goes no further: an Escape that closes the list
   * does not also close the dialog around it, an Enter that takes a row does not submit the form.
   * `ready` is false while the rows shown are not results (too few letters, still searching).
   */
  function onKeyDown(event: KeyboardEvent<HTMLInputElement>, items: readonly T[], ready = true) {
    const consume = () => {
      event.preventDefault();
      event.stopPropagation();
    };
    if (!open) {
      if (event.key === "ArrowDown" || event.key === "Enter") {
        consume();
        setOpen(true);
      } else if (event.key === "Escape" && onEscapeClosed) {
        consume();
        onEscapeClosed();
      }
      return;
    }
    const count = items.length;
    const current = highlight(count);
    if (event.key === "ArrowDown") {
      consume();
      setHighlight(Math.min(current + 1, Math.max(0, count - 1)), count);
    } else if (event.key === "ArrowUp") {
      consume();
      setHighlight(Math.max(current - 1, 0), count);
    } else if (event.key === "Escape") {
      consume();
      setOpen(false);
    } else if (event.key === "Enter") {
      consume();
      const action = enterAction({ ready, settled, hasRow: items[current] !== undefined });
      if (action === "pick") pick(items[current]);
      else if (action === "wait") setEnterPending(true);
    }
  }

  /** The props of the text box: its text, its list and its keys. */
  function inputProps(items: readonly T[], ready = true) {
    shown.current = { items, ready };
    return {
      ref: input,
      role: "combobox" as const,
      "aria-autocomplete": "list" as const,
      "aria-expanded": open,
      "aria-controls": listId,
      autoComplete: "off",
      disabled,
      value: typed,
      onChange: (event: { target: { value: string } }) => {
        setTypedText(event.target.value);
        setEnterPending(false);
        setOpen(true);
      },
      onFocus: () => setOpen(true),
      onKeyDown: (event: KeyboardEvent<HTMLInputElement>) => onKeyDown(event, items, ready),
    };
  }

  /** The props of one row: highlighted under the mouse, taken by a click without blurring the box. */
  function optionProps(item: T, index: number, items: readonly T[]) {
    return {
      role: "option" as const,
      "aria-selected": index === highlight(items.length),
      onMouseEnter: () => setHighlight(index, items.length),
      onMouseDown: (event: { preventDefault: () => void }) => event.preventDefault(),
      onClick: () => pick(item),
    };
  }

  return { typed, query, open, setOpen, root, input, listId, highlight, pick, reset, inputProps, optionProps };
}
