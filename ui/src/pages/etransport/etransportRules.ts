// The e-Transport page's rules apart from its controls: the declaration built from the
// form, the preview's file name, the register's dates, initials and status chips.

import type { EtransportDeclaration, EtransportDeclarationRow } from "../../lib/api/anaf";
import { RO_COUNTIES } from "../../lib/codeLists";
import { formatDate } from "../../lib/format";

export const ETRANSPORT_OPERATION_CODES = ["10", "12", "14", "20", "22", "24", "30", "40", "50", "60", "70"] as const;
export const ETRANSPORT_DOCUMENT_TYPES = ["10", "20", "30", "9999"] as const;

/** The purpose codes the authority allows for an operation, the first one the default. */
export function purposesFor(op: string): string[] {
  if (op === "10") return ["101", "201", "301", "401", "501", "601", "703", "801", "802", "901", "1001", "1101", "9901"];
  if (op === "20") return ["101", "301", "703", "801", "802", "9901"];
  if (op === "30") return ["101", "704", "705", "9901"];
  return ["9999"];
}

/** The countries of the contacts screen; Greece goes as EL, the code the authority takes. */
export const ORGANISER_COUNTRIES: ReadonlyArray<readonly [string, string]> = [
  ["RO", "România"], ["AT", "Austria"], ["BE", "Belgia"], ["BG", "Bulgaria"], ["HR", "Croația"], ["CY", "Cipru"],
  ["CZ", "Cehia"], ["DK", "Danemarca"], ["EE", "Estonia"], ["FI", "Finlanda"], ["FR", "Franța"], ["DE", "Germania"],
  ["EL", "Grecia"], ["HU", "Ungaria"], ["IE", "Irlanda"], ["IT", "Italia"], ["LV", "Letonia"], ["LT", "Lituania"],
  ["LU", "Luxemburg"], ["MT", "Malta"], ["NL", "Olanda"], ["PL", "Polonia"], ["PT", "Portugalia"], ["SK", "Slovacia"],
  ["SI", "Slovenia"], ["ES", "Spania"], ["SE", "Suedia"], ["GB", "Marea Britanie"], ["CH", "Elveția"], ["NO", "Norvegia"],
  ["US", "Statele Unite"], ["MD", "Republica Moldova"],
];

export type GoodsLine = {
  codScopOperatiune: string;
  codTarifar: string;
  denumireMarfa: string;
  cantitate: string;
  codUnitateMasura: string;
  greutateNeta: string;
  greutateBruta: string;
  valoareLeiFaraTva: string;
};
export type TransportDocument = { tipDocument: string; numarDocument: string; dataDocument: string; observatii: string };

export function newGoodsLine(op = "30"): GoodsLine {
  return {
    codScopOperatiune: purposesFor(op)[0],
    codTarifar: "",
    denumireMarfa: "",
    cantitate: "",
    codUnitateMasura: "KGM",
    greutateNeta: "",
    greutateBruta: "",
    valoareLeiFaraTva: "",
  };
}
export function newTransportDocument(): TransportDocument {
  return { tipDocument: "20", numarDocument: "", dataDocument: "", observatii: "" };
}

export type FormState = {
  op: string;
  goods: GoodsLine[];
  partnerName: string;
  partnerCountry: string;
  partnerCode: string;
  vehicle: string;
  transportDate: string;
  orgCountry: string;
  orgName: string | null; // null while not edited: the company's name
  orgCode: string | null; // null while not edited: the company's code without "RO"
  startCounty: string;
  startCity: string;
  startStreet: string;
  endCounty: string;
  endCity: string;
  endStreet: string;
  documents: TransportDocument[];
};

export function initialForm(): FormState {
  return {
    op: "30",
    goods: [newGoodsLine()],
    partnerName: "",
    partnerCountry: "RO",
    partnerCode: "",
    vehicle: "",
    transportDate: "",
    orgCountry: "RO",
    orgName: null,
    orgCode: null,
    startCounty: "",
    startCity: "",
    startStreet: "",
    endCounty: "",
    endCity: "",
    endStreet: "",
    documents: [newTransportDocument()],
  };
}

// Amounts are held as the number fields give them: plain decimal text, "" when empty.
/** An amount as the number sent: 0 for an empty field. */
function amount(plain: string): number {
  const n = Number(plain);
  return plain.trim() === "" || !Number.isFinite(n) ? 0 : n;
}
/** An optional amount: null for an empty field. */
function optionalAmount(plain: string): number | null {
  const n = Number(plain);
  return plain.trim() === "" || !Number.isFinite(n) ? null : n;
}
// The county codes of the declaration (the authority's codJudet list), by the ISO code of
// the app's county list: the form offers the counties by name and sends their number.
const ETR_COUNTY_NUMBER: Record<string, number> = {
  "RO-AB": 1, "RO-AR": 2, "RO-AG": 3, "RO-BC": 4, "RO-BH": 5, "RO-BN": 6, "RO-BT": 7, "RO-BV": 8, "RO-BR": 9, "RO-BZ": 10,
  "RO-CS": 11, "RO-CJ": 12, "RO-CT": 13, "RO-CV": 14, "RO-DB": 15, "RO-DJ": 16, "RO-GL": 17, "RO-GJ": 18, "RO-HR": 19,
  "RO-HD": 20, "RO-IL": 21, "RO-IS": 22, "RO-IF": 23, "RO-MM": 24, "RO-MH": 25, "RO-MS": 26, "RO-NT": 27, "RO-OT": 28,
  "RO-PH": 29, "RO-SM": 30, "RO-SJ": 31, "RO-SB": 32, "RO-SV": 33, "RO-TR": 34, "RO-TM": 35, "RO-TL": 36, "RO-VS": 37,
  "RO-VL": 38, "RO-VN": 39, "RO-B": 40, "RO-CL": 51, "RO-GR": 52,
};

/** The counties the form offers: name and the declaration's code, in the app list's order. */
export const ETR_COUNTIES: readonly { code: number; name: string }[] = RO_COUNTIES.filter((c) => c.code in ETR_COUNTY_NUMBER).map((c) => ({
  code: ETR_COUNTY_NUMBER[c.code],
  name: c.name,
}));

/** A county code: the whole number typed, else null. */
export function countyCode(text: string): number | null {
  const t = text.trim();
  return /^\d+$/.test(t) ? Number(t) : null;
}
/** A fiscal code as the organiser's code: without "RO" and blanks. */
export function plainCode(cui: string): string {
  return cui.trim().replace(/^RO/i, "").trim();
}

export function buildDeclaration(f: FormState, company: { cui: string; legalName: string } | undefined): EtransportDeclaration {
  return {
    codDeclarant: company?.cui ?? "",
    codTipOperatiune: f.op,
    goods: f.goods.map((g) => ({
      codScopOperatiune: g.codScopOperatiune,
      codTarifar: g.codTarifar,
      denumireMarfa: g.denumireMarfa,
      cantitate: amount(g.cantitate),
      codUnitateMasura: g.codUnitateMasura,
      greutateNeta: optionalAmount(g.greutateNeta),
      greutateBruta: amount(g.greutateBruta),
      valoareLeiFaraTva: optionalAmount(g.valoareLeiFaraTva),
    })),
    partner: { codTara: f.partnerCountry, cod: f.partnerCode, denumire: f.partnerName },
    transport: {
      nrVehicul: f.vehicle,
      dataTransport: f.transportDate,
      codTaraOrgTransport: f.orgCountry,
      codOrgTransport: f.orgCode ?? plainCode(company?.cui ?? ""),
      denumireOrgTransport: f.orgName ?? company?.legalName ?? "",
    },
    locStart: { codJudet: countyCode(f.startCounty), denumireLocalitate: f.startCity, denumireStrada: f.startStreet },
    locFinal: { codJudet: countyCode(f.endCounty), denumireLocalitate: f.endCity, denumireStrada: f.endStreet },
    documents: f.documents.map((d) => ({ ...d })),
  };
}

/** The preview's file name: by the vehicle, else the transport date, else "uit". */
export function previewFileName(vehicle: string, date: string): string {
  return `etransport-${vehicle || date || "uit"}.xml`;
}

/** "05.03.2026", in the computer's time zone; "—" for none. */
export function formatUnixDate(secs: number | null): string {
  if (secs === null) return "—";
  return formatDate(secs) || "—";
}

/** "—" for no name, the first two letters of one word, else the first letters of the first two. */
export function partnerInitials(name: string): string {
  const pieces = name.trim().split(/\s+/).filter((p) => p !== "");
  if (pieces.length === 0) return "—";
  if (pieces.length === 1) return [...pieces[0]].slice(0, 2).join("").toUpperCase();
  return ([...pieces[0]][0] + [...pieces[1]][0]).toUpperCase();
}

export type Chip = "sending" | "unconfirmed" | "processing" | "rejected" | "expired" | "expiring" | "valid";

/** The status a row shows at `now` (Unix seconds). */
export function rowChip(row: EtransportDeclarationRow, now: number): Chip {
  if (row.state === "UPLOAD_STARTED") return "sending";
  if (row.state === "UNCONFIRMED") return "unconfirmed";
  if (row.state === "REJECTED") return "rejected";
  if (row.expiresAt !== null && row.expiresAt < now) return "expired";
  if (row.state === "SUBMITTED") return "processing";
  if (row.expiresAt !== null && row.expiresAt - now < 86400) return "expiring";
  return "valid";
}
