import { expect, test } from "vitest";

// Every list of the screens is the kit's DataTable: the same head, sorting, totals row, empty
// and failure texts and keys between rows. A file that writes a <table> of its own gets none
// of that; this check finds it.

const sources = import.meta.glob<string>(["/src/pages/**/*.tsx", "/src/components/**/*.tsx", "!/src/components/kit/**", "!**/*.test.tsx"], {
  query: "?raw",
  import: "default",
  eager: true,
});

/** A table element written in JSX (not the word in a comment or a selector). */
const OWN_TABLE = /<table[\s>]/;

// Tables that stay raw HTML, each for its reason.
const RAW = new Map<string, string>([
  ["components/ListParts.tsx", "ScrollTable: the scrolling frame that lists with their own row groups fill"],
  ["components/XmlDocumentView.tsx", "an XML file drawn as the document it is, its sections' tables as the file has them"],
  ["pages/avize/AvizPrint.tsx", "the printed delivery note: the form's own layout, for the browser's print dialog"],
  ["pages/settings/TemplateMock.tsx", "the preview of the printed invoice: the template's layout, not a list"],
  ["pages/nir/NirDetail.tsx", "the printed reception note: the form's bordered head and lines, for the browser's print dialog"],
  ["pages/bank/CashRegisterScreen.tsx", "the cash register before its days: the printed register's own head over its loading or empty line"],
  ["pages/bank/CashRegisterTable.tsx", "the printed cash register: opening, days with their totals and closing in one body"],
]);

// Files still on their own <table>, each to move: the list only shrinks.
const NOT_YET = new Set<string>([]);

function ownTables(): string[] {
  return Object.entries(sources)
    .filter(([, text]) => OWN_TABLE.test(text))
    .map(([path]) => path.replace(/^\/src\//, ""))
    .sort();
}

test("no screen writes a table of its own", () => {
  expect(Object.keys(sources).length).toBeGreaterThan(100);
  expect(ownTables().filter((path) => !NOT_YET.has(path) && !RAW.has(path))).toEqual([]);
});

test("the files listed are each still a table of their own (moved: take it off the list)", () => {
  const found = new Set(ownTables());
  expect([...NOT_YET, ...RAW.keys()].filter((path) => !found.has(path))).toEqual([]);
});

test("the check tells a table element from the word", () => {
  expect(OWN_TABLE.test('<table className="w-full">')).toBe(true);
  expect(OWN_TABLE.test("<table>")).toBe(true);
  expect(OWN_TABLE.test("// the <tables> of a page, a DataTable")).toBe(false);
  expect(OWN_TABLE.test("<tableHead />")).toBe(false);
});
