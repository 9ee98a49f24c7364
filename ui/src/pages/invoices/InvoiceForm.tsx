// The invoice form of the new-invoice and edit pages: parties and details, the lines, the
// payment card, the totals and the draft check. The cards are in form/; this file holds the
// form's state, its checks and the save.

import { openLayers } from "../../lib/useEscapeClose";
import { confirmAction } from "../../lib/shell";
import { useMutation } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import type { Company, Contact, Invoice, InvoiceDraftInput } from "../../lib/api/types";
import { errorText, notify } from "../../lib/invoke";
import { sendConfirmingRate } from "../../lib/rateConfirm";
import { plainToNumber } from "../../lib/numberText";
import { useAdvanceSettlements, useInvoicesRefresh, useInvoiceValidation } from "../../lib/queries/invoices";
import { useAppStore } from "../../lib/store";
import { useAnafInvoiceActions } from "./anafActions";
import { FormHeader } from "./form/FormHeader";
import { dueDateAfterIssueMove, type FormState } from "./form/formState";
import { LinesSection } from "./form/LinesSection";
import { PartiesCard } from "./form/PartiesCard";
import { PaymentCard } from "./form/PaymentCard";
import { TotalsCard } from "./form/TotalsCard";
import { DeductedAdvanceCard, DeductedAdvanceHint, useDeductibleAdvances } from "./form/DeductedAdvanceCard";
import { deductedAdvances, type SettlementReply } from "./form/deductedAdvances";
import { ValidationCard } from "./form/ValidationCard";
import { buyerHasVatId, lineInput, rederive, type VatContext } from "../../lib/lines/lineRules";
import { editPageLineProblem, exchangeRateProblem, lineWarnings, markFromMessage, problemMarks, type LineMark, newPageLineProblems } from "../../lib/lines/lineProblems";
import { documentFigures, ronEquivalent } from "../../lib/lines/lineFigures";
import { composeNotes, paddedNumber } from "./paymentMeans";
import { addDays } from "../../lib/days";

/** The form shared by both pages; `invoice` is the stored draft on the edit page. */
export function InvoiceForm(props: { mode: "new" | "edit"; company: Company; initial: FormState; invoice?: Invoice; nextNumber?: number | null }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const refreshInvoices = useInvoicesRefresh();
  const isNew = props.mode === "new";
  const company = props.company;
  const [form, setForm] = useState<FormState>(props.initial);
  const [dueTouched, setDueTouched] = useState(!isNew);
  const [failure, setFailure] = useState("");
  // The lines and boxes a refused save points at; the first one gets the focus.
  const [marks, setMarks] = useState<LineMark[]>([]);
  const [pointAt, setPointAt] = useState(0);
  const banner = useRef<HTMLDivElement>(null);
  const refuse = (text: string, found: LineMark[]) => {
    setFailure(text);
    setMarks(found);
    setPointAt((n) => n + 1);
  };
  const set = <K extends keyof FormState>(key: K, value: FormState[K]) => setForm((f) => ({ ...f, [key]: value }));

  const ctx: VatContext = { country: form.buyer?.country ?? "RO", sellerVatPayer: company.vatPayer, buyerHasVatId: buyerHasVatId(form.buyer) };
  const figures = documentFigures(form.lines);
  const ron = form.currency !== "RON" ? ronEquivalent(figures.total, form.exchangeRate) : null;
  const warnings = lineWarnings(form.lines, form.issueDate, company.vatPayer, ctx);

  const validation = useInvoiceValidation(props.invoice?.id ?? "", company.id, { enabled: props.invoice !== undefined });

  // A final invoice deducts the advances chosen on its saved draft.
  const activeCompany = useAppStore((s) => s.activeCompanyId);
  const finalDraft = !isNew && props.invoice !== undefined && props.invoice.invoiceKind !== "advance";
  const advances = useDeductibleAdvances(finalDraft ? props.invoice : undefined);
  const settlements = useAdvanceSettlements<SettlementReply>(activeCompany, props.invoice?.id ?? "", { enabled: finalDraft });
  const deducted = finalDraft ? deductedAdvances(settlements.data ?? [], advances.data ?? []) : [];

  const chooseBuyer = (buyer: Contact | null) => {
    if (buyer === null) {
      set("buyer", null);
      return;
    }
    setForm((f) => {
      const next: FormState = { ...f, buyer, lines: rederive(f.lines, { ...ctx, country: buyer.country ?? "RO", buyerHasVatId: buyerHasVatId(buyer) }) };
      if (buyer.currency) next.currency = buyer.currency;
      if (!dueTouched && buyer.paymentTermDays !== null && buyer.paymentTermDays !== undefined) next.dueDate = addDays(f.issueDate, buyer.paymentTermDays);
      return next;
    });
  };

  const changeIssueDate = (issueDate: string) => {
    setForm((f) => {
      const next = { ...f, issueDate };
      if (!dueTouched) next.dueDate = dueDateAfterIssueMove(f, issueDate);
      return next;
    });
  };

  function checks(): { text: string; marks: LineMark[] } | null {
    if (form.buyer === null) return { text: t("invoices.form.check.noBuyer"), marks: [] };
    if (form.lines.length === 0) return { text: t("invoices.form.check.noLines"), marks: [] };
    if (isNew) {
      const problems = newPageLineProblems(form.lines);
      if (problems.length > 0) return { text: problems.map((p) => t(`invoices.form.check.${p.key}`, { n: p.n })).join("\n"), marks: problemMarks(problems) };
    } else {
      const problem = editPageLineProblem(form.lines);
      if (problem) {
        const message = t(`invoices.form.check.${problem.key}`, { n: problem.n });
        notify.warn(problem.key === "rateInvalid" ? t("invoices.form.check.rateInvalidToast", { n: problem.n, rate: problem.rate }) : message);
        return { text: message, marks: problemMarks([problem]) };
      }
    }
    if (exchangeRateProblem(form.currency, form.exchangeRate)) {
      notify.warn(t("invoices.form.check.rateToast"));
      return { text: t("invoices.form.check.rateMissing"), marks: [] };
    }
    return null;
  }

  // After a refusal: the first line it names is scrolled to and its box focused; a refusal
  // that names no line brings the banner into view.
  useEffect(() => {
    if (pointAt === 0) return;
    const first = marks[0];
    const row = first ? document.querySelector<HTMLElement>(`[data-testid="line-items"] [data-line="${first.line}"]`) : null;
    const box = row?.querySelector<HTMLElement>(first?.field ? `[data-field="${first.field}"]` : "input, select") ?? null;
    if (box) {
      box.scrollIntoView({ block: "center" });
      box.focus({ preventScroll: true });
    } else if (row) {
      row.scrollIntoView({ block: "center" });
    } else {
      banner.current?.scrollIntoView({ block: "nearest" });
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [pointAt]);

  // A marked line that was changed is no longer marked.
  const markedLines = useRef(form.lines);
  useEffect(() => {
    if (marks.length === 0) return;
    const before = markedLines.current;
    const kept = marks.filter((m) => before[m.line - 1] !== undefined && before[m.line - 1] === form.lines[m.line - 1]);
    if (kept.length !== marks.length) setMarks(kept);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [form.lines]);
  useEffect(() => {
    markedLines.current = form.lines;
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [pointAt]);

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
      exchangeRate: foreign ? plainToNumber(form.exchangeRate) : null,
      notes,
      paymentMeansCode: form.paymentMeansCode,
      invoiceKind: isNew && form.advance ? "advance" : null,
      lines: form.lines.map(lineInput),
    };
  }

  const anaf = useAnafInvoiceActions(company.id);
  // `send`: the saved draft goes to ANAF at once ("Salvează și trimite").
  const save = useMutation({
    // A rate far from the BNR rate of the issue day is asked about first; a no keeps the form.
    mutationFn: async (_send: boolean) =>
      sendConfirmingRate((confirmRate) =>
        isNew ? api.invoices.createDraft(input(), confirmRate) : api.invoices.updateDraft(props.invoice?.id!, company.id, input(), confirmRate),
      ),
    onSuccess: async (saved, send) => {
      if (saved === null) return;
      await refreshInvoices.saved();
      void navigate({ to: "/invoices/$id", params: { id: saved.id } });
      if (send) anaf.submit.mutate(saved.id);
    },
    onError: (error) => {
      const text = errorText(error, t("invoices.form.saveFailed"));
      const mark = markFromMessage(text);
      refuse(text, mark !== null && mark.line <= form.lines.length ? [mark] : []);
    },
  });

  const submit = (send = false) => {
    if (save.isPending) return;
    setFailure("");
    setMarks([]);
    const problem = checks();
    if (problem !== null) {
      refuse(problem.text, problem.marks);
      return;
    }
    save.mutate(send);
  };

  const cancel = () => {
    if (isNew) void navigate({ to: "/invoices" });
    else void navigate({ to: "/invoices/$id", params: { id: props.invoice?.id ?? "" } });
  };

  // Ctrl+S saves, Ctrl+P prints, Escape cancels as the button does; with changes not saved
  // yet it asks first, since one key press would otherwise throw them away.
  const submitRef = useRef(submit);
  submitRef.current = submit;
  const escapeRef = useRef(() => {});
  escapeRef.current = () => {
    if (save.isPending) return;
    if (JSON.stringify(form) === JSON.stringify(props.initial)) {
      cancel();
      return;
    }
    void confirmAction(t("invoices.form.discardConfirm"), { kind: "warning" })
      .then((yes) => yes && cancel())
      .catch(() => undefined);
  };
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        // A picker's list, a popover or a dialog takes its Escape first.
        if (event.defaultPrevented || openLayers() > 0) return;
        event.preventDefault();
        escapeRef.current();
        return;
      }
      if (!(event.ctrlKey || event.metaKey)) return;
      const key = event.key.toLowerCase();
      if (key === "s") {
        event.preventDefault();
        submitRef.current();
      } else if (key === "p") {
        event.preventDefault();
        globalThis.print?.();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const fullNumber = form.series.trim() !== "" ? `${form.series}-${paddedNumber(form.number)}` : "—";

  return (
    <section className="page" data-testid={isNew ? "invoice-new-page" : "invoice-edit-page"}>
      <FormHeader isNew={isNew} companyName={company.legalName} fullNumber={fullNumber} saving={save.isPending} onCancel={cancel} onSubmit={() => submit()} onSaveSend={() => submit(true)} />

      {failure !== "" && (
        <div role="alert" className="banner danger" ref={banner}>
          <Icon name="triangle" />
          <div className="banner-body whitespace-pre-line" data-testid="form-error">
            {failure}
          </div>
          <button type="button" className="banner-close" aria-label="×" onClick={() => setFailure("")}>
            ×
          </button>
        </div>
      )}

      <div className="gap-4 grid grid-cols-[minmax(0,1fr)_320px] [align-items:start]">
        <div className="gap-4 flex flex-col min-w-0">
          <PartiesCard
            form={form}
            set={set}
            company={company}
            isNew={isNew}
            ron={ron}
            chooseBuyer={chooseBuyer}
            changeIssueDate={changeIssueDate}
            onDueDate={(value) => {
              setDueTouched(true);
              set("dueDate", value);
            }}
          />
        </div>
        <div className="gap-4 flex flex-col min-w-0">
          <TotalsCard form={form} figures={figures} ron={ron} deducted={deducted} />
          {finalDraft && props.invoice !== undefined && (
            <DeductedAdvanceCard invoice={props.invoice} deducted={deducted} advances={advances.data ?? []} loaded={advances.isSuccess} />
          )}
          {isNew && !form.advance && <DeductedAdvanceHint />}
        </div>
        <div className="gap-4 col-span-full flex flex-col min-w-0">
          <LinesSection form={form} set={set} company={company} country={ctx.country} buyerHasVatId={ctx.buyerHasVatId} warnings={warnings} ron={ron} marks={marks} />
        </div>
        <div className="gap-4 flex flex-col min-w-0">
          <PaymentCard form={form} set={set} company={company} isNew={isNew} />
        </div>
        <div className="gap-4 flex flex-col min-w-0">
          <ValidationCard form={form} isNew={isNew} fullNumber={fullNumber} server={validation.data} checking={validation.isFetching} />
        </div>
      </div>
    </section>
  );
}
