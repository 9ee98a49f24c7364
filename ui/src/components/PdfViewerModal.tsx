// The PDF viewer: the pages drawn by pdf.js into canvases, zoom, and saving a copy.
// pdf.js is fetched the first time a document is shown, so the main chunk stays small.

import { Modal } from "./kit/Modal";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { errorText, notify } from "../lib/invoke";
import { usePdfViewer, type PdfDocument } from "../lib/pdfFile";
import { saveDialog, writeBinaryFile } from "../lib/shell";

type PdfJs = typeof import("pdfjs-dist");

let pdfjsLoad: Promise<PdfJs> | null = null;
function loadPdfJs(): Promise<PdfJs> {
  pdfjsLoad ??= Promise.all([import("pdfjs-dist"), import("pdfjs-dist/build/pdf.worker.min.mjs?url")]).then(
    ([lib, worker]) => {
      lib.GlobalWorkerOptions.workerSrc = worker.default;
      return lib;
    },
  );
  return pdfjsLoad;
}

const ZOOMS = [0.5, 0.75, 1, 1.25, 1.5, 2] as const;

function Pages(props: { doc: PdfDocument; zoom: number; onPages: (n: number) => void; onError: (e: unknown) => void }) {
  const host = useRef<HTMLDivElement>(null);
  const { doc, zoom, onPages, onError } = props;

  useEffect(() => {
    let cancelled = false;
    let destroy: (() => void) | undefined;
    void (async () => {
      try {
        const pdfjs = await loadPdfJs();
        // pdf.js takes ownership of the buffer it is given; keep the original intact.
        const task = pdfjs.getDocument({ data: doc.bytes.slice(), isEvalSupported: false });
        destroy = () => void task.destroy();
        const pdf = await task.promise;
        if (cancelled) return;
        onPages(pdf.numPages);
        const target = host.current;
        if (!target) return;
        target.replaceChildren();
        const ratio = window.devicePixelRatio || 1;
        for (let n = 1; n <= pdf.numPages && !cancelled; n++) {
          const page = await pdf.getPage(n);
          const viewport = page.getViewport({ scale: zoom * 1.3333 });
          const canvas = document.createElement("canvas");
          canvas.width = Math.floor(viewport.width * ratio);
          canvas.height = Math.floor(viewport.height * ratio);
          canvas.style.width = `${Math.floor(viewport.width)}px`;
          canvas.style.height = `${Math.floor(viewport.height)}px`;
          canvas.className = "pdf-page";
          canvas.dataset.page = String(n);
          target.appendChild(canvas);
          const context = canvas.getContext("2d");
          if (!context) continue;
          context.setTransform(ratio, 0, 0, ratio, 0, 0);
          await page.render({ canvasContext: context, viewport }).promise;
        }
      } catch (error) {
        if (!cancelled) onError(error);
      }
    })();
    return () => {
      cancelled = true;
      destroy?.();
    };
  }, [doc, zoom, onPages, onError]);

  return <div ref={host} className="pdf-pages" data-testid="pdf-pages" />;
}

async function saveCopy(doc: PdfDocument): Promise<boolean> {
  let path: string | null;
  try {
    path = await saveDialog({ defaultPath: doc.name, filters: [{ name: "PDF", extensions: ["pdf"] }] });
  } catch {
    // Outside the desktop window: the browser downloads the bytes.
    const url = URL.createObjectURL(new Blob([doc.bytes.slice()], { type: "application/pdf" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = doc.name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 10_000);
    return true;
  }
  if (!path) return false;
  await writeBinaryFile(path, doc.bytes);
  return true;
}

/** Shows the document that `openPdfViewer` put up, over the whole window. */
export function PdfViewerHost() {
  const doc = usePdfViewer((s) => s.document);
  const close = usePdfViewer((s) => s.close);
  return doc ? <PdfViewerModal doc={doc} onClose={close} /> : null;
}

export function PdfViewerModal(props: { doc: PdfDocument; onClose: () => void }) {
  const { t } = useTranslation();
  const { doc, onClose } = props;
  const [zoomIndex, setZoomIndex] = useState(2);
  const [pages, setPages] = useState<number | null>(null);
  const [failed, setFailed] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);


  const onPages = useRef((n: number) => setPages(n)).current;
  const onError = useRef((e: unknown) => setFailed(errorText(e, t("shared.pdfViewer.renderFailed")))).current;

  return (
    <Modal instant head={false} portal={false} label={doc.name} testId="pdf-viewer" width="min(1000px,94vw)" className="p-0 h-[92vh] flex flex-col" backdropClassName="bg-[rgba(0,0,0,0.6)] z-[70]" onClose={onClose} bodyClassName="contents">
        <div className="px-3.5 py-2.5 gap-2 border-b border-b-(--border) flex items-center">
          <strong className="overflow-hidden flex-1 text-ellipsis whitespace-nowrap" title={doc.path}>
            {doc.name}
          </strong>
          {pages !== null && (
            <span className="text-(--text-dim) text-[13px]" data-testid="pdf-page-count">
              {t("shared.pdfViewer.pages", { count: pages })}
            </span>
          )}
          <button
            type="button"
            className="btn"
            aria-label={t("shared.pdfViewer.zoomOut")}
            disabled={zoomIndex === 0}
            onClick={() => setZoomIndex((i) => Math.max(0, i - 1))}
          >
            −
          </button>
          <span className="min-w-[48px] text-center text-[13px]">{Math.round(ZOOMS[zoomIndex] * 100)}%</span>
          <button
            type="button"
            className="btn"
            aria-label={t("shared.pdfViewer.zoomIn")}
            disabled={zoomIndex === ZOOMS.length - 1}
            onClick={() => setZoomIndex((i) => Math.min(ZOOMS.length - 1, i + 1))}
          >
            +
          </button>
          <button
            type="button"
            className="btn"
            disabled={saving}
            onClick={() => {
              setSaving(true);
              saveCopy(doc)
                .then((saved) => saved && notify.success(t("shared.pdfViewer.saved")))
                .catch((e) => notify.error(errorText(e, t("shared.pdfViewer.saveFailed"))))
                .finally(() => setSaving(false));
            }}
          >
            {t("shared.pdfViewer.saveCopy")}
          </button>
          <button type="button" className="btn" onClick={onClose}>
            {t("shared.common.close")}
          </button>
        </div>
        <div className="p-4 overflow-auto flex-1 bg-[var(--surface-2,#e5e5e5)]">
          {failed ? (
            <p role="alert" className="text-[var(--danger,#b00020)]">
              {failed}
            </p>
          ) : (
            <Pages doc={doc} zoom={ZOOMS[zoomIndex]} onPages={onPages} onError={onError} />
          )}
        </div>
    </Modal>
  );
}
