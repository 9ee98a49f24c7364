// The chart of accounts of the active company: seeded from the standard chart, searched,
// grouped by class and paged on the client, edited in a dialog, switched on and off in place.

import { useMutation, useQuery } from "@tanstack/react-query";
import { Trash2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton, ListHead, MessagePage, CompactPageButtons, RefreshButton, SearchInput } from "../../components/ListParts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import type { Account } from "../../lib/api/types";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { Switch, Tabs, dimText, tableClass, tdClass, thClass } from "../../components/parts";
import { AccountDialog } from "./AccountDialog";
import { classLabel, PAGE_SIZE, pageView, startsGroup, toggleInput, visibleAccounts, type Tab } from "./accountRules";
import { accountKeys, useLedgerRefresh } from "../../lib/queries/ledger";

type Modal = { kind: "closed" } | { kind: "create" } | { kind: "edit"; account: Account };

export function AccountsScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) return <MessagePage testId="accounts-page" title={t("accounts.title")} text={t("accounts.selectCompany")} />;
  return <Chart companyId={companyId} />;
}

function Chart({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const refreshLedger = useLedgerRefresh();
  const [search, setSearch] = useState("");
  const [tab, setTab] = useState<Tab>("all");
  const [page, setPage] = useState(1);
  const [modal, setModal] = useState<Modal>({ kind: "closed" });

  const list = useQuery({ queryKey: accountKeys.list(companyId), queryFn: () => api.accounts.list(companyId) });
  const refreshAll = () => void refreshLedger.accounts();

  const seed = useMutation({
    mutationFn: () => api.accounts.seedStandard(companyId),
    onSuccess: (count) => {
      notify.success(t("accounts.notify.seeded", { count }));
      refreshAll();
    },
    onError: (error) => notify.error(errorText(error, t("accounts.notify.seedError"))),
  });
  const toggle = useMutation({
    mutationFn: (a: Account) => api.accounts.update(a.id, companyId, toggleInput(a)),
    onSuccess: refreshAll,
    onError: (error) => notify.error(errorText(error, t("accounts.notify.updateError"))),
  });
  const remove = useMutation({
    mutationFn: (a: Account) => api.accounts.delete(a.id, companyId),
    onSuccess: () => {
      notify.success(t("accounts.notify.deleted"));
      refreshAll();
    },
    onError: (error) => notify.error(errorText(error, t("accounts.notify.deleteError"))),
  });

  async function askDelete(a: Account) {
    const ok = await confirmAction(t("accounts.confirm.deleteMsg", { code: a.accountCode, name: a.accountName }), {
      title: t("accounts.confirm.deleteTitle"),
      kind: "warning",
    });
    if (ok) remove.mutate(a);
  }

  const all = list.data ?? [];
  const rows = visibleAccounts(all, tab, search);
  const view = pageView(rows.length, page);
  const pageRows = rows.slice((view.page - 1) * PAGE_SIZE, view.page * PAGE_SIZE);
  const classText = (c: number | null) => {
    const label = classLabel(c);
    return t(label.key, { n: label.n });
  };
  const seedButton = (
    <button type="button" className="btn" disabled={seed.isPending} onClick={() => seed.mutate()}>
      <Icon name="book" size={14} /> {seed.isPending ? t("accounts.head.seeding") : t("accounts.head.seedStandard")}
    </button>
  );

  return (
    <section className="page" data-testid="accounts-page">
      <ListHead
        title={t("accounts.title")}
        wrap
        minWidth={280}
        subtitle={
          <p className={`${dimText} mt-1`} data-testid="accounts-sub">
            {t("accounts.sub", { count: rows.length, n: rows.length })}
          </p>
        }
      >
        <div className="gap-2 flex items-center flex-wrap">
          {seedButton}
          <button type="button" className="btn primary" onClick={() => setModal({ kind: "create" })}>
            <Icon name="plus" size={14} /> {t("accounts.head.newAccount")}
          </button>
        </div>
      </ListHead>

      <div className="gap-3 flex items-center flex-wrap">
        <Tabs<Tab>
          value={tab}
          onChange={(value) => {
            setTab(value);
            setPage(1);
          }}
          options={[
            { value: "all", label: `${t("accounts.tabs.all")} ${all.length}` },
            { value: "active", label: `${t("accounts.tabs.active")} ${all.filter((a) => a.active).length}` },
          ]}
        />
        <div className="ml-auto">
          <SearchInput
            value={search}
            label={t("accounts.search")}
            width={220}
            onChange={(value) => {
              setSearch(value);
              setPage(1);
            }}
          />
        </div>
        <RefreshButton label={t("accounts.refresh")} onClick={() => void list.refetch()} />
      </div>

      {list.isPending ? (
        <p className={dimText}>{t("accounts.states.loading")}</p>
      ) : list.isError ? (
        <QueryErrorPanel error={list.error} label={t("accounts.states.errorLabel")} onRetry={() => void list.refetch()} />
      ) : all.length === 0 ? (
        <div className="card p-8 gap-3 flex flex-col items-center text-center" data-testid="accounts-empty">
          <Icon name="book" size={28} />
          <p className={dimText}>{t("accounts.states.empty")}</p>
          {seedButton}
        </div>
      ) : rows.length === 0 ? (
        <p className={`${dimText} p-4 text-center`} data-testid="accounts-no-results">
          {t("accounts.states.emptyFiltered")}
        </p>
      ) : (
        <div className="card p-0 overflow-x-auto">
          <table className={`${tableClass} table-fixed min-w-[700px]`} data-testid="accounts-table">
            <colgroup>
              <col className="w-[110px]" />
              <col />
              <col className="w-[210px] max-[1200px]:w-[170px]" />
              <col className="w-[110px]" />
              <col className="w-[70px]" />
              <col className="w-[90px]" />
            </colgroup>
            <thead>
              <tr>
                <th className={thClass}>{t("accounts.table.code")}</th>
                <th className={thClass}>{t("accounts.table.name")}</th>
                <th className={thClass}>{t("accounts.table.class")}</th>
                <th className={thClass}>{t("accounts.table.parent")}</th>
                <th className={`${thClass} text-center`}>{t("accounts.table.active")}</th>
                <th className={thClass} aria-label={t("accounts.table.actions")} />
              </tr>
            </thead>
            <tbody>
              {pageRows.map((a, i) => (
                <AccountRows
                  key={a.id}
                  account={a}
                  group={startsGroup(pageRows, i) ? classText(a.accountClass) : null}
                  classText={classText(a.accountClass)}
                  switching={toggle.isPending}
                  deleting={remove.isPending}
                  onToggle={() => toggle.mutate(a)}
                  onEdit={() => setModal({ kind: "edit", account: a })}
                  onDelete={() => void askDelete(a)}
                />
              ))}
            </tbody>
          </table>
          <div className="px-3 py-2 gap-2 flex items-center flex-wrap text-[12.5px] text-(--text-dim)" data-testid="accounts-pager">
            <span className="flex-1">
              {t("accounts.pager.showing")} {view.first}–{view.last} {t("accounts.pager.of")} {rows.length} {t("accounts.pager.accounts")}
            </span>
            <CompactPageButtons view={view} onPage={setPage} prevLabel={t("accounts.pager.prevPage")} nextLabel={t("accounts.pager.nextPage")} />
          </div>
        </div>
      )}

      {modal.kind !== "closed" && (
        <AccountDialog
          companyId={companyId}
          account={modal.kind === "edit" ? modal.account : null}
          onClose={() => setModal({ kind: "closed" })}
          onSaved={refreshAll}
        />
      )}
    </section>
  );
}

function AccountRows(props: {
  account: Account;
  group: string | null;
  classText: string;
  switching: boolean;
  deleting: boolean;
  onToggle: () => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  const { t } = useTranslation();
  const a = props.account;
  return (
    <>
      {props.group !== null && (
        <tr data-testid="class-group">
          <td colSpan={6} className={`${tdClass} py-1.5 bg-(--accent-soft) text-[12px] font-semibold text-(--text-muted)`}>
            {props.group}
          </td>
        </tr>
      )}
      <tr data-testid="account-row" data-code={a.accountCode}>
        <td className={`${tdClass} mono font-semibold break-all`}>{a.accountCode}</td>
        <td className={`${tdClass} wrap-anywhere`}>{a.accountName}</td>
        <td className={`${tdClass} text-[12px] text-(--text-muted)`}>{a.accountClass === null ? "—" : props.classText}</td>
        <td className={`${tdClass} mono break-all`}>{a.parentCode ?? "—"}</td>
        <td className={`${tdClass} text-center`}>
          <span className={props.switching ? "opacity-50" : undefined}>
            <Switch on={a.active} label={a.active ? t("accounts.row.deactivate") : t("accounts.row.activate")} disabled={props.switching} onToggle={props.onToggle} />
          </span>
        </td>
        <td className={`${tdClass} whitespace-nowrap`}>
          <span className="gap-0.5 inline-flex">
            <IconButton small label={t("accounts.row.edit")} onClick={props.onEdit}>
              <Icon name="pen" size={14} />
            </IconButton>
            <IconButton small label={t("accounts.row.delete")} disabled={props.deleting} className="text-(--danger)" onClick={props.onDelete}>
              <Trash2 size={14} strokeWidth={1.75} aria-hidden="true" />
            </IconButton>
          </span>
        </td>
      </tr>
    </>
  );
}
