// The e-Transport page: a declaration for the active company filled in, checked, looked at
// as XML and sent to ANAF, then the register of the declarations sent with the state of
// each code (in processing, valid, expiring, expired, rejected).

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { MessagePage } from "../../components/ListParts";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import type { EtransportDeclarationRow } from "../../lib/api/anaf";
import { errorText, notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { useAppStore } from "../../lib/store";
import { showXmlText } from "../../lib/xmlViewer";
import { buildDeclaration, ETRANSPORT_DOCUMENT_TYPES, ETRANSPORT_OPERATION_CODES, initialForm, newGoodsLine, newTransportDocument, ORGANISER_COUNTRIES, previewFileName, purposesFor, type FormState, type GoodsLine, type TransportDocument } from "./etransportRules";
import { Register, CountySelect } from "./EtransportRegister";

const label = "block text-[12px] text-(--text-dim) mb-1";
const input = "input w-full";

/** The message of an upload the backend could not settle (an `Other` text) is the user's to read. */
function submitErrorText(error: unknown, fallback: string): string {
  if (error && typeof error === "object" && "kind" in error && "message" in error) {
    const e = error as { kind: string; message: string };
    if (e.kind === "Other" && e.message) return e.message;
  }
  return errorText(error, fallback);
}

function Field(props: { text: string; children: ReactNode; className?: string }) {
  return (
    <label className={props.className ?? "block"}>
      <span className={label}>{props.text}</span>
      {props.children}
    </label>
  );
}

export function EtransportPage() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId)
    return (
      <MessagePage testId="etransport" title={t("etransport.title")}>
        <p className="m-0 py-10 text-center text-(--text-dim) text-[13px]">{t("etransport.selectCompany")}</p>
      </MessagePage>
    );
  return <EtransportScreen companyId={companyId} />;
}

function EtransportScreen({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const [form, setForm] = useState<FormState>(initialForm);
  const [issues, setIssues] = useState<string[]>([]);
  const [previewing, setPreviewing] = useState(false);
  const [pulse, setPulse] = useState(0);
  // The goods figures a field could not read ("2.000", "1,2,3"), by line and field: while one
  // stands, nothing is validated, built or sent with it emptied.
  const [refused, setRefused] = useState<Record<string, boolean>>({});
  const [tried, setTried] = useState(false);

  const company = useQuery({ queryKey: queryKeys.companies.detail(companyId), queryFn: () => api.companies.get(companyId) });
  const register = useQuery({
    queryKey: queryKeys.etransportDecls(companyId),
    queryFn: () => api.etransport.listDeclarations(companyId),
  });
  const rows: EtransportDeclarationRow[] = register.data ?? [];
  // The register follows a row through its states: asked again while one is open.
  const open = rows.some((r) => r.state === "SUBMITTED" || r.state === "UNCONFIRMED" || r.state === "UPLOAD_STARTED");
  useEffect(() => {
    if (!open) return;
    const timer = setInterval(() => void register.refetch(), 5000);
    return () => clearInterval(timer);
  }, [open, register]);
  useEffect(() => {
    if (pulse === 0) return;
    const timer = setTimeout(() => setPulse(0), 450);
    return () => clearTimeout(timer);
  }, [pulse]);

  const declaration = () =>
    buildDeclaration(form, company.data ? { cui: company.data.cui ?? "", legalName: company.data.legalName } : undefined);
  const set = (patch: Partial<FormState>) => setForm((f) => ({ ...f, ...patch }));
  const setGood = (i: number, patch: Partial<GoodsLine>) =>
    setForm((f) => ({ ...f, goods: f.goods.map((g, j) => (j === i ? { ...g, ...patch } : g)) }));
  const goodFigure = (i: number, field: "cantitate" | "greutateNeta" | "greutateBruta" | "valoareLeiFaraTva") => (v: string | null) => {
    setRefused((r) => ({ ...r, [`${i}:${field}`]: v === null }));
    setGood(i, { [field]: v ?? "" });
  };
  const removeGood = (i: number) => {
    set({ goods: form.goods.filter((_, j) => j !== i) });
    setRefused((r) => {
      const next: Record<string, boolean> = {};
      for (const [key, bad] of Object.entries(r)) {
        const [line, field] = key.split(":");
        const at = Number(line);
        if (at !== i) next[`${at > i ? at - 1 : at}:${field}`] = bad;
      }
      return next;
    });
  };
  /** Whether every goods figure was read; shows the fields' own messages when one was not. */
  const readable = () => {
    setTried(true);
    return !Object.values(refused).some(Boolean);
  };
  const setDoc = (i: number, patch: Partial<TransportDocument>) =>
    setForm((f) => ({ ...f, documents: f.documents.map((d, j) => (j === i ? { ...d, ...patch } : d)) }));
  const setOperation = (op: string) =>
    setForm((f) => ({
      ...f,
      op,
      // The purpose follows the operation: a code the new operation does not allow goes back to its first.
      goods: f.goods.map((g) => (purposesFor(op).includes(g.codScopOperatiune) ? g : { ...g, codScopOperatiune: purposesFor(op)[0] })),
    }));

  const validate = useMutation({
    mutationFn: () => api.etransport.validate(declaration()),
    onSuccess: (list) => {
      setIssues(list);
      if (list.length === 0) notify.success(t("etransport.notify.valid"));
    },
    onError: (e) => notify.error(errorText(e, t("etransport.notify.validateError"))),
  });
  const generate = useMutation({
    mutationFn: () => api.etransport.generateXml(declaration()),
    onSuccess: () => notify.success(t("etransport.notify.xmlOk")),
    onError: (e) => {
      const text = errorText(e, t("etransport.notify.xmlError"));
      setIssues([text]);
      notify.error(text);
    },
  });
  const preview = async () => {
    setPreviewing(true);
    try {
      const xml = await api.etransport.generateXml(declaration());
      showXmlText(xml, previewFileName(form.vehicle, form.transportDate), { docKey: "ETRANSPORT" });
    } catch (e) {
      notify.error(errorText(e, t("etransport.notify.xmlError")));
    } finally {
      setPreviewing(false);
    }
  };
  const submit = useMutation({
    mutationFn: () => api.etransport.submit(companyId, declaration()),
    onSuccess: (r) => {
      notify.success(r.UIT ? t("etransport.notify.uitObtained", { uit: r.UIT }) : t("etransport.notify.sent", { index: r.index_incarcare }));
      void qc.invalidateQueries({ queryKey: queryKeys.etransportDecls(companyId) });
    },
    onError: (e) => {
      notify.error(submitErrorText(e, t("etransport.notify.submitError")));
      void qc.invalidateQueries({ queryKey: queryKeys.etransportDecls(companyId) });
    },
  });
  const busy = validate.isPending || generate.isPending || previewing || submit.isPending;
  const cui = company.data?.cui ?? "";

  return (
    <section className="page" data-testid="etransport">
      <div className="mb-3">
        <h2 className="page-title gap-2 flex items-center">
          {t("etransport.title")}
          <span className="chip">{t("etransport.schemaChip")}</span>
        </h2>
        <p className="mx-0 mt-1 mb-0 text-[13px] text-(--text-dim)">{t("etransport.sub")}</p>
      </div>
      <div className="banner info mb-3 text-[13px]" data-testid="etransport-info">
        {t("etransport.infoBanner.p1")} <b>{t("etransport.infoBanner.b1")}</b> {t("etransport.infoBanner.p2")}{" "}
        <b>{t("etransport.infoBanner.b2")}</b> {t("etransport.infoBanner.p3")} <b>{t("etransport.infoBanner.b3")}</b>{" "}
        {t("etransport.infoBanner.p4")} <b>{t("etransport.infoBanner.b4")}</b> {t("etransport.infoBanner.p5")}{" "}
        <b>{t("etransport.infoBanner.b5")}</b>
        {t("etransport.infoBanner.p6")}
      </div>

      <div className="card mb-4" data-testid="etransport-form">
        <h3 className="m-0 mb-3 text-[15px]">{t("etransport.form.title")}</h3>
        <div className="gap-3 grid grid-cols-2 mb-4">
          <Field text={t("etransport.form.declarant")}>
            <input className={input} value={cui} readOnly data-testid="et-declarant" />
          </Field>
          <Field text={t("etransport.form.opType")}>
            <select className={input} value={form.op} onChange={(e) => setOperation(e.target.value)} data-testid="et-op">
              {ETRANSPORT_OPERATION_CODES.map((c) => (
                <option key={c} value={c}>
                  {t(`etransport.op.${c}`)}
                </option>
              ))}
            </select>
          </Field>
        </div>

        <div className="flex items-center justify-between mb-2">
          <h4 className="m-0 text-[13px]">{t("etransport.form.goods")}</h4>
          <button type="button" className="btn" onClick={() => set({ goods: [...form.goods, newGoodsLine(form.op)] })}>
            <Icon name="plus" />
            {t("etransport.form.add")}
          </button>
        </div>
        {/* Each line in two rows of four: the purpose's name and the figures fit 1024 px. */}
        {form.goods.map((g, i) => (
          <div key={i} className="gap-2 grid grid-cols-[repeat(4,minmax(0,1fr))_auto] items-end mb-2" data-testid="et-good">
            <input className={`${input} col-span-2`} placeholder={t("etransport.form.goodName")} aria-label={t("etransport.form.goodName")}
              value={g.denumireMarfa} onChange={(e) => setGood(i, { denumireMarfa: e.target.value })} />
            <input className={input} placeholder={t("etransport.form.ncCode")} aria-label={t("etransport.form.ncCode")}
              value={g.codTarifar} onChange={(e) => setGood(i, { codTarifar: e.target.value.trim() })} />
            <select className={`${input} col-span-2`} aria-label={t("etransport.form.purpose")} value={g.codScopOperatiune}
              onChange={(e) => setGood(i, { codScopOperatiune: e.target.value })}>
              {purposesFor(form.op).map((p) => (
                <option key={p} value={p}>
                  {t(`etransport.purpose.${p}`)}
                </option>
              ))}
            </select>
            <NumberInput className={input} placeholder={t("etransport.form.quantity")} aria-label={t("etransport.form.quantity")}
              value={g.cantitate} onChange={goodFigure(i, "cantitate")} showError={tried} maxDecimals={2} />
            <input className={input} placeholder={t("etransport.form.unit")} aria-label={t("etransport.form.unit")}
              value={g.codUnitateMasura} onChange={(e) => setGood(i, { codUnitateMasura: e.target.value })} />
            <NumberInput className={input} placeholder={t("etransport.form.netWeight")} aria-label={t("etransport.form.netWeight")}
              value={g.greutateNeta} onChange={goodFigure(i, "greutateNeta")} showError={tried} maxDecimals={2} />
            <NumberInput className={input} placeholder={t("etransport.form.grossWeight")} aria-label={t("etransport.form.grossWeight")}
              value={g.greutateBruta} onChange={goodFigure(i, "greutateBruta")} showError={tried} maxDecimals={2} />
            <NumberInput className={input} placeholder={t("etransport.form.value")} aria-label={t("etransport.form.value")}
              value={g.valoareLeiFaraTva} onChange={goodFigure(i, "valoareLeiFaraTva")} showError={tried} minDecimals={2} maxDecimals={2} />
            <button type="button" className="btn" title={t("etransport.form.remove")} aria-label={t("etransport.form.remove")}
              disabled={form.goods.length === 1} onClick={() => removeGood(i)}>
              <Icon name="xMark" size={14} />
            </button>
          </div>
        ))}

        <h4 className="mt-4 mb-2 text-[13px]">{t("etransport.form.partner")}</h4>
        <div className="gap-3 grid grid-cols-3">
          <Field text={t("etransport.form.partnerName")}>
            <input className={input} value={form.partnerName} onChange={(e) => set({ partnerName: e.target.value })} data-testid="et-partner-name" />
          </Field>
          <Field text={t("etransport.form.partnerCountry")}>
            <input className={input} value={form.partnerCountry} maxLength={2}
              onChange={(e) => set({ partnerCountry: e.target.value.toUpperCase() })} data-testid="et-partner-country" />
          </Field>
          <Field text={t("etransport.form.partnerCode")}>
            <input className={input} value={form.partnerCode} onChange={(e) => set({ partnerCode: e.target.value })} data-testid="et-partner-code" />
          </Field>
        </div>

        <h4 className="mt-4 mb-2 text-[13px]">{t("etransport.form.transport")}</h4>
        <div className="gap-3 grid grid-cols-2">
          <Field text={t("etransport.form.vehicle")}>
            <input className={input} value={form.vehicle} onChange={(e) => set({ vehicle: e.target.value.toUpperCase() })} data-testid="et-vehicle" />
          </Field>
          <Field text={t("etransport.form.transportDate")}>
            <DateField className={input} value={form.transportDate} onChange={(v: string) => set({ transportDate: v })} data-testid="et-date" />
          </Field>
          <Field text={t("etransport.form.orgCountry")}>
            <select className={input} value={form.orgCountry} onChange={(e) => set({ orgCountry: e.target.value })} data-testid="et-org-country">
              {ORGANISER_COUNTRIES.map(([code, name]) => (
                <option key={code} value={code}>
                  {name} ({code})
                </option>
              ))}
            </select>
          </Field>
          <Field text={t("etransport.form.orgName")}>
            <input className={input} value={form.orgName ?? company.data?.legalName ?? ""} onChange={(e) => set({ orgName: e.target.value })} />
          </Field>
          <Field text={t("etransport.form.orgCode")}>
            <input className={input} value={form.orgCode ?? (cui ? cui.replace(/^RO/i, "").trim() : "")}
              onChange={(e) => set({ orgCode: e.target.value })} data-testid="et-org-code" />
          </Field>
          <span />
          <Field text={t("etransport.form.startCounty")}>
            <CountySelect className={input} value={form.startCounty} onChange={(v) => set({ startCounty: v })} testId="et-start-county" />
          </Field>
          <Field text={t("etransport.form.startCity")}>
            <input className={input} value={form.startCity} onChange={(e) => set({ startCity: e.target.value })} data-testid="et-start-city" />
          </Field>
          <Field text={t("etransport.form.endCounty")}>
            <CountySelect className={input} value={form.endCounty} onChange={(v) => set({ endCounty: v })} testId="et-end-county" />
          </Field>
          <Field text={t("etransport.form.endCity")}>
            <input className={input} value={form.endCity} onChange={(e) => set({ endCity: e.target.value })} data-testid="et-end-city" />
          </Field>
          <Field text={t("etransport.form.startStreet")}>
            <input className={input} value={form.startStreet} onChange={(e) => set({ startStreet: e.target.value })} data-testid="et-start-street" />
          </Field>
          <Field text={t("etransport.form.endStreet")}>
            <input className={input} value={form.endStreet} onChange={(e) => set({ endStreet: e.target.value })} data-testid="et-end-street" />
          </Field>
        </div>

        <div className="flex items-center justify-between mt-4 mb-2">
          <h4 className="m-0 text-[13px]">{t("etransport.form.documents")}</h4>
          <button type="button" className="btn" onClick={() => set({ documents: [...form.documents, newTransportDocument()] })}>
            <Icon name="plus" />
            {t("etransport.form.add")}
          </button>
        </div>
        {form.documents.map((d, i) => (
          <div key={i} className="gap-2 grid grid-cols-[1fr_1fr_1fr_1.5fr_auto] items-end mb-2" data-testid="et-document">
            <select className={input} value={d.tipDocument} aria-label={t("etransport.form.documents")}
              onChange={(e) => setDoc(i, { tipDocument: e.target.value })}>
              {ETRANSPORT_DOCUMENT_TYPES.map((c) => (
                <option key={c} value={c}>
                  {t(`etransport.docType.${c}`)}
                </option>
              ))}
            </select>
            <input className={input} placeholder={t("etransport.form.docNumber")} aria-label={t("etransport.form.docNumber")}
              value={d.numarDocument} onChange={(e) => setDoc(i, { numarDocument: e.target.value })} />
            <DateField className={input} placeholder={t("etransport.form.docDate")} aria-label={t("etransport.form.docDate")}
              value={d.dataDocument} onChange={(v: string) => setDoc(i, { dataDocument: v })} />
            <input className={input} placeholder={t("etransport.form.docNotes")} aria-label={t("etransport.form.docNotes")}
              value={d.observatii} onChange={(e) => setDoc(i, { observatii: e.target.value })} />
            <button type="button" className="btn" title={t("etransport.form.remove")} aria-label={t("etransport.form.remove")}
              disabled={form.documents.length === 1} onClick={() => set({ documents: form.documents.filter((_, j) => j !== i) })}>
              <Icon name="xMark" size={14} />
            </button>
          </div>
        ))}

        {issues.length > 0 && (
          <div className="banner danger mt-3" data-testid="etransport-issues">
            <ul className="m-0 pl-5">
              {issues.map((m, i) => (
                <li key={i}>{m}</li>
              ))}
            </ul>
          </div>
        )}

        <div className="gap-2 flex flex-wrap mt-4">
          <button type="button" className="btn" disabled={busy} onClick={() => readable() && validate.mutate()}>
            <Icon name="check" />
            {t("etransport.form.validate")}
          </button>
          <button type="button" className="btn" disabled={busy} onClick={() => readable() && generate.mutate()}>
            <Icon name="code" />
            {t("etransport.form.generateXml")}
          </button>
          <button type="button" className="btn" disabled={busy} onClick={() => readable() && void preview()}>
            <Icon name="eye" />
            {previewing ? t("etransport.form.previewingXml") : t("etransport.form.previewXml")}
          </button>
          <button type="button" className="btn dark" disabled={busy}
            onClick={() => {
              if (!readable()) return;
              setPulse((p) => p + 1);
              submit.mutate();
            }}>
            <span className={pulse ? "inline-flex animate-pulse" : "inline-flex"}>
              <Icon name="send" />
            </span>
            {submit.isPending ? t("etransport.form.sending") : t("etransport.form.sendAnaf")}
          </button>
        </div>
        {submit.isSuccess && submit.data.UIT && (
          <div className="banner success mt-3" data-testid="etransport-uit">
            {t("etransport.uitBanner.label")} <b>{submit.data.UIT}</b> {t("etransport.uitBanner.index")}{" "}
            <b>{submit.data.index_incarcare}</b> {t("etransport.uitBanner.print")}
          </div>
        )}
      </div>

      <Register rows={rows} />
    </section>
  );
}
