// The payments of one issued invoice on its page: the card with the chip, the payments and
// the balance still to collect, and the head's button with its dialog that records one.

import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import { sendConfirmingRate } from "../../lib/rateConfirm";
import { paymentsChanged, usePaymentSummary } from "../../lib/queries/payments";
import type { Invoice } from "../../lib/api/invoices";
import { errorText, notify } from "../../lib/invoke";
import { formatDate, formatMoney } from "../../lib/format";
import { Modal } from "../../components/kit";
import { DetailCard, PaymentChip } from "../../components/DocumentParts";
import { AmountInput, DeletePaymentButton, MethodLabel, MethodSelect, RateInput } from "./paymentParts";
import { freshForm, paymentArgs, prefillAmount, restBani, scaled, settlesInFull, localToday, type PaymentForm } from "./paymentRules";

function useSummary(invoice: Invoice, companyId: string) {
  return usePaymentSummary(invoice.id, companyId);
}

/** What is still due on an invoice, as decimal text with two decimals. */
export function outstanding(total: string, paid: string | undefined): string {
  return (restBani(total, paid ?? "0") / 100).toFixed(2);
}

export function InvoicePaymentsCard({ invoice, companyId }: { invoice: Invoice; companyId: string }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const summary = useSummary(invoice, companyId);
  const remove = useMutation({
    mutationFn: (paymentId: string) => api.payments.delete(paymentId, companyId),
    onSuccess: () => {
      paymentsChanged(queryClient, companyId);
      notify.success(t("payments.panel.deleted"));
    },
    onError: (error) => notify.error(errorText(error, t("payments.panel.deleteError"))),
  });
  const payments = summary.data?.payments ?? [];
  const rest = restBani(invoice.totalAmount, summary.data?.paidAmount ?? "0");
  return (
    <DetailCard
      title={t("payments.panel.title")}
      testId="invoice-payments"
      extra={<PaymentChip status={summary.data?.paymentStatus} />}
      foot={
        <span className="gap-2 flex justify-between">
          <span>{t("payments.panel.balance")}</span>
          <b className="text-(--text) tabular-nums" data-testid="invoice-balance">
            {formatMoney(rest / 100)} {invoice.currency}
          </b>
        </span>
      }
    >
      {summary.isPending ? (
        <p className="m-0 text-[13px] text-(--text-dim)">{t("payments.panel.loading")}</p>
      ) : summary.isError ? (
        <QueryErrorPanel error={summary.error} label={t("payments.panel.errorLabel")} onRetry={() => void summary.refetch()} />
      ) : payments.length === 0 ? (
        <p className="m-0 text-[13px] text-(--text-dim)">{t("payments.panel.none")}</p>
      ) : (
        payments.map((p) => (
          <div key={p.id} className="py-1.5 gap-2 border-b border-b-(--border) last:border-b-0 flex items-center text-[13px]" data-testid="invoice-payment">
            <div className="flex-1 min-w-0">
              <div className="font-medium">
                <MethodLabel method={p.method} />
              </div>
              <div className="text-[11.5px] text-(--text-dim) wrap-anywhere">
                {formatDate(p.paidAt)}
                {p.reference && ` · ${t("payments.panel.ref", { ref: p.reference })}`}
              </div>
            </div>
            <span className="tabular-nums font-semibold">{formatMoney(p.amount)}</span>
            <DeletePaymentButton label={t("payments.panel.delete")} amount={p.amount} disabled={remove.isPending} onDelete={() => remove.mutate(p.id)} />
          </div>
        ))
      )}
    </DetailCard>
  );
}

/** The head's "record payment" button; the dialog opens prefilled with the balance. */
export function RecordPaymentButton({ invoice, companyId, customerName }: { invoice: Invoice; companyId: string; customerName: string | undefined }) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" className="btn" onClick={() => setOpen(true)} data-testid="record-payment">
        <Icon name="incasat" />
        {t("payments.panel.dialogTitle")}
      </button>
      {open && <RecordPaymentDialog invoice={invoice} companyId={companyId} customerName={customerName} onClose={() => setOpen(false)} />}
    </>
  );
}

function RecordPaymentDialog(props: { invoice: Invoice; companyId: string; customerName: string | undefined; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const { invoice, companyId } = props;
  const close = props.onClose;
  const summary = useSummary(invoice, companyId);
  const rest = restBani(invoice.totalAmount, summary.data?.paidAmount ?? "0");
  const [form, setForm] = useState<PaymentForm>(() => freshForm(localToday(), prefillAmount(rest)));
  const [touched, setTouched] = useState(false);
  const set = <K extends keyof PaymentForm>(key: K, value: PaymentForm[K]) => {
    if (key === "amount") setTouched(true);
    setForm((f) => ({ ...f, [key]: value }));
  };
  // The balance arrives after the dialog opened when the summary was not read yet.
  const amount = touched || form.amount !== "" ? form.amount : prefillAmount(rest);
  const currency = invoice.currency || "RON";
  const foreign = currency !== "RON";

  const save = useMutation({
    // A rate far from the BNR's is asked about first; a no keeps the dialog as it is.
    mutationFn: () => sendConfirmingRate((confirmRate) => api.payments.add(paymentArgs({ ...form, amount }, invoice.id, companyId), confirmRate)),
    onSuccess: (saved) => {
      if (saved === null) return;
      paymentsChanged(queryClient, companyId);
      notify.success(t("payments.panel.added"));
      close();
    },
    onError: (error) => notify.error(errorText(error, t("payments.panel.addError"))),
  });
  const bani = scaled(amount, 2);
  // A figure its field refuses is kept apart from an empty one: it stops the save, with its message.
  const [refused, setRefused] = useState<{ amount?: boolean; rate?: boolean }>({});
  const [tried, setTried] = useState(false);
  const canSave = !save.isPending && (amount !== "" || refused.amount === true) && form.paidAt !== "";

  return (
    <Modal head={false} label={t("payments.panel.dialogTitle")} testId="record-payment-dialog" width={560} onClose={props.onClose} bodyClassName="min-h-0 flex flex-col">
        <div className="modal-head">
          <div className="flex-1 min-w-0">
            <h2>{t("payments.panel.dialogTitle")}</h2>
            <p className="dim m-0 text-[12.5px]">
              {[invoice.fullNumber, props.customerName, t("payments.panel.dialogBalance", { amount: formatMoney(rest / 100), currency })].filter(Boolean).join(" · ")}
            </p>
          </div>
        </div>
        <div className="modal-body pt-3.5 gap-3.5 flex flex-col">
          <div className="gap-3 grid grid-cols-[1fr_1fr]">
            <label className="field">
              <span>{t("payments.panel.amount", { currency })}</span>
              <AmountInput value={amount} showError={tried} onChange={(v) => { setRefused((r) => ({ ...r, amount: v === null })); set("amount", v ?? ""); }} />
            </label>
            <label className="field">
              <span>{t("payments.panel.paidAt")}</span>
              <DateField className="input w-full" value={form.paidAt} onChange={(v) => set("paidAt", v)} />
            </label>
            {foreign && (
              <label className="field">
                <span>{t("payments.modal.bnrRate")}</span>
                <RateInput value={form.rate} showError={tried} onChange={(v) => { setRefused((r) => ({ ...r, rate: v === null })); set("rate", v ?? ""); }} />
              </label>
            )}
            <label className="field">
              <span>{t("payments.panel.method")}</span>
              <MethodSelect value={form.method} onChange={(m) => set("method", m)} />
            </label>
            <label className="field">
              <span>{t("payments.modal.reference")}</span>
              <input className="input" value={form.reference} placeholder={t("payments.panel.refPlaceholder")} onChange={(e) => set("reference", e.target.value)} />
            </label>
            <label className="field">
              <span>{t("payments.panel.notes")}</span>
              <input className="input" value={form.notes} placeholder={t("payments.panel.notesPlaceholder")} onChange={(e) => set("notes", e.target.value)} />
            </label>
          </div>
          <div className="gap-2 flex items-center flex-wrap">
            <span className="flex-1 text-[12.5px] text-(--text-dim)">
              {bani !== null &&
                (settlesInFull(bani, rest) ? t("payments.panel.fullPay") : t("payments.panel.partialPay", { amount: formatMoney(Math.max(0, rest - bani) / 100), currency }))}
            </span>
            <button type="button" className="btn" onClick={close}>
              {t("payments.modal.cancel")}
            </button>
            <button type="button" className="btn primary" disabled={!canSave} onClick={() => { setTried(true); if (!refused.amount && !refused.rate) save.mutate(); }} data-testid="record-payment-save">
              <Icon name="check" />
              {save.isPending ? t("payments.modal.saving") : t("payments.modal.save")}
            </button>
          </div>
        </div>
    </Modal>
  );
}
