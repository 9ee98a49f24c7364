// The keyboard shortcuts: one table that the frame acts on and the help lists, so the
// help shows only keys that do something. "G D"-style keys are two presses: G, then the
// letter, within a moment, outside a text field.

export type ShortcutAction = "palette" | "newInvoice" | "help" | "refresh" | "toggleTheme";

type KeyEventLike = { key: string; ctrlKey: boolean; metaKey: boolean; shiftKey: boolean; altKey: boolean };

/** The frame's own keys: [keys as shown, action, the help's label]. */
export const FRAME_SHORTCUTS: readonly [keys: string, action: ShortcutAction, item: string][] = [
  ["Ctrl+K", "palette", "commandPalette"],
  ["Ctrl+N", "newInvoice", "newInvoice"],
  ["Ctrl+/", "help", "shortcutsList"],
  ["F5", "refresh", "refreshData"],
  ["Ctrl+Shift+D", "toggleTheme", "toggleTheme"],
];

/** The invoice editor's keys (InvoiceForm acts on them). */
export const EDITOR_SHORTCUTS: readonly [keys: string, item: string][] = [
  ["Ctrl+S", "saveDraft"],
  ["Ctrl+P", "print"],
  ["Esc", "cancelClose"],
];

/** G, then a letter: the page it leads to and the help's label. */
export const GO_SHORTCUTS: readonly [letter: string, to: string, item: string][] = [
  ["D", "/", "goDashboard"],
  ["F", "/invoices", "goInvoices"],
  ["R", "/received", "goReceived"],
  ["C", "/contacts", "goContacts"],
];

/** The hint the palette writes beside a page that has a G key. */
export function goHint(to: string): string | undefined {
  const entry = GO_SHORTCUTS.find(([, path]) => path === to);
  return entry ? `G ${entry[0]}` : undefined;
}

/** The frame's action of a key press, or null. */
export function frameAction(event: KeyEventLike): ShortcutAction | null {
  const mod = event.ctrlKey || event.metaKey;
  const key = event.key.toLowerCase();
  if (event.key === "F5" && !mod && !event.altKey) return "refresh";
  if (!mod || event.altKey) return null;
  if (event.shiftKey) return key === "d" ? "toggleTheme" : null;
  if (key === "k") return "palette";
  if (key === "n") return "newInvoice";
  if (key === "/") return "help";
  return null;
}

/** True where a key press is typing: a text field, a list box, an editable region. */
export function isTypingTarget(target: EventTarget | null): boolean {
  const element = target as { tagName?: string; isContentEditable?: boolean; type?: string } | null;
  if (!element || typeof element.tagName !== "string") return false;
  if (element.isContentEditable) return true;
  const tag = element.tagName.toLowerCase();
  if (tag === "textarea" || tag === "select") return true;
  if (tag !== "input") return false;
  return !["checkbox", "radio", "button", "submit", "reset", "range", "color", "file"].includes(element.type ?? "text");
}

export const SEQUENCE_MS = 1500;

/**
 * Follows the G sequences: feed it every key press (with its time) outside text fields; it
 * answers the page to open when a press completes one.
 */
export function goSequence() {
  let armedAt: number | null = null;
  return (event: KeyEventLike, now: number): string | null => {
    if (event.ctrlKey || event.metaKey || event.altKey) {
      armedAt = null;
      return null;
    }
    const key = event.key.toUpperCase();
    if (armedAt !== null && now - armedAt <= SEQUENCE_MS) {
      armedAt = null;
      const entry = GO_SHORTCUTS.find(([letter]) => letter === key);
      if (entry) return entry[1];
      if (key !== "G") return null;
    }
    armedAt = key === "G" && !event.shiftKey ? now : null;
    return null;
  };
}
