// Showing an XML file the backend wrote, in the page: the text is read through the shell's
// file read (which works in the window and in a browser alike) and put up in the viewer.

import { create } from "zustand";
import { readTextFile } from "./shell";

export type XmlDocument = { text: string; name: string; path: string };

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
export async function openXmlViewer(path: string, name: string): Promise<void> {
  const text = await readTextFile(path);
  useXmlViewer.getState().show({ text, name, path });
}
