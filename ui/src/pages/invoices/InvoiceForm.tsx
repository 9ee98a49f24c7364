// The invoice form of the new-invoice and edit pages: parties and details, the lines, the
// payment card, the totals and the draft check.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { ContactPicker } from "../../components/ContactPicker";
import { formatDay, money } from "./formatting";
import { LineItemsEditor } from "./LineItemsEditor";
import {
  addDays,
  composeNotes,
  CURRENCIES,
  documentFigures,
  editPageLineProblem,
  exchangeRateProblem,
  lineInput,
  lineWarnings,
  localDay,
  newLine,
  newPageLineProblems,
  paddedNumber,
  PAYMENT_MEANS,
  PAYMENT_METHODS,
  rederive,
  ronEquivalent,
  type EditorLine,
  type VatContext,
} from "./lineRules";
import { Field, LaterButton } from "./ui";
import type { Company, Contact, Invoice, InvoiceDraftInput } from "../../lib/api/types";

/** The buyer is picked among customers only. */
const CUSTOMERS = ["CUSTOMER", "BOTH"] as const;

export type FormState = {
  buyer: Contact | null;
  series: string;
  number: string;
  issueDate: string;
  dueDate: string;
  currency: string;
  exchangeRate: string;
  notes: string;
  paymentMeansCode: string;
  lines: EditorLine[];
  method: string;
  iban: string;
  reference: string;
  advance: boolean;
};

const grid2: CSSProperties = { display: "grid", gridTemplateColumns: "1fr 1fr", gap: 12 };

function Card(props: { title: ReactNode; extra?: ReactNode; children: ReactNode; testId?: string }) {
  return (
    <section className="card" data-testid={props.testId} style={{ padding: 16, display: "flex", flexDirection: "column", gap: 12 }}>
      <div style={{ display: "flex", alignItems: "center", gap: 8 }}>
        <h3 style={{ fontSize: 14, fontWeight: 600, margin: 0, flex: 1 }}>{props.title}</h3>
        {props.extra}
      </div>
      {props.children}
    </section>
  );
}

function CheckRow(props: { ok: boolean | "warn" | "wait"; title: ReactNode; code?: string; detail?: ReactNode }) {
  const colour = props.ok === true ? "var(--accent-green)" : props.ok === "warn" ? "var(--warn)" : props.ok === "wait" ? "var(--text-dim)" : "var(--danger)";
  const icon = props.ok === true ? "checkC" : props.ok === "warn" ? "triangle" : props.ok === "wait" ? "clock" : "xMark";
  return (
    <div data-testid="check-row" style={{ display: "flex", gap: 8, alignItems: "flex-start", fontSize: 13 }}>
      <span style={{ color: colour, marginTop: 1 }}>
        <Icon name={icon} />
      </span>
      <div style={{ flex: 1, minWidth: 0 }}>
        <div style={{ fontWeight: 500 }}>{props.title}</div>
        {(props.code || props.detail) && (
          <div style={{ fontSize: 11.5, color: "var(--text-dim)" }}>
            {props.code && <span className="mono">{props.code} · </span>}
            {props.detail}
          </div>
        )}
      </div>
    </div>
  );
}

/** The form shared by both pages; `invoice` is the stored draft on the edit page. */
export function InvoiceForm(props: { mode: "new" | "edit"; company: Company; initial: FormState; invoice?: Invoice; nextNumber?: number | null }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const isNew = props.mode === "new";
  const company = props.company;
  const [form, setForm] = useState<FormState>(props.initial);
  const [dueTouched, setDueTouched] = useState(!isNew);
  const [failure, setFailure] = useState("");
  const set = <K extends keyof FormState>(key: K, value: FormState[K]) => setForm((f) => ({ ...f, [key]: value }));

  const ctx: VatContext = { country: form.buyer?.country ?? "RO", sellerVatPayer: company.vatPayer, buyerHasVatId: true };
  const figures = documentFigures(form.lines);
  const ron = form.currency !== "RON" ? ronEquivalent(figures.total, form.exchangeRate) : null;
  const warnings = lineWarnings(form.lines, form.issueDate, company.vatPayer);

  const validation = useQuery({
    queryKey: queryKeys.invoiceValidation.get(props.invoice?.id ?? ""),
    queryFn: () => api.invoices.validateDraft(props.invoice?.id ?? "", company.id),
    enabled: props.invoice !== undefined,
    staleTime: 30_000,
    retry: false,
  });

  const chooseBuyer = (buyer: Contact | null) => {
    if (buyer === null) {
      set("buyer", null);
      return;
    }
    setForm((f) => {
      const next: FormState = { ...f, buyer, lines: rederive(f.lines, { ...ctx, country: buyer.country ?? "RO" }) };
      if (buyer.currency) next.currency = buyer.currency;
      if (!dueTouched && buyer.paymentTermDays !== null && buyer.paymentTermDays !== undefined) next.dueDate = addDays(f.issueDate, buyer.paymentTermDays);
      return next;
    });
  };

  const changeIssueDate = (issueDate: string) => {
    setForm((f) => {
      const next = { ...f, issueDate };
      const term = f.buyer?.paymentTermDays;
      if (!dueTouched && term !== null && term !== undefined) next.dueDate = addDays(issueDate, term);
      return next;
    });
  };

  function checks(): string | null {
    if (form.buyer === null) return t("invoices.form.check.noBuyer");
    if (form.lines.length === 0) return t("invoices.form.check.noLines");
    if (isNew) {
      const problems = newPageLineProblems(form.lines);
      if (problems.length > 0) return problems.map((p) => t(`invoices.form.check.${p.key}`, { n: p.n })).join("\n");
    } else {
      const problem = editPageLineProblem(form.lines);
      if (problem) {
        const message = t(`invoices.form.check.${problem.key}`, { n: problem.n });
        notify.warn(problem.key === "rateInvalid" ? t("invoices.form.check.rateInvalidToast", { n: problem.n, rate: problem.rate }) : message);
        return message;
      }
    }
    if (exchangeRateProblem(form.currency, form.exchangeRate)) {
      notify.warn(t("invoices.form.check.rateToast"));
      return t("invoices.form.check.rateMissing");
    }
    return null;
  }

  function input(): InvoiceDraftInput {
    const foreign = form.currency !== "RON";
    const notes = isNew ? composeNotes(form.notes, form.method, form.iban, form.reference) : form.notes.trim() === "" ? null : form.notes;
    return {
      companyId: company.id,
      contactId: form.buyer?.id,
      series: form.series,
      number: Number(form.number) || null,
      issueDate: form.issueDate,
      dueDate: form.dueDate,
      currency: form.currency,
      exchangeRate: foreign ? Number(form.exchangeRate.replace(",", ".")) : null,
      notes,
      paymentMeansCode: form.paymentMeansCode,
      invoiceKind: isNew && form.advance ? "advance" : null,
      lines: form.lines.map(lineInput),
    };
  }

  const save = useMutation({
    mutationFn: async () => {
      if (isNew) return api.invoices.createDraft(input());
      return api.invoices.updateDraft(props.invoice?.id!, company.id, input());
    },
    onSuccess: async (saved) => {
      await queryClient.invalidateQueries({ queryKey: queryKeys.invoices.all });
      await queryClient.invalidateQueries({ queryKey: ["validation"] });
      void navigate({ to: "/invoices/$id", params: { id: saved.id } });
    },
    onError: (error) => setFailure(errorText(error, t("invoices.form.saveFailed"))),
  });

  const submit = () => {
    if (save.isPending) return;
    setFailure("");
    const problem = checks();
    if (problem !== null) {
      setFailure(problem);
      return;
    }
    save.mutate();
  };

  // Ctrl+S saves, Ctrl+P prints the new page.
  const submitRef = useRef(submit);
  submitRef.current = submit;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey)) return;
      const key = event.key.toLowerCase();
      if (key === "s") {
        event.preventDefault();
        submitRef.current();
      } else if (key === "p" && isNew) {
        event.preventDefault();
        globalThis.print?.();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [isNew]);

  const cancel = () => {
    if (isNew) void navigate({ to: "/invoices" });
    else void navigate({ to: "/invoices/$id", params: { id: props.invoice?.id ?? "" } });
  };

  // The draft check card.
  const buyerOk = form.buyer !== null;
  const fullNumber = form.series.trim() !== "" ? `${form.series}-${paddedNumber(form.number)}` : "—";
  const dueOk = form.issueDate !== "" && form.dueDate !== "" && form.dueDate >= form.issueDate;
  const pageFailures = (buyerOk ? 0 : 1) + (form.series.trim() !== "" ? 0 : 1) + (dueOk ? 0 : 1);
  const server = validation.data;
  const failures = pageFailures + (server?.errors.length ?? 0);
  const chip = validation.isFetching
    ? t("invoices.form.validation.running")
    : failures > 0
      ? t("invoices.form.validation.errors", { count: failures })
      : server?.isValid
        ? t("invoices.form.validation.chipValid")
        : t("invoices.form.validation.chipNone");

  const title = isNew ? t("invoices.form.titleNew") : t("invoices.form.titleEdit");
  return (
    <section className="page" data-testid={isNew ? "invoice-new-page" : "invoice-edit-page"}>
      <div style={{ display: "flex", alignItems: "flex-start", gap: 12, flexWrap: "wrap" }}>
        <div style={{ flex: 1, minWidth: 240 }}>
          <h2 className="page-title">
            {title}
            {!isNew && <span style={{ color: "var(--text-dim)", fontWeight: 500 }}> {t("invoices.form.existingDraft")}</span>}
          </h2>
          <p style={{ margin: "4px 0 0", fontSize: 13, color: "var(--text-dim)" }}>
            {company.legalName} · {fullNumber}
          </p>
        </div>
        <button type="button" className="btn" onClick={cancel}>
          {t("invoices.form.cancel")} <span className="mono" style={{ fontSize: 10, color: "var(--text-dim)" }}>Esc</span>
        </button>
        {isNew && (
          <span title={t("invoices.form.soon")}>
            <button type="button" className="btn" disabled>
              <Icon name="eye" />
              {t("invoices.form.previewPdf")}
            </button>
          </span>
        )}
        {isNew && (
          <LaterButton feature="anaf" icon="send">
            {t("invoices.form.saveSend")}
          </LaterButton>
        )}
        <button type="button" className="btn primary" onClick={submit} disabled={save.isPending} data-testid="save-invoice">
          <Icon name="check" />
          {save.isPending ? t("invoices.form.saving") : isNew ? t("invoices.form.save") : t("invoices.form.saveChanges")}
          <span className="mono" style={{ fontSize: 10, opacity: 0.75 }}>
            Ctrl+S
          </span>
        </button>
      </div>

      {failure !== "" && (
        <div role="alert" className="banner danger">
          <Icon name="triangle" />
          <div className="banner-body" style={{ whiteSpace: "pre-line" }} data-testid="form-error">
            {failure}
          </div>
          <button type="button" className="banner-close" aria-label="×" onClick={() => setFailure("")}>
            ×
          </button>
        </div>
      )}

      <div style={{ display: "grid", gridTemplateColumns: "minmax(0, 1fr) 320px", gap: 16, alignItems: "start" }}>
        <div style={{ display: "flex", flexDirection: "column", gap: 16, minWidth: 0 }}>
          <Card title={t("invoices.form.parties")}>
            <div style={grid2}>
              <div>
                <div style={{ fontSize: 12, color: "var(--text-muted)", marginBottom: 4 }}>{t("invoices.form.issuer")}</div>
                <div style={{ fontWeight: 600, fontSize: 13 }}>{company.legalName}</div>
                <div className="mono" style={{ fontSize: 11, color: "var(--text-dim)" }}>
                  {[company.cui, company.city].filter(Boolean).join(" · ")}
                </div>
              </div>
              <div>
                <div style={{ fontSize: 12, color: "var(--text-muted)", marginBottom: 4 }}>{t("invoices.form.buyer")}</div>
                <ContactPicker companyId={company.id} value={form.buyer} onChange={chooseBuyer} filterType={CUSTOMERS} width="100%" />
              </div>
            </div>
            <div style={{ display: "grid", gridTemplateColumns: "repeat(4, minmax(0, 1fr))", gap: 12 }}>
              <Field label={t("invoices.form.series")}>
                <input className="input" value={form.series} readOnly={!isNew} aria-label={t("invoices.form.series")} onChange={(e) => set("series", e.target.value)} />
              </Field>
              <Field label={t("invoices.form.number")} hint={isNew ? t("invoices.form.numberAuto") : t("invoices.form.numberKept")}>
                <input className="input mono" value={paddedNumber(form.number)} readOnly aria-label={t("invoices.form.number")} />
              </Field>
              <Field label={t("invoices.form.issueDate")}>
                <DateField className="input" style={{ width: "100%" }} aria-label={t("invoices.form.issueDate")} value={form.issueDate} onChange={changeIssueDate} />
              </Field>
              <Field label={t("invoices.form.dueDate")}>
                <DateField
                  className="input"
                  style={{ width: "100%" }}
                  aria-label={t("invoices.form.dueDate")}
                  value={form.dueDate}
                  onChange={(value) => {
                    setDueTouched(true);
                    set("dueDate", value);
                  }}
                />
              </Field>
            </div>
            <div style={{ display: "flex", gap: 12, alignItems: "flex-end", flexWrap: "wrap" }}>
              <Field label={t("invoices.form.currency")} style={{ flex: "0 0 120px" }}>
                <select className="input" aria-label={t("invoices.form.currency")} value={form.currency} onChange={(e) => set("currency", e.target.value)}>
                  {[...new Set([...CURRENCIES, form.currency])].map((c) => (
                    <option key={c}>{c}</option>
                  ))}
                </select>
              </Field>
              {form.currency !== "RON" && (
                <>
                  <Field label={t("invoices.form.exchangeRate", { currency: form.currency })} style={{ flex: "0 0 180px" }}>
                    <input
                      className="input"
                      type="number"
                      min={0.0001}
                      step={0.0001}
                      aria-label={t("invoices.form.exchangeRate", { currency: form.currency })}
                      value={form.exchangeRate}
                      onChange={(e) => set("exchangeRate", e.target.value)}
                    />
                  </Field>
                  <LaterButton feature="bnr" icon="bank">
                    {t("invoices.form.fetchBnr")}
                  </LaterButton>
                  <span style={{ fontSize: 13, paddingBottom: 8 }}>
                    {t("invoices.form.totalRon")} <b>{ron ? `${money(ron)} RON` : "—"}</b>
                  </span>
                </>
              )}
            </div>
          </Card>
        </div>
        <div style={{ display: "flex", flexDirection: "column", gap: 16, minWidth: 0 }}>
          <Card title={t("invoices.form.totals")} testId="totals-card">
            <div style={{ display: "flex", flexDirection: "column", gap: 6, fontSize: 13 }}>
              {figures.groups.map((g) => (
                <div key={`${g.rate}|${g.category}`} style={{ display: "contents" }}>
                  <TotalRow
                    label={
                      g.category === "S"
                        ? t("invoices.form.base", { rate: g.rate })
                        : g.rate === 0 && g.category === "AE"
                          ? t("invoices.form.baseZero")
                          : t("invoices.form.baseCat", { rate: g.rate, category: g.category })
                    }
                    value={money(g.base)}
                  />
                  {g.category === "S" && <TotalRow label={t("invoices.form.vatRow", { rate: g.rate })} value={money(g.vat)} dim />}
                </div>
              ))}
              <div style={{ borderTop: "1px solid var(--border)", margin: "4px 0" }} />
              <TotalRow label={t("invoices.form.subtotal")} value={`${money(figures.subtotal)} ${form.currency}`} testId="total-subtotal" />
              <TotalRow label={t("invoices.form.vatTotal")} value={`${money(figures.vat)} ${form.currency}`} testId="total-vat" />
              <TotalRow label={<b>{t("invoices.form.toPay")}</b>} value={<b>{`${money(figures.total)} ${form.currency}`}</b>} testId="total-pay" big />
              {ron && (
                <TotalRow label={t("invoices.form.ronEquivalent", { rate: Number(form.exchangeRate.replace(",", ".")).toFixed(4) })} value={`${money(ron)} RON`} dim />
              )}
            </div>
          </Card>
        </div>
        <div style={{ gridColumn: "1 / -1", display: "flex", flexDirection: "column", gap: 16, minWidth: 0 }}>
          {warnings.length > 0 && (
            <div className="banner warn" data-testid="line-warnings" style={{ flexDirection: "column", alignItems: "stretch", gap: 4 }}>
              {warnings.map((w) =>
                w === "abrogatedRate" ? (
                  <div key={w}>
                    {t("invoices.form.warn.abrogatedRateA")} <b>21%</b> {t("invoices.form.warn.abrogatedRateB")} <b>11%</b> {t("invoices.form.warn.abrogatedRateC")}
                  </div>
                ) : (
                  <div key={w}>{t(`invoices.form.warn.${w}`)}</div>
                ),
              )}
            </div>
          )}

          <Card title={t("invoices.form.lines")} extra={<span className="mono" style={{ fontSize: 12, color: "var(--text-dim)" }}>{form.currency}</span>}>
            <LineItemsEditor
              lines={form.lines}
              onChange={(lines) => set("lines", lines)}
              country={ctx.country}
              sellerVatPayer={company.vatPayer}
              showTotals={false}
              companyId={company.id}
              currency={form.currency}
              issueDate={form.issueDate}
            />
            {ron && (
              <div style={{ fontSize: 12, color: "var(--text-dim)", textAlign: "right" }}>
                {t("invoices.form.ronEquivalent", { rate: Number(form.exchangeRate.replace(",", ".")).toFixed(4) })}: <b>{money(ron)} RON</b>
              </div>
            )}
          </Card>
        </div>
        <div style={{ display: "flex", flexDirection: "column", gap: 16, minWidth: 0 }}>
          <Card title={t("invoices.form.paymentCard")}>
            {isNew && (
              <div style={grid2}>
                <Field label={t("invoices.form.method")}>
                  <select className="input" aria-label={t("invoices.form.method")} value={form.method} onChange={(e) => set("method", e.target.value)}>
                    {PAYMENT_METHODS.map((m) => (
                      <option key={m} value={m}>
                        {t(`invoices.form.methods.${m}`)}
                      </option>
                    ))}
                  </select>
                </Field>
                <Field label={t("invoices.form.iban")} hint={form.iban === "" && company.bankName ? company.bankName : undefined}>
                  <input
                    className="input mono"
                    aria-label={t("invoices.form.iban")}
                    placeholder={company.iban ?? ""}
                    value={form.iban}
                    onChange={(e) => set("iban", e.target.value)}
                  />
                </Field>
              </div>
            )}
            <div style={grid2}>
              <Field label={t("invoices.form.ublCode")}>
                <select className="input" aria-label={t("invoices.form.ublCode")} value={form.paymentMeansCode} onChange={(e) => set("paymentMeansCode", e.target.value)}>
                  {[...new Set([...PAYMENT_MEANS, form.paymentMeansCode])].map((code) => (
                    <option key={code} value={code}>
                      {t(`invoices.form.means.${code}`, { defaultValue: code })}
                    </option>
                  ))}
                </select>
              </Field>
              {isNew && (
                <Field label={t("invoices.form.reference")}>
                  <input
                    className="input"
                    aria-label={t("invoices.form.reference")}
                    placeholder={t("invoices.form.referencePlaceholder")}
                    value={form.reference}
                    onChange={(e) => set("reference", e.target.value)}
                  />
                </Field>
              )}
            </div>
            <Field label={t("invoices.form.notes")}>
              <textarea
                className="input"
                rows={3}
                style={{ height: "auto", padding: 8, resize: "vertical" }}
                aria-label={t("invoices.form.notes")}
                placeholder={t("invoices.form.notesPlaceholder")}
                value={form.notes}
                onChange={(e) => set("notes", e.target.value)}
              />
            </Field>
            {isNew && (
              <label style={{ display: "flex", gap: 8, alignItems: "center", fontSize: 13 }}>
                <input type="checkbox" checked={form.advance} onChange={(e) => set("advance", e.target.checked)} />
                {t("invoices.form.advance")}
              </label>
            )}
          </Card>
        </div>
        <div style={{ display: "flex", flexDirection: "column", gap: 16, minWidth: 0 }}>
          <Card
            title={t("invoices.form.validation.title")}
            testId="validation-card"
            extra={
              <span className="pill" style={{ cursor: "default", color: failures > 0 ? "var(--danger)" : server?.isValid ? "var(--accent-green)" : "var(--text-dim)" }}>
                {chip}
              </span>
            }
          >
            <div style={{ display: "flex", flexDirection: "column", gap: 10 }}>
              <CheckRow
                ok={buyerOk}
                title={buyerOk ? t("invoices.form.validation.buyerOk") : t("invoices.form.validation.buyerMissing")}
                detail={
                  buyerOk
                    ? `${form.buyer?.legalName ?? ""}${form.buyer?.cui ? ` · ${form.buyer.cui}` : ""}`
                    : isNew
                      ? t("invoices.form.validation.buyerHintNew")
                      : t("invoices.form.validation.buyerHintEdit")
                }
              />
              <CheckRow
                ok={form.series.trim() !== ""}
                title={form.series.trim() !== "" ? t("invoices.form.validation.seriesOk") : t("invoices.form.validation.seriesMissing")}
                code="BT-1"
                detail={t("invoices.form.validation.uniqueId", { number: fullNumber })}
              />
              <CheckRow
                ok={dueOk}
                title={dueOk ? t("invoices.form.validation.dueOk") : t("invoices.form.validation.dueBad")}
                code="BT-9"
                detail={`${formatDay(form.dueDate)} ≥ ${formatDay(form.issueDate)}`}
              />
              {server ? (
                <>
                  {server.errors.map((e, i) => (
                    <CheckRow key={`e${i}`} ok={false} title={e} code="CIUS-RO" detail={t("invoices.form.validation.serverError")} />
                  ))}
                  {server.warnings.map((w, i) => (
                    <CheckRow key={`w${i}`} ok="warn" title={w} code="CIUS-RO" detail={t("invoices.form.validation.serverWarning")} />
                  ))}
                  {server.isValid && server.errors.length === 0 && (
                    <CheckRow ok title={t("invoices.form.validation.valid")} code="CIUS-RO" detail={t("invoices.form.validation.validHint")} />
                  )}
                </>
              ) : validation.isFetching ? (
                <CheckRow ok="wait" title={t("invoices.form.validation.running")} />
              ) : (
                <CheckRow
                  ok="wait"
                  title={t("invoices.form.validation.unavailable")}
                  detail={isNew ? t("invoices.form.validation.unavailableNew") : t("invoices.form.validation.unavailableEdit")}
                />
              )}
              <div style={{ fontSize: 11, color: "var(--text-dim)" }}>
                {t("invoices.form.validation.schema")} <span className="mono">CIUS-RO 1.0.1</span>
              </div>
            </div>
          </Card>
        </div>
      </div>
    </section>
  );
}

function TotalRow(props: { label: ReactNode; value: ReactNode; dim?: boolean; big?: boolean; testId?: string }) {
  return (
    <div style={{ display: "flex", gap: 8, color: props.dim ? "var(--text-dim)" : undefined, fontSize: props.big ? 15 : 13 }}>
      <span style={{ flex: 1 }}>{props.label}</span>
      <span data-testid={props.testId} style={{ fontVariantNumeric: "tabular-nums", whiteSpace: "nowrap" }}>
        {props.value}
      </span>
    </div>
  );
}

/** The form of a new invoice, once the company is known. */
export function newFormState(company: Company, nextNumber: number | null | undefined): FormState {
  const today = localDay();
  const number = nextNumber ?? (Number.isFinite(company.lastInvoiceNumber) ? company.lastInvoiceNumber + 1 : 1);
  return {
    buyer: null,
    series: company.invoiceSeries ?? "",
    number: String(number),
    issueDate: today,
    dueDate: addDays(today, 30),
    currency: "RON",
    exchangeRate: "",
    notes: "",
    paymentMeansCode: "30",
    lines: [newLine({ country: "RO", sellerVatPayer: company.vatPayer, buyerHasVatId: true })],
    method: "ot",
    iban: "",
    reference: "",
    advance: false,
  };
}
