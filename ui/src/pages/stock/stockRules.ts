
import { Gestiune } from "../../lib/api/stockTypes";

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


export { localToday } from "../../lib/format";
