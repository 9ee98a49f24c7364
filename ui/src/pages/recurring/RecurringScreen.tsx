// The recurring invoice templates of the active company: tabs, search, the Auto ANAF
// and Active switches, a two-click delete and a 720 px dialog with the invoice line
// editor, whose frequency and day propose the next issue date.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { ContactPicker } from "../../components/ContactPicker";
import { DateField } from "../../components/DateField";
import { ListHead, MessagePage } from "../../components/ListParts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import { formatDate } from "../../lib/format";
import type { Contact } from "../../lib/api/types";
import { errorText, notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { useAppStore } from "../../lib/store";
import { LineItemsEditor } from "../../components/lines/LineItemsEditor";
import { unreadableLine, type LineMark } from "../../lib/lines/lineProblems";
import { newRowId, type EditorLine } from "../../lib/lines/lineRules";
import { localDay } from "../../lib/days";
import { Dialog, Switch, Tabs, dimText, tableClass, tdClass, thClass } from "../../components/parts";
import {
  FREQUENCIES,
  filterTemplates,
  linesFromJson,
  linesToJson,
  proposedNextDate,
  updateArgs,
  type RecurringInvoice,
  type Tab,
} from "./recurringRules";

const call = api as unknown as {
  recurring: {
    list: (companyId: string) => Promise<RecurringInvoice[]>;
    create: (args: Record<string, unknown>) => Promise<RecurringInvoice>;
    update: (args: Record<string, unknown>) => Promise<null>;
    toggleActive: (id: string, companyId: string, active: boolean) => Promise<null>;
    delete: (id: string, companyId: string) => Promise<null>;
  };
  contacts: { list: (filter: { companyId: string }) => Promise<Contact[]> };
};

export function RecurringScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) return <MessagePage testId="recurring-page" title={t("recurring.title")} text={t("recurring.selectCompany")} />;
  return <Templates companyId={companyId} />;
}

function Templates({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const key = queryKeys.recurring.list(companyId);
  const list = useQuery({ queryKey: key, queryFn: () => call.recurring.list(companyId) });
  const contacts = useQuery({ queryKey: queryKeys.contacts.list({ companyId }), queryFn: () => call.contacts.list({ companyId }) });
  const [tab, setTab] = useState<Tab>("all");
  const [search, setSearch] = useState("");
  const [dialog, setDialog] = useState<{ template: RecurringInvoice | null } | null>(null);
  const [armed, setArmed] = useState<string | null>(null);
  const refresh = () => qc.invalidateQueries({ queryKey: key });
  const fail = (fallback: string) => (e: unknown) => notify.error(errorText(e, t(fallback)));
  const anaf = useMutation({
    mutationFn: (r: RecurringInvoice) => call.recurring.update(updateArgs(r, { autoSubmitAnaf: !r.autoSubmitAnaf })),
    onSuccess: () => (notify.success(t("recurring.notify.autoAnafSaved")), refresh()),
    onError: fail("recurring.notify.autoAnafError"),
  });
  const toggle = useMutation({
    mutationFn: (r: RecurringInvoice) => call.recurring.toggleActive(r.id, companyId, !r.active),
    onSuccess: () => (notify.success(t("recurring.notify.toggled")), refresh()),
    onError: fail("recurring.notify.toggleError"),
  });
  const remove = useMutation({
    mutationFn: (id: string) => call.recurring.delete(id, companyId),
    onSuccess: () => (setArmed(null), notify.success(t("recurring.notify.deleted")), refresh()),
    onError: fail("recurring.notify.deleteError"),
  });
  if (list.isError) return <QueryErrorPanel error={list.error} onRetry={() => void list.refetch()} />;
  const all = list.data ?? [];
  const names = new Map((contacts.data ?? []).map((c) => [c.id, c.legalName]));
  // A partner not loaded (yet, or no longer on file) shows a dash, never its record id.
  const clientName = (id: string) => names.get(id) ?? "—";
  const shown = filterTemplates(all, tab, search, clientName);
  const active = all.filter((r) => r.active).length;
  const next = all.filter((r) => r.active && r.nextIssueDate).map((r) => r.nextIssueDate).sort()[0];
  const subtitle = [t("recurring.sub.templates", { count: all.length }), t("recurring.sub.active", { n: active }), ...(next ? [t("recurring.sub.next", { date: formatDate(next) || next })] : [])].join(" · ");
  return (
    <section className="page page-recurring" data-testid="recurring-page">
      <ListHead title={t("recurring.title")} subtitle={<p className={dimText}>{subtitle}</p>}>
        <button type="button" className="btn primary" onClick={() => setDialog({ template: null })}>{t("recurring.head.new")}</button>
      </ListHead>
      <div className="gap-3 my-3 flex items-center flex-wrap">
        <Tabs
          value={tab}
          onChange={setTab}
          options={[
            { value: "all", label: `${t("recurring.tabs.all")} ${all.length}` },
            { value: "active", label: `${t("recurring.tabs.active")} ${active}` },
            { value: "inactive", label: `${t("recurring.tabs.inactive")} ${all.length - active}` },
          ]}
        />
        <input className="input" type="search" aria-label={t("recurring.search")} placeholder={t("recurring.search")} value={search} onChange={(e) => setSearch(e.target.value)} />
      </div>
      {list.isPending ? (
        <p className={dimText}>{t("recurring.states.loading")}</p>
      ) : shown.length === 0 ? (
        <p className={dimText}>{all.length === 0 ? t("recurring.states.emptyNone") : t("recurring.states.emptyFiltered")}</p>
      ) : (
        <table className={tableClass}>
          <thead>
            <tr>
              <th className={thClass}>{t("recurring.table.name")}</th>
              <th className={thClass}>{t("recurring.table.client")}</th>
              <th className={thClass}>{t("recurring.table.frequency")}</th>
              <th className={thClass}>{t("recurring.table.nextIssue")}</th>
              <th className={thClass}>{t("recurring.table.series")}</th>
              <th className={thClass}>{t("recurring.table.autoAnaf")}</th>
              <th className={thClass}>{t("recurring.table.active")}</th>
              <th className={thClass} style={{ width: 120 }} />
            </tr>
          </thead>
          <tbody>
            {shown.map((r) => (
              <tr key={r.id} data-testid="recurring-row" data-id={r.id}>
                <td className={tdClass}>
                  <strong>{r.templateName}</strong>
                  {r.notes && <div className={dimText}>{r.notes}</div>}
                </td>
                <td className={tdClass}>{clientName(r.clientId)}</td>
                <td className={tdClass}>{r.frequency === "monthly" ? t("recurring.freq.monthlyDay", { n: r.dayOfMonth }) : r.frequency === "quarterly" || r.frequency === "annual" ? t(`recurring.freq.${r.frequency}`) : r.frequency}</td>
                <td className={tdClass}>{r.active ? formatDate(r.nextIssueDate) || r.nextIssueDate || "—" : t("recurring.table.inactive")}</td>
                <td className={tdClass}>{r.series}</td>
                <td className={tdClass} style={{ opacity: anaf.isPending ? 0.5 : 1 }}>
                  <Switch on={r.autoSubmitAnaf} label={t("recurring.row.autoAnafAria")} disabled={anaf.isPending} onToggle={() => anaf.mutate(r)} />
                </td>
                <td className={tdClass} style={{ opacity: toggle.isPending ? 0.5 : 1 }}>
                  <Switch on={r.active} label={r.active ? t("recurring.row.deactivate") : t("recurring.row.activate")} disabled={toggle.isPending} onToggle={() => toggle.mutate(r)} />
                </td>
                <td className={`${tdClass} whitespace-nowrap`}>
                  {armed === r.id ? (
                    <>
                      <span>{t("recurring.row.deleteQ")}</span>{" "}
                      <button type="button" className="btn btn-sm btn-danger" onClick={() => remove.mutate(r.id)}>{t("recurring.row.confirmDelete")}</button>
                      <button type="button" className="btn btn-sm" onClick={() => setArmed(null)}>{t("recurring.cancel")}</button>
                    </>
                  ) : (
                    <>
                      <button type="button" className="btn btn-sm" onClick={() => setDialog({ template: r })}>{t("recurring.row.edit")}</button>
                      <button type="button" className="btn btn-sm" onClick={() => setArmed(r.id)}>{t("recurring.row.delete")}</button>
                    </>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      <p className={dimText}>
        {t("recurring.banner.part1")} <strong>{t("recurring.banner.drafts")}</strong> {t("recurring.banner.part2")} <strong>{t("recurring.banner.autoAnaf")}</strong> {t("recurring.banner.part3")}
      </p>
      {dialog && (
        <TemplateDialog
          companyId={companyId}
          template={dialog.template}
          clientName={dialog.template ? names.get(dialog.template.clientId) : undefined}
          activeNow={dialog.template ? (all.find((r) => r.id === dialog.template?.id)?.active ?? true) : true}
          onClose={() => setDialog(null)}
          onSaved={() => (setDialog(null), refresh())}
        />
      )}
    </section>
  );
}

function startLine(): EditorLine {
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
  const company = useQuery({
    queryKey: queryKeys.companies.detail(props.companyId),
    queryFn: () => api.companies.get(props.companyId),
    enabled: proposeSeries,
  });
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
    if (unread) return setLineError(t(`invoices.check.${unread.problem.key}`, { n: unread.problem.n }));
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
