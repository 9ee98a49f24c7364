// The documents page without its screen: the rows made from the company's invoices, their
// filter and pages, and the texts of dates and sizes.

import type { Invoice } from "./api/invoices";
import type { ReceivedInvoice } from "./api/received";
import { searchKey } from "./searchText";
import { formatDate } from "./format";

export type DocKind = "invoice" | "receipt" | "declaration";

export type DocRow = {
  id: string;
  kind: DocKind;
  avatar: "F" | "R" | "P";
  /** Key of the type label under documents.type. */
  typeKey: "invoiceXml" | "invoicePdf" | "signedReceipt" | "receivedXml" | "receivedPdf";
  assoc: string;
  date: string;
  path: string;
};

export const PAGE_SIZE = 50;

/** A stored path of an invoice imported from another program names no file of the archive. */
export function namesFile(path: string): boolean {
  return !path.startsWith("import:");
}

function receivedAssoc(r: ReceivedInvoice): string {
  const number = r.number ? (r.series ? `${r.series}-${r.number}` : r.number) : r.anafDownloadId;
  return `${number} · ${r.issuerName}`;
}

/** Every file the company's invoices point to, newest first, ties by document in locale order. */
export function documentRows(issued: readonly Invoice[], received: readonly ReceivedInvoice[]): DocRow[] {
  const rows: DocRow[] = [];
  for (const inv of issued) {
    const base = { assoc: inv.fullNumber, date: inv.issueDate };
    if (inv.xmlPath) rows.push({ ...base, id: `${inv.id}:xml`, kind: "invoice", avatar: "F", typeKey: "invoiceXml", path: inv.xmlPath });
    if (inv.pdfPath) rows.push({ ...base, id: `${inv.id}:pdf`, kind: "invoice", avatar: "F", typeKey: "invoicePdf", path: inv.pdfPath });
    if (inv.signatureXmlPath)
      rows.push({ ...base, id: `${inv.id}:sig`, kind: "receipt", avatar: "R", typeKey: "signedReceipt", path: inv.signatureXmlPath });
  }
  for (const r of received) {
    const base = { assoc: receivedAssoc(r), date: r.issueDate };
    if (r.xmlPath) rows.push({ ...base, id: `${r.id}:xml`, kind: "invoice", avatar: "P", typeKey: "receivedXml", path: r.xmlPath });
    if (r.pdfPath) rows.push({ ...base, id: `${r.id}:pdf`, kind: "invoice", avatar: "P", typeKey: "receivedPdf", path: r.pdfPath });
  }
  return rows.sort((a, b) => (a.date === b.date ? a.assoc.localeCompare(b.assoc) : a.date < b.date ? 1 : -1));
}

export type DocFilter = { tab: "all" | DocKind; period: string | null; search: string };

/** The rows of the tab, the month (YYYY-MM) and the search text in their type label or document. */
export function filterRows(rows: readonly DocRow[], filter: DocFilter, typeLabel: (row: DocRow) => string): DocRow[] {
  const needle = searchKey(filter.search.trim());
  return rows.filter(
    (r) =>
      (filter.tab === "all" || r.kind === filter.tab) &&
      (filter.period === null || r.date.slice(0, 7) === filter.period) &&
      (needle === "" || searchKey(typeLabel(r)).includes(needle) || searchKey(r.assoc).includes(needle)),
  );
}

/** The months the rows fall in, newest first. */
export function rowMonths(rows: readonly DocRow[]): string[] {
  return [...new Set(rows.map((r) => r.date.slice(0, 7)).filter((m) => /^\d{4}-\d{2}$/.test(m)))].sort().reverse();
}

export function pageCount(filtered: number): number {
  return Math.max(1, Math.ceil(filtered / PAGE_SIZE));
}

/** The pager's buttons: every page up to seven, else 1, last and the neighbours of the current one, with gaps. */
export function pageButtons(current: number, pages: number): (number | "gap")[] {
  if (pages <= 7) return Array.from({ length: pages }, (_, i) => i + 1);
  const shown = [...new Set([1, current - 1, current, current + 1, pages])].filter((p) => p >= 1 && p <= pages).sort((a, b) => a - b);
  const out: (number | "gap")[] = [];
  shown.forEach((p, i) => {
    if (i > 0 && p - shown[i - 1] > 1) out.push("gap");
    out.push(p);
  });
  return out;
}

/** 2026-03-05 reads as every screen writes a day (05.03.2026); an empty date "—". */
export function shortDate(iso: string): string {
  if (iso === "") return "—";
  return formatDate(iso) || iso;
}

/** A file's size: "—" when unknown, whole KB (at least 1) below a MiB, else MB with a decimal comma. */
export function sizeText(bytes: number | null | undefined): string {
  if (bytes == null) return "—";
  if (bytes >= 1_048_576) return `${(bytes / 1_048_576).toFixed(1).replace(".", ",")} MB`;
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}

/** The last component of a path, split at "/" or "\". */
export function fileNameOf(path: string): string {
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1] ?? path;
}
