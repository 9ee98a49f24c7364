// The small rules of the stock-taking pages, kept apart from the components so they can be
// tested on their own.

import { parseAmount } from "../../lib/format";

export const SESSION_TYPES = ["ANUAL", "INCEPERE", "INCETARE", "PREDARE_GESTIUNE", "CALAMITATE"] as const;
export const DIFF_CAUSES = ["perisabilitati", "imputabil", "neimputabil", "depreciere", "altele"] as const;

/** The current year and the five before it, newest first. */
export function yearsOffered(current: number): number[] {
  return Array.from({ length: 6 }, (_, i) => current - i);
}

/** The year button's next year: one back, and from the oldest (or any year outside the six) to the current one. */
export function nextYear(selected: number, current: number): number {
  const years = yearsOffered(current);
  const at = years.indexOf(selected);
  if (at < 0 || at === years.length - 1) return current;
  return years[at + 1];
}

/** The members field as the JSON array text of its names, or undefined when no name remains. */
export function membersJson(text: string): string | undefined {
  const names = text
    .split(",")
    .map((n) => n.trim())
    .filter((n) => n.length > 0);
  return names.length > 0 ? JSON.stringify(names) : undefined;
}

export type DiffTone = "neg" | "pos" | "zero";
export function diffTone(value: number): DiffTone {
  return value < 0 ? "neg" : value > 0 ? "pos" : "zero";
}

/** The sum of a column of decimal texts, as floating-point numbers (for display only). */
export function columnSum<T>(rows: T[], pick: (row: T) => string): number {
  return rows.reduce((sum, row) => sum + parseAmount(pick(row)), 0);
}

/** The quantity a line update sends when the field is left: the typed text, or the stored quantity when it is empty. */
export function quantityOnBlur(typed: string, stored: string): string {
  return typed.trim() === "" ? stored : typed;
}
