// The API layer: one method per entry of the command table, each building its argument
// object and calling invokeCommand once. No caching, no conversion of results; a method's
// result type is the one its entry declares.

import { invokeCommand } from "../invoke";
import { rootCommands, standaloneCommands } from "./commands";
import type { Method } from "./entry";

// ---------------------------------------------------------------------------------------
// Reading an entry

type Shape = { [key: string]: Shape | true };

export type ParsedEntry = {
  command: string;
  params: { name: string; optional: boolean; defaultValue?: unknown; spread: boolean }[];
  fixed: Record<string, unknown>;
  shape: Shape | null;
};

function literal(text: string): unknown {
  return JSON.parse(text);
}

function parseShape(text: string): Shape {
  let pos = 0;
  const skip = () => {
    while (pos < text.length && /[\s,]/.test(text[pos])) pos++;
  };
  function object(): Shape {
    if (text[pos] !== "{") throw new Error(`bad shape: ${text}`);
    pos++;
    const result: Shape = {};
    for (;;) {
      skip();
      if (text[pos] === "}") {
        pos++;
        return result;
      }
      const name = /^\w+/.exec(text.slice(pos))?.[0];
      if (!name) throw new Error(`bad shape: ${text}`);
      pos += name.length;
      while (text[pos] === " ") pos++;
      result[name] = text[pos] === "{" ? object() : true;
    }
  }
  return object();
}

export function parseEntry(entry: string): ParsedEntry {
  const match = /^(\w+)(?:\(([^)]*)\))?(?: with (\w+)=(\S+))?(?: as (\{.*\}))?$/.exec(entry);
  if (!match) throw new Error(`bad command entry: ${entry}`);
  const [, command, list, fixedKey, fixedValue, shape] = match;
  const params = (list ? list.split(/,\s*/) : []).map((raw) => {
    if (raw.startsWith("...")) return { name: raw.slice(3), optional: true, spread: true };
    const eq = raw.indexOf("=");
    if (eq !== -1) return { name: raw.slice(0, eq), optional: true, defaultValue: literal(raw.slice(eq + 1)), spread: false };
    if (raw.endsWith("?")) return { name: raw.slice(0, -1), optional: true, defaultValue: null, spread: false };
    return { name: raw, optional: false, spread: false };
  });
  return {
    command,
    params,
    fixed: fixedKey ? { [fixedKey]: literal(fixedValue) } : {},
    shape: shape ? parseShape(shape) : null,
  };
}

function arrange(shape: Shape, flat: Record<string, unknown>): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const [key, sub] of Object.entries(shape)) out[key] = sub === true ? flat[key] : arrange(sub, flat);
  return out;
}

/** The argument object of one call, every declared key present. */
export function buildArgs(entry: ParsedEntry, values: readonly unknown[]): Record<string, unknown> {
  let flat: Record<string, unknown> = {};
  entry.params.forEach((param, i) => {
    const value = values[i];
    if (param.spread) {
      if (value !== null && typeof value === "object") flat = { ...flat, ...(value as Record<string, unknown>) };
      return;
    }
    flat[param.name] = value === undefined ? (param.optional ? param.defaultValue : undefined) : value;
  });
  Object.assign(flat, entry.fixed);
  return entry.shape ? arrange(entry.shape, flat) : flat;
}

// ---------------------------------------------------------------------------------------
// Types: each method takes and answers what its entry declares (see entry.ts).

type Domain<D> = { [M in keyof D]: Method<D[M]> };
type Layer<T> = { [K in keyof T]: Domain<T[K]> };

function build<T extends Record<string, Record<string, string>>>(table: T): Layer<T> {
  const layer: Record<string, Record<string, unknown>> = {};
  for (const [domain, methods] of Object.entries(table)) {
    layer[domain] = {};
    for (const [name, text] of Object.entries(methods)) {
      const entry = parseEntry(text);
      layer[domain][name] = (...values: unknown[]) => invokeCommand(entry.command, buildArgs(entry, values));
    }
  }
  return layer as Layer<T>;
}

export const api = build(rootCommands);
const standalone = build(standaloneCommands);
export const accrualsApi = standalone.accrualsApi;
export const provisionsApi = standalone.provisionsApi;
export const capitalGoodsApi = standalone.capitalGoodsApi;
