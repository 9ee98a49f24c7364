// The code lists the backend judges entries by (countries, currencies, Romanian counties),
// read from the very files the program is built with, so that the forms offer exactly what
// the saved document may carry, and the length limits of the written e-invoice.

import countryFile from "../../../src/support/codes/iso3166-1.txt?raw";
import countyFile from "../../../src/support/codes/iso3166-2-ro.txt?raw";
import currencyFile from "../../../src/support/codes/iso4217.txt?raw";

/** The rows of a code file: comments and blank lines left out, columns split on tabs. */
export function codeRows(file: string): string[][] {
  return file
    .split(/\r?\n/)
    .map((line) => line.trim())
    .filter((line) => line !== "" && !line.startsWith("#"))
    .map((line) => line.split("\t").map((cell) => cell.trim()));
}

/** ISO 3166-1 alpha-2, in the order of the file. */
export const COUNTRY_CODES: readonly string[] = codeRows(countryFile).map((row) => row[0]);
/** ISO 4217, in the order of the file. */
export const CURRENCY_CODES: readonly string[] = codeRows(currencyFile).map((row) => row[0]);

export type County = { code: string; name: string; lookupNames: string[] };
/** The counties of Romania and Bucharest: "RO-CJ", "Cluj". */
export const RO_COUNTIES: readonly County[] = codeRows(countyFile).map(([code, name, names]) => ({
  code,
  name,
  lookupNames: (names ?? "").split(",").map((n) => n.trim()).filter((n) => n !== ""),
}));

/** A name folded as the county file lists its spellings: lower case, ș ț ă → s t a, â î → i. */
function lookupName(text: string): string {
  return text
    .trim()
    .toLowerCase()
    .replace(/[șş]/g, "s")
    .replace(/[țţ]/g, "t")
    .replace(/ă/g, "a")
    .replace(/[âî]/g, "i");
}

/** The county a stored value stands for ("cj", "RO-CJ", "Cluj", "Sector 3"), or null. */
export function countyOf(value: string): County | null {
  const text = value.trim();
  if (text === "") return null;
  const up = text.toUpperCase();
  const byCode = RO_COUNTIES.find((c) => c.code === up);
  if (byCode) return byCode;
  const folded = lookupName(text);
  return RO_COUNTIES.find((c) => c.lookupNames.includes(folded)) ?? null;
}

/** What the written e-invoice accepts, in characters. */
export const LIMITS = {
  partyName: 200,
  street: 150,
  city: 50,
  itemName: 100,
  itemDescription: 200,
} as const;

/** Characters as the backend counts them: code points, not UTF-16 units. */
export function charCount(text: string): number {
  let n = 0;
  for (const _ of text) n++;
  return n;
}

/** "12/50": the hint shown under a limited field. */
export function lengthHint(text: string, max: number): string {
  return `${charCount(text)}/${max}`;
}
