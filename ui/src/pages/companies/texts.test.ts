import { expect, test } from "vitest";
import enCompanies from "../../locales/en/companies.json";
import enContacts from "../../locales/en/contacts.json";
import roCompanies from "../../locales/ro/companies.json";
import roContacts from "../../locales/ro/contacts.json";

// The screens' sources, read as text: every literal key they look up must exist in both
// languages, or the screen shows the bare key.
const sources = import.meta.glob<string>(["../companies/*.{ts,tsx}", "../contacts/*.{ts,tsx}", "../../components/ContactPicker.tsx", "../../lib/failureText.ts", "!**/*.test.ts"], {
  query: "?raw",
  import: "default",
  eager: true,
});

type Tree = { [key: string]: string | Tree };
const trees: Record<string, Record<string, Tree>> = {
  ro: { companies: roCompanies, contacts: roContacts },
  en: { companies: enCompanies, contacts: enContacts },
};

function has(language: string, key: string): boolean {
  const [namespace, ...path] = key.split(".");
  let node: string | Tree | undefined = trees[language][namespace];
  for (const [i, part] of path.entries()) {
    if (node === undefined || typeof node === "string") return false;
    const last = i === path.length - 1;
    // A plural key is present when its "_one" form is.
    node = node[part] ?? (last ? node[`${part}_one`] : undefined);
  }
  return typeof node === "string";
}

test("every text key the company and partner screens use exists in Romanian and English", () => {
  const keys = new Set<string>();
  for (const text of Object.values(sources)) {
    for (const match of text.matchAll(/["'`]((?:companies|contacts)\.[A-Za-z0-9_.]+)["'`]/g)) keys.add(match[1]);
  }
  expect(keys.size).toBeGreaterThan(150);
  const missing = [...keys].flatMap((key) => ["ro", "en"].filter((lang) => !has(lang, key)).map((lang) => `${lang}: ${key}`));
  expect(missing).toEqual([]);
});

test("the Romanian plural forms are complete wherever the English ones are", () => {
  const plurals = (tree: Tree, prefix = ""): string[] =>
    Object.entries(tree).flatMap(([k, v]) => (typeof v === "string" ? (k.endsWith("_one") ? [prefix + k.slice(0, -4)] : []) : plurals(v, `${prefix}${k}.`)));
  for (const [namespace, tree] of Object.entries(trees.en)) {
    for (const base of plurals(tree)) {
      for (const form of ["_one", "_few", "_other"]) expect(has("ro", `${namespace}.${base}${form}`), `${namespace}.${base}${form}`).toBe(true);
    }
  }
});
