import { expect, test } from "vitest";

// The front end's floors: lib/ (calls, formats, rules without a screen) under components/
// (pieces any screen may use) under pages/ (the screens). A floor imports only from its own
// floor and the ones under it, so a shared piece never drags a screen in with it (a test may
// reach up to check a piece against the screens that use it).
const FLOORS = ["lib", "components", "pages"] as const;

const sources = import.meta.glob<string>(["./lib/**/*.{ts,tsx}", "./components/**/*.{ts,tsx}", "./pages/**/*.{ts,tsx}", "!**/*.test.{ts,tsx}"], {
  query: "?raw",
  import: "default",
  eager: true,
});

function floorOf(path: string): number {
  const top = path.replace(/^\.\//, "").split("/")[0];
  return FLOORS.indexOf(top as (typeof FLOORS)[number]);
}

function resolve(from: string, spec: string): string {
  const parts = from.split("/").slice(0, -1);
  for (const piece of spec.split("/")) {
    if (piece === "..") parts.pop();
    else if (piece !== ".") parts.push(piece);
  }
  return parts.join("/");
}

function upwardImports(): string[] {
  const found: string[] = [];
  const importSpec = /(?:from|import)\s*\(?\s*["'](\.{1,2}\/[^"']+)["']/g;
  for (const [path, text] of Object.entries(sources)) {
    const own = floorOf(path);
    for (const match of text.matchAll(importSpec)) {
      const target = resolve(path, match[1]);
      const floor = floorOf(target);
      if (floor > own) found.push(`${path} → ${match[1]}`);
    }
  }
  return found.sort();
}

// Within pages/, a screen's folder is its own: it imports its own files and the floors under
// it, never another folder's internals. What two screens share lives in components/ or lib/.
// The router's entry folders put a route's screen together from the folders, so they may
// take any folder's screen (checked below: its screen, nothing else).
const ENTRY_FOLDERS = ["lazy", "eager"];

// A screen that shows another domain's own card or dialog, which that domain keeps with its
// rules and commands: "from → to", each with its reason.
const CROSS_PAGE_EXCEPTIONS: Record<string, string> = {
  "pages/invoices/InvoiceDetail.tsx → pages/payments/InvoicePayments": "the invoice shows its payments through the payments' own card",
  "pages/invoices/detail/DetailHeader.tsx → pages/payments/InvoicePayments": "the invoice's header records a payment with the payments' own dialog",
  "pages/invoices/detail/DetailHeader.tsx → pages/recurring/SaveAsTemplate": "an invoice is saved as a template by the templates' own dialog",
  "pages/received/ReceivedDetail.tsx → pages/payments/SupplierPayments": "the received invoice shows what was paid through the payments' own card",
  "pages/received/ReceivedLinesCard.tsx → pages/assets/AssetFormModal": "a line booked on a fixed-asset account makes its card with the assets' own form",
};

/** The page folder of a file under pages/ ("" for a file at the top of pages/), else null. */
function pageFolder(path: string): string | null {
  const parts = path.replace(/^\.\//, "").split("/");
  if (parts[0] !== "pages") return null;
  return parts.length > 2 ? parts[1] : "";
}

function crossPageImports(): string[] {
  const found: string[] = [];
  const importSpec = /(?:from|import)\s*\(?\s*["'](\.{1,2}\/[^"']+)["']/g;
  for (const [path, text] of Object.entries(sources)) {
    const own = pageFolder(path);
    if (own === null || ENTRY_FOLDERS.includes(own)) continue;
    for (const match of text.matchAll(importSpec)) {
      const target = resolve(path, match[1]);
      const folder = pageFolder(target);
      if (folder === null || folder === own) continue;
      found.push(`${path.replace(/^\.\//, "")} → ${target.replace(/^\.\//, "")}`);
    }
  }
  return [...new Set(found)].sort();
}

// An entry folder takes a folder's screen, a component, and nothing else of it: a rule, a
// value or a type a screen keeps is its folder's own, and what the entry's own files need
// of it lives in components/ or lib/ like anything two screens share.
const ENTRY_EXCEPTIONS: Record<string, string> = {};

/** What an import statement names: `{ A, b as c, type D }`, a default name, or `* as all`. */
function importedNames(clause: string): { name: string; type: boolean }[] {
  const whole = /^type\s/.test(clause);
  const names: { name: string; type: boolean }[] = [];
  const body = clause.replace(/^type\s+/, "");
  const braces = body.match(/\{([^}]*)\}/);
  const head = body.replace(/\{[^}]*\}/, "").replace(/,/g, " ").trim();
  if (head !== "") names.push({ name: head, type: whole });
  for (const piece of braces ? braces[1].split(",") : []) {
    const item = piece.trim();
    if (item === "") continue;
    names.push({ name: item.replace(/^type\s+/, "").split(/\s+as\s+/)[0].trim(), type: whole || /^type\s/.test(item) });
  }
  return names;
}

const SCREEN_NAME = /^[A-Z][a-z0-9]\w*$/;

function entryReachesInternals(texts: Record<string, string> = sources): string[] {
  const found: string[] = [];
  const statement = /import\s+([^;]*?)\s+from\s*["'](\.{1,2}\/[^"']+)["']/g;
  for (const [path, text] of Object.entries(texts)) {
    const own = pageFolder(path);
    if (own === null || !ENTRY_FOLDERS.includes(own)) continue;
    for (const match of text.matchAll(statement)) {
      const target = resolve(path, match[2]);
      const folder = pageFolder(target);
      if (folder === null || folder === own) continue;
      for (const { name, type } of importedNames(match[1])) {
        if (type || !SCREEN_NAME.test(name)) found.push(`${path.replace(/^\.\//, "")} → ${target.replace(/^\.\//, "")}: ${name}`);
      }
    }
  }
  return [...new Set(found)].sort();
}

test("lib/ and components/ import nothing from the floors above them", () => {
  expect(Object.keys(sources).length).toBeGreaterThan(20);
  expect(upwardImports()).toEqual([]);
});

test("no screen imports another screen's folder, but for the listed cards", () => {
  expect(Object.keys(sources).filter((p) => p.startsWith("./pages/")).length).toBeGreaterThan(100);
  expect(crossPageImports()).toEqual(Object.keys(CROSS_PAGE_EXCEPTIONS).sort());
});

test("the checks see an upward import and a reach into another screen", () => {
  expect(floorOf(resolve("./components/X.tsx", "../pages/invoices/ui"))).toBe(2);
  expect(floorOf(resolve("./lib/api/x.ts", "../../components/Icon"))).toBe(1);
  expect(pageFolder(resolve("./pages/nir/NirDetail.tsx", "../received/receivedLogic"))).toBe("received");
  expect(pageFolder(resolve("./pages/nir/NirDetail.tsx", "./nirRules"))).toBe("nir");
  expect(pageFolder(resolve("./pages/invoices/detail/A.tsx", "../../../lib/format"))).toBeNull();
});

test("an entry folder takes another folder's screen only, none of its rules, values or types", () => {
  expect(entryReachesInternals()).toEqual(Object.keys(ENTRY_EXCEPTIONS).sort());
});

test("the entry check tells a screen from a folder's internals", () => {
  const entry = {
    "./pages/lazy/X.tsx": [
      'import { InvoiceList } from "../invoices/InvoiceList";',
      'import { AssetsPage as Screen } from "../assets/AssetsPage";',
      'import { PAGE_SIZE, documentRows, type DocRow } from "../documents/documentsLogic";',
      'import type { Company } from "../companies/types";',
      'import * as all from "../received/receivedLogic";',
      'import { OwnCard } from "./OwnCard";',
      'import { formatMoney } from "../../lib/format";',
    ].join("\n"),
    "./pages/invoices/Y.tsx": 'import { rowsOf } from "../received/receivedLogic";',
  };
  expect(entryReachesInternals(entry)).toEqual([
    "pages/lazy/X.tsx → pages/companies/types: Company",
    "pages/lazy/X.tsx → pages/documents/documentsLogic: DocRow",
    "pages/lazy/X.tsx → pages/documents/documentsLogic: PAGE_SIZE",
    "pages/lazy/X.tsx → pages/documents/documentsLogic: documentRows",
    "pages/lazy/X.tsx → pages/received/receivedLogic: * as all",
  ]);
});
