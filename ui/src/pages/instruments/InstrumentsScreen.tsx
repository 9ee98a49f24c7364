// The cheques and promissory notes of the active company through their whole life:
// registered, edited, deposited, collected, dishonoured, paid, discounted and deleted, each
// step posting its own ledger journal in the backend.

import { useMutation, useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { ListHead, ListSubtitle, MessagePage, SearchInput, Toolbar } from "../../components/ListParts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import { instrumentKeys, useInstrumentsRefresh } from "../../lib/queries/payments";
import type { PaymentInstrument } from "../../lib/api/treasury";
import { errorText, notify } from "../../lib/invoke";
import { formatDate } from "../../lib/format";
import { useAppStore } from "../../lib/store";
import { Chip, Tabs } from "../../components/parts";
import { useCompanyName } from "../../lib/queries/invoices";
import { CountLabel, listTd as td, listTh as th, listThNum as thNum } from "../../components/DocumentParts";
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
  const companyName = useCompanyName(companyId);

  const list = useQuery({ queryKey: instrumentKeys.list(companyId), queryFn: () => api.paymentInstruments.list(companyId), staleTime: 30_000 });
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

  return (
    <section className="page" data-testid="instruments-page">
      <ListHead
        title={t("pi.title")}
        subtitle={<ListSubtitle testId="instruments-sub" text={`${all.length} ${t("pi.tabs.all").toLowerCase()}`} companyName={companyName} />}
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
        {list.isError ? (
          <div className="p-3">
            <QueryErrorPanel error={list.error} label={t("pi.states.errorLabel")} />
          </div>
        ) : list.isPending ? (
          <p className="p-4 m-0 text-(--text-dim)">{t("pi.states.loading")}</p>
        ) : (
          <div className="overflow-x-auto">
            <table className="w-full border-collapse min-w-[1000px]" data-testid="instruments-table">
              <colgroup>
                <col className="w-[130px]" />
                <col className="w-[100px]" />
                <col className="w-[130px]" />
                <col className="min-w-[120px]" />
                <col className="w-[120px]" />
                <col className="w-[130px]" />
                <col className="w-[120px]" />
                <col className="w-[120px]" />
                <col />
              </colgroup>
              <thead>
                <tr>
                  <th className={th}>{t("pi.table.kind")}</th>
                  <th className={th}>{t("pi.table.direction")}</th>
                  <th className={th}>{t("pi.table.number")}</th>
                  <th className={th}>{t("pi.table.partner")}</th>
                  <th className={thNum}>{t("pi.table.amount")}</th>
                  <th className={th}>{t("pi.table.issueDate")}</th>
                  <th className={th}>{t("pi.table.scadenta")}</th>
                  <th className={th}>{t("pi.table.status")}</th>
                  <th className={th} />
                </tr>
              </thead>
              <tbody>
                {rows.length === 0 ? (
                  <tr>
                    <td colSpan={9} className={td}>
                      <div className="p-6 gap-1 flex flex-col items-center text-center text-(--text-dim)" data-testid="instruments-empty">
                        <Icon name="card" size={26} />
                        <b className="text-(--text)">Niciun instrument.</b>
                        <span>Înregistrați un cec sau bilet la ordin.</span>
                      </div>
                    </td>
                  </tr>
                ) : (
                  rows.map((row) => (
                    <tr key={row.id} data-testid="instrument-row" data-number={row.number ?? ""}>
                      <td className={`${td} font-semibold`}>{kindLabel(row.kind)}</td>
                      <td className={td}>{t(`pi.direction.${row.direction}`, { defaultValue: row.direction })}</td>
                      <td className={`${td} mono wrap-anywhere`}>{row.number || "—"}</td>
                      <td className={`${td} mono wrap-anywhere`}>{row.partnerCui || "—"}</td>
                      <td className={`${td} text-right tabular-nums whitespace-nowrap`}>
                        {row.amount} {row.currency}
                      </td>
                      <td className={td}>{formatDate(row.issueDate) || "—"}</td>
                      <td className={td}>{formatDate(row.scadenta) || "—"}</td>
                      <td className={td}>
                        <StatusChip status={row.status} />
                      </td>
                      <td className={td}>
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
                      </td>
                    </tr>
                  ))
                )}
              </tbody>
            </table>
          </div>
        )}
      </div>

      {form && <InstrumentForm companyId={companyId} instrument={form.instrument} onClose={() => setForm(null)} onDone={refresh} />}
      {action?.kind === "event" && <EventDialog companyId={companyId} type={action.type} instrument={action.instrument} onClose={() => setAction(null)} onDone={refresh} />}
      {action?.kind === "discount" && <DiscountDialog companyId={companyId} instrument={action.instrument} onClose={() => setAction(null)} onDone={refresh} />}
    </section>
  );
}
