// The check of a call's arguments against the shapes the backend's decoders read
// (commandShapes.json, made from the commands themselves): a value left out, null or
// empty where one is needed, a text or NaN where a number is needed, a negative
// number where only a count is taken, a value of the wrong kind. The page refuses
// such a call in Romanian, naming the field as the form does, instead of sending it
// to be refused by the command layer in its own words.
// Nothing the backend takes is refused: a text may be empty unless its decoder
// refuses an empty one, a key that may be left out may be left out, a key no
// decoder reads is not looked at, and the values themselves are the door's to judge.

export type PathShape = {
  path: string;
  /** "any", or the JSON types taken, joined by "|": record, list, string, number, integer, boolean, null. */
  type: string;
  optional?: boolean;
  /** The field's name in the form, or (sentence) the whole refusal. */
  label: string;
  sentence?: boolean;
  /** false: an empty text is refused by its decoder. */
  blank?: boolean;
  /** The least number its decoder takes (0: an unsigned whole number, which refuses a negative one). */
  min?: number;
};

export type CommandShapes = Record<string, PathShape[]>;

type Segment = { key: string } | { each: true };

type Compiled = {
  shape: PathShape;
  segments: Segment[];
  types: Set<string>;
};

const compiled = new Map<string, Compiled[]>();

function segmentsOf(path: string): Segment[] {
  const out: Segment[] = [];
  for (const part of path.split(".")) {
    const m = /^([^[]*)((?:\[\])*)$/.exec(part);
    const key = m ? m[1] : part;
    if (key !== "") out.push({ key });
    const lists = m ? m[2].length / 2 : 0;
    for (let i = 0; i < lists; i += 1) out.push({ each: true });
  }
  return out;
}

function compile(shapes: CommandShapes, command: string): Compiled[] {
  let list = compiled.get(command);
  if (list === undefined) {
    list = (shapes[command] ?? []).map((shape) => ({
      shape,
      segments: segmentsOf(shape.path),
      types: new Set(shape.type.split("|")),
    }));
    compiled.set(command, list);
  }
  return list;
}

/** A value as JSON.stringify sends it: `absent` for what it leaves out of an object. */
type Sent =
  | { kind: "absent" }
  | { kind: "null" }
  | { kind: "nan" }
  | { kind: "number"; value: number }
  | { kind: "string"; value: string }
  | { kind: "boolean" }
  | { kind: "list"; value: unknown[] }
  | { kind: "record"; value: Record<string, unknown> };

function sent(raw: unknown, inList: boolean): Sent {
  let v = raw;
  if (v !== null && typeof v === "object" && typeof (v as { toJSON?: unknown }).toJSON === "function")
    v = (v as { toJSON: () => unknown }).toJSON();
  if (v === undefined || typeof v === "function" || typeof v === "symbol")
    return inList ? { kind: "null" } : { kind: "absent" };
  if (v === null) return { kind: "null" };
  if (typeof v === "number") return Number.isFinite(v) ? { kind: "number", value: v } : { kind: "nan" };
  if (typeof v === "string") return { kind: "string", value: v };
  if (typeof v === "boolean") return { kind: "boolean" };
  if (Array.isArray(v)) return { kind: "list", value: v };
  return { kind: "record", value: v as Record<string, unknown> };
}

type Found = { value: Sent; row: number | null };

/** The values at the path; none where a record or list above it is not there (its own shape says so). */
function valuesAt(args: Record<string, unknown>, segments: Segment[]): Found[] {
  let level: { value: Sent; row: number | null }[] = [{ value: { kind: "record", value: args }, row: null }];
  for (const segment of segments) {
    const next: Found[] = [];
    for (const { value, row } of level) {
      if ("each" in segment) {
        if (value.kind !== "list") continue;
        value.value.forEach((e, i) => next.push({ value: sent(e, true), row: i + 1 }));
      } else {
        if (value.kind !== "record") continue;
        const own = Object.prototype.hasOwnProperty.call(value.value, segment.key);
        next.push({ value: own ? sent(value.value[segment.key], false) : { kind: "absent" }, row });
      }
    }
    level = next;
  }
  return level;
}

function quoted(shape: PathShape): string {
  return `„${shape.label}”`;
}

/** The refusal of one value, or null when its decoder takes it. */
function fault(c: Compiled, value: Sent): string | null {
  const { shape, types } = c;
  const any = types.has("any");
  const number = types.has("number") || types.has("integer");
  const missing = `Completați câmpul ${quoted(shape)}`;
  switch (value.kind) {
    case "absent":
      return shape.optional ? null : missing;
    case "null":
      return shape.optional || any || types.has("null") ? null : missing;
    case "nan":
      // NaN would reach the backend as null, the figure typed lost on the way.
      return `Câmpul ${quoted(shape)} trebuie să fie un număr`;
    case "number":
      if (!any && !types.has("number") && types.has("integer") && !Number.isInteger(value.value))
        return `Câmpul ${quoted(shape)} trebuie să fie un număr întreg`;
      if (any || number) return shape.min !== undefined && value.value < shape.min ? `Câmpul ${quoted(shape)} nu poate fi negativ` : null;
      break;
    case "string":
      if (any) return null;
      if (types.has("string")) return value.value === "" && shape.blank === false ? missing : null;
      if (value.value.trim() === "") return missing;
      if (number) return `Câmpul ${quoted(shape)} trebuie să fie un număr`;
      break;
    case "boolean":
      if (any || types.has("boolean")) return null;
      break;
    case "list":
      if (any || types.has("list")) return null;
      break;
    case "record":
      if (any || types.has("record")) return null;
      break;
  }
  if (number) return `Câmpul ${quoted(shape)} trebuie să fie un număr`;
  if (types.has("string")) return `Câmpul ${quoted(shape)} trebuie să fie un text`;
  if (types.has("boolean")) return `Câmpul ${quoted(shape)} trebuie să fie da sau nu`;
  if (types.has("list")) return `Câmpul ${quoted(shape)} trebuie să fie o listă`;
  return `Câmpul ${quoted(shape)} nu are forma așteptată`;
}

/**
 * The Romanian refusal of the first argument of the call its command's decoders would
 * refuse for its shape, or null when the call may be sent.
 */
export function shapeFault(shapes: CommandShapes, command: string, args: Record<string, unknown>): string | null {
  for (const c of compile(shapes, command)) {
    for (const { value, row } of valuesAt(args, c.segments)) {
      const text = fault(c, value);
      if (text === null) continue;
      if (c.shape.sentence) return c.shape.label;
      return row === null ? `${text}.` : `${text} (rândul ${row}).`;
    }
  }
  return null;
}

let loaded: Promise<CommandShapes> | null = null;

/** The shapes, read once when the first call is checked (they are kept out of the first page's bundle). */
export function commandShapes(): Promise<CommandShapes> {
  // A read that failed is tried again by the next call.
  loaded ??= import("./commandShapes.json").then(
    (m) => (m.default ?? m) as unknown as CommandShapes,
    (error: unknown) => {
      loaded = null;
      throw error;
    },
  );
  return loaded;
}
