// The manual-journal tab: the month's notes, their deletion, and the dialog that records a
// new balanced note.

import { useMutation } from "@tanstack/react-query";
import { Trash2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { numCell } from "../../components/DocumentParts";
import { DataTable, type Column } from "../../components/kit";
import { IconButton } from "../../components/ListParts";
import { api } from "../../lib/api";
import type { ManualJournal } from "../../lib/api/types";
import { formatMoney } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { dimText } from "../../components/parts";
import { Dash, table, type TabProps } from "./bits";
import { useAccounts, useLedgerRefresh, useManualJournals } from "../../lib/queries/ledger";
import { glDate } from "./ledgerRules";
import { ManualJournalDialog } from "./ManualJournalDialog";

export function ManualJournalsTab(props: TabProps) {
  const { t } = useTranslation();
  const { companyId } = props;
  const refreshLedger = useLedgerRefresh();
  const [dialog, setDialog] = useState(false);
  const journals = useManualJournals(props, t("gl.notify.ncListError"));
  // A failed load of the accounts leaves the dialog's list empty, without a word.
  const accounts = useAccounts(companyId, { retry: false });

  const remove = useMutation({
    mutationFn: (j: ManualJournal) => api.gl.deleteManualJournal(companyId, j.sourceId),
    onSuccess: () => {
      notify.success(t("gl.nc.deleteOk"));
      props.onPosted();
    },
    onError: (error) => notify.error(errorText(error, t("gl.nc.deleteError"))),
  });

  async function askDelete(j: ManualJournal) {
    const ok = await confirmAction(t("gl.nc.deleteConfirm", { date: glDate(j.date) }), { kind: "warning" });
    if (ok) remove.mutate(j);
  }

  const list = journals.data ?? [];
  const columns: Column<ManualJournal>[] = [
    { key: "date", header: t("gl.nc.th.date"), className: "whitespace-nowrap", cell: (j) => glDate(j.date) },
    { key: "description", header: t("gl.nc.th.description"), className: "min-w-[120px]", cell: (j) => j.description || <Dash /> },
    {
      key: "accounts",
      header: t("gl.nc.th.accounts"),
      cell: (j) =>
        j.lines.map((l, i) => (
          <span key={i}>
            {i > 0 && " · "}
            <span className="mono">{l.accountCode}</span>
            {l.accountName && <span className="ml-1 text-[11.5px] text-(--text-dim)">{l.accountName}</span>}
          </span>
        )),
    },
    { key: "debit", header: t("gl.nc.th.debit"), align: "right", className: numCell, cell: (j) => formatMoney(j.totalDebit) },
    { key: "credit", header: t("gl.nc.th.credit"), align: "right", className: numCell, cell: (j) => formatMoney(j.totalCredit) },
    {
      key: "actions",
      header: "",
      headLabel: t("gl.nc.th.actions"),
      headClassName: "w-[1px]",
      cell: (j) => (
        <IconButton
          small
          label={t("gl.nc.deleteConfirm", { date: glDate(j.date) })}
          disabled={remove.isPending}
          className="text-(--danger)"
          onClick={() => void askDelete(j)}
        >
          <Trash2 size={14} strokeWidth={1.75} aria-hidden="true" />
        </IconButton>
      ),
    },
  ];
  return (
    <div className="gap-3 flex flex-col" data-testid="tab-nc">
      <div className="gap-2 flex items-center flex-wrap">
        <h3 className="m-0 text-[15px] font-semibold flex-1">
          {t("gl.nc.tabLabel")} — {props.period}
        </h3>
        <button
          type="button"
          className="btn primary"
          onClick={() => {
            void refreshLedger.accountsOf(companyId);
            setDialog(true);
          }}
        >
          <Icon name="plus" size={14} /> {t("gl.nc.newBtn")}
        </button>
      </div>
      {journals.isPending && journals.fetchStatus !== "idle" ? (
        <p className={`${dimText} p-4`}>{t("gl.nc.loading")}</p>
      ) : !journals.data ? null : list.length === 0 ? (
        <div className="card p-6 text-center" data-testid="nc-empty">
          <p className={dimText}>{t("gl.nc.empty")}</p>
        </div>
      ) : (
        <div className="card p-0 overflow-x-auto">
          <DataTable rows={list} columns={columns} rowKey={(j) => j.sourceId} rowTestId={() => "nc-row"} className={table} testId="nc-table" />
        </div>
      )}
      {dialog && (
        <ManualJournalDialog
          companyId={companyId}
          accounts={accounts.data ?? []}
          onClose={() => setDialog(false)}
          onSaved={() => {
            notify.success(t("gl.nc.createOk"));
            props.onPosted();
          }}
        />
      )}
    </div>
  );
}
