import { describe, expect, it } from "vitest";

// A query's key and what a write makes stale are said once, in the domain's module under
// lib/queries/ (beside the shared key table lib/queryKeys.ts that those modules spread). A
// page, a component or the shell asks through them: it never writes a key's array of its own
// nor calls invalidateQueries, so that a domain's writes refresh every screen that shows them,
// other domains' screens included.
const sources = import.meta.glob<string>(["./**/*.{ts,tsx}", "!./lib/queries/**", "!./lib/queryKeys.ts", "!**/*.test.{ts,tsx}"], {
  query: "?raw",
  import: "default",
  eager: true,
});

// A file that must keep one of these, "path: what" → its reason. None must today.
const ALLOWED: Record<string, string> = {};

const RULES: { what: string; pattern: RegExp }[] = [
  { what: "calls invalidateQueries", pattern: /\binvalidateQueries\s*\(/g },
  { what: "writes a query key inline", pattern: /\bqueryKey\s*:\s*\[/g },
  // `const listKey = [...]`, `const detailKey = (id: string) => [...]`, `export const fooKeys = [...]`
  { what: "defines a key array of its own", pattern: /\b\w*Keys?\s*=\s*(?:\([^()]*\)\s*(?::[^=]*)?=>\s*)?\[/g },
  { what: "hands a query hook a key array", pattern: /\buse\w*Query\s*(?:<[^>]*>)?\(\s*\[/g },
  // Reading, dropping or refreshing the cache by hand is a module's business too.
  { what: "works the query cache itself", pattern: /\.(?:setQueryData|getQueryData|fetchQuery|ensureQueryData|prefetchQuery|removeQueries|resetQueries|refetchQueries|cancelQueries)\s*\(/g },
];

/** Each rule a text breaks, once per line, as "path:line: what". */
function findings(path: string, text: string): string[] {
  const found: string[] = [];
  for (const { what, pattern } of RULES) {
    for (const match of text.matchAll(pattern)) {
      const line = text.slice(0, match.index).split("\n").length;
      found.push(`${path}:${line}: ${what}`);
    }
  }
  return found;
}

function allFindings(): string[] {
  return Object.entries(sources)
    .flatMap(([path, text]) => findings(path.replace(/^\.\//, ""), text))
    .sort();
}

const withoutLine = (finding: string) => finding.replace(/:\d+: /, ": ");

// A page or a component asks for a query through its domain's named hook (`useAccruals(companyId)`),
// never through useQuery itself: the module then pairs each key with the one fetch that fills it,
// where a call site of its own could fill the same key from a different fetch.
const CALLS_QUERY_HOOK = /\b(?:useQuery|useQueries|useInfiniteQuery)\s*(?:<[^;()]*?>)?\s*\(/g;

/** The files that still call a query hook themselves. Only shrinks: take a file off once it asks through its module. */
const NOT_YET: string[] = [
];

const callsQueryHook = (text: string) => [...text.matchAll(CALLS_QUERY_HOOK)].length > 0;

function filesCallingQueryHook(): string[] {
  return Object.entries(sources)
    .filter(([, text]) => callsQueryHook(text))
    .map(([path]) => path.replace(/^\.\//, ""))
    .sort();
}

describe("query keys and their invalidation", () => {
  it("live in the domains' query modules: no page or component writes a key or makes one stale", () => {
    const left = allFindings().filter((f) => !(withoutLine(f) in ALLOWED));
    expect(left).toEqual([]);
  });

  it("keep no allowance that is no longer needed", () => {
    const used = new Set(allFindings().map(withoutLine));
    expect(Object.keys(ALLOWED).filter((entry) => !used.has(entry))).toEqual([]);
  });

  it("are found in a screen that writes them itself", () => {
    const screen = [
      "export const listKey = (companyId: string) => [\"nir\", companyId] as const;",
      "const employeesKey = [\"employees\", companyId] as const;",
      "const list = useQuery({ queryKey: [\"gestiuni\", companyId], queryFn });",
      "const tab = useTabQuery([GL, \"bilant\", companyId], true, load, fallback);",
      "void qc.invalidateQueries({ queryKey: listKey(companyId) });",
      "const list = useQuery({ queryKey: stockKeys.locations(companyId), queryFn });",
      "const rows = [first, second];",
    ].join("\n");
    expect(findings("pages/x.tsx", screen)).toEqual([
      "pages/x.tsx:5: calls invalidateQueries",
      "pages/x.tsx:3: writes a query key inline",
      "pages/x.tsx:1: defines a key array of its own",
      "pages/x.tsx:2: defines a key array of its own",
      "pages/x.tsx:4: hands a query hook a key array",
    ]);
  });
});

describe("queries asked through the domains' named hooks", () => {
  it("are the only way a page or component asks for one, but for the files not yet moved", () => {
    const waiting = new Set(NOT_YET);
    expect(filesCallingQueryHook().filter((path) => !waiting.has(path))).toEqual([]);
  });

  it("leave no file on the not-yet list that no longer calls a query hook itself", () => {
    const calling = new Set(filesCallingQueryHook());
    expect(NOT_YET.filter((path) => !calling.has(path))).toEqual([]);
  });

  it("keep the not-yet list sorted, each file once", () => {
    expect(NOT_YET).toEqual([...new Set(NOT_YET)].sort());
  });

  it.each([
    ["useQuery({ queryKey: accrualKeys.list(companyId), queryFn });", true],
    ["const invoices = useQuery<PagedList<Invoice>>({", true],
    ["const rows = useQueries({ queries: ids.map(detail) });", true],
    ["const pages = useInfiniteQuery ({ queryKey, queryFn, getNextPageParam });", true],
    ["const accruals = useAccruals(companyId);", false],
    ["const qc = useQueryClient();", false],
    ["bomsQuery: ReturnType<typeof useQuery<Bom[]>>;", false],
  ])("tell a call of the query hook itself from a named hook: %s", (line, calls) => {
    expect(callsQueryHook(line)).toBe(calls);
  });
});
