// The pure rules of the stock screens: what quantity the panel sends, how a card line
// shows its date, and the initials of a location's avatar.

export type Gestiune = {
  id: string;
  companyId: string;
  cod: string;
  denumire: string;
  tip: string;
  metodaEvaluare: string;
  contStoc: string;
  adresa: string | null;
  dispersataTeritorial: number;
  isDefault: number;
  activ: number;
  createdAt: number;
};

export type StockLedgerRow = {
  id: string;
  entryDate: string;
  direction: string;
  qty: string;
  unitCost: string;
  value: string;
  runQty: string;
  runValue: string;
  docType: string | null;
  docRef: string | null;
  gestiuneId: string | null;
  /** The movement's document as the card names it ("NIR 12 din 11.03.2026"); never an internal id. */
  document?: string;
};

export type GestiuneForm = {
  cod: string;
  denumire: string;
  tip: string;
  metodaEvaluare: string;
  contStoc: string;
  adresa: string;
  dispersataTeritorial: boolean;
};

export function emptyGestiuneForm(): GestiuneForm {
  return { cod: "", denumire: "", tip: "cantitativ_valorica", metodaEvaluare: "CMP", contStoc: "371", adresa: "", dispersataTeritorial: false };
}

export function formOfGestiune(g: Gestiune): GestiuneForm {
  return {
    cod: g.cod,
    denumire: g.denumire,
    tip: g.tip,
    metodaEvaluare: g.metodaEvaluare,
    contStoc: g.contStoc,
    adresa: g.adresa ?? "",
    dispersataTeritorial: g.dispersataTeritorial === 1,
  };
}

/** The `input` of create/update: the address only when typed. */
export function gestiuneInput(f: GestiuneForm): Record<string, unknown> {
  const input: Record<string, unknown> = {
    cod: f.cod,
    denumire: f.denumire,
    tip: f.tip,
    metodaEvaluare: f.metodaEvaluare,
    contStoc: f.contStoc,
    dispersataTeritorial: f.dispersataTeritorial,
  };
  if (f.adresa !== "") input.adresa = f.adresa;
  return input;
}

/** The first letters of the first two words, in capitals. */
export function initials(name: string): string {
  return name
    .trim()
    .split(/\s+/)
    .slice(0, 2)
    .map((w) => w.charAt(0))
    .join("")
    .toUpperCase();
}

/** Digits, optionally a point and more digits: no sign, no comma, no grouping. */
export function isPlainQuantity(text: string): boolean {
  return /^\d+(\.\d+)?$/.test(text.trim());
}

const MONTHS = ["ian", "feb", "mar", "apr", "mai", "iun", "iul", "aug", "sep", "oct", "nov", "dec"];

/** "2025-03-07" → "07 mar 2025"; any other text stays as it is. */
export function cardDate(date: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(date);
  if (!m) return date;
  const month = MONTHS[Number(m[2]) - 1];
  return month ? `${m[3]} ${month} ${m[1]}` : date;
}

export { localToday } from "../../lib/format";
