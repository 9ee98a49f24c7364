// The XML viewer: the file read-only, one element a line and indented, with a search that
// marks every occurrence and steps through them, and a button that saves the file as it was
// written (a save dialog in the window, a download in a browser).

import { Fragment, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { errorText, notify } from "../lib/invoke";
import { api } from "../lib/api";
import { openPath, saveDialog, saveTextFile, writeClipboardText } from "../lib/shell";
import { Modal } from "./kit/Modal";
import { useXmlViewer, type XmlDocument } from "../lib/xmlViewer";
import { findInLines, indentXml, xmlToTables, type XmlMatch } from "../lib/xmlText";
import { Icon } from "./Icon";
import { XmlDocumentView } from "./XmlDocumentView";
import { parseXmlTree, profileFor } from "../lib/xmlDocument";

type Validation = { available: boolean; passed: boolean; issues: { code?: string; message?: string; severity?: string }[] };

// The print page: the drawn document with a print stylesheet of its own, printed as it opens.
function printPage(title: string, body: string): string {
  const esc = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;");
  return `<!DOCTYPE html><html lang="ro"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1"><title>${esc(title)}</title>
<style>body{font:12px/1.45 "DejaVu Sans",Arial,sans-serif;color:#111;margin:24px}h2{font-size:16px;margin:0 0 12px}h3{font-size:13px;margin:14px 0 4px}
table{border-collapse:collapse;width:100%}td,th{border-bottom:1px solid #ddd;padding:3px 6px;text-align:left;vertical-align:top}th{font-size:11px;color:#555}
.text-right{text-align:right}.grid{display:grid;grid-template-columns:1fr 1fr;gap:16px}@media print{body{margin:0}}</style></head>
<body>${body}<script>setTimeout(function(){window.print()},250)</script></body></html>`;
}

/** Shows the document that `openXmlViewer` put up, over the whole window. */
export function XmlViewerHost() {
  const doc = useXmlViewer((s) => s.document);
  const close = useXmlViewer((s) => s.close);
  return doc ? <XmlViewerModal doc={doc} onClose={close} /> : null;
}

function Line({ text, marks, current }: { text: string; marks: XmlMatch[]; current: XmlMatch | null }) {
  if (marks.length === 0) return <>{text === "" ? " " : text}</>;
  const parts: ReactNode[] = [];
  let at = 0;
  marks.forEach((m, i) => {
    if (m.start > at) parts.push(<Fragment key={`t${i}`}>{text.slice(at, m.start)}</Fragment>);
    const isCurrent = current !== null && current.line === m.line && current.start === m.start;
    parts.push(
      <mark key={`m${i}`} data-current={isCurrent || undefined} className={isCurrent ? "bg-(--accent) text-(--on-accent) rounded-[2px]" : "bg-(--amber-bg) text-inherit rounded-[2px]"}>
        {text.slice(m.start, m.end)}
      </mark>,
    );
    at = m.end;
  });
  if (at < text.length) parts.push(<Fragment key="rest">{text.slice(at)}</Fragment>);
  return <>{parts}</>;
}

export function XmlViewerModal({ doc, onClose }: { doc: XmlDocument; onClose: () => void }) {
  const { t } = useTranslation();
  const [query, setQuery] = useState("");
  const [index, setIndex] = useState(0);
  const [saving, setSaving] = useState(false);
  const root = useMemo(() => parseXmlTree(doc.text), [doc.text]);
  const profile = useMemo(() => profileFor(root, doc.docKey, doc.declKind), [root, doc.docKey, doc.declKind]);
  // The readable document first; the text of the file a click away (and alone when it does not parse).
  const [view, setView] = useState<"doc" | "xml">(root ? "doc" : "xml");
  const [validating, setValidating] = useState(false);
  const [validation, setValidation] = useState<Validation | null>(null);
  const drawn = useRef<HTMLDivElement>(null);
  const body = useRef<HTMLDivElement>(null);
  const search = useRef<HTMLInputElement>(null);

  const lines = useMemo(() => indentXml(doc.text).split("\n"), [doc.text]);
  const matches = useMemo(() => findInLines(lines, query), [lines, query]);
  const byLine = useMemo(() => {
    const map = new Map<number, XmlMatch[]>();
    for (const m of matches) map.set(m.line, [...(map.get(m.line) ?? []), m]);
    return map;
  }, [matches]);
  const current = matches.length > 0 ? matches[Math.min(index, matches.length - 1)] : null;

  useEffect(() => {
    if (view === "xml") search.current?.focus();
  }, [view]);

  const revalidate = async () => {
    if (!doc.declKind) return;
    setValidating(true);
    setValidation(null);
    try {
      setValidation((await api.declarations.validateDeclarationXml(doc.declKind, doc.text)) as Validation);
    } catch (error) {
      notify.error(t("shared.xmlViewer.validateError", { error: errorText(error) }));
    } finally {
      setValidating(false);
    }
  };
  const copy = () =>
    writeClipboardText(doc.text)
      .then(() => notify.success(t("shared.xmlViewer.copied")))
      .catch((error: unknown) => notify.error(t("shared.xmlViewer.copyError", { error: errorText(error) })));
  const print = async () => {
    const html = drawn.current?.innerHTML;
    if (!profile || !root || !html) return void notify.error(t("shared.xmlViewer.printError", { error: "—" }));
    try {
      await api.declarations.openDocInBrowser(printPage(doc.name, html), doc.name.replace(/\.xml$/i, "") + ".html");
      notify.success(t("shared.xmlViewer.printOpened"));
    } catch (error) {
      notify.error(t("shared.xmlViewer.printError", { error: errorText(error) }));
    }
  };
  useEffect(() => setIndex(0), [query]);
  useEffect(() => {
    body.current?.querySelector("mark[data-current]")?.scrollIntoView({ block: "center" });
  }, [current]);

  const step = (delta: number) => {
    if (matches.length === 0) return;
    setIndex((i) => (Math.min(i, matches.length - 1) + delta + matches.length) % matches.length);
  };

  const download = () => {
    setSaving(true);
    saveTextFile(async () => doc.text, { defaultName: doc.name, filterName: "XML", extension: "xml", mime: "application/xml;charset=utf-8" })
      .then((saved) => saved !== null && notify.success(t("shared.xmlViewer.saved", { path: saved })))
      .catch((error) => notify.error(errorText(error, t("shared.xmlViewer.saveFailed"))))
      .finally(() => setSaving(false));
  };

  // The XML as tables in a workbook beside it: sections, fields, values.
  const exportXlsx = async () => {
    const tables = xmlToTables(doc.text);
    if (tables.length === 0) {
      notify.error(t("shared.xmlViewer.xlsxFailed", { error: "Nimic de exportat în tabel." }));
      return;
    }
    const dest = await saveDialog({ defaultPath: doc.name.replace(/\.xml$/i, "") + ".xlsx", filters: [{ name: "XLSX", extensions: ["xlsx"] }] });
    if (!dest) return;
    setSaving(true);
    try {
      const path = (await api.declarations.exportDeclarationXlsx(tables, dest)) as string;
      notify.success(t("shared.xmlViewer.xlsxSaved"));
      openPath(path).catch(() => undefined);
    } catch (error) {
      notify.error(t("shared.xmlViewer.xlsxFailed", { error: errorText(error, t("shared.xmlViewer.saveFailed")) }));
    } finally {
      setSaving(false);
    }
  };

  const width = String(lines.length).length;
  return (
    <Modal instant head={false} portal={false} label={doc.name} testId="xml-viewer" width="min(1100px,94vw)" className="p-0 h-[92vh] flex flex-col" backdropClassName="bg-[rgba(0,0,0,0.6)] z-[70]" onClose={onClose} bodyClassName="contents">
        <div className="px-3.5 py-2.5 gap-2 border-b border-b-(--border) flex flex-wrap items-center">
          <Icon name="code" />
          <strong className="overflow-hidden flex-1 min-w-[160px] text-ellipsis whitespace-nowrap" title={doc.path}>
            {doc.name}
          </strong>
          {root && (
            <span role="tablist" aria-label={t("shared.xmlViewer.viewLabel")} className="p-0.5 gap-0.5 inline-flex rounded-[8px] bg-(--accent-soft)">
              {(["doc", "xml"] as const).map((v) => (
                <button
                  key={v}
                  type="button"
                  role="tab"
                  aria-selected={view === v}
                  data-testid={`xml-view-${v}`}
                  className={`px-2.5 py-1 border-none rounded-[6px] text-[12px] cursor-pointer ${view === v ? "font-semibold bg-(--bg-content)" : "bg-transparent text-(--text-dim)"}`}
                  onClick={() => setView(v)}
                >
                  {t(v === "doc" ? "shared.xmlViewer.documentTab" : "shared.xmlViewer.xmlTab")}
                </button>
              ))}
            </span>
          )}
          {view === "xml" && (<>
          <input
            ref={search}
            className="input w-[200px]"
            type="search"
            value={query}
            placeholder={t("shared.xmlViewer.search")}
            aria-label={t("shared.xmlViewer.search")}
            onChange={(event) => setQuery(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") {
                event.preventDefault();
                step(event.shiftKey ? -1 : 1);
              }
            }}
          />
          <span className="min-w-[88px] text-[12.5px] text-(--text-dim) tabular-nums" data-testid="xml-matches" aria-live="polite">
            {query.trim() === "" ? "" : matches.length === 0 ? t("shared.xmlViewer.none") : t("shared.xmlViewer.position", { n: Math.min(index, matches.length - 1) + 1, total: matches.length })}
          </span>
          <button type="button" className="btn" aria-label={t("shared.xmlViewer.previous")} title={t("shared.xmlViewer.previous")} disabled={matches.length === 0} onClick={() => step(-1)}>
            ↑
          </button>
          <button type="button" className="btn" aria-label={t("shared.xmlViewer.next")} title={t("shared.xmlViewer.next")} disabled={matches.length === 0} onClick={() => step(1)}>
            ↓
          </button>
          </>)}
          {doc.declKind && (
            <button type="button" className="btn" disabled={validating} onClick={() => void revalidate()} data-testid="xml-revalidate">
              <Icon name="shield" /> {validating ? t("shared.xmlViewer.validating") : t("shared.xmlViewer.revalidate")}
            </button>
          )}
          <button type="button" className="btn" aria-label={t("shared.xmlViewer.copy")} title={t("shared.xmlViewer.copy")} onClick={() => void copy()} data-testid="xml-copy">
            <Icon name="copy" />
          </button>
          <button type="button" className="btn" disabled={!profile || !root} onClick={() => void print()} data-testid="xml-print">
            <Icon name="printer" /> {t("shared.xmlViewer.printPdf")}
          </button>
          <button type="button" className="btn" disabled={saving} onClick={download} data-testid="xml-download">
            <Icon name="dl" />
            {t("shared.xmlViewer.download")}
          </button>
          <button type="button" className="btn" disabled={saving} onClick={() => void exportXlsx()} data-testid="xml-xlsx">
            {t("shared.xmlViewer.xlsx")}
          </button>
          <button type="button" className="btn" onClick={onClose}>
            {t("shared.common.close")}
          </button>
        </div>
        {validation && (
          <div className={`px-3.5 py-2 border-b border-b-(--border) text-[12.5px] ${validation.available && validation.passed ? "text-(--vr-success)" : "text-(--amber)"}`} data-testid="xml-validation">
            {!validation.available ? (
              t("shared.xmlViewer.validatorUnavailable")
            ) : validation.passed ? (
              <>
                <Icon name="check" /> {t("shared.xmlViewer.validOk", { kind: doc.declKind })}
              </>
            ) : (
              <>
                <Icon name="triangle" /> {t("shared.xmlViewer.validErrors", { count: validation.issues.length })}
                <ul className="m-0 pl-5">
                  {validation.issues.slice(0, 30).map((issue, i) => (
                    <li key={i} className={issue.severity === "warning" ? "" : "text-(--danger)"}>
                      <span className="mono">{issue.code}</span> {issue.message}
                    </li>
                  ))}
                </ul>
              </>
            )}
          </div>
        )}
        {view === "doc" && root && (
          <div ref={drawn} className="overflow-auto flex-1 p-4 bg-(--bg-content)" data-testid="xml-document" tabIndex={0}>
            <XmlDocumentView root={root} profile={profile} />
          </div>
        )}
        {view === "xml" && !root && <p className="m-0 px-3.5 py-2 text-[12.5px] text-(--amber)">{t("shared.xmlViewer.parseError")}</p>}
        <div ref={body} className={`overflow-auto flex-1 bg-(--bg-content) ${view === "xml" ? "" : "hidden"}`}>
          <pre className="m-0 p-3 mono text-[12.5px] leading-[1.55]" data-testid="xml-text" tabIndex={0} aria-readonly="true">
            {lines.map((line, i) => (
              <div key={i} className="flex">
                <span aria-hidden="true" className="pr-3 text-right text-(--text-dim) select-none shrink-0" style={{ width: `${width + 2}ch` }}>
                  {i + 1}
                </span>
                <span className="whitespace-pre-wrap [overflow-wrap:anywhere] min-w-0">
                  <Line text={line} marks={byLine.get(i) ?? []} current={current} />
                </span>
              </div>
            ))}
          </pre>
        </div>
    </Modal>
  );
}
