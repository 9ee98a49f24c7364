// The advance settlements of one final invoice on its page: the head's "Regularizare avans"
// button with its dialog, which links a validated advance of the same partner to this
// invoice, and the card of the advances it settles, each of which can be undone.

import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import type { Invoice } from "../../lib/api/invoices";
import { errorText, notify } from "../../lib/invoke";
import { tellOpenDialog } from "../../lib/pageDialogs";
import { fetchInvoice, useAdvanceCandidates, useAdvanceSettlements, useInvoicesRefresh } from "../../lib/queries/invoices";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { proposedRate, readBaseField, settlementAmounts } from "../../lib/advanceAmounts";
import { DetailCard } from "../../components/DocumentParts";
import { SettlementDialog } from "../../components/SettlementDialog";
import { SettlementRow } from "../../components/SettlementRow";

export type AdvanceSettlement = {
  id: string;
  companyId: string;
  finalInvoiceId: string;
  advanceInvoiceId: string;
  advanceBase: string;
  advanceVat: string;
  advanceVatRate: string;
  createdAt: number;
  /** Chosen on the draft: stated on the invoice, so it goes with the document once sent. */
  onInvoice?: boolean;
};

/** A failure the page makes itself: errorText shows the action's fallback for it and logs the text. */
class PageError extends Error {}

type FailureProps = { onFailure: (text: string) => void };

/** The head's button; shown by the page for a validated standard invoice. */
export function RegularizeAdvanceButton({ invoice, onFailure }: { invoice: Invoice } & FailureProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" className="btn" onClick={() => setOpen(true)} data-testid="regularize-advance">
        <Icon name="undo" />
        {t("advances.detail.actions.regularizeAdvance")}
      </button>
      {open && <RegularizeAdvanceModal invoice={invoice} onFailure={onFailure} onClose={() => setOpen(false)} />}
    </>
  );
}

function RegularizeAdvanceModal({ invoice, onFailure, onClose }: { invoice: Invoice; onClose: () => void } & FailureProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const refreshInvoices = useInvoicesRefresh();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const candidates = useAdvanceCandidates(companyId, invoice.contactId, invoice.id);
  const list = candidates.data ?? [];

  const save = useMutation({
    mutationFn: async ({ advanceId, base }: { advanceId: string; base: string }) => {
      const chosen = list.find((c) => c.id === advanceId);
      if (companyId === null) throw new PageError(t("advances.detail.noActiveCompany"));
      if (!chosen) throw new PageError(t("advances.detail.regularizeModal.pickAdvance"));
      const typed = readBaseField(base);
      if (typed === null) throw new PageError(t("advances.detail.regularizeModal.amountInvalid"));
      // The advance's lines tell its own rate, which the ratio of its totals can miss.
      const detail = await fetchInvoice(queryClient, companyId, chosen.id);
      const rate = proposedRate(chosen.subtotalAmount, chosen.vatAmount, detail.lines.map((l) => l.vatRate));
      const amounts = settlementAmounts(typed, chosen.subtotalAmount, rate);
      return api.advanceSettlements.create({ companyId, finalInvoiceId: invoice.id, advanceInvoiceId: chosen.id, ...amounts });
    },
    onSuccess: () => {
      if (companyId !== null) refreshInvoices.advanceSettled(companyId, invoice.id);
      onFailure("");
      notify.success(t("advances.detail.regularizeModal.done"));
      onClose();
    },
    // Told in the dialog, above its buttons: the page's banner would sit behind it.
    onError: (error) => {
      const text = errorText(error, t("advances.detail.regularizeModal.error"));
      if (!tellOpenDialog(text)) onFailure(text);
    },
  });

  return (
    <SettlementDialog
      texts="regularizeModal"
      invoiceNumber={invoice.fullNumber}
      testIds={{ dialog: "regularize-advance-dialog", select: "advance-select", base: "advance-base", go: "regularize-advance-go" }}
      candidates={list.map((c) => ({ id: c.id, number: c.fullNumber, base: c.subtotalAmount, total: c.totalAmount }))}
      loaded={candidates.isSuccess}
      pending={save.isPending}
      onSave={(choice) => save.mutate(choice)}
      onClose={onClose}
    />
  );
}

/** The card of the advances this invoice settles; nothing while it settles none. */
export function SettledAdvancesCard({ invoice, onFailure }: { invoice: Invoice } & FailureProps) {
  const { t } = useTranslation();
  const refreshInvoices = useInvoicesRefresh();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const settlements = useAdvanceSettlements<AdvanceSettlement>(companyId, invoice.id, { enabled: invoice.invoiceKind === "standard" });
  const remove = useMutation({
    mutationFn: async (id: string) => {
      if (companyId === null) throw new PageError(t("advances.detail.noActiveCompany"));
      const ok = await confirmAction(t("advances.shared.advanceSettlements.confirmUndo"), { kind: "warning" });
      if (!ok) return false;
      await api.advanceSettlements.delete(id, companyId);
      return true;
    },
    onSuccess: (done) => {
      if (!done || companyId === null) return;
      refreshInvoices.advanceSettled(companyId, invoice.id);
      notify.success(t("advances.shared.advanceSettlements.undone"));
    },
    onError: (error) => onFailure(errorText(error, t("advances.shared.advanceSettlements.error"))),
  });
  const rows = settlements.data ?? [];
  if (rows.length === 0) return null;
  return (
    <DetailCard title={t("advances.shared.advanceSettlements.title")} testId="settled-advances">
      {rows.map((s) => (
        <SettlementRow key={s.id} settlement={s} busy={remove.isPending || (s.onInvoice === true && invoice.status !== "DRAFT")} onUndo={() => remove.mutate(s.id)} />
      ))}
    </DetailCard>
  );
}
