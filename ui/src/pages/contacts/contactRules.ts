// The rules of the partners page that need no screen: the form's checks, the payloads it
// sends, the look-up triggers, the list filter, the initials badge and the pager.

import type { Contact, ContactFields, ContactType, CreateContactInput } from "../../lib/api/types";
import { charCount, COUNTRY_CODES, countyOf, CURRENCY_CODES, LIMITS } from "../../lib/codeLists";
import { searchKey } from "../../lib/searchText";
import { storedFiscalCode } from "../../lib/fiscalCode";

export type ContactTab = "all" | ContactType;

export const PAGE_SIZE = 50;
/** The usual currencies first, then the rest of ISO 4217: the codes the backend accepts. */
export const CURRENCIES: readonly string[] = withCommonFirst(["RON", "EUR", "USD", "GBP", "CHF"], CURRENCY_CODES);

function withCommonFirst(common: readonly string[], all: readonly string[]): string[] {
  return [...common, ...all.filter((code) => !common.includes(code))];
}
export const CONTACT_TYPES: readonly ContactType[] = ["CUSTOMER", "SUPPLIER", "BOTH"];

/** Country choices of the form: the named ones first, then every other ISO 3166-1 code. */
export const COUNTRIES: readonly (readonly [code: string, name: string])[] = [
  ["RO", "România"],
  ["AT", "Austria"],
  ["BE", "Belgia"],
  ["BG", "Bulgaria"],
  ["HR", "Croația"],
  ["CY", "Cipru"],
  ["CZ", "Cehia"],
  ["DK", "Danemarca"],
  ["EE", "Estonia"],
  ["FI", "Finlanda"],
  ["FR", "Franța"],
  ["DE", "Germania"],
  ["GR", "Grecia"],
  ["HU", "Ungaria"],
  ["IE", "Irlanda"],
  ["IT", "Italia"],
  ["LV", "Letonia"],
  ["LT", "Lituania"],
  ["LU", "Luxemburg"],
  ["MT", "Malta"],
  ["NL", "Olanda"],
  ["PL", "Polonia"],
  ["PT", "Portugalia"],
  ["SK", "Slovacia"],
  ["SI", "Slovenia"],
  ["ES", "Spania"],
  ["SE", "Suedia"],
  ["GB", "Marea Britanie"],
  ["CH", "Elveția"],
  ["NO", "Norvegia"],
  ["US", "Statele Unite"],
  ["MD", "Republica Moldova"],
];
const NAMED_COUNTRIES = COUNTRIES.map(([code]) => code);
/** Every country the backend accepts, named ones first: [code, label]. */
export const COUNTRY_CHOICES: readonly (readonly [code: string, label: string])[] = [
  ...COUNTRIES.map(([code, name]) => [code, `${name} (${code})`] as const),
  ...COUNTRY_CODES.filter((code) => !NAMED_COUNTRIES.includes(code)).map((code) => [code, code] as const),
];

/** The form's values: texts as typed, the three flags, the term as typed in its number field. */
export type ContactForm = {
  cui: string;
  contactType: ContactType;
  legalName: string;
  isIndividual: boolean;
  vatPayer: boolean;
  cashVat: boolean;
  currency: string;
  address: string;
  city: string;
  county: string;
  postalCode: string;
  country: string;
  email: string;
  phone: string;
  iban: string;
  bankName: string;
  swift: string;
  paymentTermDays: string;
  defaultExpenseAccount: string;
};

const OPTIONAL_TEXTS = [
  "cui",
  "address",
  "city",
  "county",
  "postalCode",
  "email",
  "phone",
  "iban",
  "bankName",
  "swift",
  "defaultExpenseAccount",
] as const;
type OptionalText = (typeof OPTIONAL_TEXTS)[number];

export function emptyContactForm(): ContactForm {
  return {
    cui: "",
    contactType: "CUSTOMER",
    legalName: "",
    isIndividual: false,
    vatPayer: false,
    cashVat: false,
    currency: "RON",
    address: "",
    city: "",
    county: "",
    postalCode: "",
    country: "RO",
    email: "",
    phone: "",
    iban: "",
    bankName: "",
    swift: "",
    paymentTermDays: "",
    defaultExpenseAccount: "",
  };
}

function asType(value: string): ContactType {
  return (CONTACT_TYPES as readonly string[]).includes(value) ? (value as ContactType) : "CUSTOMER";
}

export function formFromContact(contact: Contact): ContactForm {
  const text = (value: string | null | undefined) => value ?? "";
  return {
    cui: text(contact.cui),
    contactType: asType(contact.contactType),
    legalName: contact.legalName ?? "",
    isIndividual: Boolean(contact.isIndividual),
    vatPayer: Boolean(contact.vatPayer),
    cashVat: Boolean(contact.cashVat),
    currency: contact.currency || "RON",
    address: text(contact.address),
    city: text(contact.city),
    county: text(contact.county),
    postalCode: text(contact.postalCode),
    country: contact.country ?? "RO",
    email: text(contact.email),
    phone: text(contact.phone),
    iban: text(contact.iban),
    bankName: text(contact.bankName),
    swift: text(contact.swift),
    paymentTermDays:
      contact.paymentTermDays === null || contact.paymentTermDays === undefined ? "" : String(contact.paymentTermDays),
    defaultExpenseAccount: text(contact.defaultExpenseAccount),
  };
}

/** The code without white space at its ends, in capitals, without one leading "RO". */
export function romanianDigits(code: string): string {
  const upper = code.trim().toUpperCase();
  return upper.startsWith("RO") ? upper.slice(2) : upper;
}

const TWO_TO_TEN_DIGITS = /^[0-9]{2,10}$/;

/** A Romanian legal person: the only partner whose code must be a Romanian fiscal code. */
export function isRomanianLegalPerson(form: Pick<ContactForm, "country" | "isIndividual">): boolean {
  return !form.isIndividual && form.country.trim().toUpperCase() === "RO";
}

export type ContactFormProblem = "nameRequired" | "cuiInvalid" | "nameTooLong" | "addressTooLong" | "cityTooLong" | "countyUnknown";

/**
 * The form's own checks before anything is sent. The 2-10 digit rule holds only for a
 * Romanian legal person: a private person's personal numeric code (13 digits) and a
 * foreign partner's VAT number (letters, longer numbers) are taken as typed.
 */
export function contactFormProblem(form: ContactForm): ContactFormProblem | null {
  if (form.legalName.trim() === "") return "nameRequired";
  const code = form.cui.trim();
  if (code !== "" && isRomanianLegalPerson(form) && !TWO_TO_TEN_DIGITS.test(romanianDigits(code))) return "cuiInvalid";
  if (charCount(form.legalName) > LIMITS.partyName) return "nameTooLong";
  if (charCount(form.address) > LIMITS.street) return "addressTooLong";
  if (charCount(form.city) > LIMITS.city) return "cityTooLong";
  if (form.country === "RO" && form.county.trim() !== "" && countyOf(form.county) === null) return "countyUnknown";
  return null;
}

/** The payment term as the number field holds it: a whole number of at least 0, or absent. */
export function termDays(text: string): number | undefined {
  const trimmed = text.trim();
  if (trimmed === "") return undefined;
  const value = Number(trimmed);
  return Number.isInteger(value) && value >= 0 ? value : undefined;
}

function commonPayload(form: ContactForm, previous: Contact | null): ContactFields {
  const payload: ContactFields = {
    contactType: form.contactType,
    legalName: form.legalName,
    vatPayer: form.vatPayer,
    isIndividual: form.isIndividual,
    cashVat: form.cashVat,
    country: form.country,
    currency: form.currency,
  };
  for (const key of OPTIONAL_TEXTS) {
    const value = key === "cui" ? storedFiscalCode(form.cui) : form[key].trim();
    if (value !== "") payload[key] = value;
    // On an edit, a field the user emptied is sent as an empty text, so the stored value
    // goes; left out, the backend would keep it and the emptied field would come back.
    else if (previous && hasText(previous[key as OptionalText])) payload[key] = "";
  }
  const term = termDays(form.paymentTermDays);
  if (term !== undefined) payload.paymentTermDays = term;
  return payload;
}

function hasText(value: unknown): boolean {
  return typeof value === "string" && value.trim() !== "";
}

export function createContactInput(form: ContactForm, companyId: string): CreateContactInput {
  return { companyId, ...commonPayload(form, null) };
}

export function updateContactInput(form: ContactForm, previous: Contact): ContactFields {
  return commonPayload(form, previous);
}

/**
 * The code to send to the ANAF register when the field is left, or null when no call is
 * due: only for a Romanian legal person with a 2-10 digit code not sent just before.
 */
export function anafLookupCode(form: ContactForm, lastSent: string | null): { send: string; key: string } | null {
  if (form.isIndividual || form.country !== "RO") return null;
  const send = form.cui.trim();
  const key = romanianDigits(send);
  if (!TWO_TO_TEN_DIGITS.test(key) || key === lastSent) return null;
  return { send, key };
}

/** The arguments of the VIES check of a foreign partner, or null when there is nothing to check. */
export function viesArgs(form: ContactForm): { countryCode: string; vatNumber: string } | null {
  const w = form.cui.trim().toUpperCase().replace(/\s+/g, "");
  if (w === "") return null;
  let country = "";
  if (form.country && form.country !== "RO") country = form.country;
  else if (/^[A-Z]{2}/.test(w)) country = w.slice(0, 2);
  if (country === "" || country === "RO") return null;
  return { countryCode: country, vatNumber: w.startsWith(country) ? w.slice(2) : w };
}

/** Two letters of the legal name for the row's badge; "—" when none are left. */
export function contactInitials(name: string | null | undefined): string {
  if (!name) return "—";
  const kept = name.replace(/[^A-Za-zĂÂÎȘȚăâîșț\s]/g, "");
  const letters = kept
    .split(/\s+/)
    .filter((word) => word !== "")
    .map((word) => word[0])
    .slice(0, 2)
    .join("")
    .toUpperCase();
  return letters === "" ? "—" : letters;
}

/** The partners that pass the search (name, code, city) and the type tab, in the list's order. */
export function filterContacts(list: readonly Contact[], search: string, tab: ContactTab): Contact[] {
  const q = searchKey(search.trim());
  return list.filter((c) => {
    if (tab !== "all" && c.contactType !== tab) return false;
    if (q === "") return true;
    return (
      searchKey(c.legalName).includes(q) ||
      searchKey(c.cui).includes(q) ||
      searchKey(c.city).includes(q)
    );
  });
}

export function tabCounts(list: readonly Contact[]): Record<ContactTab, number> {
  const counts: Record<ContactTab, number> = { all: list.length, CUSTOMER: 0, SUPPLIER: 0, BOTH: 0 };
  for (const c of list) if (c.contactType in counts && c.contactType !== "all") counts[c.contactType as ContactType]++;
  return counts;
}

export type Pager = { pages: number; current: number; first: number; last: number; from: number; to: number; buttons: number[] };

/** Pages of 50 rows: the page shown, the rows' range and at most five page buttons. */
export function pager(count: number, page: number): Pager {
  const pages = Math.max(1, Math.ceil(count / PAGE_SIZE));
  const current = Math.min(Math.max(1, page), pages);
  const from = (current - 1) * PAGE_SIZE;
  const to = Math.min(current * PAGE_SIZE, count);
  let start = Math.max(1, current - 2);
  const end = Math.min(pages, start + 4);
  start = Math.max(1, end - 4);
  const buttons: number[] = [];
  for (let n = start; n <= end; n++) buttons.push(n);
  return { pages, current, first: count === 0 ? 0 : from + 1, last: to, from, to, buttons };
}

/**
 * An address as VIES gives it (its lines, or one line with commas: "Hauptstraße 5\n80331
 * München") as the form's street, postal code and city: the last part that starts with a
 * postal code is the postal code and the city ("80331 München", "1012 AB AMSTERDAM",
 * "00-950 WARSZAWA", "L-1234 LUXEMBOURG"). An address without such a part stays whole in the
 * street, the code and the city left to the user: an EU invoice needs the city (BR-RO-090), and
 * a guess would put a street there.
 */
export function viesAddressParts(address: string): { street: string; postalCode: string; city: string } {
  const parts = address
    .split(/\s*[\r\n]+\s*|\s*,\s*/)
    .map((p) => p.trim())
    .filter((p) => p !== "");
  const last = parts[parts.length - 1] ?? "";
  const m = /^((?:[A-Z]{1,2}-)?\d{2,5}(?:[ -]\d{2,4})?(?: [A-Z]{2}(?= ))?)\s+(\D.*)$/u.exec(last);
  if (parts.length < 2 || !m) return { street: parts.join(", "), postalCode: "", city: "" };
  return { street: parts.slice(0, -1).join(", "), postalCode: m[1], city: m[2].trim() };
}
