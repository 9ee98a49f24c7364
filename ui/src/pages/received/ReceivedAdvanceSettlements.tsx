// The advance settlements of one final received invoice on its page: the "Regularizare
// avans" button with its dialog, which links an approved advance of the same supplier to
// this invoice, and the card of the advances it settles, each of which can be undone.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import type { ReceivedInvoice } from "../../lib/api/received";
import { errorText, notify } from "../../lib/invoke";
import { useReceivedAdvanceCandidates, useReceivedAdvanceSettlements, useReceivedRefresh } from "../../lib/queries/received";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { proposedRate, readBaseField, settlementAmounts } from "../../lib/advanceAmounts";
import { SettlementRow } from "../../components/SettlementRow";
import { SettlementDialog } from "../../components/SettlementDialog";
import { DetailCard } from "../../components/DocumentParts";
import { detailNumber } from "./receivedLogic";

type ReceivedSettlement = {
  id: string;
  companyId: string;
  finalReceivedId: string;
  advanceReceivedId: string;
  advanceBase: string;
  advanceVat: string;
  advanceVatRate: string;
  createdAt: number;
};

/** A failure the page makes itself: errorText shows the action's fallback for it and logs the text. */
class PageError extends Error {}

/** The head's button; shown by the page for an approved invoice. */
export function RegularizeReceivedAdvanceButton({ invoice }: { invoice: ReceivedInvoice }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" className="btn" onClick={() => setOpen(true)} data-testid="regularize-received-advance">
        <Icon name="undo" />
        {t("advances.detail.actions.regularizeAdvance")}
      </button>
      {open && <RegularizeReceivedAdvanceModal invoice={invoice} onClose={() => setOpen(false)} />}
    </>
  );
}

function RegularizeReceivedAdvanceModal({ invoice, onClose }: { invoice: ReceivedInvoice; onClose: () => void }) {
  const { t } = useTranslation();
  const refreshReceived = useReceivedRefresh();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const candidates = useReceivedAdvanceCandidates(companyId, invoice.issuerCui, invoice.id);
  const list = candidates.data ?? [];

  const save = useMutation({
    mutationFn: async ({ advanceId, base }: { advanceId: string; base: string }) => {
      const chosen = list.find((c) => c.id === advanceId);
      if (companyId === null) throw new PageError(t("advances.detail.noActiveCompanySelected"));
      if (!chosen) throw new PageError(t("advances.detail.regularizeReceivedModal.pickAdvance"));
      const typed = readBaseField(base);
      if (typed === null) throw new PageError(t("advances.detail.regularizeModal.amountInvalid"));
      const rate = proposedRate(chosen.netAmount, chosen.vatAmount, null);
      const amounts = settlementAmounts(typed, chosen.netAmount, rate);
      return api.advanceSettlements.createReceived({ companyId, finalReceivedId: invoice.id, advanceReceivedId: chosen.id, ...amounts });
    },
    onSuccess: () => {
      if (companyId !== null) refreshReceived.advanceSettled(companyId, invoice.id);
      notify.success(t("advances.detail.regularizeReceivedModal.done"));
      onClose();
    },
    onError: (error) => notify.error(errorText(error, t("advances.detail.regularizeReceivedModal.error"))),
  });

  return (
    <SettlementDialog
      texts="regularizeReceivedModal"
      invoiceNumber={detailNumber(invoice)}
      testIds={{ dialog: "regularize-received-dialog", select: "received-advance-select", base: "received-advance-base", go: "regularize-received-go" }}
      candidates={list.map((c) => ({ id: c.id, number: detailNumber(c), base: c.netAmount ?? "", total: c.totalAmount }))}
      loaded={candidates.isSuccess}
      choiceHint
      pending={save.isPending}
      onSave={(choice) => save.mutate(choice)}
      onClose={onClose}
    />
  );
}

/** The card of the advances this received invoice settles; nothing while it settles none. */
export function SettledReceivedAdvancesCard({ invoice }: { invoice: ReceivedInvoice }) {
  const { t } = useTranslation();
  const refreshReceived = useReceivedRefresh();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const settlements = useReceivedAdvanceSettlements<ReceivedSettlement>(companyId, invoice.id, { enabled: !invoice.isAdvance });
  const remove = useMutation({
    mutationFn: async (id: string) => {
      if (companyId === null) throw new PageError(t("advances.detail.noActiveCompanySelected"));
      const ok = await confirmAction(t("advances.shared.advanceSettlements.confirmUndo"), { kind: "warning" });
      if (!ok) return false;
      await api.advanceSettlements.deleteReceived(id, companyId);
      return true;
    },
    onSuccess: (done) => {
      if (!done || companyId === null) return;
      refreshReceived.advanceSettled(companyId, invoice.id);
      notify.success(t("advances.shared.advanceSettlements.undone"));
    },
    onError: (error) => notify.error(errorText(error, t("advances.shared.advanceSettlements.error"))),
  });
  const rows = settlements.data ?? [];
  if (rows.length === 0) return null;
  return (
    <DetailCard title={t("advances.shared.advanceSettlements.title")} testId="settled-received-advances">
      {rows.map((s) => (
        <SettlementRow key={s.id} settlement={s} busy={remove.isPending} onUndo={() => remove.mutate(s.id)} />
      ))}
    </DetailCard>
  );
}
