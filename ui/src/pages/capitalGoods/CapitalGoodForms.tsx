// The capital goods' forms: a new good and an adjustment recorded for one of its years.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { NumberInput } from "../../components/NumberInput";
import { capitalGoodsApi } from "../../lib/api";
import { localToday, signedMoney } from "../../lib/format";
import { amountColour, currentMonth, fieldLabel, MonthField, RequiredField } from "../../components/register/parts";
import { RecordDialog, useDialogSave } from "../../components/register/register";
import { percentOr, previewAdjustment } from "./capitalGoodRules";
import type { CapitalGood } from "./CapitalGoodsPage";
import { useCapitalGoodsRefresh } from "../../lib/queries/capitalGoods";

export function RecordAdjustment({ companyId, good, onClose }: { companyId: string; good: CapitalGood; onClose: () => void }) {
  const { t } = useTranslation();
  const [year, setYear] = useState("2");
  const [pct, setPct] = useState<string | null>("0");
  const [period, setPeriod] = useState(currentMonth);
  const yearNo = Number.parseInt(year, 10);
  const newPct = percentOr(pct, 0);
  const preview = previewAdjustment(good.vatDeducted, good.adjustmentYears, good.initialDeductionPct, newPct);

  const refreshGoods = useCapitalGoodsRefresh();
  const save = useDialogSave({
    save: (input) => capitalGoodsApi.recordAdjustment(input),
    refresh: () => refreshGoods.adjustments(good.id),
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
        <MonthField label={t("capitalGoods.recordModal.period")} value={period} onChange={setPeriod} />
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

export function CreateGood({ companyId, onClose }: { companyId: string; onClose: () => void }) {
  const { t } = useTranslation();
  const [description, setDescription] = useState("");
  const [kind, setKind] = useState<"immovable" | "movable">("immovable");
  const [date, setDate] = useState(() => localToday());
  const [base, setBase] = useState<string | null>("");
  const [vat, setVat] = useState<string | null>("");
  const [pct, setPct] = useState<string | null>("100");
  const [tried, setTried] = useState(false);

  const refreshGoods = useCapitalGoodsRefresh();
  const save = useDialogSave({
    save: (input) => capitalGoodsApi.create(input),
    refresh: () => refreshGoods.goods(companyId),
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
        <RequiredField label={t("capitalGoods.createModal.description")} wide>
          <input className="input" value={description} placeholder={t("capitalGoods.createModal.descriptionPh")} aria-label={t("capitalGoods.createModal.description")} onChange={(e) => setDescription(e.target.value)} />
        </RequiredField>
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
        <RequiredField label={t("capitalGoods.createModal.vatDeducted")}>
          <NumberInput className="input text-right" inputMode="decimal" value={vat} minDecimals={2} allowNegative={false} showError={tried} placeholder="210000.00" aria-label={t("capitalGoods.createModal.vatDeducted")} onChange={setVat} />
        </RequiredField>
        <label className={fieldLabel}>
          <span>{t("capitalGoods.createModal.initialPct")}</span>
          <NumberInput className="input text-right" inputMode="decimal" value={pct} allowNegative={false} showError={tried} aria-label={t("capitalGoods.createModal.initialPct")} onChange={setPct} />
        </label>
      </div>
    </RecordDialog>
  );
}
