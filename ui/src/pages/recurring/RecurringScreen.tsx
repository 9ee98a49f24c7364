// The recurring invoice templates of the active company: tabs, search, the Auto ANAF
// and Active switches, a two-click delete and a 720 px dialog with the invoice line
// editor, whose frequency and day propose the next issue date.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { ListHead, MessagePage } from "../../components/ListParts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { formatDate } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useRecurringRefresh, useRecurringTemplates } from "../../lib/queries/sales";
import { useAppStore } from "../../lib/store";
import { DataTable, type Column } from "../../components/kit";
import { Switch, Tabs, dimText } from "../../components/parts";
import { filterTemplates, updateArgs, type Tab } from "./recurringRules";
import { type RecurringInvoice } from "../../lib/api/recurringTypes";
import { TemplateDialog } from "./TemplateDialog";
import { call } from "./recurringApi";

export function RecurringScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) return <MessagePage testId="recurring-page" title={t("recurring.title")} text={t("recurring.selectCompany")} />;
  return <Templates companyId={companyId} />;
}

function Templates({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const list = useRecurringTemplates(companyId);
  const [tab, setTab] = useState<Tab>("all");
  const [search, setSearch] = useState("");
  const [dialog, setDialog] = useState<{ template: RecurringInvoice | null } | null>(null);
  const [armed, setArmed] = useState<string | null>(null);
  const refresh = useRecurringRefresh(companyId);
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
  // Each template names its client as the list answers it (the partner as named now).
  const names = new Map(all.filter((r) => r.clientName).map((r) => [r.clientId, r.clientName as string]));
  // A partner not loaded (yet, or no longer on file) shows a dash, never its record id.
  const clientName = (id: string) => names.get(id) ?? "—";
  const shown = filterTemplates(all, tab, search, clientName);
  const active = all.filter((r) => r.active).length;
  const next = all.filter((r) => r.active && r.nextIssueDate).map((r) => r.nextIssueDate).sort()[0];
  const subtitle = [t("recurring.sub.templates", { count: all.length }), t("recurring.sub.active", { n: active }), ...(next ? [t("recurring.sub.next", { date: formatDate(next) || next })] : [])].join(" · ");
  const columns: Column<(typeof shown)[number]>[] = [
    {
      key: "name",
      header: t("recurring.table.name"),
      cell: (r) => (
        <>
          <strong>{r.templateName}</strong>
          {r.notes && <div className={dimText}>{r.notes}</div>}
        </>
      ),
    },
    { key: "client", header: t("recurring.table.client"), cell: (r) => clientName(r.clientId) },
    {
      key: "frequency",
      header: t("recurring.table.frequency"),
      cell: (r) =>
        r.frequency === "monthly"
          ? t("recurring.freq.monthlyDay", { n: r.dayOfMonth })
          : r.frequency === "quarterly" || r.frequency === "annual"
            ? t(`recurring.freq.${r.frequency}`)
            : r.frequency,
    },
    {
      key: "next",
      header: t("recurring.table.nextIssue"),
      cell: (r) => (r.active ? formatDate(r.nextIssueDate) || r.nextIssueDate || "—" : t("recurring.table.inactive")),
    },
    { key: "series", header: t("recurring.table.series"), cell: (r) => r.series },
    {
      key: "anaf",
      header: t("recurring.table.autoAnaf"),
      className: anaf.isPending ? "opacity-50" : undefined,
      cell: (r) => <Switch on={r.autoSubmitAnaf} label={t("recurring.row.autoAnafAria")} disabled={anaf.isPending} onToggle={() => anaf.mutate(r)} />,
    },
    {
      key: "active",
      header: t("recurring.table.active"),
      className: toggle.isPending ? "opacity-50" : undefined,
      cell: (r) => (
        <Switch on={r.active} label={r.active ? t("recurring.row.deactivate") : t("recurring.row.activate")} disabled={toggle.isPending} onToggle={() => toggle.mutate(r)} />
      ),
    },
    {
      key: "actions",
      header: "",
      headClassName: "w-[120px]",
      className: "whitespace-nowrap",
      cell: (r) =>
        armed === r.id ? (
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
        ),
    },
  ];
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
        <DataTable rows={shown} columns={columns} rowKey={(r) => r.id} rowTestId={() => "recurring-row"} rowData={(r) => ({ id: r.id })} />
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
