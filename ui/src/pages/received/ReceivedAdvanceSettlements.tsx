// The advance settlements of one final received invoice on its page: the "Regularizare
// avans" button with its dialog, which links an approved advance of the same supplier to
// this invoice, and the card of the advances it settles, each of which can be undone.

import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { X } from "lucide-react";
import { useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import type { ReceivedInvoice } from "../../lib/api/received";
import { errorText, notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { useClosingAnimation } from "../../lib/useClosingAnimation";
import { proposedRate, readBaseField, roMoney, settlementAmounts } from "../invoices/advanceAmounts";
import { SettlementRow } from "../invoices/AdvanceSettlements";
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

const settlementsKey = (companyId: string, invoiceId: string) => ["received-advance-settlements", companyId, invoiceId] as const;

/** A failure the page makes itself: errorText shows the action's fallback for it and logs the text. */
class PageError extends Error {}

function refresh(queryClient: QueryClient, companyId: string, invoiceId: string) {
  void queryClient.invalidateQueries({ queryKey: settlementsKey(companyId, invoiceId) });
  void queryClient.invalidateQueries({ queryKey: ["received-advance-candidates", companyId] });
  void queryClient.invalidateQueries({ queryKey: queryKeys.received.all });
}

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
  const queryClient = useQueryClient();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const { close, closing } = useClosingAnimation(onClose, 140, true);
  const [advanceId, setAdvanceId] = useState("");
  const [base, setBase] = useState("");
  const [baseError, setBaseError] = useState(false);

  const candidates = useQuery({
    queryKey: ["received-advance-candidates", companyId ?? "", invoice.issuerCui, invoice.id],
    queryFn: () => api.received.advanceCandidates(companyId!, invoice.issuerCui, invoice.id),
    enabled: companyId !== null && invoice.issuerCui !== "",
  });
  const list = candidates.data ?? [];
  const chosen = list.find((c) => c.id === advanceId);

  const save = useMutation({
    mutationFn: async () => {
      if (companyId === null) throw new PageError(t("advances.detail.noActiveCompanySelected"));
      if (!chosen) throw new PageError(t("advances.detail.regularizeReceivedModal.pickAdvance"));
      const typed = readBaseField(base);
      if (typed === null) throw new PageError(t("advances.detail.regularizeModal.amountInvalid"));
      const rate = proposedRate(chosen.netAmount, chosen.vatAmount, null);
      const amounts = settlementAmounts(typed, chosen.netAmount, rate);
      return api.advanceSettlements.createReceived({ companyId, finalReceivedId: invoice.id, advanceReceivedId: chosen.id, ...amounts });
    },
    onSuccess: () => {
      if (companyId !== null) refresh(queryClient, companyId, invoice.id);
      notify.success(t("advances.detail.regularizeReceivedModal.done"));
      close();
    },
    onError: (error) => notify.error(errorText(error, t("advances.detail.regularizeReceivedModal.error"))),
  });

  const submit = () => {
    // A base that is no number is shown at the field and nothing is sent.
    if (readBaseField(base) === null) {
      setBaseError(true);
      return;
    }
    save.mutate();
  };

  return createPortal(
    <div
      className={`modal-backdrop ${closing ? "closing" : "show"}`}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) close();
      }}
    >
      <div className="modal w-[480px] max-w-[calc(100vw_-_32px)]" role="dialog" aria-modal="true" aria-label={t("advances.detail.regularizeReceivedModal.title")} data-testid="regularize-received-dialog">
        <div className="modal-head">
          <div className="flex-1 min-w-0">
            <h2>{t("advances.detail.regularizeReceivedModal.title")}</h2>
            <p className="dim m-0 text-[12.5px]">
              {detailNumber(invoice)} · {t("advances.detail.regularizeReceivedModal.sub")}
            </p>
          </div>
          <button type="button" className="icon-btn" aria-label={t("advances.detail.regularizeModal.close")} onClick={close}>
            <X size={16} aria-hidden="true" />
          </button>
        </div>
        <div className="modal-body pt-3.5 gap-3.5 flex flex-col">
          <label className="field">
            <span>
              {t("advances.detail.regularizeReceivedModal.advanceLabel")} <span className="text-(--danger)">*</span>
            </span>
            <select
              className="input"
              value={advanceId}
              data-testid="received-advance-select"
              onChange={(e) => {
                const next = list.find((c) => c.id === e.target.value);
                setAdvanceId(e.target.value);
                setBase(next?.netAmount ?? "");
                setBaseError(false);
              }}
            >
              <option value="">{t("advances.detail.regularizeReceivedModal.advancePlaceholder")}</option>
              {list.map((c) => (
                <option key={c.id} value={c.id}>
                  {detailNumber(c)} · {roMoney(c.totalAmount)}
                </option>
              ))}
            </select>
            <small className="text-(--text-dim)">
              {candidates.isSuccess && list.length === 0 ? t("advances.detail.regularizeReceivedModal.noAdvances") : t("advances.detail.regularizeReceivedModal.hint")}
            </small>
          </label>
          <label className="field">
            <span>{t("advances.detail.regularizeReceivedModal.amountLabel")}</span>
            <input
              className={`input text-right ${baseError ? "border-(--danger)" : ""}`}
              inputMode="decimal"
              value={base}
              aria-invalid={baseError}
              placeholder={t("advances.detail.regularizeReceivedModal.amountPlaceholder")}
              data-testid="received-advance-base"
              onChange={(e) => {
                setBase(e.target.value);
                setBaseError(false);
              }}
            />
            {baseError ? (
              <small role="alert" className="text-(--danger)">
                {t("advances.detail.regularizeModal.amountInvalid")}
              </small>
            ) : (
              <small className="text-(--text-dim)">{t("advances.detail.regularizeReceivedModal.amountHint")}</small>
            )}
          </label>
          <div className="gap-2 flex items-center flex-wrap">
            <span className="flex-1 text-[12px] text-(--text-dim)">{t("advances.detail.regularizeReceivedModal.footNote")}</span>
            <button type="button" className="btn" onClick={close}>
              {t("advances.detail.regularizeReceivedModal.cancel")}
            </button>
            <button type="button" className="btn primary" disabled={advanceId === "" || save.isPending} onClick={submit} data-testid="regularize-received-go">
              {save.isPending ? t("advances.detail.regularizeReceivedModal.pending") : t("advances.detail.regularizeReceivedModal.confirm")}
            </button>
          </div>
        </div>
      </div>
    </div>,
    document.body,
  );
}

/** The card of the advances this received invoice settles; nothing while it settles none. */
export function SettledReceivedAdvancesCard({ invoice }: { invoice: ReceivedInvoice }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const settlements = useQuery({
    queryKey: settlementsKey(companyId ?? "", invoice.id),
    queryFn: () => api.advanceSettlements.listReceived(companyId!, invoice.id) as Promise<ReceivedSettlement[]>,
    enabled: companyId !== null && !invoice.isAdvance,
  });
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
      refresh(queryClient, companyId, invoice.id);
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
