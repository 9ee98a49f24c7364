// The chart of accounts of the active company: seeded from the standard chart, searched,
// grouped by class and paged on the client, edited in a dialog, switched on and off in place.

import { useMutation } from "@tanstack/react-query";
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
import { Switch, Tabs, dimText, tableClass, thClass } from "../../components/parts";
import { DataTable, type Column, type GroupLine, type RowGroup } from "../../components/kit";
import { AccountDialog } from "./AccountDialog";
import { classLabel, PAGE_SIZE, pageView, startsGroup, toggleInput, visibleAccounts, type Tab } from "./accountRules";
import { useAccounts, useLedgerRefresh } from "../../lib/queries/ledger";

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

  const list = useAccounts(companyId);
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
  const columns: Column<Account>[] = [
    { key: "code", header: t("accounts.table.code"), headClassName: "w-[110px]", className: "mono font-semibold break-all", cell: (a) => a.accountCode },
    { key: "name", header: t("accounts.table.name"), className: "wrap-anywhere", cell: (a) => a.accountName },
    {
      key: "class",
      header: t("accounts.table.class"),
      headClassName: "w-[210px] max-[1200px]:w-[170px]",
      className: "text-[12px] text-(--text-muted)",
      cell: (a) => (a.accountClass === null ? "—" : classText(a.accountClass)),
    },
    { key: "parent", header: t("accounts.table.parent"), headClassName: "w-[110px]", className: "mono break-all", cell: (a) => a.parentCode ?? "—" },
    {
      key: "active",
      header: t("accounts.table.active"),
      align: "center",
      headClassName: "w-[70px]",
      cell: (a) => (
        <span className={toggle.isPending ? "opacity-50" : undefined}>
          <Switch on={a.active} label={a.active ? t("accounts.row.deactivate") : t("accounts.row.activate")} disabled={toggle.isPending} onToggle={() => toggle.mutate(a)} />
        </span>
      ),
    },
    {
      key: "actions",
      header: null,
      headLabel: t("accounts.table.actions"),
      headClassName: "w-[90px]",
      className: "whitespace-nowrap",
      cell: (a) => (
        <span className="gap-0.5 inline-flex">
          <IconButton small label={t("accounts.row.edit")} onClick={() => setModal({ kind: "edit", account: a })}>
            <Icon name="pen" size={14} />
          </IconButton>
          <IconButton small label={t("accounts.row.delete")} disabled={remove.isPending} className="text-(--danger)" onClick={() => void askDelete(a)}>
            <Trash2 size={14} strokeWidth={1.75} aria-hidden="true" />
          </IconButton>
        </span>
      ),
    },
  ];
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
          <DataTable
            groups={classGroups(pageRows, classText)}
            columns={columns}
            rowKey={(a) => a.id}
            rowTestId={() => "account-row"}
            rowData={(a) => ({ code: a.accountCode })}
            className={`${tableClass} table-fixed min-w-[700px]`}
            headClass={thClass}
            testId="accounts-table"
            after={
              <div className="px-3 py-2 gap-2 flex items-center flex-wrap text-[12.5px] text-(--text-dim)" data-testid="accounts-pager">
                <span className="flex-1">
                  {t("accounts.pager.showing")} {view.first}–{view.last} {t("accounts.pager.of")} {rows.length} {t("accounts.pager.accounts")}
                </span>
                <CompactPageButtons view={view} onPage={setPage} prevLabel={t("accounts.pager.prevPage")} nextLabel={t("accounts.pager.nextPage")} />
              </div>
            }
          />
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

const GROUP_CELL = "py-1.5 bg-(--accent-soft) text-[12px] font-semibold text-(--text-muted)";

/** The page's rows in runs of one class, each under its class's heading line. */
function classGroups(rows: readonly Account[], classText: (accountClass: number | null) => string): RowGroup<Account>[] {
  const groups: { key: string; heading: GroupLine; rows: Account[] }[] = [];
  rows.forEach((a, i) => {
    if (startsGroup(rows, i)) groups.push({ key: `${a.accountClass ?? "none"}-${i}`, heading: { label: classText(a.accountClass), testId: "class-group", cellClassName: GROUP_CELL }, rows: [] });
    groups[groups.length - 1].rows.push(a);
  });
  return groups;
}
