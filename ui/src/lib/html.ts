// Printed documents: every text a screen puts into one is escaped here, and the finished
// document is printed through the program (the desktop window) or in a tab of its own (a
// browser under `tavorin serve`, where the program's opener would open it on the server).

import { api } from "./api";

/** A text as HTML content or attribute value: & < > " and ' written as entities. */
export function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}

/** True in the program's own window, which injects its token before any page script. */
export function inDesktopWindow(): boolean {
  const injected = (globalThis as { __TAVORIN_TOKEN__?: unknown }).__TAVORIN_TOKEN__;
  return typeof injected === "string" && injected !== "";
}

/**
 * Prints a whole HTML document: the desktop window hands it to `open_doc_in_browser`, which
 * writes it under the data folder and opens it in the system's browser; a browser tab opens
 * it in a new tab and asks for the print dialog there. Throws when neither can be done.
 */
export async function printHtmlDocument(html: string, fileName: string): Promise<void> {
  if (inDesktopWindow()) {
    await api.declarations.openDocInBrowser(html, fileName);
    return;
  }
  const tab = window.open("", "_blank");
  if (!tab) throw new Error("popup blocked");
  tab.document.open();
  tab.document.write(html);
  tab.document.close();
  tab.focus();
  tab.print();
}
