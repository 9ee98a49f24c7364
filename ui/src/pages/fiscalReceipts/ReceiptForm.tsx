// The form of a Z report: its number, day, receipt count and takings by payment kind.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import type { FiscalReceipt } from "../../lib/api/fiscalReceiptTypes";
import { formatMoney } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useFiscalReceiptsRefresh } from "../../lib/queries/fiscalReceipts";
import { localToday, wholeOr, zTotal } from "./fiscalRules";

export function ReceiptForm({ companyId, receipt, onDone }: { companyId: string; receipt?: FiscalReceipt; onDone: () => void }) {
  const { t } = useTranslation();
  const refreshReceipts = useFiscalReceiptsRefresh(companyId);
  const [serieCasa, setSerie] = useState(receipt?.serieCasa ?? "CASA1");
  const [nrZ, setNrZ] = useState(String(receipt?.nrZ ?? 1));
  const [reportDate, setDate] = useState(receipt?.reportDate ?? localToday());
  const [nrBonuri, setNrBonuri] = useState(String(receipt?.nrBonuri ?? 0));
  const [numerar, setNumerar] = useState<string | null>(receipt?.numerar ?? "0.00");
  const [card, setCard] = useState<string | null>(receipt?.card ?? "0.00");
  const [tichete, setTichete] = useState<string | null>(receipt?.tichete ?? "0.00");
  const [notes, setNotes] = useState(receipt?.notes ?? "");
  const total = zTotal(numerar, card, tichete);
  // A refused or ambiguous amount stops the save at its field; nothing is sent.
  const [tried, setTried] = useState(false);
  const save = useMutation({
    mutationFn: () => {
      const input = {
        serieCasa,
        nrZ: wholeOr(nrZ, 1, 1),
        reportDate,
        nrBonuri: wholeOr(nrBonuri, 0, 0),
        total: total ?? "0.00",
        numerar: numerar || "0",
        card: card || "0",
        tichete: tichete || "0",
        notes,
      };
      return receipt ? api.fiscalReceipts.update(receipt.id, companyId, input) : api.fiscalReceipts.create(companyId, input);
    },
    onSuccess: () => {
      void refreshReceipts();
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
        setTried(true);
        if (total === null) return;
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
            <NumberInput className="input text-right" name="numerar" value={numerar} onChange={setNumerar} minDecimals={2} maxDecimals={2} allowNegative={false} showError={tried} />
          </label>
          <label className={field}>
            {t("fiscalReceipts.form.card")}
            <NumberInput className="input text-right" name="card" value={card} onChange={setCard} minDecimals={2} maxDecimals={2} allowNegative={false} showError={tried} />
          </label>
          <label className={field}>
            {t("fiscalReceipts.form.tichete")}
            <NumberInput className="input text-right" name="tichete" value={tichete} onChange={setTichete} minDecimals={2} maxDecimals={2} allowNegative={false} showError={tried} />
          </label>
        </div>
        <div className="px-3 py-2.5 flex items-center justify-between rounded-[8px] bg-(--accent-soft) text-[13px]">
          <span className="text-(--text-muted)">{t("fiscalReceipts.form.total")}</span>
          <span className="text-[16px] font-semibold tabular-nums">
            <span data-testid="fiscal-total">{total === null ? "—" : formatMoney(total)}</span> <span className="text-[12px] font-normal text-(--text-dim)">RON</span>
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
