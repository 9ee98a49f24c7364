import { describe, expect, test } from "vitest";
import { findInLines, fold, indentXml } from "./xmlText";

const INVOICE =
  '\uFEFF<?xml version="1.0" encoding="UTF-8"?><Invoice xmlns="urn:x" xmlns:cbc="urn:c"><!-- made by Tavorin --><cbc:ID>FACT-0001</cbc:ID>' +
  '<cac:AccountingSupplierParty><cac:Party><cbc:Name>Ștefan &amp; Fiii</cbc:Name><cbc:Empty/><cbc:Note></cbc:Note></cac:Party></cac:AccountingSupplierParty>' +
  "<cbc:Description>  două   spații  </cbc:Description><cbc:Raw><![CDATA[a < b]]></cbc:Raw></Invoice>";

describe("laying out the XML", () => {
  test("one element a line, indented by depth, text elements on their line", () => {
    expect(indentXml(INVOICE).split("\n")).toEqual([
      '<?xml version="1.0" encoding="UTF-8"?>',
      '<Invoice xmlns="urn:x" xmlns:cbc="urn:c">',
      "  <!-- made by Tavorin -->",
      "  <cbc:ID>FACT-0001</cbc:ID>",
      "  <cac:AccountingSupplierParty>",
      "    <cac:Party>",
      "      <cbc:Name>Ștefan &amp; Fiii</cbc:Name>",
      "      <cbc:Empty/>",
      "      <cbc:Note></cbc:Note>",
      "    </cac:Party>",
      "  </cac:AccountingSupplierParty>",
      "  <cbc:Description>  două   spații  </cbc:Description>",
      "  <cbc:Raw><![CDATA[a < b]]></cbc:Raw>",
      "</Invoice>",
    ]);
  });

  test("an already indented file comes out the same, and its text is kept", () => {
    const once = indentXml(INVOICE);
    expect(indentXml(once)).toBe(once);
    expect(indentXml(once.replace(/\n/g, "\r\n"))).toBe(once);
  });

  test("a broken file is shown as far as it goes, never thrown away", () => {
    for (const broken of ["<a><b>x</a>", "<a>text<b", "</x><y>"]) expect(indentXml(broken).replace(/\s/g, "")).toBe(broken.replace(/\s/g, ""));
    expect(indentXml("plain text")).toBe("plain text");
  });
});

describe("searching", () => {
  test("case and diacritics do not matter; positions are those of the line", () => {
    const lines = ["<cbc:Name>Ștefan Țesătorie</cbc:Name>", "<cbc:ID>STEFAN-1</cbc:ID>"];
    expect(findInLines(lines, "stefan")).toEqual([
      { line: 0, start: 10, end: 16 },
      { line: 1, start: 8, end: 14 },
    ]);
    expect(lines[0].slice(10, 16)).toBe("Ștefan");
    expect(findInLines(lines, "cbc:")).toHaveLength(4);
    expect(findInLines(lines, "")).toEqual([]);
    expect(findInLines(["aaaa"], "aa")).toHaveLength(2);
  });

  test("folding keeps one character for one", () => {
    expect(fold("ȘțĂâÎ")).toBe("staai");
    expect(fold("ȘțĂâÎ").length).toBe(5);
  });
});
