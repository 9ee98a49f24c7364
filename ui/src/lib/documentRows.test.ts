import { describe, expect, test } from "vitest";
import type { Invoice } from "./api/invoices";
import type { ReceivedInvoice } from "./api/received";
import { documentRows, fileNameOf, filterRows, namesFile, pageButtons, pageCount, rowMonths, shortDate, sizeText, type DocRow } from "./documentRows";

const issued = (id: string, fullNumber: string, issueDate: string, paths: Partial<Pick<Invoice, "xmlPath" | "pdfPath" | "signatureXmlPath">>) =>
  ({ id, fullNumber, issueDate, xmlPath: null, pdfPath: null, ...paths }) as Invoice;
const received = (id: string, over: Partial<ReceivedInvoice>) =>
  ({ id, anafDownloadId: "D77", issuerName: "Furnizor SRL", series: null, number: null, issueDate: "2026-03-05", xmlPath: "", pdfPath: null, ...over }) as ReceivedInvoice;

describe("document rows", () => {
  test("each stored path gives a row of its kind; received ones name series-number or the download id", () => {
    const rows = documentRows(
      [issued("i1", "FCT-12", "2026-03-01", { xmlPath: "/a/sent/x.xml", pdfPath: "/a/x.pdf", signatureXmlPath: "/a/sig.xml" })],
      [
        received("r1", { series: "AB", number: "7", xmlPath: "/a/received/r1.xml", pdfPath: "/a/received/r1.pdf", issueDate: "2026-04-02" }),
        received("r2", { number: "9", xmlPath: "/a/received/r2.xml", issueDate: "2026-02-01" }),
        received("r3", { xmlPath: "/a/received/r3.xml", issueDate: "2026-02-01" }),
      ],
    );
    expect(rows.map((r) => [r.id, r.kind, r.avatar, r.typeKey, r.assoc])).toEqual([
      ["r1:xml", "invoice", "P", "receivedXml", "AB-7 · Furnizor SRL"],
      ["r1:pdf", "invoice", "P", "receivedPdf", "AB-7 · Furnizor SRL"],
      ["i1:xml", "invoice", "F", "invoiceXml", "FCT-12"],
      ["i1:pdf", "invoice", "F", "invoicePdf", "FCT-12"],
      ["i1:sig", "receipt", "R", "signedReceipt", "FCT-12"],
      // Same day: by document in locale order ("9 · …" before "D77 · …").
      ["r2:xml", "invoice", "P", "receivedXml", "9 · Furnizor SRL"],
      ["r3:xml", "invoice", "P", "receivedXml", "D77 · Furnizor SRL"],
    ]);
  });

  test("an imported invoice's path names no file", () => {
    expect(namesFile("import:saga/2026/F1")).toBe(false);
    expect(namesFile("/home/u/.local/share/tavorin/invoices/F1.pdf")).toBe(true);
  });
});

describe("filter and pages", () => {
  const row = (id: string, kind: DocRow["kind"], date: string, assoc: string): DocRow => ({ id, kind, avatar: "F", typeKey: "invoiceXml", assoc, date, path: `/x/${id}` });
  const rows = [row("a", "invoice", "2026-03-10", "FCT-1"), row("b", "receipt", "2026-03-02", "FCT-1"), row("c", "invoice", "2026-01-20", "AB-9 · Țesătoria")];
  const label = (r: DocRow) => (r.kind === "receipt" ? "Recipisă semnată ANAF" : "Factură XML (UBL)");

  test.each([
    [{ tab: "all", period: null, search: "" }, ["a", "b", "c"]],
    [{ tab: "receipt", period: null, search: "" }, ["b"]],
    [{ tab: "declaration", period: null, search: "" }, []],
    [{ tab: "all", period: "2026-03", search: "" }, ["a", "b"]],
    [{ tab: "all", period: null, search: "  RECIPISĂ " }, ["b"]],
    [{ tab: "all", period: null, search: "țesăt" }, ["c"]],
    [{ tab: "invoice", period: "2026-03", search: "fct" }, ["a"]],
  ] as const)("%j → %j", (filter, ids) => {
    expect(filterRows(rows, filter, label).map((r) => r.id)).toEqual(ids);
  });

  test("months newest first, once each", () => {
    expect(rowMonths(rows)).toEqual(["2026-03", "2026-01"]);
  });

  test.each([
    [0, 1],
    [50, 1],
    [51, 2],
    [400, 8],
  ])("%d rows make %d pages", (n, pages) => expect(pageCount(n)).toBe(pages));

  test.each([
    [1, 7, [1, 2, 3, 4, 5, 6, 7]],
    [5, 8, [1, "gap", 4, 5, 6, "gap", 8]],
    [1, 8, [1, 2, "gap", 8]],
    [8, 8, [1, "gap", 7, 8]],
    [2, 9, [1, 2, 3, "gap", 9]],
  ] as const)("page %d of %d shows %j", (current, pages, buttons) => {
    expect(pageButtons(current, pages)).toEqual(buttons);
  });
});

describe("texts of a row", () => {
  test.each([
    ["2026-03-05", "05.03.2026"],
    ["2025-12-31", "31.12.2025"],
    ["", "—"],
  ])("date %j reads %j", (iso, text) => expect(shortDate(iso)).toBe(text));

  test.each([
    [null, "—"],
    [0, "1 KB"],
    [100, "1 KB"],
    [1536, "2 KB"],
    [1_048_575, "1024 KB"],
    [1_048_576, "1,0 MB"],
    [5_400_000, "5,1 MB"],
  ])("size %j reads %j", (bytes, text) => expect(sizeText(bytes)).toBe(text));

  test("the proposed name is the path's last component, either separator", () => {
    expect(fileNameOf("/home/u/archive/sent/2026/FCT_12_2026.xml")).toBe("FCT_12_2026.xml");
    expect(fileNameOf("D:\\Arhiva\\received\\r1.pdf")).toBe("r1.pdf");
  });
});
