// The D300 card's detail (groups, manual figures, balance, adjustments) and the dialog of the
// official return's filing data.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { NumberInput } from "../../components/NumberInput";
import { Dialog } from "../../components/parts";
import { collectedVat, d300DialogChecks, declaredRange, dotted, roundedText, type Range, type ReturnType } from "../../lib/declarationRules";
import { GroupTable, money, type CompanyWithRep, type D300Result, type Submission } from "./declarationParts";

export function D300Detail(props: {
  result: D300Result | null;
  computing: boolean;
  monthLabel: string;
  manualDeductible: string;
  setManualDeductible: (v: string) => void;
  reg: { cb: string; cv: string; db: string; dv: string };
  setReg: (r: { cb: string; cv: string; db: string; dv: string }) => void;
  balance: number;
}) {
  const { t } = useTranslation();
  const { result, computing, reg } = props;
  const regShown = !!result && (Number.parseFloat(result.regColectataTva) !== 0 || Number.parseFloat(result.regDedusaTva) !== 0);
  const rounded = result
    ? { cb: roundedText(result.regColectataBaza), cv: roundedText(result.regColectataTva), db: roundedText(result.regDedusaBaza), dv: roundedText(result.regDedusaTva) }
    : null;
  return (
    <div className="flex flex-col gap-3" data-testid="d300-detail">
      <h3 className="m-0 text-[15px]">{t("declarations.detail.title", { period: props.monthLabel })}</h3>
      {result?.filedAt !== undefined ? (
        <div className="banner ok" data-testid="d300-filed">
          <div className="banner-body">{t("declarations.detail.filed", { date: new Date(result.filedAt * 1000).toLocaleDateString("ro-RO") })}</div>
        </div>
      ) : null}
      <div className="grid gap-3 [grid-template-columns:repeat(auto-fit,minmax(340px,1fr))]">
        <div className="card p-4" data-testid="d300-collected">
          <strong className="block mb-2">{t("declarations.detail.collected.title")}</strong>
          {computing ? (
            <p className="m-0 text-(--text-dim)">{t("declarations.common.computing")}</p>
          ) : !result || result.invoiceCount === 0 ? (
            <p className="m-0 text-(--text-dim)">{t("declarations.detail.collected.empty")}</p>
          ) : (
            <>
              <p className="m-0 mb-2 text-[12.5px]">
                {t("declarations.detail.collected.cui")} {result.companyCui} · {t("declarations.detail.collected.invoices")} {result.invoiceCount}
              </p>
              <GroupTable groups={result.groups} totalBase={result.totalBase} totalVat={result.totalVat} totalLabel={t("declarations.detail.collected.total")} />
            </>
          )}
        </div>
        <div className="card p-4 flex flex-col gap-2" data-testid="d300-deductible">
          <strong>{t("declarations.detail.deductible.title")}</strong>
          <p className="m-0 text-[12.5px] text-(--text-dim)">{t("declarations.detail.deductible.desc")}</p>
          {result && result.purchaseGroups.length > 0 ? (
            <GroupTable
              groups={result.purchaseGroups}
              totalBase={result.totalDeductibleBase}
              totalVat={result.totalDeductibleVat}
              totalLabel={t("declarations.detail.deductible.total")}
            />
          ) : (
            <p className="m-0 text-(--text-dim)">
              {computing ? t("declarations.common.computing") : result ? t("declarations.detail.deductible.noneParsed") : t("declarations.detail.deductible.computeFirst")}
            </p>
          )}
          {result && result.purchaseUnparsedCount > 0 ? (
            <p className="m-0 p-2 rounded bg-(--amber-bg) text-(--amber) text-[12.5px]">
              <b>{t("declarations.detail.unparsedVat", { count: result.purchaseUnparsedCount })}</b> {t("declarations.detail.unparsedRest")}
            </p>
          ) : null}
          <label className="block">
            <span className="block text-[12px] text-(--text-dim) mb-1">{t("declarations.detail.deductible.manualLabel")}</span>
            {/* A refused text is marked at the field and leaves the last figure read in place. */}
            <NumberInput
              className="input w-[200px] text-right"
              amount
              minDecimals={2}
              allowNegative={false}
              placeholder="0,00"
              value={props.manualDeductible}
              onChange={(v) => {
                if (v !== null) props.setManualDeductible(v);
              }}
              data-testid="manual-deductible"
            />
          </label>
          <span className="text-[11.5px] text-(--text-dim)">{t("declarations.detail.deductible.manualHint")}</span>
          {result && props.manualDeductible !== result.totalDeductibleVat ? (
            <button type="button" className="btn self-start" title={t("declarations.detail.deductible.resetTitle")} onClick={() => props.setManualDeductible(result.totalDeductibleVat)}>
              {t("declarations.detail.deductible.reset")}
            </button>
          ) : null}
        </div>
      </div>
      {regShown && rounded ? (
        <div className="card p-4 flex flex-col gap-2" data-testid="d300-reg">
          <strong>{t("declarations.detail.reg.title")}</strong>
          <p className="m-0 text-[12.5px] text-(--text-dim)">{t("declarations.detail.reg.desc")}</p>
          <div className="grid gap-3 grid-cols-2">
            {(
              [
                ["r16", "cb", "cv", "collectedVat"],
                ["r30", "db", "dv", "deductedVat"],
              ] as const
            ).map(([title, b, v, vatLabel]) => (
              <div key={title} className="flex flex-col gap-1.5">
                <strong className="text-[13px]">{t(`declarations.detail.reg.${title}`)}</strong>
                <label className="text-[12px]">
                  {t("declarations.detail.reg.base")}
                  <input className="input w-full" type="number" step={1} value={reg[b]} onChange={(e) => props.setReg({ ...reg, [b]: e.target.value })} />
                </label>
                <label className="text-[12px]">
                  {t(`declarations.detail.reg.${vatLabel}`)}
                  <input className="input w-full" type="number" step={1} value={reg[v]} onChange={(e) => props.setReg({ ...reg, [v]: e.target.value })} />
                </label>
                {reg[b] !== rounded[b] || reg[v] !== rounded[v] ? (
                  <button type="button" className="btn self-start" title={t("declarations.detail.reg.resetTitle")} onClick={() => props.setReg({ ...reg, [b]: rounded[b], [v]: rounded[v] })}>
                    {t("declarations.detail.reg.reset")}
                  </button>
                ) : null}
              </div>
            ))}
          </div>
        </div>
      ) : null}
      {result ? (
        <div className={`card p-3 text-[13px] ${props.balance > 0 ? "bg-(--amber-bg)" : "bg-(--green-bg)"}`} data-testid="d300-summary">
          {t("declarations.detail.summary.collected")}: <b>{money(collectedVat(result))}</b> · {t("declarations.detail.summary.deductible")}: <b>{money(props.manualDeductible)}</b> ·{" "}
          {props.balance < 0 ? t("declarations.kv.vatRecover") : t("declarations.kv.vatPay")}: <b>{money(Math.abs(props.balance))} RON</b>
        </div>
      ) : null}
    </div>
  );
}

/** The declarant data of an official return: the company's representative and bank proposed. */
export function D300Dialog(props: {
  mode: "export" | "preview";
  company: CompanyWithRep;
  year: number;
  month: number;
  initial: Submission | null;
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
  const repMissing = !checks.namesOk;
  const { caenWrong, proRataOk, valid } = checks;
  // The record as sent: the texts trimmed.
  const built = (): Submission => ({
    ...s,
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
