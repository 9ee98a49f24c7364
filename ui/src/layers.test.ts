import { expect, test } from "vitest";

// The front end's floors: lib/ (calls, formats, rules without a screen) under components/
// (pieces any screen may use) under pages/ (the screens). A floor imports only from its own
// floor and the ones under it, so a shared piece never drags a screen in with it (a test may
// reach up to check a piece against the screens that use it).
const FLOORS = ["lib", "components", "pages"] as const;

const sources = import.meta.glob<string>(["./lib/**/*.{ts,tsx}", "./components/**/*.{ts,tsx}", "!**/*.test.{ts,tsx}"], {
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

test("lib/ and components/ import nothing from the floors above them", () => {
  expect(Object.keys(sources).length).toBeGreaterThan(20);
  expect(upwardImports()).toEqual([]);
});

test("the check sees an upward import", () => {
  expect(floorOf(resolve("./components/X.tsx", "../pages/invoices/ui"))).toBe(2);
  expect(floorOf(resolve("./lib/api/x.ts", "../../components/Icon"))).toBe(1);
});
