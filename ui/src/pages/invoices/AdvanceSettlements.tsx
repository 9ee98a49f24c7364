// The advance settlements of one final invoice on its page: the head's "Regularizare avans"
// button with its dialog, which links a validated advance of the same partner to this
// invoice, and the card of the advances it settles, each of which can be undone.

import { useMutation, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { X } from "lucide-react";
import { useState } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import type { Invoice, InvoiceWithLines, PagedList } from "../../lib/api/invoices";
import { errorText, notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { useClosingAnimation } from "../../lib/useClosingAnimation";
import { proposedRate, readBaseField, roMoney, settledAt, settlementAmounts } from "./advanceAmounts";
import { DetailCard } from "../../components/DocumentParts";

export type AdvanceSettlement = {
  id: string;
  companyId: string;
  finalInvoiceId: string;
  advanceInvoiceId: string;
  advanceBase: string;
  advanceVat: string;
  advanceVatRate: string;
  createdAt: number;
};

const settlementsKey = (companyId: string, invoiceId: string) => ["advance-settlements", companyId, invoiceId] as const;

/** A failure the page makes itself: errorText shows the action's fallback for it and logs the text. */
class PageError extends Error {}

function refresh(queryClient: QueryClient, companyId: string, invoiceId: string) {
  void queryClient.invalidateQueries({ queryKey: settlementsKey(companyId, invoiceId) });
  void queryClient.invalidateQueries({ queryKey: ["advance-invoices", companyId] });
  void queryClient.invalidateQueries({ queryKey: queryKeys.invoices.all });
}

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
  const companyId = useAppStore((s) => s.activeCompanyId);
  const { close, closing } = useClosingAnimation(onClose);
  const [advanceId, setAdvanceId] = useState("");
  const [base, setBase] = useState("");
  const [baseError, setBaseError] = useState(false);

  const candidates = useQuery({
    queryKey: ["advance-invoices", companyId ?? "", invoice.contactId],
    queryFn: async () => {
      const page = (await api.invoices.list({ companyId, statuses: ["VALIDATED"], page: { offset: 0, limit: 10000 } })) as PagedList<Invoice>;
      return page.items.filter((i) => i.invoiceKind === "advance" && i.contactId === invoice.contactId && i.id !== invoice.id);
    },
    enabled: companyId !== null && invoice.contactId !== "",
  });
  const list = candidates.data ?? [];
  const chosen = list.find((c) => c.id === advanceId);

  const save = useMutation({
    mutationFn: async () => {
      if (companyId === null) throw new PageError(t("advances.detail.noActiveCompany"));
      if (!chosen) throw new PageError(t("advances.detail.regularizeModal.pickAdvance"));
      const typed = readBaseField(base);
      if (typed === null) throw new PageError(t("advances.detail.regularizeModal.amountInvalid"));
      // The advance's lines tell its own rate, which the ratio of its totals can miss.
      const detail = await queryClient.fetchQuery({
        queryKey: queryKeys.invoices.detail(chosen.id),
        queryFn: () => api.invoices.get(chosen.id, companyId) as Promise<InvoiceWithLines>,
      });
      const rate = proposedRate(chosen.subtotalAmount, chosen.vatAmount, detail.lines.map((l) => l.vatRate));
      const amounts = settlementAmounts(typed, chosen.subtotalAmount, rate);
      return api.advanceSettlements.create({ companyId, finalInvoiceId: invoice.id, advanceInvoiceId: chosen.id, ...amounts });
    },
    onSuccess: () => {
      if (companyId !== null) refresh(queryClient, companyId, invoice.id);
      onFailure("");
      notify.success(t("advances.detail.regularizeModal.done"));
      close();
    },
    onError: (error) => onFailure(errorText(error, t("advances.detail.regularizeModal.error"))),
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
      <div className="modal w-[480px] max-w-[calc(100vw_-_32px)]" role="dialog" aria-modal="true" aria-label={t("advances.detail.regularizeModal.title")} data-testid="regularize-advance-dialog">
        <div className="modal-head">
          <div className="flex-1 min-w-0">
            <h2>{t("advances.detail.regularizeModal.title")}</h2>
            <p className="dim m-0 text-[12.5px]">
              {invoice.fullNumber} · {t("advances.detail.regularizeModal.sub")}
            </p>
          </div>
          <button type="button" className="icon-btn" aria-label={t("advances.detail.regularizeModal.close")} onClick={close}>
            <X size={16} aria-hidden="true" />
          </button>
        </div>
        <div className="modal-body pt-3.5 gap-3.5 flex flex-col">
          <label className="field">
            <span>
              {t("advances.detail.regularizeModal.advanceLabel")} <span className="text-(--danger)">*</span>
            </span>
            <select
              className="input"
              value={advanceId}
              data-testid="advance-select"
              onChange={(e) => {
                const next = list.find((c) => c.id === e.target.value);
                setAdvanceId(e.target.value);
                setBase(next ? next.subtotalAmount : "");
                setBaseError(false);
              }}
            >
              <option value="">{t("advances.detail.regularizeModal.advancePlaceholder")}</option>
              {list.map((c) => (
                <option key={c.id} value={c.id}>
                  {c.fullNumber} · {roMoney(c.totalAmount)}
                </option>
              ))}
            </select>
            {candidates.isSuccess && list.length === 0 && <small className="text-(--text-dim)">{t("advances.detail.regularizeModal.noAdvances")}</small>}
          </label>
          <label className="field">
            <span>{t("advances.detail.regularizeModal.amountLabel")}</span>
            <input
              className={`input text-right ${baseError ? "border-(--danger)" : ""}`}
              inputMode="decimal"
              value={base}
              aria-invalid={baseError}
              placeholder={t("advances.detail.regularizeModal.amountPlaceholder")}
              data-testid="advance-base"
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
              <small className="text-(--text-dim)">{t("advances.detail.regularizeModal.amountHint")}</small>
            )}
          </label>
          <div className="gap-2 flex items-center flex-wrap">
            <span className="flex-1 text-[12px] text-(--text-dim)">{t("advances.detail.regularizeModal.footNote")}</span>
            <button type="button" className="btn" onClick={close}>
              {t("advances.detail.regularizeModal.cancel")}
            </button>
            <button type="button" className="btn primary" disabled={advanceId === "" || save.isPending} onClick={submit} data-testid="regularize-advance-go">
              {save.isPending ? t("advances.detail.regularizeModal.pending") : t("advances.detail.regularizeModal.confirm")}
            </button>
          </div>
        </div>
      </div>
    </div>,
    document.body,
  );
}

/** The card of the advances this invoice settles; nothing while it settles none. */
export function SettledAdvancesCard({ invoice, onFailure }: { invoice: Invoice } & FailureProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const settlements = useQuery({
    queryKey: settlementsKey(companyId ?? "", invoice.id),
    queryFn: () => api.advanceSettlements.list(companyId!, invoice.id) as Promise<AdvanceSettlement[]>,
    enabled: companyId !== null && invoice.invoiceKind === "standard",
  });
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
      refresh(queryClient, companyId, invoice.id);
      notify.success(t("advances.shared.advanceSettlements.undone"));
    },
    onError: (error) => onFailure(errorText(error, t("advances.shared.advanceSettlements.error"))),
  });
  const rows = settlements.data ?? [];
  if (rows.length === 0) return null;
  return (
    <DetailCard title={t("advances.shared.advanceSettlements.title")} testId="settled-advances">
      {rows.map((s) => (
        <SettlementRow key={s.id} settlement={s} busy={remove.isPending} onUndo={() => remove.mutate(s.id)} />
      ))}
    </DetailCard>
  );
}

/** One settled advance: when, the base, VAT and rate, and its undo button. */
export function SettlementRow({ settlement, busy, onUndo }: { settlement: { advanceBase: string; advanceVat: string; advanceVatRate: string; createdAt: number }; busy: boolean; onUndo: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="py-1.5 gap-2 border-b border-b-(--border) last:border-b-0 flex items-center text-[13px]" data-testid="settled-advance">
      <Icon name="undo" />
      <div className="flex-1 min-w-0">
        <div className="font-medium">{settledAt(settlement.createdAt)}</div>
        <div className="text-[11.5px] text-(--text-dim) tabular-nums">
          {t("advances.shared.advanceSettlements.baseVat", { base: roMoney(settlement.advanceBase), vat: roMoney(settlement.advanceVat), rate: settlement.advanceVatRate })}
        </div>
      </div>
      <button
        type="button"
        className="icon-btn small text-(--danger)"
        title={t("advances.shared.advanceSettlements.undo")}
        aria-label={t("advances.shared.advanceSettlements.undo")}
        disabled={busy}
        onClick={onUndo}
      >
        <X size={14} strokeWidth={1.75} aria-hidden="true" />
      </button>
    </div>
  );
}
