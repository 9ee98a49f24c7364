// The invoice template section: the six stored settings, how they are read
// into the form, written back, and how the live imitation colours itself.

import { formatDate } from "../../lib/format";

export type TemplateValues = {
  preset: string;
  accent: string;
  headerNote: string;
  footerNote: string;
  showWords: boolean;
  showVatDetail: boolean;
};

export const TEMPLATE_KEYS = {
  preset: "invoice_template_preset",
  accent: "invoice_template_accent",
  headerNote: "invoice_template_header_note",
  footerNote: "invoice_template_footer_note",
  showWords: "invoice_template_show_words",
  showVatDetail: "invoice_template_show_vat_detail",
} as const;

export const TEMPLATE_DEFAULTS: TemplateValues = {
  preset: "clasic",
  accent: "#000000",
  headerNote: "",
  footerNote: "",
  showWords: true,
  showVatDetail: true,
};

export const PRESETS = ["clasic", "modern", "minimal"] as const;
export const HEADER_MAX = 240;
export const FOOTER_MAX = 400;

type Stored = Partial<Record<keyof TemplateValues, string | null | undefined>>;

/** Stored texts over the defaults: texts only when not empty, switches when present ("0" is off). */
export function valuesFromSettings(stored: Stored): TemplateValues {
  const text = (v: string | null | undefined, dflt: string) => (v ? v : dflt);
  const flag = (v: string | null | undefined, dflt: boolean) => (v === null || v === undefined ? dflt : v !== "0");
  return {
    preset: text(stored.preset, TEMPLATE_DEFAULTS.preset),
    accent: text(stored.accent, TEMPLATE_DEFAULTS.accent),
    headerNote: text(stored.headerNote, TEMPLATE_DEFAULTS.headerNote),
    footerNote: text(stored.footerNote, TEMPLATE_DEFAULTS.footerNote),
    showWords: flag(stored.showWords, TEMPLATE_DEFAULTS.showWords),
    showVatDetail: flag(stored.showVatDetail, TEMPLATE_DEFAULTS.showVatDetail),
  };
}

/** The six key/value pairs that Save writes. */
export function settingsToWrite(v: TemplateValues): [string, string][] {
  return [
    [TEMPLATE_KEYS.preset, v.preset],
    [TEMPLATE_KEYS.accent, v.accent],
    [TEMPLATE_KEYS.headerNote, v.headerNote],
    [TEMPLATE_KEYS.footerNote, v.footerNote],
    [TEMPLATE_KEYS.showWords, v.showWords ? "1" : "0"],
    [TEMPLATE_KEYS.showVatDetail, v.showVatDetail ? "1" : "0"],
  ];
}

const HEX = /^#[0-9a-fA-F]{6}$/;
const INK = "#1D1D1F";

/** The colour the picker and the imitation use: the text when it is #RRGGBB, else black. */
export function pickerColour(accent: string): string {
  return HEX.test(accent) ? accent : "#000000";
}

export function mockColours(v: Pick<TemplateValues, "preset" | "accent">) {
  const accent = pickerColour(v.accent);
  return {
    title: v.preset === "modern" || v.preset === "minimal" ? accent : INK,
    heading: v.preset === "modern" ? accent : INK,
    rules: v.preset === "modern",
    accent,
  };
}

/** The first `n` lines of a note, trimmed as a whole; empty when nothing is left. */
export function firstLines(note: string, n: number): string {
  return note.split("\n").slice(0, n).join("\n").trim();
}

/** "15.12.2026", as the invoice writes its day. */
export function mockDate(d: Date): string {
  return formatDate(d, "ro");
}
