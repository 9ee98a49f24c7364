// The e-Transport form's sections: the goods lines, the route and its vehicle, and the
// documents that go with the transport.

import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { NumberInput } from "../../components/NumberInput";
import { ETRANSPORT_DOCUMENT_TYPES, ORGANISER_COUNTRIES, purposesFor, type FormState, type GoodsLine, type TransportDocument } from "./etransportRules";
import { CountySelect } from "./EtransportRegister";

const label = "block text-[12px] text-(--text-dim) mb-1";
export const input = "input w-full";

export type GoodsFigure = "cantitate" | "greutateNeta" | "greutateBruta" | "valoareLeiFaraTva";

export function Field(props: { text: string; children: ReactNode; className?: string }) {
  return (
    <label className={props.className ?? "block"}>
      <span className={label}>{props.text}</span>
      {props.children}
    </label>
  );
}

export function GoodsLines(props: {
  goods: GoodsLine[];
  op: string;
  tried: boolean;
  setGood: (i: number, patch: Partial<GoodsLine>) => void;
  figure: (i: number, field: GoodsFigure) => (v: string | null) => void;
  onAdd: () => void;
  onRemove: (i: number) => void;
}) {
  const { t } = useTranslation();
  return (
    <>
    <div className="flex items-center justify-between mb-2">
      <h4 className="m-0 text-[13px]">{t("etransport.form.goods")}</h4>
      <button type="button" className="btn" onClick={props.onAdd}>
        <Icon name="plus" />
        {t("etransport.form.add")}
      </button>
    </div>
    {/* Each line in two rows: its name, code and purpose, then its five figures and the remove
        button at the row's end. The unit's code is short, so its column gives room to the value,
        whose caption "Valoare fără TVA (lei)" must read whole at 1024 px. */}
    {props.goods.map((g, i) => (
      <div key={i} className="gap-2 grid grid-cols-[minmax(0,1fr)_minmax(0,0.6fr)_minmax(0,1fr)_minmax(0,1fr)_minmax(0,1.4fr)_auto] items-end mb-2" data-testid="et-good">
        <input className={`${input} col-span-2`} placeholder={t("etransport.form.goodName")} aria-label={t("etransport.form.goodName")}
          value={g.denumireMarfa} onChange={(e) => props.setGood(i, { denumireMarfa: e.target.value })} />
        <input className={input} placeholder={t("etransport.form.ncCode")} aria-label={t("etransport.form.ncCode")}
          value={g.codTarifar} onChange={(e) => props.setGood(i, { codTarifar: e.target.value.trim() })} />
        <select className={`${input} col-span-3`} aria-label={t("etransport.form.purpose")} value={g.codScopOperatiune}
          onChange={(e) => props.setGood(i, { codScopOperatiune: e.target.value })}>
          {purposesFor(props.op).map((p) => (
            <option key={p} value={p}>
              {t(`etransport.purpose.${p}`)}
            </option>
          ))}
        </select>
        <NumberInput className={input} placeholder={t("etransport.form.quantity")} aria-label={t("etransport.form.quantity")}
          value={g.cantitate} onChange={props.figure(i, "cantitate")} showError={props.tried} maxDecimals={2} />
        <input className={input} placeholder={t("etransport.form.unit")} aria-label={t("etransport.form.unit")}
          value={g.codUnitateMasura} onChange={(e) => props.setGood(i, { codUnitateMasura: e.target.value })} />
        <NumberInput className={input} placeholder={t("etransport.form.netWeight")} aria-label={t("etransport.form.netWeight")}
          value={g.greutateNeta} onChange={props.figure(i, "greutateNeta")} showError={props.tried} maxDecimals={2} />
        <NumberInput className={input} placeholder={t("etransport.form.grossWeight")} aria-label={t("etransport.form.grossWeight")}
          value={g.greutateBruta} onChange={props.figure(i, "greutateBruta")} showError={props.tried} maxDecimals={2} />
        <NumberInput className={input} placeholder={t("etransport.form.value")} aria-label={t("etransport.form.value")}
          value={g.valoareLeiFaraTva} onChange={props.figure(i, "valoareLeiFaraTva")} showError={props.tried} minDecimals={2} maxDecimals={2} />
        <button type="button" className="btn" title={t("etransport.form.remove")} aria-label={t("etransport.form.remove")}
          disabled={props.goods.length === 1} onClick={() => props.onRemove(i)}>
          <Icon name="xMark" size={14} />
        </button>
      </div>
    ))}

    </>
  );
}

export function TransportFields(props: { form: FormState; set: (patch: Partial<FormState>) => void; companyName: string; cui: string }) {
  const { t } = useTranslation();
  return (
    <>
    <h4 className="mt-4 mb-2 text-[13px]">{t("etransport.form.transport")}</h4>
    <div className="gap-3 grid grid-cols-2">
      <Field text={t("etransport.form.vehicle")}>
        <input className={input} value={props.form.vehicle} onChange={(e) => props.set({ vehicle: e.target.value.toUpperCase() })} data-testid="et-vehicle" />
      </Field>
      <Field text={t("etransport.form.transportDate")}>
        <DateField className={input} value={props.form.transportDate} onChange={(v: string) => props.set({ transportDate: v })} data-testid="et-date" />
      </Field>
      <Field text={t("etransport.form.orgCountry")}>
        <select className={input} value={props.form.orgCountry} onChange={(e) => props.set({ orgCountry: e.target.value })} data-testid="et-org-country">
          {ORGANISER_COUNTRIES.map(([code, name]) => (
            <option key={code} value={code}>
              {name} ({code})
            </option>
          ))}
        </select>
      </Field>
      <Field text={t("etransport.form.orgName")}>
        <input className={input} value={props.form.orgName ?? props.companyName ?? ""} onChange={(e) => props.set({ orgName: e.target.value })} />
      </Field>
      <Field text={t("etransport.form.orgCode")}>
        <input className={input} value={props.form.orgCode ?? (props.cui ? props.cui.replace(/^RO/i, "").trim() : "")}
          onChange={(e) => props.set({ orgCode: e.target.value })} data-testid="et-org-code" />
      </Field>
      <span />
      <Field text={t("etransport.form.startCounty")}>
        <CountySelect className={input} value={props.form.startCounty} onChange={(v) => props.set({ startCounty: v })} testId="et-start-county" />
      </Field>
      <Field text={t("etransport.form.startCity")}>
        <input className={input} value={props.form.startCity} onChange={(e) => props.set({ startCity: e.target.value })} data-testid="et-start-city" />
      </Field>
      <Field text={t("etransport.form.endCounty")}>
        <CountySelect className={input} value={props.form.endCounty} onChange={(v) => props.set({ endCounty: v })} testId="et-end-county" />
      </Field>
      <Field text={t("etransport.form.endCity")}>
        <input className={input} value={props.form.endCity} onChange={(e) => props.set({ endCity: e.target.value })} data-testid="et-end-city" />
      </Field>
      <Field text={t("etransport.form.startStreet")}>
        <input className={input} value={props.form.startStreet} onChange={(e) => props.set({ startStreet: e.target.value })} data-testid="et-start-street" />
      </Field>
      <Field text={t("etransport.form.endStreet")}>
        <input className={input} value={props.form.endStreet} onChange={(e) => props.set({ endStreet: e.target.value })} data-testid="et-end-street" />
      </Field>
    </div>

    </>
  );
}

export function DocumentLines(props: {
  documents: TransportDocument[];
  setDoc: (i: number, patch: Partial<TransportDocument>) => void;
  onAdd: () => void;
  onRemove: (i: number) => void;
}) {
  const { t } = useTranslation();
  return (
    <>
    <div className="flex items-center justify-between mt-4 mb-2">
      <h4 className="m-0 text-[13px]">{t("etransport.form.documents")}</h4>
      <button type="button" className="btn" onClick={props.onAdd}>
        <Icon name="plus" />
        {t("etransport.form.add")}
      </button>
    </div>
    {props.documents.map((d, i) => (
      <div key={i} className="gap-2 grid grid-cols-[1fr_1fr_1fr_1.5fr_auto] items-end mb-2" data-testid="et-document">
        <select className={input} value={d.tipDocument} aria-label={t("etransport.form.documents")}
          onChange={(e) => props.setDoc(i, { tipDocument: e.target.value })}>
          {ETRANSPORT_DOCUMENT_TYPES.map((c) => (
            <option key={c} value={c}>
              {t(`etransport.docType.${c}`)}
            </option>
          ))}
        </select>
        <input className={input} placeholder={t("etransport.form.docNumber")} aria-label={t("etransport.form.docNumber")}
          value={d.numarDocument} onChange={(e) => props.setDoc(i, { numarDocument: e.target.value })} />
        <DateField className={input} placeholder={t("etransport.form.docDate")} aria-label={t("etransport.form.docDate")}
          value={d.dataDocument} onChange={(v: string) => props.setDoc(i, { dataDocument: v })} />
        <input className={input} placeholder={t("etransport.form.docNotes")} aria-label={t("etransport.form.docNotes")}
          value={d.observatii} onChange={(e) => props.setDoc(i, { observatii: e.target.value })} />
        <button type="button" className="btn" title={t("etransport.form.remove")} aria-label={t("etransport.form.remove")}
          disabled={props.documents.length === 1} onClick={() => props.onRemove(i)}>
          <Icon name="xMark" size={14} />
        </button>
      </div>
    ))}

    </>
  );
}
