// The e-Transport declaration being filled in: its fields, the checks, the XML looked at or
// written, and the sending to ANAF.

import { useMutation } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { showXmlText } from "../../lib/xmlViewer";
import { useEtransportRefresh } from "../../lib/queries/etransport";
import { buildDeclaration, ETRANSPORT_OPERATION_CODES, initialForm, newGoodsLine, newTransportDocument, previewFileName, purposesFor, type FormState, type GoodsLine, type TransportDocument } from "./etransportRules";
import { DocumentLines, Field, GoodsLines, input, TransportFields, type GoodsFigure } from "./formSections";

/** The message of an upload the backend could not settle (an `Other` text) is the user's to read. */
function submitErrorText(error: unknown, fallback: string): string {
  if (error && typeof error === "object" && "kind" in error && "message" in error) {
    const e = error as { kind: string; message: string };
    if (e.kind === "Other" && e.message) return e.message;
  }
  return errorText(error, fallback);
}

/**
 * The declaration's state and its actions. The page holds them, so that the register beside
 * the form renders again with each change, its chips at the clock of that moment.
 */
export function useEtransportForm(companyId: string, company: { cui: string; legalName: string } | undefined) {
  const { t } = useTranslation();
  const refreshDeclarations = useEtransportRefresh(companyId);
  const [form, setForm] = useState<FormState>(initialForm);
  const [issues, setIssues] = useState<string[]>([]);
  const [previewing, setPreviewing] = useState(false);
  const [pulse, setPulse] = useState(0);
  // The goods figures a field could not read ("2.000", "1,2,3"), by line and field: while one
  // stands, nothing is validated, built or sent with it emptied.
  const [refused, setRefused] = useState<Record<string, boolean>>({});
  const [tried, setTried] = useState(false);

  useEffect(() => {
    if (pulse === 0) return;
    const timer = setTimeout(() => setPulse(0), 450);
    return () => clearTimeout(timer);
  }, [pulse]);

  const declaration = () =>
    buildDeclaration(form, company);
  const set = (patch: Partial<FormState>) => setForm((f) => ({ ...f, ...patch }));
  const setGood = (i: number, patch: Partial<GoodsLine>) =>
    setForm((f) => ({ ...f, goods: f.goods.map((g, j) => (j === i ? { ...g, ...patch } : g)) }));
  const goodFigure = (i: number, field: GoodsFigure) => (v: string | null) => {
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
      void refreshDeclarations();
    },
    onError: (e) => {
      notify.error(submitErrorText(e, t("etransport.notify.submitError")));
      void refreshDeclarations();
    },
  });
  const busy = validate.isPending || generate.isPending || previewing || submit.isPending;
  const cui = company?.cui ?? "";
  return { form, set, setGood, goodFigure, removeGood, setDoc, setOperation, issues, tried, previewing, pulse, setPulse, readable, validate, generate, preview, submit, busy, cui };
}

export type EtransportFormState = ReturnType<typeof useEtransportForm>;

export function EtransportForm({ state, companyName }: { state: EtransportFormState; companyName: string }) {
  const { t } = useTranslation();
  const { form, set, setGood, goodFigure, removeGood, setDoc, setOperation, issues, tried, previewing, pulse, setPulse, readable, validate, generate, preview, submit, busy, cui } = state;
  return (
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

      <GoodsLines
        goods={form.goods}
        op={form.op}
        tried={tried}
        setGood={setGood}
        figure={goodFigure}
        onAdd={() => set({ goods: [...form.goods, newGoodsLine(form.op)] })}
        onRemove={removeGood}
      />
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

      <TransportFields form={form} set={set} companyName={companyName} cui={cui} />
      <DocumentLines
        documents={form.documents}
        setDoc={setDoc}
        onAdd={() => set({ documents: [...form.documents, newTransportDocument()] })}
        onRemove={(i) => set({ documents: form.documents.filter((_, j) => j !== i) })}
      />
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

  );
}
