// The dividend register of the active company: a distribution recorded with its withholding
// tax and its journal, the beneficiary completed later, a distribution deleted with its
// journal after a confirmation, and the two annual declarations: D205 (residents, checked by
// ANAF's validator, with an export that overrides it) and D207 (non-residents, written
// without a validation, which the toast says).

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton, MessagePage } from "../../components/ListParts";
import { DataTable, type Column } from "../../components/kit";
import { Card } from "../../components/parts";
import { api } from "../../lib/api";
import type { Dividend } from "../../lib/api/payroll";
import { formatDate, formatMoney } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useCompanyName } from "../../lib/queries/companies";
import { useDividends, useDividendsRefresh } from "../../lib/queries/dividends";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { distributionCount, nonResidentCount } from "./dividendRules";
import { D205Card, D207Card } from "./DividendDeclarations";
import { CreateCard, EditorCard } from "./DividendForms";

export function DividendsPage() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) return <MessagePage testId="dividends" title={t("dividends.title")} text={t("dividends.selectCompany")} />;
  return <Dividends companyId={companyId} />;
}

function Dividends({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const list = useDividends(companyId);
  const rows = list.data ?? [];
  const legalName = useCompanyName(companyId);
  const nonResidents = nonResidentCount(rows);
  const [editing, setEditing] = useState<Dividend | null>(null);

  return (
    <section className="page gap-4 flex flex-col" data-testid="dividends">
      <header>
        <h2 className="page-title">{t("dividends.title")}</h2>
        <p className="mx-0 mt-1 mb-0 text-(--text-dim) text-[13px]" data-testid="dividends-count">
          {distributionCount(rows.length)}
          {legalName ? ` · ${legalName}` : ""}
        </p>
      </header>
      <CreateCard companyId={companyId} />
      <D205Card companyId={companyId} nonResidents={nonResidents} />
      {nonResidents > 0 && <D207Card companyId={companyId} />}
      {editing && <EditorCard key={editing.id} companyId={companyId} dividend={editing} onClose={() => setEditing(null)} />}
      <ListCard companyId={companyId} rows={rows} onEdit={setEditing} />
    </section>
  );
}

function ListCard({ companyId, rows, onEdit }: { companyId: string; rows: Dividend[]; onEdit: (d: Dividend) => void }) {
  const { t } = useTranslation();
  const refresh = useDividendsRefresh();
  const remove = useMutation({
    mutationFn: (id: string) => api.dividends.delete(id, companyId),
    onSuccess: refresh,
    onError: (e) => notify.error(errorText(e, t("dividends.deleteFailed"))),
  });
  const askDelete = async (d: Dividend) => {
    if (await confirmAction(t("dividends.confirmDelete"))) remove.mutate(d.id);
  };
  const money = (key: string, header: string, amount: (d: Dividend) => string): Column<Dividend> => ({
    key,
    header,
    align: "right",
    cell: (d) => formatMoney(amount(d)),
  });
  const columns: Column<Dividend>[] = [
    {
      key: "shareholder",
      header: t("dividends.col.shareholder"),
      cell: (d) => (
        <>
          {d.shareholder || "—"}
          {!d.beneficiaryResident && (
            <span className="ml-2 chip text-(--danger)" title={t("dividends.col.nonResidentTitle")}>
              {t("dividends.col.nonResident")}
            </span>
          )}
        </>
      ),
    },
    { key: "distribution", header: t("dividends.col.distribution"), headClassName: "w-[150px]", cell: (d) => formatDate(d.distributionDate) },
    money("gross", t("dividends.col.gross"), (d) => d.grossAmount),
    money("tax", t("dividends.col.tax"), (d) => d.taxAmount),
    money("net", t("dividends.col.net"), (d) => d.netAmount),
    { key: "rate", header: t("dividends.col.rate"), headClassName: "w-[70px]", cell: (d) => `${d.taxRate}%` },
    { key: "deadline", header: t("dividends.col.deadline"), headClassName: "w-[120px]", cell: (d) => formatDate(d.taxDeadline) },
    {
      key: "actions",
      header: "",
      align: "right",
      className: "whitespace-nowrap",
      cell: (d) => (
        <>
          <IconButton small label={t("dividends.edit")} onClick={() => onEdit(d)}>
            <Icon name="pen" size={14} />
          </IconButton>
          <IconButton small className="text-(--danger)" label={t("dividends.delete")} disabled={remove.isPending} onClick={() => void askDelete(d)}>
            <Icon name="trash" size={14} />
          </IconButton>
        </>
      ),
    },
  ];
  return (
    <Card title="Distribuiri" testId="dividends-list">
      <DataTable
        rows={rows}
        columns={columns}
        rowKey={(d) => d.id}
        rowTestId={() => "dividend-row"}
        empty={
          <div className="p-2.5 text-center" data-testid="dividends-empty">
            <b>Nicio distribuire de dividende.</b>
            <div className="text-(--text-dim) text-[12px]">Completați formularul pentru a repartiza dividende.</div>
          </div>
        }
      />
    </Card>
  );
}
