import { beforeEach, describe, expect, it, vi } from "vitest";

const bridge = vi.hoisted(() => ({ invoke: vi.fn(), hasBridge: vi.fn(() => true) }));
vi.mock("../bridge", () => bridge);

import { invokeCommand } from "../invoke";
import shapesFile from "./commandShapes.json";
import sampleCalls from "../../../../tests/fixtures/shape_calls.json";
import { shapeFault, type CommandShapes, type PathShape } from "./shapes";

const shapes = shapesFile as unknown as CommandShapes;

beforeEach(() => {
  bridge.invoke.mockReset();
  bridge.invoke.mockResolvedValue(null);
});

function parentOf(path: string): string {
  if (path.endsWith("[]")) return path.slice(0, -2);
  const dot = path.lastIndexOf(".");
  return dot < 0 ? "" : path.slice(0, dot);
}

type Tree = Record<string, unknown>;

/** Sets the value at a path ("input.lines[].quantity": in the first element of the list). */
function put(tree: Tree, path: string, value: unknown): void {
  const parts = path.match(/[^.[\]]+|\[\]/g) ?? [];
  let node: unknown = tree;
  for (let i = 0; i < parts.length; i += 1) {
    const last = i === parts.length - 1;
    const part = parts[i];
    if (part === "[]") {
      const list = node as unknown[];
      if (last) list[0] = value;
      else {
        if (list.length === 0 || typeof list[0] !== "object" || list[0] === null) list[0] = {};
        node = list[0];
      }
    } else {
      const rec = node as Tree;
      if (last) rec[part] = value;
      else {
        if (typeof rec[part] !== "object" || rec[part] === null) rec[part] = parts[i + 1] === "[]" ? [] : {};
        node = rec[part];
      }
    }
  }
}

function remove(tree: Tree, path: string): void {
  const parent = parentOf(path);
  const key = path.slice(parent === "" ? 0 : parent.length + 1);
  let node: unknown = tree;
  for (const part of parent.match(/[^.[\]]+|\[\]/g) ?? []) node = part === "[]" ? (node as unknown[])[0] : (node as Tree)[part];
  delete (node as Tree)[key];
}

/** The value of the first type a path takes, as a page sends one that is well formed. */
function standIn(s: PathShape): unknown {
  const types = new Set(s.type.split("|"));
  if (types.has("any") || types.has("record")) return {};
  if (types.has("list")) return [];
  if (types.has("string")) return s.blank === false ? "x" : "";
  if (types.has("number") || types.has("integer")) return 0;
  if (types.has("boolean")) return false;
  return null;
}

/** The call with only the required paths, each a stand-in of its type (as the C++ check builds it). */
function wellFormed(list: PathShape[]): Tree {
  const tree: Tree = {};
  const leftOut = new Set<string>();
  for (const s of list) {
    if (s.optional || leftOut.has(parentOf(s.path))) {
      leftOut.add(s.path);
      continue;
    }
    put(tree, s.path, standIn(s));
  }
  return tree;
}

function required(list: PathShape[]): PathShape[] {
  const leftOut = new Set<string>();
  const out: PathShape[] = [];
  for (const s of list) {
    if (s.optional || leftOut.has(parentOf(s.path))) leftOut.add(s.path);
    else if (!s.path.endsWith("[]")) out.push(s);
  }
  return out;
}

function takes(s: PathShape, t: string): boolean {
  const types = s.type.split("|");
  return types.includes("any") || types.includes(t);
}

/** The values a page sends for a field it left empty or could not read, each with what the check says. */
function pageFaults(s: PathShape): [string, (tree: Tree) => void][] {
  const out: [string, (tree: Tree) => void][] = [["left out", (t) => remove(t, s.path)]];
  if (!takes(s, "null")) out.push(["null", (t) => put(t, s.path, null)]);
  if (!takes(s, "string") || s.blank === false) out.push(['""', (t) => put(t, s.path, "")]);
  if (takes(s, "number") || takes(s, "integer")) out.push(["NaN", (t) => put(t, s.path, Number.NaN)]);
  return out;
}

describe("the shape check of every command", () => {
  const commands = Object.keys(shapes);

  it("lets the well-formed call of every command through to the bridge untouched", async () => {
    for (const command of commands) {
      const args = wellFormed(shapes[command]);
      const sentCopy = structuredClone(args);
      bridge.invoke.mockClear();
      await expect(invokeCommand(command, args), command).resolves.toBeNull();
      expect(bridge.invoke, command).toHaveBeenCalledWith(command, args);
      expect(args, command).toEqual(sentCopy);
    }
  });

  it("refuses in Romanian, naming the field, each empty or unreadable value of a required path, and sends nothing", async () => {
    let caught = 0;
    let paths = 0;
    const wrong: string[] = [];
    for (const command of commands) {
      for (const s of required(shapes[command])) {
        paths += 1;
        for (const [what, spoil] of pageFaults(s)) {
          const args = wellFormed(shapes[command]);
          spoil(args);
          bridge.invoke.mockClear();
          const refusal = await invokeCommand(command, args).then(
            () => null,
            (e: unknown) => e as { kind?: string; message?: string },
          );
          const message = refusal?.message ?? "";
          const named = s.sentence ? message === `Date invalide: ${s.label}` : message.includes(`„${s.label}”`);
          if (refusal?.kind !== "Validation" || !named || bridge.invoke.mock.calls.length > 0)
            wrong.push(`${command} ${s.path} ${what}: ${JSON.stringify(refusal)}`);
          else caught += 1;
        }
      }
    }
    expect(wrong).toEqual([]);
    // The decoder's texts a page could meet that the page now says itself.
    console.info(`[shapes] ${commands.length} commands, ${paths} required paths, ${caught} refusals said by the page`);
    expect(caught).toBeGreaterThan(1000);
  });
});

// A name of the page, never a path of the program: no backticks, "[]", camelCase or "a.b".
const PATH_LIKE = /`|\[\]|\b[a-z]+[A-Z][A-Za-z]*\b|\b[a-z]\w*\.\w+\b/;

it("names every field in Romanian, never by its path", () => {
  const pathLike = Object.entries(shapes).flatMap(([command, list]) =>
    list.filter((s) => s.label.trim() === "" || PATH_LIKE.test(s.label)).map((s) => `${command} ${s.path}: ${s.label}`),
  );
  expect(pathLike).toEqual([]);
});

describe("the refusal of one call", () => {
  const invoice = () => ({
    input: {
      companyId: "c1",
      contactId: "p1",
      series: "FACT",
      issueDate: "2026-03-10",
      dueDate: "2026-04-09",
      lines: [
        { name: "Servicii", quantity: 1, unit: "H87", unitPrice: 100, vatRate: 21, vatCategory: "S" },
        { name: "Consultanță", quantity: 2, unit: "HUR", unitPrice: 50, vatRate: 21, vatCategory: "S" },
      ],
    },
  });
  type Case = [name: string, command: string, spoil: (a: ReturnType<typeof invoice>) => unknown, expected: string | null];
  const cases: Case[] = [
    ["a date left out", "create_invoice_draft", (a) => { delete (a.input as Partial<typeof a.input>).issueDate; return a; }, "Completați câmpul „Data emiterii”."],
    ["a date null", "create_invoice_draft", (a) => ({ input: { ...a.input, issueDate: null } }), "Completați câmpul „Data emiterii”."],
    ["the company not chosen", "create_invoice_draft", (a) => ({ input: { ...a.input, companyId: undefined } }), "Selectați o companie activă."],
    ["a rate typed as text", "create_invoice_draft", (a) => ({ input: { ...a.input, exchangeRate: "4,97" } }), "Câmpul „Cursul de schimb” trebuie să fie un număr."],
    ["a rate NaN, though it may be left out", "create_invoice_draft", (a) => ({ input: { ...a.input, exchangeRate: Number.NaN } }), "Câmpul „Cursul de schimb” trebuie să fie un număr."],
    ["the second line's quantity NaN", "create_invoice_draft", (a) => { a.input.lines[1].quantity = Number.NaN; return a; }, "Câmpul „Cantitatea” trebuie să fie un număr (rândul 2)."],
    ["the second line's quantity empty", "create_invoice_draft", (a) => { (a.input.lines[1] as Record<string, unknown>).quantity = ""; return a; }, "Completați câmpul „Cantitatea” (rândul 2)."],
    ["lines not a list", "create_invoice_draft", (a) => ({ input: { ...a.input, lines: {} } }), "Câmpul „Liniile documentului” trebuie să fie o listă."],
    ["a text given as a number", "create_invoice_draft", (a) => ({ input: { ...a.input, series: 7 } }), "Câmpul „Serie” trebuie să fie un text."],
    ["a flag given as text", "create_invoice_draft", (a) => ({ ...a, confirmRate: "da" }), "Câmpul „Confirmarea cursului” trebuie să fie da sau nu."],
    // What the decoders take goes through.
    ["an empty text", "create_invoice_draft", (a) => ({ input: { ...a.input, notes: "", series: "" } }), null],
    ["optional keys left out or null", "create_invoice_draft", (a) => ({ input: { ...a.input, currency: null, exchangeRate: undefined } }), null],
    ["an empty list", "create_invoice_draft", (a) => ({ input: { ...a.input, lines: [] } }), null],
    ["keys no decoder reads", "create_invoice_draft", (a) => ({ ...a, extra: Number.NaN }), null],
    ["a date object, sent as its text", "create_invoice_draft", (a) => ({ input: { ...a.input, issueDate: new Date(Date.UTC(2026, 2, 10)) } }), null],
    ["a command without shapes", "no_such_command", () => ({ anything: Number.NaN }), null],
  ];
  it.each(cases)("%s", (_name, command, spoil, expected) => {
    const args = spoil(invoice()) as Record<string, unknown>;
    expect(shapeFault(shapes, command, args)).toBe(expected);
  });

  it("rejects as a Validation error, as the backend's door does, without calling the bridge", async () => {
    const args = invoice();
    args.input.lines[0].unitPrice = Number.NaN;
    await expect(invokeCommand("create_invoice_draft", args)).rejects.toEqual({
      kind: "Validation",
      message: "Date invalide: Câmpul „Prețul unitar” trebuie să fie un număr (rândul 1).",
    });
    expect(bridge.invoke).not.toHaveBeenCalled();
  });
});

// Keys their decoders once read by hand, outside the shapes: the lines of an order
// or a quote, the salary calculator's figures, the rows of D301.
describe("the keys every decoder reads", () => {
  const line = { name: "Servicii", quantity: 1, unitPrice: 100, vatRate: 21, vatCategory: "S" };
  const order = (lines: unknown) => ({ args: { companyId: "c1", orderDate: "2026-03-10", lines } });
  const sectiune = { tipOperatie: 4, nrDoc: "100", dataDoc: "07.03.2025", valValuta: 119, tipValuta: "EUR", cursValutar: 4.97, baza: 100, tva: 19 };
  const d301 = (rows: unknown) => ({ companyId: "c1", luna: 3, an: 2025, dRec: 0, data: { sectiuni: rows } });
  type Case = [name: string, command: string, args: Record<string, unknown>, expected: string | null];
  const cases: Case[] = [
    ["an order without its lines", "create_order", order(undefined), "Completați câmpul „Liniile documentului”."],
    ["an order's second line with its quantity NaN", "create_order", order([line, { ...line, quantity: Number.NaN }]), "Câmpul „Cantitatea” trebuie să fie un număr (rândul 2)."],
    ["a quote's line without its VAT category", "update_quote", { id: "q1", companyId: "c1", input: { issueDate: "2026-03-10", lines: [{ ...line, vatCategory: undefined }] } }, "Completați câmpul „Categoria de TVA” (rândul 1)."],
    ["the calculator without a gross salary", "compute_payroll", { input: { personalDeduction: "0" } }, "Completați câmpul „Salariul brut”."],
    ["the calculator's gross left blank", "compute_payroll", { input: { gross: "" } }, "Completați câmpul „Salariul brut”."],
    ["a D301 row with its base left blank", "preview_d301_xml", d301([{ ...sectiune, baza: "" }]), "Completați câmpul „Baza impozabilă” (rândul 1)."],
    ["a D301 export without its destination", "export_d301_xml", { params: { ...d301([sectiune]), destPath: undefined } }, "Completați câmpul „Fișierul de destinație”."],
    // What the decoders take goes through.
    ["an order as the form sends it", "create_order", order([line]), null],
    ["the calculator's figures as texts and numbers", "compute_payroll", { input: { gross: "5000", nonTaxable: 300, personalDeduction: null } }, null],
    ["a D301 row's figures as texts", "preview_d301_xml", d301([{ ...sectiune, baza: "100.00", cursValutar: "4.9713" }]), null],
  ];
  it.each(cases)("%s", (_name, command, args, expected) => {
    expect(shapeFault(shapes, command, args)).toBe(expected);
  });
});

// A whole number its decoder reads as unsigned refuses any below zero in its own
// English words: the page says so itself, naming the field; zero and a signed
// field's negative number go on to the backend, whose door judges the value.
describe("a negative number where only a count is taken", () => {
  const diurna = { companyId: "c1", diurnaAcordata: "100", zileDelegare: 3, salariuBrut: "5000", year: 2026, month: 3 };
  const d301 = (rows: unknown[]) => ({
    params: { companyId: "c1", luna: 3, an: 2025, dRec: 0, data: { sectiuni: rows }, destPath: "/tmp/d301.xml" },
  });
  const d301Row = (tipOperatie: unknown) => ({
    tipOperatie, nrDoc: "100", dataDoc: "07.03.2025", valValuta: 119, tipValuta: "EUR", cursValutar: 4.97, baza: 100, tva: 19,
  });
  type Case = [name: string, command: string, args: Record<string, unknown>, expected: string | null];
  const cases: Case[] = [
    ["a count of days of -1", "compute_diurna", { ...diurna, zileDelegare: -1 }, "Câmpul „Numărul de zile al delegației” nu poate fi negativ."],
    ["a month of -1", "aggregate_d301_rows", { companyId: "c1", luna: -1, an: 2025 }, "Câmpul „Luna” nu poate fi negativ."],
    ["a month below zero, whose label is its whole refusal", "get_payroll_constants", { year: 2026, month: -3 }, "Luna trebuie să fie între 1 și 12."],
    ["the second row's section -1", "export_d301_xml", d301([d301Row(4), d301Row(-1)]), "Câmpul „Tipul operațiunii” nu poate fi negativ (rândul 2)."],
    ["a correction mark of -1 in the export's record", "export_d301_xml", { params: { ...d301([]).params, dRec: -1 } }, "Câmpul „Declarație rectificativă” nu poate fi negativ."],
    ["a fraction below zero in a count: not whole first", "compute_diurna", { ...diurna, zileDelegare: -0.5 }, "Câmpul „Numărul de zile al delegației” trebuie să fie un număr întreg."],
    // What the decoders take goes through.
    ["a count of zero", "compute_diurna", { ...diurna, zileDelegare: 0 }, null],
    ["a negative year, a signed field", "aggregate_d301_rows", { companyId: "c1", luna: 3, an: -1 }, null],
    ["a negative salary, a figure that may be below zero", "compute_payroll", { input: { gross: -10 } }, null],
  ];
  it.each(cases)("%s", (_name, command, args, expected) => {
    expect(shapeFault(shapes, command, args)).toBe(expected);
  });
});

// The calls the backend takes through its whole road (tests/commands/command_shapes_test.cpp
// sends the same file), which the check must let through.
describe("calls the backend takes", () => {
  const calls = sampleCalls as { command: string; args: Record<string, unknown> }[];
  it.each(calls.map((c) => [c.command, c.args] as const))("%s passes the check", async (command, args) => {
    expect(shapes[command], command).toBeDefined();
    expect(shapeFault(shapes, command, args)).toBeNull();
    await invokeCommand(command, args);
    expect(bridge.invoke).toHaveBeenCalledWith(command, args);
  });
});
