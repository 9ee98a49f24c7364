// Showing an XML file the backend wrote, in the page: the text is read through the shell's
// file read (which works in the window and in a browser alike) and put up in the viewer.

import { create } from "zustand";
import { readTextFile } from "./shell";

/** What the viewer shows: the text, its file name, and the declaration it is (re-validated by its code). */
export type XmlDocument = { text: string; name: string; path: string; declKind?: string; docKey?: string };
export type XmlKind = { declKind?: string; docKey?: string };

type ViewerState = {
  document: XmlDocument | null;
  show: (doc: XmlDocument) => void;
  close: () => void;
};

export const useXmlViewer = create<ViewerState>()((set) => ({
  document: null,
  show: (document) => set({ document }),
  close: () => set({ document: null }),
}));

/** Reads the file at `path` and shows it under `name`; throws the reason it cannot. */
export async function openXmlViewer(path: string, name: string, kind: XmlKind = {}): Promise<void> {
  const text = await readTextFile(path);
  useXmlViewer.getState().show({ text, name, path, ...kind });
}

/** The most a text may hold for the viewer: 25 MB in UTF-16 code units. */
const MAX_VIEWER_TEXT = 25 * 1024 * 1024;

/** Shows a text the page already holds under `name`; throws when there is nothing to show or too much. */
export function showXmlText(text: string, name: string, kind: XmlKind = {}): void {
  if (text.trim() === "") throw new Error("XML gol — nimic de afișat.");
  if (text.length > MAX_VIEWER_TEXT) throw new Error("Fișier XML prea mare pentru editor (peste 25 MB).");
  useXmlViewer.getState().show({ text, name, path: "", ...kind });
}
