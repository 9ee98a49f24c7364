// The contracts of the active company: five tabs, a search, the status moves the
// table allows, a form in a dialog, a delete that asks for a second click, and the
// templates linked to a contract fetched when asked for.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { ListHead, MessagePage } from "../../components/ListParts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import { formatDate, localToday } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useContracts, useContractsRefresh, useContractTemplates } from "../../lib/queries/sales";
import { useAppStore } from "../../lib/store";
import { DataTable, type Column } from "../../components/kit";
import { Tabs, dimText } from "../../components/parts";
import { contractCount, filterContracts, nextStatuses, TABS, type Contract, type Tab } from "./contractRules";
import { ContractDialog } from "./ContractDialog";

type Linked = { id: string; templateName: string; nextIssueDate: string; active: boolean };

export const call = api as unknown as {
  contracts: {
    create: (args: Record<string, unknown>) => Promise<Contract>;
    update: (args: Record<string, unknown>) => Promise<null>;
    setStatus: (id: string, companyId: string, status: string) => Promise<null>;
    delete: (id: string, companyId: string) => Promise<null>;
  };
};

export const today = localToday;

export function ContractsScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) return <MessagePage testId="contracts-page" title={t("contracts.title")} text={t("contracts.noCompany")} />;
  return <Contracts companyId={companyId} />;
}

function Contracts({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const refresh = useContractsRefresh();
  const [tab, setTab] = useState<Tab>("all");
  const [search, setSearch] = useState("");
  const [editing, setEditing] = useState<{ contract: Contract | null } | null>(null);
  const [armed, setArmed] = useState<string | null>(null);
  const [open, setOpen] = useState<string | null>(null);
  const list = useContracts<Contract>(companyId);
  const failed = (e: unknown) => notify.error(errorText(e));
  const status = useMutation({
    mutationFn: (v: { id: string; status: string }) => call.contracts.setStatus(v.id, companyId, v.status),
    onSuccess: () => (notify.success(t("contracts.statusChanged")), refresh()),
    onError: failed,
  });
  const remove = useMutation({
    mutationFn: (id: string) => call.contracts.delete(id, companyId),
    onSuccess: () => (setArmed(null), notify.success(t("contracts.deleted")), refresh()),
    onError: failed,
  });

  if (list.isError) return <QueryErrorPanel error={list.error} onRetry={() => void list.refetch()} />;
  const all = list.data ?? [];
  const shown = filterContracts(all, tab, search);
  const busy = status.isPending || remove.isPending;
  const columns: Column<Contract>[] = [
    { key: "number", header: t("contracts.fields.number"), cell: (c) => c.number ?? "—" },
    { key: "title", header: t("contracts.fields.title"), cell: (c) => c.title },
    {
      key: "period",
      header: t("contracts.fields.period"),
      cell: (c) => (
        <>
          {formatDate(c.startDate) || c.startDate} – {c.endDate && c.endDate.trim() !== "" ? formatDate(c.endDate) || c.endDate : t("contracts.openEnded")}
        </>
      ),
    },
    { key: "value", header: t("contracts.fields.value"), cell: (c) => (c.value ? `${c.value} ${c.currency}` : "—") },
    {
      key: "status",
      header: t("contracts.fields.status"),
      cellTestId: "contract-status",
      cell: (c) => t(`contracts.status.${c.status}`, { defaultValue: c.status }),
    },
    {
      key: "actions",
      header: null,
      headLabel: t("contracts.actions.edit"),
      // The buttons wrap rather than push the table past a 1024 px window.
      cell: (c) => (
        <div className="gap-1 flex flex-wrap">
          {nextStatuses(c.status).map((s) => (
            <button key={s} type="button" className="btn btn-sm" disabled={busy} onClick={() => status.mutate({ id: c.id, status: s })}>
              {t(`contracts.actions.${s}`)}
            </button>
          ))}
          <button type="button" className="btn btn-sm" onClick={() => setEditing({ contract: c })}>{t("contracts.actions.edit")}</button>
          <button type="button" className="btn btn-sm" onClick={() => setOpen(open === c.id ? null : c.id)} aria-expanded={open === c.id}>
            {t("contracts.actions.linked")}
          </button>
          <button
            type="button"
            className={`btn btn-sm ${armed === c.id ? "btn-danger" : ""}`}
            disabled={busy}
            onClick={() => (armed === c.id ? remove.mutate(c.id) : setArmed(c.id))}
          >
            {armed === c.id ? t("contracts.actions.confirmDelete") : t("contracts.actions.delete")}
          </button>
        </div>
      ),
    },
  ];
  return (
    <section className="page" data-testid="contracts-page">
      <ListHead title={t("contracts.title")} subtitle={<p className={dimText}>{contractCount(shown.length)}</p>}>
        <button type="button" className="btn primary" onClick={() => setEditing({ contract: null })}>
          {t("contracts.new")}
        </button>
      </ListHead>
      <p className={dimText}>{t("contracts.informative")}</p>
      <div className="gap-3 my-3 flex items-center flex-wrap">
        <Tabs value={tab} onChange={setTab} label={t("contracts.title")} options={TABS.map((v) => ({ value: v, label: t(`contracts.tabs.${v}`) }))} />
        <input className="input" type="search" aria-label={t("contracts.search")} placeholder={t("contracts.search")} value={search} onChange={(e) => setSearch(e.target.value)} />
      </div>
      {list.isPending ? (
        <p className={dimText}>{t("shared.common.loading")}</p>
      ) : shown.length === 0 ? (
        <p className={dimText} data-testid="contracts-empty">{t("contracts.empty")}</p>
      ) : (
        <DataTable
          rows={shown}
          columns={columns}
          rowKey={(c) => c.id}
          rowTestId={() => "contract-row"}
          rowData={(c) => ({ id: c.id })}
          rowDetail={(c) => (open === c.id ? <LinkedTemplates contractId={c.id} companyId={companyId} /> : null)}
        />
      )}
      {editing && (
        <ContractDialog
          companyId={companyId}
          contract={editing.contract}
          onClose={() => setEditing(null)}
          onSaved={() => (setEditing(null), refresh())}
        />
      )}
    </section>
  );
}


function LinkedTemplates({ contractId, companyId }: { contractId: string; companyId: string }) {
  const { t } = useTranslation();
  const q = useContractTemplates<Linked>(companyId, contractId);
  if (q.isPending) return <p className={dimText}>{t("shared.common.loading")}</p>;
  if (q.isError) return <p className={dimText}>{errorText(q.error)}</p>;
  if (q.data.length === 0) return <p className={dimText} data-testid="linked-empty">{t("contracts.linkedEmpty")}</p>;
  return (
    <ul data-testid="linked-list">
      {q.data.map((r) => (
        <li key={r.id}>
          {r.templateName} · {formatDate(r.nextIssueDate) || r.nextIssueDate} · {r.active ? t("contracts.linkedActive") : t("contracts.linkedPaused")}
        </li>
      ))}
    </ul>
  );
}
