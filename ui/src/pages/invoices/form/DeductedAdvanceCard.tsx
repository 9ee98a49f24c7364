// The editor's card of the advances a final invoice deducts, chosen on the saved draft before
// validation: a validated advance of the same client is picked and deducted at its own base
// and rate, and can be taken off again while the invoice is a draft. The invoice's totals and
// its e-invoice then state the advance reversed.

import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";
import { api } from "../../../lib/api";
import type { Invoice } from "../../../lib/api/invoices";
import { proposedRate, settlementAmounts } from "../../../lib/advanceAmounts";
import { formatMoney, percentText } from "../../../lib/format";
import { errorText, notify } from "../../../lib/invoke";
import { fetchInvoice, useAdvanceCandidates, useInvoicesRefresh } from "../../../lib/queries/invoices";
import { useAppStore } from "../../../lib/store";
import { deductible, type AdvanceCandidate, type DeductedAdvance } from "./deductedAdvances";
import { Card } from "./parts";

type Props = { invoice: Invoice; deducted: readonly DeductedAdvance[]; advances: readonly AdvanceCandidate[]; loaded: boolean };

/** On the new-invoice page: the advance is chosen once the draft is saved. */
export function DeductedAdvanceHint() {
  const { t } = useTranslation();
  return (
    <Card title={t("advances.editor.title")} testId="deducted-advance-card">
      <p className="m-0 text-[12.5px] text-(--text-dim)">{t("advances.editor.saveFirst")}</p>
    </Card>
  );
}

export function DeductedAdvanceCard({ invoice, deducted, advances, loaded }: Props) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const refreshInvoices = useInvoicesRefresh();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const [advanceId, setAdvanceId] = useState("");
  const [failure, setFailure] = useState("");
  const free = deductible(advances, deducted);

  const done = (text: string) => {
    if (companyId !== null) refreshInvoices.advanceSettled(companyId, invoice.id);
    setFailure("");
    notify.success(text);
  };

  const deduct = useMutation({
    mutationFn: async () => {
      const chosen = free.find((a) => a.id === advanceId);
      if (companyId === null) throw new Error(t("advances.detail.noActiveCompany"));
      if (!chosen) throw new Error(t("advances.detail.regularizeModal.pickAdvance"));
      // The advance's lines tell its own rate, which the ratio of its totals can miss.
      const detail = await fetchInvoice(queryClient, companyId, chosen.id);
      const rate = proposedRate(chosen.subtotalAmount, chosen.vatAmount, detail.lines.map((l) => l.vatRate));
      const amounts = settlementAmounts({ kind: "empty" }, chosen.subtotalAmount, rate);
      return api.advanceSettlements.create({ companyId, finalInvoiceId: invoice.id, advanceInvoiceId: chosen.id, ...amounts });
    },
    onSuccess: () => {
      setAdvanceId("");
      done(t("advances.editor.done"));
    },
    onError: (error) => setFailure(errorText(error, t("advances.editor.error"))),
  });

  const remove = useMutation({
    mutationFn: async (id: string) => {
      if (companyId === null) throw new Error(t("advances.detail.noActiveCompany"));
      await api.advanceSettlements.delete(id, companyId);
    },
    onSuccess: () => done(t("advances.editor.removed")),
    onError: (error) => setFailure(errorText(error, t("advances.editor.removeError"))),
  });

  const busy = deduct.isPending || remove.isPending;
  return (
    <Card title={t("advances.editor.title")} testId="deducted-advance-card">
      <p className="m-0 text-[12.5px] text-(--text-dim)">{t("advances.editor.hint")}</p>
      {deducted.map((d) => (
        <div key={d.id} className="gap-2 flex items-center text-[13px]" data-testid="deducted-advance">
          <Icon name="undo" />
          <span className="flex-1">
            {t("advances.editor.row", { number: d.number, base: formatMoney(d.base), vat: formatMoney(d.vat), rate: percentText(d.rate) })}
          </span>
          <button
            type="button"
            className="btn small"
            title={t("advances.editor.remove")}
            aria-label={t("advances.editor.remove")}
            disabled={busy}
            onClick={() => remove.mutate(d.id)}
            data-testid="deducted-advance-remove"
          >
            ×
          </button>
        </div>
      ))}
      <label className="field">
        <span>{t("advances.editor.pick")}</span>
        <select className="input" value={advanceId} onChange={(e) => setAdvanceId(e.target.value)} disabled={busy} data-testid="deduct-advance-select">
          <option value="">{t("advances.editor.placeholder")}</option>
          {free.map((a) => (
            <option key={a.id} value={a.id}>
              {`${a.fullNumber} · ${formatMoney(a.totalAmount)}`}
            </option>
          ))}
        </select>
        {loaded && free.length === 0 && deducted.length === 0 && <small className="text-(--text-dim)">{t("advances.editor.none")}</small>}
      </label>
      {failure !== "" && (
        <div role="alert" className="text-[12.5px] text-(--danger)" data-testid="deduct-advance-error">
          {failure}
        </div>
      )}
      <div className="flex justify-end">
        <button type="button" className="btn" disabled={advanceId === "" || busy} onClick={() => deduct.mutate()} data-testid="deduct-advance-go">
          {deduct.isPending ? t("advances.editor.deducting") : t("advances.editor.deduct")}
        </button>
      </div>
    </Card>
  );
}

/** The client's validated advances the card offers. */
export function useDeductibleAdvances(invoice: Invoice | undefined) {
  const companyId = useAppStore((s) => s.activeCompanyId);
  return useAdvanceCandidates(companyId, invoice?.contactId ?? "", invoice?.id ?? "");
}
