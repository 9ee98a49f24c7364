// The dialog of the D300 official return's filing data: the declarant, the bank and the return's type.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Dialog } from "../../components/parts";
import { d300DialogChecks, declaredRange, dotted, type Range, type ReturnType } from "../../lib/declarationRules";
import { type CompanyWithRep, type Submission } from "./declarationParts";

/** The declarant data of an official return: the company's representative and bank proposed. */
export function D300Dialog(props: {
  mode: "export" | "preview";
  company: CompanyWithRep;
  year: number;
  month: number;
  initial: Submission | null;
  /** What the last return filed here carried forward to the return starting on `from` (row 38). */
  carried?: { from: string; value: number };
  onClose: () => void;
  /** Both actions are offered; `mode` says which one the dialog was opened for. */
  onExport: (s: Submission) => void;
  onPreview: (s: Submission) => void;
}) {
  const { t } = useTranslation();
  const c = props.company;
  const [s, setS] = useState<Submission>(
    props.initial ?? {
      numeDeclar: c.legalRepLastName ?? "",
      prenumeDeclar: c.legalRepFirstName ?? "",
      functieDeclar: c.legalRepFunction ?? "",
      caen: c.caenCode ?? "",
      banca: c.bankName ?? "",
      cont: c.iban ?? "",
      tipDecont: "L",
      temei: 0,
      depusReprezentant: false,
      bifaInterne: false,
      bifaCereale: false,
      bifaMob: false,
      bifaDisp: false,
      bifaCons: false,
      solicitRamb: false,
      nrEvid: "0",
      proRata: 100,
    },
  );
  const set = (patch: Partial<Submission>) => setS((v) => ({ ...v, ...patch }));
  const period: Range = declaredRange(s.tipDecont, props.year, props.month);
  const checks = d300DialogChecks(s);
  // Row 38 of a return whose previous one was filed here is that return's: not typed.
  const carriedHere = props.carried && props.carried.from === period.from ? props.carried.value : undefined;
  const repMissing = !checks.namesOk;
  const { caenWrong, proRataOk, valid } = checks;
  // The record as sent: the texts trimmed.
  const built = (): Submission => ({
    ...s,
    r38: carriedHere !== undefined ? null : (s.r38 ?? null),
    numeDeclar: s.numeDeclar.trim(),
    prenumeDeclar: s.prenumeDeclar.trim(),
    functieDeclar: s.functieDeclar.trim(),
    caen: s.caen.trim(),
    banca: s.banca.trim(),
    cont: s.cont.trim(),
    nrEvid: s.nrEvid.trim(),
  });
  const text = (key: keyof Submission, label: string, testId: string) => (
    <label className="block">
      <span className="block text-[12px] text-(--text-dim) mb-1">{label}</span>
      <input className="input w-full" value={String(s[key])} onChange={(e) => set({ [key]: e.target.value } as Partial<Submission>)} data-testid={testId} />
    </label>
  );
  // A whole-lei figure of a row the books do not hold; empty sends none.
  const carried = (key: "r35" | "r36" | "r38" | "r39", label: string, testId: string) => (
    <label className="block">
      <span className="block text-[12px] text-(--text-dim) mb-1">{label}</span>
      <input
        className="input w-full"
        type="number"
        min={0}
        step={1}
        disabled={key === "r38" && carriedHere !== undefined}
        value={key === "r38" && carriedHere !== undefined ? carriedHere : (s[key] ?? "")}
        onChange={(e) => set({ [key]: e.target.value === "" ? null : Math.trunc(Number(e.target.value)) } as Partial<Submission>)}
        data-testid={testId}
      />
    </label>
  );
  const flag = (key: keyof Submission, label: string) => (
    <label className="flex items-center gap-2 text-[12.5px]">
      <input type="checkbox" checked={Boolean(s[key])} onChange={(e) => set({ [key]: e.target.checked } as Partial<Submission>)} />
      {label}
    </label>
  );
  return (
    <Dialog width={620} label={t("declarations.dialog.title")} onClose={props.onClose}>
      <div data-testid="d300-dialog" className="flex flex-col gap-3">
        <strong className="text-[15px]">{t("declarations.dialog.title")}</strong>
        <p className="m-0 text-[12.5px] text-(--text-dim)">
          {t("declarations.dialog.period")}: {dotted(period.from)} – {dotted(period.to)}
        </p>
        <div className="grid grid-cols-3 gap-2">
          {text("numeDeclar", t("declarations.dialog.lastName"), "rep-last")}
          {text("prenumeDeclar", t("declarations.dialog.firstName"), "rep-first")}
          {text("functieDeclar", t("declarations.dialog.function"), "rep-function")}
        </div>
        {repMissing ? <p className="m-0 text-[12px] text-(--red)">Completați reprezentantul legal al companiei (nume, prenume, funcție) în datele companiei.</p> : null}
        <div className="grid grid-cols-3 gap-2">
          <label className="block">
            <span className="block text-[12px] text-(--text-dim) mb-1">{t("declarations.dialog.caen")}</span>
            <input
              className={`input w-full ${caenWrong ? "border-(--red)" : ""}`}
              maxLength={4}
              aria-invalid={caenWrong}
              value={s.caen}
              onChange={(e) => set({ caen: e.target.value })}
              data-testid="caen"
            />
          </label>
          {text("banca", t("declarations.dialog.bank"), "bank")}
          {text("cont", t("declarations.dialog.account"), "account")}
        </div>
        {caenWrong ? (
          <p className="m-0 text-[12px] text-(--red)" data-testid="caen-error">
            ✕ {t("declarations.dialog.caenError")}
          </p>
        ) : null}
        <div className="grid grid-cols-3 gap-2">
          <label className="block">
            <span className="block text-[12px] text-(--text-dim) mb-1">{t("declarations.dialog.type")}</span>
            <select className="input w-full" value={s.tipDecont} onChange={(e) => set({ tipDecont: e.target.value as ReturnType })} data-testid="tip-decont">
              {(["L", "T", "S", "A"] as const).map((v) => (
                <option key={v} value={v}>
                  {t(`declarations.dialog.types.${v}`)}
                </option>
              ))}
            </select>
          </label>
          <label className="block">
            <span className="block text-[12px] text-(--text-dim) mb-1">{t("declarations.dialog.temei")}</span>
            <select className="input w-full" value={s.temei} onChange={(e) => set({ temei: Number(e.target.value) })}>
              <option value={0}>{t("declarations.dialog.temeiStandard")}</option>
              <option value={2}>{t("declarations.dialog.temeiOther")}</option>
            </select>
          </label>
          <label className="block">
            <span className="block text-[12px] text-(--text-dim) mb-1">{t("declarations.dialog.proRata")}</span>
            <input
              className={`input w-full ${proRataOk ? "" : "border-(--red)"}`}
              type="number"
              min={0}
              max={100}
              step={0.01}
              aria-invalid={!proRataOk}
              value={Number.isFinite(s.proRata) ? s.proRata : ""}
              onChange={(e) => set({ proRata: e.target.value === "" ? Number.NaN : Number(e.target.value) })}
              data-testid="pro-rata"
            />
          </label>
        </div>
        {text("nrEvid", t("declarations.dialog.nrEvid"), "nr-evid")}
        <div className="grid grid-cols-4 gap-2">
          {carried("r35", t("declarations.dialog.carried.r35"), "d300-r35")}
          {carried("r36", t("declarations.dialog.carried.r36"), "d300-r36")}
          {carried("r38", t("declarations.dialog.carried.r38"), "d300-r38")}
          {carried("r39", t("declarations.dialog.carried.r39"), "d300-r39")}
        </div>
        <p className="m-0 text-[12px] text-(--text-dim)">ⓘ {t("declarations.dialog.carried.note")}</p>
        <div className="grid grid-cols-2 gap-1">
          {flag("depusReprezentant", t("declarations.dialog.flags.depusReprezentant"))}
          {flag("bifaInterne", t("declarations.dialog.flags.bifaInterne"))}
          {flag("bifaCereale", t("declarations.dialog.flags.bifaCereale"))}
          {flag("bifaMob", t("declarations.dialog.flags.bifaMob"))}
          {flag("bifaDisp", t("declarations.dialog.flags.bifaDisp"))}
          {flag("bifaCons", t("declarations.dialog.flags.bifaCons"))}
          {flag("solicitRamb", t("declarations.dialog.flags.solicitRamb"))}
        </div>
        <p className="m-0 text-[12px] text-(--text-dim)" data-testid="d300-rectificative-note">
          ⓘ {t("declarations.dialog.rectificativeNote")}
        </p>
        <div className="flex justify-end gap-2">
          <button type="button" className="btn" onClick={props.onClose}>
            {t("shared.common.cancel")}
          </button>
          <button
            type="button"
            className={props.mode === "preview" ? "btn primary" : "btn"}
            disabled={!valid}
            onClick={() => props.onPreview(built())}
            data-testid={props.mode === "preview" ? "d300-dialog-submit" : "d300-dialog-preview"}
          >
            {t("declarations.dialog.preview")}
          </button>
          <button
            type="button"
            className={props.mode === "export" ? "btn primary" : "btn"}
            disabled={!valid}
            onClick={() => props.onExport(built())}
            data-testid={props.mode === "export" ? "d300-dialog-submit" : "d300-dialog-export"}
          >
            {t("declarations.dialog.export")}
          </button>
        </div>
      </div>
    </Dialog>
  );
}
