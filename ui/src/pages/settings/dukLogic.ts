// What the validator card shows of the kit the backend checked.

import type { DukValidatorState } from "../../lib/api/settings";

export type DukChip = { kind: "paid" | "late" | "wait"; key: "usable" | "notConfigured" | "broken" };

/** The card's state chip: active, not configured, or chosen but unable to run. */
export function dukChip(state: DukValidatorState | undefined): DukChip {
  if (!state || !state.configured) return { kind: "wait", key: "notConfigured" };
  return state.usable ? { kind: "paid", key: "usable" } : { kind: "late", key: "broken" };
}

/** The Java row's text: the program that would run and where it came from. */
export function javaDescription(state: DukValidatorState | undefined, k: (key: string, values?: Record<string, unknown>) => string): string {
  if (!state?.java) return k("duk.java.notFound");
  return k(state.javaChosen ? "duk.java.chosen" : "duk.java.fromPath", { path: state.java });
}

/** The state row's text: the problem when it cannot run, else its version and forms. */
export function dukDetails(state: DukValidatorState | undefined, k: (key: string, values?: Record<string, unknown>) => string): string {
  if (!state) return "";
  if (state.problem) return state.problem;
  const version = state.version ? k("duk.check.version", { version: state.version }) : k("duk.check.noVersion");
  return `${version} · ${k("duk.check.forms", { forms: state.forms.join(", ") })}`;
}
