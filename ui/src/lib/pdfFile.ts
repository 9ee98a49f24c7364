// Opening a PDF the backend wrote: the bytes are read through the shell and
// checked before the viewer gets them.

import { create } from "zustand";
import { readBinaryFile } from "./shell";

export const PDF_MAX_BYTES = 100 * 1024 * 1024;
export const PDF_INVALID_SIZE = "Fișier PDF invalid (gol sau peste 100 MB).";
export const PDF_INVALID_SIGNATURE = "Fișierul nu este un PDF valid (lipsește semnătura %PDF).";

/** Refuses what the viewer cannot show; the texts are the ones the user sees. */
export function checkPdfBytes(bytes: Uint8Array): void {
  if (bytes.length === 0 || bytes.length > PDF_MAX_BYTES) throw new Error(PDF_INVALID_SIZE);
  const head = String.fromCharCode(...bytes.subarray(0, 4));
  if (head !== "%PDF") throw new Error(PDF_INVALID_SIGNATURE);
}

export type PdfDocument = { bytes: Uint8Array; name: string; path: string };

type ViewerState = {
  document: PdfDocument | null;
  show: (doc: PdfDocument) => void;
  close: () => void;
};

export const usePdfViewer = create<ViewerState>()((set) => ({
  document: null,
  show: (document) => set({ document }),
  close: () => set({ document: null }),
}));

/** Reads the file at `path` and opens it in the viewer under `name`; throws the reason it cannot. */
export async function openPdfViewer(path: string, name: string): Promise<void> {
  const bytes = await readBinaryFile(path);
  checkPdfBytes(bytes);
  usePdfViewer.getState().show({ bytes, name, path });
}
