import { expect, test } from "vitest";
import { LATER_COMMANDS, LATER_HINTS, laterHint } from "./later";

const ro = import.meta.glob<Record<string, unknown>>("../locales/ro/*.json", { eager: true, import: "default" });

function lookup(key: string): unknown {
  const [namespace, ...path] = key.split(".");
  const tree = Object.entries(ro).find(([file]) => file.endsWith(`/${namespace}.json`))?.[1];
  return path.reduce<unknown>((node, part) => (node !== null && typeof node === "object" ? (node as Record<string, unknown>)[part] : undefined), tree);
}

test("every later command's hint is a Romanian sentence, one per feature wherever its control stands", () => {
  for (const command of Object.keys(LATER_COMMANDS) as (keyof typeof LATER_COMMANDS)[]) {
    const text = lookup(laterHint(command));
    expect(typeof text, `${command} → ${laterHint(command)}`).toBe("string");
    expect(text as string).toMatch(/\.$/);
  }
  expect(lookup(LATER_HINTS.anaf_sync_spv!)).toBe("Sincronizarea SPV va fi disponibilă într-o versiune viitoare.");
});
