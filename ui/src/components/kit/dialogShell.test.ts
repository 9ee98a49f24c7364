import { expect, test } from "vitest";

// Every dialog of the screens is the kit's Modal: it takes the focus, keeps Tab inside,
// closes on Escape unless busy and gives the focus back. A file that writes a dialog shell of
// its own (role="dialog" on an element) gets none of that for free; this check finds it.

const sources = import.meta.glob<string>(["/src/pages/**/*.tsx", "/src/components/**/*.tsx", "!/src/components/kit/**", "!**/*.test.tsx"], {
  query: "?raw",
  import: "default",
  eager: true,
});

/** A JSX attribute that makes an element a dialog (not a selector that looks for one). */
const OWN_SHELL = /(?<![[\w-])role=\{?["'](alert)?dialog["']/;

// Dialogs not yet on the kit, each to move: the list only shrinks.
const NOT_YET = new Set<string>([]);

function ownShells(): string[] {
  return Object.entries(sources)
    .filter(([, text]) => OWN_SHELL.test(text))
    .map(([path]) => path.replace(/^\/src\//, ""))
    .sort();
}

test("no screen writes a dialog shell of its own", () => {
  expect(Object.keys(sources).length).toBeGreaterThan(100);
  expect(ownShells().filter((path) => !NOT_YET.has(path))).toEqual([]);
});

test("the files still to move are each still a dialog of their own (moved: take it off the list)", () => {
  const found = new Set(ownShells());
  expect([...NOT_YET].filter((path) => !found.has(path))).toEqual([]);
});

test("the check tells a dialog's attribute from a selector", () => {
  expect(OWN_SHELL.test('<div role="dialog" aria-modal="true">')).toBe(true);
  expect(OWN_SHELL.test("<div role={'alertdialog'}>")).toBe(true);
  expect(OWN_SHELL.test(`closest('[role="dialog"], form')`)).toBe(false);
  expect(OWN_SHELL.test('<ul role="listbox">')).toBe(false);
});
