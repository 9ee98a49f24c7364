import { expect, test } from "vitest";
import { LATER_COMMANDS } from "./available";

// The backend's command sources, read as text at test time.
const sources = import.meta.glob<string>("../../../../src/**/*.cpp", { query: "?raw", import: "default", eager: true });

function registered(): Set<string> {
  const names = new Set<string>();
  for (const text of Object.values(sources)) for (const match of text.matchAll(/\bt\.add\("(\w+)"/g)) names.add(match[1]);
  return names;
}

test("a later command's control is switched on exactly when the backend registers the command", () => {
  const backend = registered();
  expect(backend.has("list_companies")).toBe(true);
  const wrong = Object.entries(LATER_COMMANDS)
    .filter(([name, on]) => on !== backend.has(name))
    .map(([name, on]) => `${name}: marked ${on ? "available" : "missing"}, backend ${backend.has(name) ? "has it" : "lacks it"}`);
  expect(wrong).toEqual([]);
});
