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
// reach into any of them.
const ENTRY_FOLDERS = ["lazy", "eager"];

// A screen that shows another domain's own card or dialog, which that domain keeps with its
// rules and commands: "from → to", each with its reason.
const CROSS_PAGE_EXCEPTIONS: Record<string, string> = {
  "pages/invoices/InvoiceDetail.tsx → pages/payments/InvoicePayments": "the invoice shows its payments through the payments' own card",
  "pages/invoices/detail/DetailHeader.tsx → pages/payments/InvoicePayments": "the invoice's header records a payment with the payments' own dialog",
  "pages/invoices/detail/DetailHeader.tsx → pages/recurring/SaveAsTemplate": "an invoice is saved as a template by the templates' own dialog",
  "pages/received/ReceivedDetail.tsx → pages/payments/SupplierPayments": "the received invoice shows what was paid through the payments' own card",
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
