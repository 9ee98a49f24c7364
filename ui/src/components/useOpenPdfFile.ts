// The operation a page uses to show a PDF the backend wrote: the file is read through the
// shell, checked (size, %PDF signature) and opened in the PDF viewer.

import { useCallback } from "react";
import { openPdfViewer } from "../lib/pdfFile";

/** (path, display name) → opens the viewer, or rejects with the text the user may be shown. */
export function useOpenPdfFile(): (path: string, name: string) => Promise<void> {
  return useCallback((path: string, name: string) => openPdfViewer(path, name), []);
}
