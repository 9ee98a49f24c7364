// The cheques and promissory notes of the active company through their whole life:
// registered, edited, deposited, collected, dishonoured, paid, discounted and deleted, each
// step posting its own ledger journal in the backend.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { ListHead, ListSubtitle, MessagePage, SearchInput, Toolbar } from "../../components/ListParts";
import { DataTable, EmptyState, type Column } from "../../components/kit";
import { api } from "../../lib/api";
import { useInstruments, useInstrumentsRefresh } from "../../lib/queries/payments";
import type { PaymentInstrument } from "../../lib/api/treasury";
import { errorText, notify } from "../../lib/invoke";
import { formatDate } from "../../lib/format";
import { useAppStore } from "../../lib/store";
import { Chip, Tabs } from "../../components/parts";
import { useCompanyName } from "../../lib/queries/companies";
import { CountLabel } from "../../components/DocumentParts";
import { DiscountDialog, EventDialog, InstrumentForm, type EventKind } from "./InstrumentDialogs";
import { chipStyle, filterInstruments, rowActions, tabCounts, TABS, type RowAction, type Tab } from "./instrumentRules";

type Action = { kind: "event"; type: EventKind; instrument: PaymentInstrument } | { kind: "discount"; instrument: PaymentInstrument } | null;
type FormTarget = { instrument: PaymentInstrument | null } | null;

export function InstrumentsScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) {
    return (
      <MessagePage testId="instruments-page" title={t("pi.title")}>
        <p className="m-0 p-8 text-center text-(--text-dim) text-[13px]">{t("pi.selectCompany")}</p>
      </MessagePage>
    );
  }
  return <Register companyId={companyId} />;
}

function StatusChip({ status }: { status: string }) {
  const { t } = useTranslation();
  const style = chipStyle(status);
  return (
    <span className={`status-chip ${style}`} data-testid="instrument-status">
      <Chip kind={style === "over" ? "late" : style}>{t(`pi.status.${status}`, { defaultValue: status })}</Chip>
    </span>
  );
}

function Register({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const refreshInstruments = useInstrumentsRefresh(companyId);
  const [tab, setTab] = useState<Tab>("all");
  const [search, setSearch] = useState("");
  const [form, setForm] = useState<FormTarget>(null);
  const [action, setAction] = useState<Action>(null);
  const [confirming, setConfirming] = useState<string | null>(null);
  const companyName = useCompanyName(companyId) ?? "";

  const list = useInstruments(companyId);
  const refresh = () => void refreshInstruments();

  const remove = useMutation({
    mutationFn: (id: string) => api.paymentInstruments.delete(id, companyId),
    onSuccess: () => {
      notify.success(t("pi.notify.deleted"));
      setConfirming(null);
      refresh();
    },
    onError: (error) => notify.error(errorText(error, t("pi.notify.deleteError"))),
  });

  const all = list.data ?? [];
  const counts = tabCounts(all);
  const kindLabel = (kind: string) => t(`pi.kind.${kind}`, { defaultValue: kind });
  const rows = filterInstruments(all, tab, search, kindLabel);

  const run = (row: PaymentInstrument, a: RowAction) => {
    if (a === "edit") setForm({ instrument: row });
    else if (a === "delete") setConfirming(row.id);
    else if (a === "discount") setAction({ kind: "discount", instrument: row });
    else setAction({ kind: "event", type: a, instrument: row });
  };

  const columns: Column<PaymentInstrument>[] = [
    { key: "kind", header: t("pi.table.kind"), headClassName: "w-[130px]", className: "font-semibold", cell: (row) => kindLabel(row.kind) },
    { key: "direction", header: t("pi.table.direction"), headClassName: "w-[100px]", cell: (row) => t(`pi.direction.${row.direction}`, { defaultValue: row.direction }) },
    { key: "number", header: t("pi.table.number"), headClassName: "w-[130px]", className: "mono wrap-anywhere", cell: (row) => row.number || "—" },
    { key: "partner", header: t("pi.table.partner"), headClassName: "min-w-[120px]", className: "mono wrap-anywhere", cell: (row) => row.partnerCui || "—" },
    { key: "amount", header: t("pi.table.amount"), align: "right", headClassName: "w-[120px]", className: "whitespace-nowrap", cell: (row) => `${row.amount} ${row.currency}` },
    { key: "issueDate", header: t("pi.table.issueDate"), headClassName: "w-[130px]", cell: (row) => formatDate(row.issueDate) || "—" },
    { key: "scadenta", header: t("pi.table.scadenta"), headClassName: "w-[120px]", cell: (row) => formatDate(row.scadenta) || "—" },
    { key: "status", header: t("pi.table.status"), headClassName: "w-[120px]", cell: (row) => <StatusChip status={row.status} /> },
    {
      key: "actions",
      header: null,
      cell: (row) => (
        <div className="gap-1 flex flex-wrap justify-end">
          {confirming === row.id ? (
            <>
              <button type="button" className="btn h-[26px] px-2 text-[12px] text-(--danger)" disabled={remove.isPending} onClick={() => remove.mutate(row.id)}>
                {t("pi.row.confirmDelete")}
              </button>
              <button type="button" className="btn h-[26px] px-2 text-[12px]" aria-label={t("pi.row.cancelDelete")} title={t("pi.row.cancelDelete")} onClick={() => setConfirming(null)}>
                ✕
              </button>
            </>
          ) : (
            rowActions(row).map((a) => (
              <button key={a} type="button" className={`btn h-[26px] px-2 text-[12px] ${a === "delete" ? "text-(--danger)" : ""}`} onClick={() => run(row, a)}>
                {t(`pi.row.${a}`)}
              </button>
            ))
          )}
        </div>
      ),
    },
  ];

  return (
    <section className="page" data-testid="instruments-page">
      <ListHead
        title={t("pi.title")}
        subtitle={<ListSubtitle testId="instruments-sub" text={t("pi.count", { count: all.length })} companyName={companyName} />}
      >
        <button type="button" className="btn primary" onClick={() => setForm({ instrument: null })}>
          <Icon name="plus" />
          {t("pi.head.new")}
        </button>
      </ListHead>

      <div className="banner">
        <Icon name="info" />
        <span>{t("pi.banner.info")}</span>
      </div>

      <div className="card p-0">
        <Toolbar>
          <Tabs<Tab> value={tab} onChange={setTab} options={TABS.map((x) => ({ value: x, label: <CountLabel text={t(`pi.tabs.${x}`)} count={counts[x]} /> }))} />
          <div className="ml-auto">
            <SearchInput value={search} onChange={setSearch} label={t("shared.placeholders.searchNumberOrPartner")} width={260} />
          </div>
        </Toolbar>
        <DataTable
          rows={rows}
          columns={columns}
          rowKey={(row) => row.id}
          rowTestId={() => "instrument-row"}
          rowData={(row) => ({ number: row.number ?? "" })}
          query={list}
          loading={t("pi.states.loading")}
          errorLabel={t("pi.states.errorLabel")}
          empty={<EmptyState icon="card" title="Niciun instrument." hint="Înregistrați un cec sau bilet la ordin." testId="instruments-empty" />}
          className="w-full border-collapse min-w-[1000px] text-[13px]"
          testId="instruments-table"
        />
      </div>

      {form && <InstrumentForm companyId={companyId} instrument={form.instrument} onClose={() => setForm(null)} onDone={refresh} />}
      {action?.kind === "event" && <EventDialog companyId={companyId} type={action.type} instrument={action.instrument} onClose={() => setAction(null)} onDone={refresh} />}
      {action?.kind === "discount" && <DiscountDialog companyId={companyId} instrument={action.instrument} onClose={() => setAction(null)} onDone={refresh} />}
    </section>
  );
}
