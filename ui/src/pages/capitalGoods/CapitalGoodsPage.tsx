// The capital-goods register of the active company (art. 305 of the Fiscal Code): the
// goods with their deducted VAT, the yearly adjustments of one good in a panel under its
// row, the dialog that records an adjustment (posted to the ledger with it) and the one
// that adds a good. Deleting a good takes its adjustments and their notes, after a
// confirmation.

import { useQuery } from "@tanstack/react-query";
import { Fragment, useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { IconButton, MessagePage } from "../../components/ListParts";
import { NumberInput } from "../../components/NumberInput";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { Chip } from "../../components/parts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { capitalGoodsApi } from "../../lib/api";
import { formatMoney, localToday, signedMoney } from "../../lib/format";
import { useAppStore } from "../../lib/store";
import { amountColour, currentMonth, fieldLabel, Required } from "../periodDocs/parts";
import { RecordDialog, RegisterPage, RegisterTable, useConfirmedDelete, useDialogSave } from "../periodDocs/register";
import { percentOr, previewAdjustment, yearlySlice } from "./capitalGoodRules";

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

const listKey = (companyId: string) => ["capital-goods", companyId];
const adjustmentsKey = (goodId: string) => ["cg-adjustments", goodId];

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
  const list = useQuery({ queryKey: listKey(companyId), queryFn: () => capitalGoodsApi.list(companyId) as Promise<CapitalGood[]> });
  const rows = list.data ?? [];

  const remove = useConfirmedDelete<CapitalGood>({
    remove: (id) => capitalGoodsApi.delete(id, companyId),
    listKey: listKey(companyId),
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
  const list = useQuery({
    queryKey: adjustmentsKey(good.id),
    queryFn: () => capitalGoodsApi.listAdjustments(good.id, companyId) as Promise<CapitalGoodAdjustment[]>,
  });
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
      {list.isPending ? (
        <p className="m-0 text-(--text-dim) text-[13px]">{t("capitalGoods.loading")}</p>
      ) : list.isError ? (
        <QueryErrorPanel error={list.error} label={t("capitalGoods.errorLabel")} />
      ) : rows.length === 0 ? (
        <p className="m-0 text-(--text-dim) text-[13px]">{t("capitalGoods.panel.none")}</p>
      ) : (
        <table className="w-full border-collapse">
          <thead>
            <tr>
              <th className={th}>{t("capitalGoods.panel.table.year")}</th>
              <th className={thNum}>{t("capitalGoods.panel.table.newPct")}</th>
              <th className={thNum}>{t("capitalGoods.panel.table.adjustment")}</th>
              <th className={th}>{t("capitalGoods.panel.table.period")}</th>
              <th className={th}>{t("capitalGoods.panel.table.gl")}</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((a) => (
              <tr key={a.id} data-testid="cg-adjustment-row">
                <td className={td}>
                  {a.year}/{good.adjustmentYears}
                </td>
                <td className={`${td} ${numCell}`}>{a.newDeductionPct}%</td>
                <td className={`${td} ${numCell} font-semibold`} style={{ color: amountColour(a.adjustmentAmount) }}>
                  {signedMoney(a.adjustmentAmount)}
                </td>
                <td className={td}>{a.period}</td>
                <td className={td}>{a.posted ? <Chip kind="paid">{t("capitalGoods.panel.posted")}</Chip> : <span className="chip">—</span>}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
      {recording && <RecordAdjustment companyId={companyId} good={good} onClose={() => setRecording(false)} />}
    </div>
  );
}

function RecordAdjustment({ companyId, good, onClose }: { companyId: string; good: CapitalGood; onClose: () => void }) {
  const { t } = useTranslation();
  const [year, setYear] = useState("2");
  const [pct, setPct] = useState<string | null>("0");
  const [period, setPeriod] = useState(currentMonth);
  const yearNo = Number.parseInt(year, 10);
  const newPct = percentOr(pct, 0);
  const preview = previewAdjustment(good.vatDeducted, good.adjustmentYears, good.initialDeductionPct, newPct);

  const save = useDialogSave({
    save: (input) => capitalGoodsApi.recordAdjustment(input),
    listKey: adjustmentsKey(good.id),
    saved: t("capitalGoods.notify.adjRecorded"),
    saveError: t("capitalGoods.notify.adjError"),
    onClose,
  });
  const ready = yearNo >= 1 && yearNo <= good.adjustmentYears && pct !== null && !save.isPending;
  const submit = () => {
    if (!ready) return;
    save.mutate({ companyId, capitalGoodId: good.id, year: yearNo, newDeductionPct: newPct, period });
  };

  return (
    <RecordDialog
      testId="cg-record-form"
      title={t("capitalGoods.recordModal.title")}
      subtitle={t("capitalGoods.recordModal.subtitle", { description: good.description, years: good.adjustmentYears, pct: good.initialDeductionPct, interpolation: { escapeValue: false } })}
      closeLabel={t("capitalGoods.recordModal.close")}
      width={520}
      onClose={onClose}
      onSubmit={submit}
      pending={save.isPending}
      submitDisabled={!ready}
      cancelLabel={t("capitalGoods.recordModal.cancel")}
      submitLabel={t("capitalGoods.recordModal.submit")}
      busyLabel={t("capitalGoods.recordModal.posting")}
    >
      <div className="gap-3 grid grid-cols-3">
        <label className={fieldLabel}>
          <span>{t("capitalGoods.recordModal.yearLabel", { years: good.adjustmentYears })}</span>
          <input
            className="input text-right"
            inputMode="numeric"
            value={year}
            aria-label={t("capitalGoods.recordModal.yearLabel", { years: good.adjustmentYears })}
            onChange={(e) => setYear(e.target.value.replace(/\D/g, ""))}
          />
        </label>
        <label className={fieldLabel}>
          <span>{t("capitalGoods.recordModal.newPct")}</span>
          <NumberInput className="input text-right" inputMode="decimal" value={pct} allowNegative={false} aria-label={t("capitalGoods.recordModal.newPct")} onChange={setPct} />
        </label>
        <label className={fieldLabel}>
          <span>{t("capitalGoods.recordModal.period")}</span>
          <input type="month" className="input" value={period} aria-label={t("capitalGoods.recordModal.period")} onChange={(e) => setPeriod(e.target.value)} />
        </label>
      </div>
      <div className="p-3 rounded-[8px] border border-(--border)" data-testid="cg-preview">
        <div className="text-[12.5px] text-(--text-dim)">{t("capitalGoods.recordModal.computed", { years: good.adjustmentYears })}</div>
        <div className="text-[22px] font-bold tabular-nums" style={{ color: amountColour(preview) }} data-testid="cg-preview-amount">
          {signedMoney(preview)}
        </div>
        <div className="text-[12.5px] text-(--text-dim)">
          {preview < 0 ? t("capitalGoods.recordModal.clawback") : preview > 0 ? t("capitalGoods.recordModal.extra") : t("capitalGoods.recordModal.noChange")}
        </div>
      </div>
    </RecordDialog>
  );
}

function CreateGood({ companyId, onClose }: { companyId: string; onClose: () => void }) {
  const { t } = useTranslation();
  const [description, setDescription] = useState("");
  const [kind, setKind] = useState<"immovable" | "movable">("immovable");
  const [date, setDate] = useState(() => localToday());
  const [base, setBase] = useState<string | null>("");
  const [vat, setVat] = useState<string | null>("");
  const [pct, setPct] = useState<string | null>("100");
  const [tried, setTried] = useState(false);

  const save = useDialogSave({
    save: (input) => capitalGoodsApi.create(input),
    listKey: listKey(companyId),
    saved: t("capitalGoods.notify.created"),
    saveError: t("capitalGoods.notify.createError"),
    onClose,
  });
  const ready = description.trim() !== "" && vat !== null && vat !== "" && !save.isPending;
  const submit = () => {
    setTried(true);
    if (!ready || base === null || pct === null) return;
    save.mutate({
      companyId,
      description,
      kind,
      acquisitionDate: date,
      baseValue: base === "" ? "0" : base,
      vatDeducted: vat,
      initialDeductionPct: percentOr(pct, 100),
    });
  };

  return (
    <RecordDialog
      testId="cg-create-form"
      title={t("capitalGoods.createModal.title")}
      subtitle={t("capitalGoods.createModal.subtitle")}
      closeLabel={t("capitalGoods.createModal.close")}
      onClose={onClose}
      onSubmit={submit}
      pending={save.isPending}
      submitDisabled={!ready}
      cancelLabel={t("capitalGoods.createModal.cancel")}
      submitLabel={t("capitalGoods.createModal.save")}
      busyLabel={t("capitalGoods.createModal.saving")}
    >
      <div className="gap-3 grid grid-cols-2">
        <label className={`${fieldLabel} col-span-2`}>
          <span>
            {t("capitalGoods.createModal.description")}
            <Required />
          </span>
          <input className="input" value={description} placeholder={t("capitalGoods.createModal.descriptionPh")} aria-label={t("capitalGoods.createModal.description")} onChange={(e) => setDescription(e.target.value)} />
        </label>
        <label className={fieldLabel}>
          <span>{t("capitalGoods.createModal.kind")}</span>
          <select className="input" value={kind} aria-label={t("capitalGoods.createModal.kind")} onChange={(e) => setKind(e.target.value as "immovable" | "movable")}>
            <option value="immovable">{t("capitalGoods.createModal.kindImmovable")}</option>
            <option value="movable">{t("capitalGoods.createModal.kindMovable")}</option>
          </select>
        </label>
        <label className={fieldLabel}>
          <span>{t("capitalGoods.createModal.acquisitionDate")}</span>
          <DateField className="input" value={date} onChange={setDate} aria-label={t("capitalGoods.createModal.acquisitionDate")} />
        </label>
        <label className={fieldLabel}>
          <span>{t("capitalGoods.createModal.baseValue")}</span>
          <NumberInput className="input text-right" inputMode="decimal" value={base} minDecimals={2} allowNegative={false} showError={tried} placeholder="1000000.00" aria-label={t("capitalGoods.createModal.baseValue")} onChange={setBase} />
        </label>
        <label className={fieldLabel}>
          <span>
            {t("capitalGoods.createModal.vatDeducted")}
            <Required />
          </span>
          <NumberInput className="input text-right" inputMode="decimal" value={vat} minDecimals={2} allowNegative={false} showError={tried} placeholder="210000.00" aria-label={t("capitalGoods.createModal.vatDeducted")} onChange={setVat} />
        </label>
        <label className={fieldLabel}>
          <span>{t("capitalGoods.createModal.initialPct")}</span>
          <NumberInput className="input text-right" inputMode="decimal" value={pct} allowNegative={false} showError={tried} aria-label={t("capitalGoods.createModal.initialPct")} onChange={setPct} />
        </label>
      </div>
    </RecordDialog>
  );
}
