// The ceiling cards of a company (micro-enterprise, VAT, cash VAT): their levels and the
// amounts, percents and rates they show.

import type { TaxRegimeStatus, VatRegistrationStatus } from "../../lib/api/types";


export function toNumber(value: unknown): number {
  if (typeof value === "number") return Number.isFinite(value) ? value : 0;
  if (typeof value !== "string") return 0;
  const n = Number.parseFloat(value);
  return Number.isFinite(n) ? n : 0;
}

function groupThousands(digits: string): string {
  return digits.replace(/\B(?=(\d{3})+(?!\d))/g, ".");
}

/** An amount in whole lei, halves up, with "." between thousands. */
export function formatLei(value: unknown): string {
  const n = toNumber(value);
  const whole = Math.floor(Math.abs(n) + 0.5);
  return (n < 0 && whole !== 0 ? "-" : "") + groupThousands(String(whole));
}

/** A percent with at most one fractional digit and the decimal comma. */
export function formatPct(value: number): string {
  const rounded = Math.round(value * 10) / 10;
  return String(rounded).replace(".", ",");
}

/** The rate with at most four fractional digits and the decimal comma. */
export function formatRate(value: number): string {
  const rounded = Math.round(value * 10000) / 10000;
  return String(rounded).replace(".", ",");
}

export type Level = "ok" | "approaching" | "exceeded" | "na";

export function levelOf(value: unknown): Level {
  return value === "ok" || value === "approaching" || value === "exceeded" ? value : "na";
}

/** A card's level; "unknown" when its ceiling cannot be worked out (no EUR rate to be had). */
export type CardLevel = Level | "unknown";

export type CeilingCard = {
  level: CardLevel;
  value: string | null;
  ceiling: string;
  pct: number | null;
  /** A message key, or the backend's own note. */
  note: { key: string } | { text: string };
};

/**
 * The micro-enterprise card. `rateMissing`, the reason when no EUR rate could be had, makes a
 * micro company's card say so with its turnover and no ceiling, level or share: an answer
 * worked out without a rate is never shown.
 */
export function microCard(status: TaxRegimeStatus | undefined, rateMissing?: string): CeilingCard {
  if (rateMissing !== undefined && status?.taxRegime === "micro")
    return { level: "unknown", value: formatLei(status.ytdTurnoverRon), ceiling: "—", pct: null, note: { text: rateMissing } };
  const level = levelOf(status?.level);
  const na = level === "na";
  return {
    level,
    value: status && !na ? formatLei(status.ytdTurnoverRon) : null,
    ceiling: formatLei(status?.ceilingRon ?? 0),
    pct: status && !na ? toNumber(status.pct) : null,
    note: na
      ? status?.note
        ? { text: status.note }
        : { key: "companies.plafon.micro.footNa" }
      : { key: "companies.plafon.micro.foot" },
  };
}

export function vatCard(status: VatRegistrationStatus | undefined): CeilingCard {
  const applicable = status?.applicable === true;
  const level = applicable ? levelOf(status?.level) : "na";
  return {
    level,
    value: applicable ? formatLei(status?.ytdTurnoverRon) : null,
    ceiling: formatLei(status?.plafonRon ?? 395000),
    pct: applicable ? toNumber(status?.pct) : null,
    note: !applicable
      ? { key: "companies.plafon.vat.footNa" }
      : level === "exceeded"
        ? { key: "companies.plafon.vat.footExceeded" }
        : { key: "companies.plafon.vat.footApproaching" },
  };
}

export function cashVatCard(status: TaxRegimeStatus | undefined): CeilingCard {
  const level = levelOf(status?.cashVatLevel);
  const ceiling = toNumber(status?.cashVatPlafonRon ?? 5000000);
  const turnover = toNumber(status?.ytdTurnoverRon);
  const note =
    level === "na"
      ? status?.cashVatNote
        ? { text: status.cashVatNote }
        : { key: "companies.plafon.cash.footNa" }
      : level === "exceeded"
        ? status?.cashVatNote
          ? { text: status.cashVatNote }
          : { key: "companies.plafon.cash.footExceeded" }
        : { key: "companies.plafon.cash.footOk" };
  return {
    level,
    value: level !== "na" ? formatLei(turnover) : null,
    ceiling: formatLei(ceiling),
    pct: level === "na" || ceiling === 0 ? null : (turnover / ceiling) * 100,
    note,
  };
}
