// The recurring template's dialog: its client, frequency, next date and lines.

import { useMutation } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { ContactPicker } from "../../components/ContactPicker";
import { DateField } from "../../components/DateField";
import type { Contact } from "../../lib/api/types";
import { errorText, notify } from "../../lib/invoke";
import { LineItemsEditor } from "../../components/lines/LineItemsEditor";
import { unreadableLine, type LineMark } from "../../lib/lines/lineProblems";
import { newRowId, type EditorLine } from "../../lib/lines/lineRules";
import { localDay } from "../../lib/days";
import { Dialog, dimText } from "../../components/parts";
import { FREQUENCIES, linesFromJson, linesToJson, proposedNextDate } from "./recurringRules";
import { type RecurringInvoice } from "../../lib/api/recurringTypes";
import { call } from "./recurringApi";
import { useCompany } from "../../lib/queries/companies";

export function startLine(): EditorLine {
  return { rowId: newRowId(), name: "Servicii", quantity: 1, unit: "buc", unitPrice: 0, vatRate: 21, vatCategory: "S" };
}

export function TemplateDialog(props: {
  companyId: string;
  template: RecurringInvoice | null;
  /** The edited template's client as the list knows it. */
  clientName?: string;
  activeNow?: boolean;
  /** A new template started from an invoice: its client, series, lines and notes. */
  seed?: { clientId: string; clientName: string; series: string; lines: EditorLine[]; notes: string | null; name: string };
  onClose: () => void;
  onSaved: () => void;
}) {
  const { t } = useTranslation();
  const r = props.template;
  const [name, setName] = useState(r?.templateName ?? props.seed?.name ?? "");
  const [client, setClient] = useState<Contact | null>(null);
  const [frequency, setFrequency] = useState(r?.frequency ?? "monthly");
  const [day, setDay] = useState(r?.dayOfMonth ?? 1);
  const [nextDate, setNextDate] = useState(r?.nextIssueDate ?? localDay());
  const [series, setSeries] = useState(r?.series ?? props.seed?.series ?? "");
  // A new template proposes the company's own invoice series, as a new invoice does.
  const proposeSeries = r === null && props.seed === undefined;
  const company = useCompany(props.companyId, { enabled: proposeSeries });
  const companySeries = company.data?.invoiceSeries?.trim() ?? "";
  useEffect(() => {
    if (proposeSeries && companySeries !== "") setSeries((typed) => (typed === "" ? companySeries : typed));
  }, [proposeSeries, companySeries]);
  const [auto, setAuto] = useState(r?.autoSubmitAnaf ?? false);
  const [notes, setNotes] = useState(r?.notes ?? props.seed?.notes ?? "");
  const [lines, setLines] = useState<EditorLine[]>(r ? linesFromJson(r.linesJson) : (props.seed?.lines ?? [startLine()]));
  const [lineError, setLineError] = useState<string | null>(null);
  const [marks, setMarks] = useState<LineMark[]>([]);
  const clientId = client?.id ?? props.seed?.clientId ?? null;
  const save = useMutation({
    mutationFn: () => {
      const common = { companyId: props.companyId, templateName: name.trim(), frequency, nextIssueDate: nextDate, dayOfMonth: day, autoSubmitAnaf: auto, series: series.trim(), linesJson: linesToJson(lines) };
      if (r) return call.recurring.update({ ...common, id: r.id, active: props.activeNow ?? true, notes: notes.trim() === "" ? null : notes.trim() });
      return call.recurring.create({ ...common, clientId, ...(notes.trim() === "" ? {} : { notes: notes.trim() }) });
    },
    onSuccess: () => (notify.success(t(r ? "recurring.notify.updated" : "recurring.notify.created")), props.onSaved()),
    onError: (e) => notify.error(errorText(e, t(r ? "recurring.notify.updateError" : "recurring.notify.createError"))),
  });
  const submit = () => {
    if (name.trim() === "") return void notify.error(t("recurring.validate.name"));
    if (!r && !clientId) return void notify.error(t("recurring.validate.client"));
    if (series.trim() === "") return void notify.error(t("recurring.validate.series"));
    if (lines.length === 0) return setLineError(t("recurring.validate.lines"));
    // A quantity or price its box refuses ("1.000": one thousand or one) is never saved as 0.
    const unread = unreadableLine(lines);
    setMarks(unread ? [unread.mark] : []);
    if (unread) return setLineError(t(`invoices.form.check.${unread.problem.key}`, { n: unread.problem.n }));
    const blank = lines.findIndex((l) => l.name.trim() === "");
    if (blank >= 0) return setLineError(t("recurring.validate.lineName", { n: blank + 1 }));
    setLineError(null);
    save.mutate();
  };
  const propose = (f: string, d: number) => setNextDate(proposedNextDate(new Date(), f, d));
  const title = r ? t("recurring.modal.editTitle") : t("recurring.modal.createTitle");
  return (
    <Dialog width={720} label={title} onClose={props.onClose}>
      <div data-testid="recurring-dialog" className="gap-3 flex flex-col">
        <h3>{title}</h3>
        <p className={dimText}>{t("recurring.modal.sub")}</p>
        <label className="field">
          <span>{t("recurring.modal.name")} *</span>
          <input className="input" aria-label={t("recurring.modal.name")} placeholder={t("recurring.modal.namePlaceholder")} value={name} onChange={(e) => setName(e.target.value)} />
        </label>
        {/* Not a label: its click would be passed on to the picker's clear button. */}
        <div className="field">
          <span>{t("recurring.modal.client")} *</span>
          {r || props.seed ? (
            <span className={dimText}>{props.seed?.clientName ?? props.clientName ?? "—"} — {t("recurring.modal.clientLocked")}</span>
          ) : (
            <ContactPicker companyId={props.companyId} value={client} onChange={setClient} placeholder={t("recurring.modal.clientPick")} />
          )}
        </div>
        <div className="gap-3 grid grid-cols-3">
          <label className="field">
            <span>{t("recurring.modal.frequency")} *</span>
            <select className="input" aria-label={t("recurring.modal.frequency")} value={frequency} onChange={(e) => (setFrequency(e.target.value), propose(e.target.value, day))}>
              {FREQUENCIES.map((f) => (
                <option key={f} value={f}>{t(`recurring.freq.${f}`)}</option>
              ))}
            </select>
          </label>
          <label className="field">
            <span>{t("recurring.modal.dayOfMonth")}</span>
            <input className="input" type="number" min={1} max={28} aria-label={t("recurring.modal.dayOfMonth")} value={day} onChange={(e) => { const d = Math.min(28, Math.max(1, Math.trunc(Number(e.target.value)) || 1)); setDay(d); propose(frequency, d); }} />
          </label>
          <label className="field">
            <span>{t("recurring.modal.nextIssue")}</span>
            <DateField className="input" aria-label={t("recurring.modal.nextIssue")} value={nextDate} onChange={setNextDate} />
          </label>
        </div>
        <div className="gap-3 grid grid-cols-2">
          <label className="field">
            <span>{t("recurring.modal.series")} *</span>
            <input className="input" aria-label={t("recurring.modal.series")} placeholder={t("recurring.modal.seriesPlaceholder")} value={series} onChange={(e) => setSeries(e.target.value)} />
          </label>
          <label className="field">
            <input type="checkbox" checked={auto} onChange={(e) => setAuto(e.target.checked)} /> {t("recurring.modal.autoSubmit")}
          </label>
        </div>
        <h4>{t("recurring.modal.lines")}</h4>
        <LineItemsEditor lines={lines} onChange={setLines} companyId={props.companyId} marks={marks} />
        {lineError && <p className="text-(--danger)" data-testid="recurring-line-error">{lineError}</p>}
        <label className="field">
          <span>{t("recurring.modal.notes")}</span>
          <textarea className="input" aria-label={t("recurring.modal.notes")} placeholder={t("recurring.modal.notesPlaceholder")} value={notes} onChange={(e) => setNotes(e.target.value)} />
        </label>
        {!r && <p className={dimText}>{t("recurring.modal.tip")}</p>}
        <div className="gap-2 flex justify-end">
          <button type="button" className="btn" disabled={save.isPending} onClick={props.onClose}>{t("recurring.cancel")}</button>
          <button type="button" className="btn primary" disabled={save.isPending} onClick={submit}>
            {save.isPending ? t("recurring.modal.saving") : r ? t("recurring.modal.saveChanges") : t("recurring.modal.create")}
          </button>
        </div>
      </div>
    </Dialog>
  );
}
