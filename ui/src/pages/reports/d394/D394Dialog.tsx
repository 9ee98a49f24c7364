// The dialog "Export oficial D394 — date suplimentare": the declarant's entries of an official
// D394, proposed from the company and kept while the tab stays on screen.

import { useTranslation } from "react-i18next";
import { Dialog } from "../../../components/parts";
import { dotted } from "../../../lib/declarationRules";
import { CASH_RATES, caenValid, cashTotals, declaredPeriod, digitsOnly, formReady, type CashField, type D394Form, type D394Type } from "./d394Rules";

type Props = {
  form: D394Form;
  onChange: (f: D394Form) => void;
  year: number;
  month: number;
  previewing: boolean;
  onClose: () => void;
  onPreview: () => void;
  onExport: () => void;
};

const CASH_GROUPS: { key: string; fields: CashField[] }[] = [
  { key: "groupAmef", fields: ["bazaI1", "tvaI1", "bazaI2", "tvaI2"] },
  { key: "groupFsl", fields: ["bazaFsl", "tvaFsl", "bazaFslCod", "tvaFslCod"] },
  { key: "groupFsa", fields: ["bazaFsa", "tvaFsa", "bazaFsai", "tvaFsai", "bazaBfai", "tvaBfai"] },
];

export function D394Dialog({ form, onChange, year, month, previewing, onClose, onPreview, onExport }: Props) {
  const { t } = useTranslation();
  const set = (patch: Partial<D394Form>) => onChange({ ...form, ...patch });
  const caenBad = form.caen.trim() !== "" && !caenValid(form.caen);
  const ready = formReady(form);
  const period = declaredPeriod(form.tipD394, year, month);
  const totals = cashTotals(form);
  const text = (key: keyof D394Form, label: string, testId: string, opts: { max?: number; disabled?: boolean } = {}) => (
    <label className="block">
      <span className="block text-[12px] text-(--text-dim) mb-1">{label}</span>
      <input
        className="input w-full"
        value={String(form[key])}
        maxLength={opts.max}
        disabled={opts.disabled}
        onChange={(e) => set({ [key]: e.target.value } as Partial<D394Form>)}
        data-testid={testId}
      />
    </label>
  );
  const flag = (key: keyof D394Form, label: string, testId: string) => (
    <label className="flex items-center gap-2 text-[12.5px]">
      <input type="checkbox" checked={Boolean(form[key])} onChange={(e) => set({ [key]: e.target.checked } as Partial<D394Form>)} data-testid={testId} />
      {label}
    </label>
  );
  const cashInput = (rate: number, field: CashField) => (
    <input
      key={field}
      className="input w-full text-right"
      inputMode="numeric"
      aria-label={`${field} ${rate}`}
      value={form.cash[rate]?.[field] ?? ""}
      onChange={(e) => set({ cash: { ...form.cash, [rate]: { ...form.cash[rate], [field]: digitsOnly(e.target.value) } } })}
      data-testid={`cash-${rate}-${field}`}
    />
  );
  return (
    <Dialog width={760} label={t("d394.dialog.title")} onClose={onClose}>
      <div data-testid="d394-dialog" className="flex flex-col gap-3 max-h-[80vh] overflow-y-auto">
        <div className="flex items-start justify-between gap-2">
          <div>
            <strong className="text-[15px]">{t("d394.dialog.title")}</strong>
            <p className="m-0 text-[12px] text-(--text-dim)">{t("d394.dialog.subtitle")}</p>
          </div>
          <button type="button" className="btn ghost" aria-label={t("d394.dialog.cancel")} onClick={onClose} data-testid="d394-dialog-close">
            ×
          </button>
        </div>
        <div className="grid grid-cols-3 gap-2">
          <label className="block">
            <span className="block text-[12px] text-(--text-dim) mb-1">{t("d394.dialog.type")}</span>
            <select className="input w-full" value={form.tipD394} onChange={(e) => set({ tipD394: e.target.value as D394Type })} data-testid="d394-type">
              {(["L", "T", "S", "A"] as const).map((v) => (
                <option key={v} value={v}>
                  {t(`d394.dialog.types.${v}`)}
                </option>
              ))}
            </select>
          </label>
          <div>
            {text("caen", t("d394.dialog.caen"), "d394-caen")}
            {caenBad ? (
              <p className="m-0 text-[12px] text-(--red)" data-testid="d394-caen-error">
                {t("d394.dialog.caenInvalid")}
              </p>
            ) : null}
          </div>
          {text("telefon", t("d394.dialog.phone"), "d394-phone", { max: 15 })}
        </div>
        <p className="m-0 text-[12px] text-(--text-dim)" data-testid="d394-declared-period">
          {t("d394.dialog.period")}: {dotted(period.from)} – {dotted(period.to)}
        </p>
        <h4 className="m-0 text-[13px] font-semibold">{t("d394.dialog.representative")}</h4>
        <div className="grid grid-cols-2 gap-2">
          {text("denR", t("d394.dialog.repName"), "d394-den-r")}
          {text("functieReprez", t("d394.dialog.repFunction"), "d394-function")}
          {text("calitateIntocmit", t("d394.dialog.quality"), "d394-quality", { disabled: form.tipIntocmit !== 0 })}
          {text("adresaR", t("d394.dialog.repAddress"), "d394-address")}
        </div>
        <h4 className="m-0 text-[13px] font-semibold">{t("d394.dialog.preparer")}</h4>
        <div className="grid grid-cols-3 gap-2">
          <label className="block">
            <span className="block text-[12px] text-(--text-dim) mb-1">{t("d394.dialog.preparerType")}</span>
            <select className="input w-full" value={form.tipIntocmit} onChange={(e) => set({ tipIntocmit: e.target.value === "1" ? 1 : 0 })} data-testid="d394-preparer-type">
              <option value={0}>{t("d394.dialog.preparerTypes.0")}</option>
              <option value={1}>{t("d394.dialog.preparerTypes.1")}</option>
            </select>
          </label>
          {text("cifIntocmit", t("d394.dialog.preparerCif"), "d394-preparer-cif")}
          {text("denIntocmit", t("d394.dialog.preparerName"), "d394-preparer-name")}
        </div>
        <h4 className="m-0 text-[13px] font-semibold">{t("d394.dialog.options")}</h4>
        <div className="grid grid-cols-2 gap-1">
          {flag("sistemTva", t("d394.dialog.sistemTva"), "d394-sistem-tva")}
          {flag("opEfectuate", t("d394.dialog.opEfectuate"), "d394-op-efectuate")}
          {flag("optiune", t("d394.dialog.optiune"), "d394-optiune")}
          {flag("prsAfiliat", t("d394.dialog.prsAfiliat"), "d394-prs-afiliat")}
          {flag("solicit", t("d394.dialog.solicit"), "d394-solicit")}
        </div>
        <h4 className="m-0 text-[13px] font-semibold">{t("d394.dialog.cash")}</h4>
        {flag("hasCash", t("d394.dialog.hasCash"), "d394-has-cash")}
        {form.hasCash ? (
          <div className="flex flex-col gap-2" data-testid="d394-cash">
            <label className="block max-w-[220px]">
              <span className="block text-[12px] text-(--text-dim) mb-1">{t("d394.dialog.nrBf")}</span>
              <input className="input w-full" inputMode="numeric" value={form.nrBfI1} onChange={(e) => set({ nrBfI1: digitsOnly(e.target.value) })} data-testid="d394-nr-bf" />
            </label>
            {CASH_GROUPS.map((g) => (
              <div key={g.key}>
                <span className="block text-[12px] font-semibold mb-1">{t(`d394.dialog.${g.key}`)}</span>
                {CASH_RATES.map((rate) => (
                  <div key={rate} className="grid gap-1 items-center mb-1" style={{ gridTemplateColumns: `80px repeat(${g.fields.length}, 1fr)` }}>
                    <span className="text-[12px]">{t("d394.dialog.rate", { rate })}</span>
                    {g.fields.map((f) => cashInput(rate, f))}
                  </div>
                ))}
                {g.key === "groupAmef" ? (
                  <p className="m-0 text-[12px]" data-testid="d394-cash-total">
                    {t("d394.dialog.cashTotal", { i1: totals.i1, i2: totals.i2 })}
                  </p>
                ) : null}
              </div>
            ))}
            <p className="m-0 text-[11.5px] text-(--text-dim)">{t("d394.dialog.cashHint")}</p>
          </div>
        ) : null}
        <p className="m-0 text-[12px] text-(--amber)" data-testid="d394-note">
          {t("d394.dialog.note")}
        </p>
        <div className="flex justify-end gap-2">
          <button type="button" className="btn" onClick={onClose} data-testid="d394-dialog-cancel">
            {t("d394.dialog.cancel")}
          </button>
          <button type="button" className="btn" disabled={!ready || previewing} onClick={onPreview} data-testid="d394-dialog-preview">
            {previewing ? t("d394.dialog.generating") : t("d394.dialog.preview")}
          </button>
          <button type="button" className="btn primary" disabled={!ready} onClick={onExport} data-testid="d394-dialog-export">
            {t("d394.dialog.export")}
          </button>
        </div>
      </div>
    </Dialog>
  );
}

