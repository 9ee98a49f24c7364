// The capital-goods register of the active company (art. 305 of the Fiscal Code): the
// goods with their deducted VAT, the yearly adjustments of one good in a panel under its
// row, the dialog that records an adjustment (posted to the ledger with it) and the one
// that adds a good. Deleting a good takes its adjustments and their notes, after a
// confirmation.

import { Fragment, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { DataTable } from "../../components/kit";
import { IconButton, MessagePage } from "../../components/ListParts";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { Chip } from "../../components/parts";
import { capitalGoodsApi } from "../../lib/api";
import { formatMoney, signedMoney } from "../../lib/format";
import { useAppStore } from "../../lib/store";
import { amountColour } from "../../components/register/parts";
import { RegisterPage, RegisterTable, useConfirmedDelete } from "../../components/register/register";
import { yearlySlice } from "./capitalGoodRules";
import { RecordAdjustment, CreateGood } from "./CapitalGoodForms";
import { useCapitalGoodAdjustments, useCapitalGoods, useCapitalGoodsRefresh } from "../../lib/queries/capitalGoods";

export type CapitalGood = {
  id: string;
  companyId: string;
  assetId: string | null;
  description: string;
  kind: string;
  acquisitionDate: string;
  baseValue: string;
  vatDeducted: string;
  adjustmentYears: number;
  initialDeductionPct: number;
  status: string;
  disposedDate: string | null;
  notes: string | null;
  createdAt: number;
  updatedAt: number;
};

export type CapitalGoodAdjustment = {
  id: string;
  companyId: string;
  capitalGoodId: string;
  year: number;
  newDeductionPct: number;
  adjustmentAmount: string;
  period: string;
  posted: boolean;
  notes: string | null;
  createdAt: number;
};


export function CapitalGoodsPage() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) return <MessagePage testId="capital-goods" title={t("capitalGoods.shortTitle")} text={t("capitalGoods.selectCompany")} />;
  return <GoodsList companyId={companyId} />;
}

function GoodsList({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const [creating, setCreating] = useState(false);
  const [open, setOpen] = useState<string | null>(null);
  const list = useCapitalGoods<CapitalGood>(companyId);
  const rows = list.data ?? [];

  const refreshGoods = useCapitalGoodsRefresh();
  const remove = useConfirmedDelete<CapitalGood>({
    remove: (id) => capitalGoodsApi.delete(id, companyId),
    refresh: () => refreshGoods.goods(companyId),
    confirmTitle: t("capitalGoods.confirm.deleteTitle"),
    confirmMessage: (g) => t("capitalGoods.confirm.deleteMsg", { description: g.description, interpolation: { escapeValue: false } }),
    deleted: t("capitalGoods.notify.deleted"),
    deleteError: t("capitalGoods.notify.deleteError"),
    onDeleted: (id) => {
      if (open === id) setOpen(null);
    },
  });

  return (
    <RegisterPage
      testId="capital-goods"
      title={t("capitalGoods.title")}
      sub={t("capitalGoods.sub", { count: rows.length })}
      tools={
        <button type="button" className="btn primary" onClick={() => setCreating(true)}>
          <Icon name="plus" />
          {t("capitalGoods.add")}
        </button>
      }
    >
      <RegisterTable
        query={list}
        loading={t("capitalGoods.loading")}
        errorLabel={t("capitalGoods.errorLabel")}
        onRetry={() => void list.refetch()}
        tableClass="w-full border-collapse min-w-[760px]"
        testId="capital-goods-table"
        columns={7}
        head={
          <>
            <th className={th}>{t("capitalGoods.table.description")}</th>
            <th className={th}>{t("capitalGoods.table.kind")}</th>
            <th className={th}>{t("capitalGoods.table.acquisition")}</th>
            <th className={thNum}>{t("capitalGoods.table.vatDeducted")}</th>
            <th className={thNum}>{t("capitalGoods.table.initialPct")}</th>
            <th className={th}>{t("capitalGoods.table.status")}</th>
            <th className={`${th} w-[50px]`} />
          </>
        }
        empty={rows.length === 0 ? { testId: "capital-goods-empty", icon: "building", title: t("capitalGoods.empty.title"), hint: t("capitalGoods.empty.hint") } : null}
      >
        {rows.map((g) => (
          <Fragment key={g.id}>
            <tr data-testid="capital-good-row">
              <td className={td}>
                <button
                  type="button"
                  className="p-0 gap-1 inline-flex items-center bg-transparent border-0 cursor-pointer font-semibold text-(--text)"
                  title={t("capitalGoods.row.viewAdjustments")}
                  aria-expanded={open === g.id}
                  onClick={() => setOpen(open === g.id ? null : g.id)}
                >
                  <Icon name={open === g.id ? "chevD" : "chevR"} size={14} />
                  {g.description}
                </button>
              </td>
              <td className={td}>
                <Chip kind="sent">{g.kind === "immovable" ? t("capitalGoods.kind.immovable") : t("capitalGoods.kind.movable")}</Chip>
              </td>
              <td className={td}>{g.acquisitionDate}</td>
              <td className={`${td} ${numCell} font-semibold`}>{formatMoney(g.vatDeducted)}</td>
              <td className={`${td} ${numCell}`}>{g.initialDeductionPct}%</td>
              <td className={td}>
                {g.status === "disposed" ? <span className="chip">{t("capitalGoods.status.disposed")}</span> : <Chip kind="sent">{t("capitalGoods.status.active")}</Chip>}
              </td>
              <td className={`${td} text-right`}>
                <IconButton small className="text-(--danger)" label={t("capitalGoods.row.delete")} disabled={remove.pending} onClick={() => void remove.ask(g)}>
                  <Icon name="xMark" size={14} />
                </IconButton>
              </td>
            </tr>
            {open === g.id && (
              <tr>
                <td colSpan={7} className="p-0 border-b border-b-(--border) bg-(--surface-2,transparent)">
                  <AdjustmentsPanel companyId={companyId} good={g} />
                </td>
              </tr>
            )}
          </Fragment>
        ))}
      </RegisterTable>
      {creating && <CreateGood companyId={companyId} onClose={() => setCreating(false)} />}
    </RegisterPage>
  );
}

function AdjustmentsPanel({ companyId, good }: { companyId: string; good: CapitalGood }) {
  const { t } = useTranslation();
  const [recording, setRecording] = useState(false);
  const list = useCapitalGoodAdjustments<CapitalGoodAdjustment>(companyId, good.id);
  const rows = list.data ?? [];
  return (
    <div className="px-6 py-3 gap-2 flex flex-col" data-testid="cg-adjustments">
      <div className="gap-3 flex items-center">
        <div className="flex-1 text-[12.5px] text-(--text-dim)">
          {t("capitalGoods.panel.meta", {
            vat: formatMoney(good.vatDeducted),
            years: good.adjustmentYears,
            slice: formatMoney(yearlySlice(good.vatDeducted, good.adjustmentYears)),
          })}
        </div>
        <button type="button" className="btn" onClick={() => setRecording(true)}>
          <Icon name="plus" />
          {t("capitalGoods.panel.record")}
        </button>
      </div>
      <DataTable<CapitalGoodAdjustment>
        rows={rows}
        columns={[
          { key: "year", header: t("capitalGoods.panel.table.year"), cell: (a) => `${a.year}/${good.adjustmentYears}`, sortValue: (a) => a.year },
          { key: "pct", header: t("capitalGoods.panel.table.newPct"), align: "right", cell: (a) => `${a.newDeductionPct}%` },
          {
            key: "amount",
            header: t("capitalGoods.panel.table.adjustment"),
            align: "right",
            className: "font-semibold",
            cell: (a) => <span style={{ color: amountColour(a.adjustmentAmount) }}>{signedMoney(a.adjustmentAmount)}</span>,
          },
          { key: "period", header: t("capitalGoods.panel.table.period"), cell: (a) => a.period, sortValue: (a) => a.period },
          { key: "gl", header: t("capitalGoods.panel.table.gl"), cell: (a) => (a.posted ? <Chip kind="paid">{t("capitalGoods.panel.posted")}</Chip> : <span className="chip">—</span>) },
        ]}
        rowKey={(a) => a.id}
        rowTestId={() => "cg-adjustment-row"}
        query={list}
        loading={t("capitalGoods.loading")}
        errorLabel={t("capitalGoods.errorLabel")}
        empty={t("capitalGoods.panel.none")}
        look="dim"
        emptyPadding={0}
      />
      {recording && <RecordAdjustment companyId={companyId} good={good} onClose={() => setRecording(false)} />}
    </div>
  );
}
