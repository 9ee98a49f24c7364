import { expect, test } from "vitest";

// Every text a screen looks up by a literal key must exist in both languages, or the screen
// shows the bare key ("etransport.props.goods" once stood as a section's title).

const sources = import.meta.glob<string>(["/src/**/*.{ts,tsx}", "!/src/**/*.test.{ts,tsx}", "!/src/locales/**"], {
  query: "?raw",
  import: "default",
  eager: true,
});
const ro = import.meta.glob<Tree>("/src/locales/ro/*.json", { import: "default", eager: true });
const en = import.meta.glob<Tree>("/src/locales/en/*.json", { import: "default", eager: true });

type Tree = { [key: string]: string | Tree };

function byNamespace(files: Record<string, Tree>): Record<string, Tree> {
  const out: Record<string, Tree> = {};
  for (const [file, tree] of Object.entries(files)) out[file.slice(file.lastIndexOf("/") + 1, -".json".length)] = tree;
  return out;
}
const trees = { ro: byNamespace(ro), en: byNamespace(en) };

/** Whether a key names a text of the language; null when its first part is no namespace. */
function has(language: "ro" | "en", key: string): boolean | null {
  const [namespace, ...path] = key.split(".");
  let node: string | Tree | undefined = trees[language][namespace];
  if (node === undefined) return null;
  for (const [i, part] of path.entries()) {
    if (node === undefined || typeof node === "string") return false;
    const last = i === path.length - 1;
    node = node[part] ?? (last ? (node[`${part}_one`] ?? node[`${part}_other`]) : undefined);
  }
  return typeof node === "string";
}

/** The literal keys a source looks up with t("…"), comments left out. */
function keysOf(text: string): string[] {
  const code = text.replace(/\/\*[\s\S]*?\*\//g, "").replace(/^\s*\/\/.*$/gm, "");
  return [...code.matchAll(/\bt\(\s*["'`]([A-Za-z0-9_]+\.[A-Za-z0-9_.]*[A-Za-z0-9_])["'`]/g)].map((m) => m[1]);
}

/** Whether a key's prefix names a group of texts (not a text, not nothing) in the language; null when its first part is no namespace. */
function hasGroup(language: "ro" | "en", prefix: string): boolean | null {
  const [namespace, ...path] = prefix.split(".");
  let node: string | Tree | undefined = trees[language][namespace];
  if (node === undefined) return null;
  for (const part of path) node = node === undefined || typeof node === "string" ? undefined : node[part];
  return node !== undefined && typeof node !== "string";
}

/** The fixed beginnings of the keys a source builds, t(`ns.group.${…}`) → "ns.group", comments left out. */
function builtPrefixesOf(text: string): string[] {
  const code = text.replace(/\/\*[\s\S]*?\*\//g, "").replace(/^\s*\/\/.*$/gm, "");
  return [...code.matchAll(/\bt\(\s*`([A-Za-z0-9_]+(?:\.[A-Za-z0-9_]+)*)\.\$\{/g)].map((m) => m[1]);
}

test("every literal text key of the screens exists in Romanian and English", () => {
  const missing: string[] = [];
  for (const [file, text] of Object.entries(sources))
    for (const key of keysOf(text))
      for (const language of ["ro", "en"] as const) if (has(language, key) === false) missing.push(`${language} ${key} (${file})`);
  expect(missing).toEqual([]);
});

test("every key a screen builds begins with a group of texts in Romanian and English", () => {
  const missing: string[] = [];
  for (const [file, text] of Object.entries(sources))
    for (const prefix of builtPrefixesOf(text))
      for (const language of ["ro", "en"] as const) if (hasGroup(language, prefix) === false) missing.push(`${language} ${prefix} (${file})`);
  expect(missing).toEqual([]);
});

test("the check finds a key that names no text", () => {
  // The order and recurring forms once looked their line faults up under a group that does not exist.
  expect(builtPrefixesOf("notify.error(t(`invoices.check.${unread.problem.key}`, { n }));")).toEqual(["invoices.check"]);
  expect(hasGroup("ro", "invoices.check")).toBe(false);
  expect(hasGroup("ro", "invoices.form.check")).toBe(true);
  expect(keysOf('const a = t("etransport.props.goods");\n  // t("x.y") in a comment\n')).toEqual(["etransport.props.goods"]);
  expect(has("ro", "etransport.props.goods")).toBe(false);
  expect(has("ro", "etransport.form.goods")).toBe(true);
});
