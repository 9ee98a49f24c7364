// The D394 tab's rules without the screen: the dialog's form and the submission it sends,
// the declared period that holds the page's month, the file names, the dimmed categories,
// the plural form of the unparsed-invoices warning.

import type { D394CashRow, D394Submission } from "../../../lib/api/declarations";
import { declaredRange } from "../../../lib/declarationRules";

export type D394Type = D394Submission["tipD394"];

/** The rates of the cash table, in the order of the dialog. */
export const CASH_RATES = [21, 11, 9] as const;

export const CASH_FIELDS = [
  "bazaI1",
  "tvaI1",
  "bazaI2",
  "tvaI2",
  "bazaFsl",
  "tvaFsl",
  "bazaFslCod",
  "tvaFslCod",
  "bazaFsa",
  "tvaFsa",
  "bazaFsai",
  "tvaFsai",
  "bazaBfai",
  "tvaBfai",
] as const;
export type CashField = (typeof CASH_FIELDS)[number];

/** What the dialog holds: texts as typed. */
export type D394Form = {
  tipD394: D394Type;
  caen: string;
  telefon: string;
  denR: string;
  functieReprez: string;
  calitateIntocmit: string;
  adresaR: string;
  tipIntocmit: 0 | 1;
  cifIntocmit: string;
  denIntocmit: string;
  sistemTva: boolean;
  opEfectuate: boolean;
  optiune: boolean;
  prsAfiliat: boolean;
  solicit: boolean;
  hasCash: boolean;
  nrBfI1: string;
  cash: Record<number, Partial<Record<CashField, string>>>;
};

export type CompanyDefaults = {
  legalName: string;
  address?: string | null;
  phone?: string | null;
  legalRepLastName?: string | null;
  legalRepFirstName?: string | null;
  legalRepFunction?: string | null;
  caenCode?: string | null;
};

/** The dialog's first values: the company's phone and address, its legal representative. */
export function initialForm(c: CompanyDefaults): D394Form {
  const rep = [c.legalRepFirstName, c.legalRepLastName].filter((p) => p && p.trim()).join(" ").trim();
  return {
    tipD394: "L",
    caen: c.caenCode ?? "",
    telefon: c.phone?.trim() ? c.phone : "0000000",
    denR: rep || c.legalName,
    functieReprez: c.legalRepFunction?.trim() ? c.legalRepFunction : "DIRECTOR",
    calitateIntocmit: "Reprezentant",
    adresaR: c.address ?? "",
    tipIntocmit: 0,
    cifIntocmit: "0",
    denIntocmit: c.legalName,
    sistemTva: false,
    opEfectuate: false,
    optiune: false,
    prsAfiliat: false,
    solicit: false,
    hasCash: false,
    nrBfI1: "0",
    cash: {},
  };
}

/** Digits only, as the number inputs keep them. */
export function digitsOnly(text: string): string {
  return text.replace(/[^0-9]/g, "");
}

function whole(text: string | undefined): number {
  const t = (text ?? "").trim();
  if (!/^-?\d+$/.test(t)) return 0;
  const n = Number(t);
  return Number.isSafeInteger(n) ? n : 0;
}

export function caenValid(caen: string): boolean {
  return /^\d{4}$/.test(caen.trim());
}

/** Whether both send buttons may run. */
export function formReady(f: D394Form): boolean {
  return caenValid(f.caen) && f.denR.trim() !== "" && f.denIntocmit.trim() !== "";
}

/** The cash rows: one per rate in the table's order, only those with an amount above 0. */
export function cashRows(f: D394Form): D394CashRow[] {
  const rows: D394CashRow[] = [];
  for (const cota of CASH_RATES) {
    const input = f.cash[cota] ?? {};
    const row = { cota } as D394CashRow;
    for (const k of CASH_FIELDS) row[k] = whole(input[k]);
    if (CASH_FIELDS.some((k) => row[k] > 0)) rows.push(row);
  }
  return rows;
}

/** Î1 and Î2 totals of the table, base and VAT over the three rates. */
export function cashTotals(f: D394Form): { i1: number; i2: number } {
  let i1 = 0;
  let i2 = 0;
  for (const cota of CASH_RATES) {
    const r = f.cash[cota] ?? {};
    i1 += whole(r.bazaI1) + whole(r.tvaI1);
    i2 += whole(r.bazaI2) + whole(r.tvaI2);
  }
  return { i1, i2 };
}

export function toSubmission(f: D394Form): D394Submission {
  const calitate = f.calitateIntocmit.trim();
  return {
    tipD394: f.tipD394,
    sistemTva: f.sistemTva,
    opEfectuate: f.opEfectuate,
    caen: f.caen.trim(),
    telefon: f.telefon.trim(),
    denR: f.denR.trim(),
    functieReprez: f.functieReprez.trim(),
    adresaR: f.adresaR.trim(),
    tipIntocmit: f.tipIntocmit,
    denIntocmit: f.denIntocmit.trim(),
    cifIntocmit: whole(f.cifIntocmit),
    calitateIntocmit: f.tipIntocmit === 0 && calitate !== "" ? calitate : null,
    optiune: f.optiune,
    prsAfiliat: f.prsAfiliat,
    solicit: f.solicit,
    nrBfI1: whole(f.nrBfI1),
    cashRows: cashRows(f),
  };
}

/** The declared period of the type that holds the page's month. */
export function declaredPeriod(tip: D394Type, year: number, month: number): { from: string; to: string } {
  return declaredRange(tip, year, month);
}

export const officialFileName = (from: string, to: string) => `d394-oficial-${from}-${to}.xml`;
export const previewFileName = (from: string, to: string) => `d394-${from}-${to}.xml`;
export const extractFileName = (from: string, to: string) => `d394-${from}-${to}.xml`;

/** Categories outside D394: shown for the reconciliation with the sales journal only. */
export function outsideD394(category: string): boolean {
  return ["K", "Z", "G", "E", "O"].includes(category);
}
