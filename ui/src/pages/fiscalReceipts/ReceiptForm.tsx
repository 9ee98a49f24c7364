// The form of a Z report: its number, day, receipt count and takings by payment kind.

import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { api } from "../../lib/api";
import type { FiscalReceipt } from "../../lib/api/fiscalReceiptTypes";
import { formatMoney } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { localToday, wholeOr, zTotal } from "./fiscalRules";
import { listKey } from "./zParts";

export function ReceiptForm({ companyId, receipt, onDone }: { companyId: string; receipt?: FiscalReceipt; onDone: () => void }) {
  const { t } = useTranslation();
  const qc = useQueryClient();
  const [serieCasa, setSerie] = useState(receipt?.serieCasa ?? "CASA1");
  const [nrZ, setNrZ] = useState(String(receipt?.nrZ ?? 1));
  const [reportDate, setDate] = useState(receipt?.reportDate ?? localToday());
  const [nrBonuri, setNrBonuri] = useState(String(receipt?.nrBonuri ?? 0));
  const [numerar, setNumerar] = useState(receipt?.numerar ?? "0.00");
  const [card, setCard] = useState(receipt?.card ?? "0.00");
  const [tichete, setTichete] = useState(receipt?.tichete ?? "0.00");
  const [notes, setNotes] = useState(receipt?.notes ?? "");
  const total = zTotal(numerar, card, tichete);
  const save = useMutation({
    mutationFn: () => {
      const input = {
        serieCasa,
        nrZ: wholeOr(nrZ, 1, 1),
        reportDate,
        nrBonuri: wholeOr(nrBonuri, 0, 0),
        total,
        numerar,
        card,
        tichete,
        notes,
      };
      return receipt ? api.fiscalReceipts.update(receipt.id, companyId, input) : api.fiscalReceipts.create(companyId, input);
    },
    onSuccess: () => {
      void qc.invalidateQueries({ queryKey: listKey(companyId) });
      notify.success(t(receipt ? "fiscalReceipts.notify.updated" : "fiscalReceipts.notify.created"));
      onDone();
    },
    onError: (e) => notify.error(errorText(e, t("fiscalReceipts.notify.saveError"))),
  });
  const field = "field";
  return (
    <form
      data-testid="fiscal-form"
      className="flex flex-col min-h-0"
      onSubmit={(e) => {
        e.preventDefault();
        save.mutate();
      }}
    >
      <div className="modal-body pt-3.5 gap-3 flex flex-col">
        <div className="gap-3 grid grid-cols-2">
          <label className={field}>
            {t("fiscalReceipts.form.serieCasa")}
            <input className="input" name="serieCasa" value={serieCasa} onChange={(e) => setSerie(e.target.value)} />
          </label>
          <label className={field}>
            {t("fiscalReceipts.form.nrZ")}
            <input className="input" name="nrZ" type="number" min={1} value={nrZ} onChange={(e) => setNrZ(e.target.value)} />
          </label>
          <label className={field}>
            {t("fiscalReceipts.form.reportDate")}
            <DateField className="input w-full" name="reportDate" value={reportDate} onChange={setDate} />
          </label>
          <label className={field}>
            {t("fiscalReceipts.form.nrBonuri")}
            <input className="input" name="nrBonuri" type="number" min={0} value={nrBonuri} onChange={(e) => setNrBonuri(e.target.value)} />
          </label>
        </div>
        <div className="gap-3 grid grid-cols-3">
          <label className={field}>
            {t("fiscalReceipts.form.numerar")}
            <input className="input text-right" name="numerar" inputMode="decimal" value={numerar} onChange={(e) => setNumerar(e.target.value)} />
          </label>
          <label className={field}>
            {t("fiscalReceipts.form.card")}
            <input className="input text-right" name="card" inputMode="decimal" value={card} onChange={(e) => setCard(e.target.value)} />
          </label>
          <label className={field}>
            {t("fiscalReceipts.form.tichete")}
            <input className="input text-right" name="tichete" inputMode="decimal" value={tichete} onChange={(e) => setTichete(e.target.value)} />
          </label>
        </div>
        <div className="px-3 py-2.5 flex items-center justify-between rounded-[8px] bg-(--accent-soft) text-[13px]">
          <span className="text-(--text-muted)">{t("fiscalReceipts.form.total")}</span>
          <span className="text-[16px] font-semibold tabular-nums">
            <span data-testid="fiscal-total">{formatMoney(total)}</span> <span className="text-[12px] font-normal text-(--text-dim)">RON</span>
          </span>
        </div>
        <label className={field}>
          {t("fiscalReceipts.form.notes")}
          <textarea className="input w-full h-auto py-1.5" rows={2} name="notes" value={notes} onChange={(e) => setNotes(e.target.value)} />
        </label>
      </div>
      <div className="px-[18px] py-3 gap-2 border-t border-t-(--border) flex justify-end">
        <button type="button" className="btn" onClick={onDone}>
          {t("fiscalReceipts.form.cancel")}
        </button>
        <button type="submit" className="btn primary" disabled={save.isPending}>
          {save.isPending ? t("fiscalReceipts.saving") : t(receipt ? "fiscalReceipts.form.update" : "fiscalReceipts.form.create")}
        </button>
      </div>
    </form>
  );
}
