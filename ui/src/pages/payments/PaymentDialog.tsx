// The dialog of the payments screen: the invoice (from its row, or chosen in the picker),
// the payments already recorded with their delete buttons, and the form of a new payment;
// a foreign-currency invoice also gets the day's rate, its lei equivalent and the exchange
// difference against the rate the invoice was issued at.

import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import { sendConfirmingRate } from "../../lib/rateConfirm";
import { paymentsChanged, usePaymentSummary } from "../../lib/queries/payments";
import type { Invoice } from "../../lib/api/invoices";
import { errorText, notify } from "../../lib/invoke";
import { formatDate, formatMoney } from "../../lib/format";
import { formatNumberText } from "../../lib/numberText";
import { available, laterHint } from "../../lib/later";
import { Modal } from "../../components/kit";
import { InvoicePicker } from "../../components/InvoicePicker";
import { currencySuffix, freshForm, fxDifference, paymentArgs, prefillAmount, restBani, ronEquivalent, scaled, settlesInFull, summaryOf, localToday, type PaymentForm, type Summary } from "./paymentRules";
import { AmountInput, DeletePaymentButton, DialogTarget, FxBanner, Label, MethodLabel, MethodSelect, RateInput } from "./paymentParts";

export function PaymentDialog(props: {
  companyId: string;
  target: DialogTarget;
  invoices: readonly Invoice[];
  summaries: Map<string, Summary>;
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const close = props.onClose;
  const fromRow = props.target.invoiceId !== "";
  const [picked, setPicked] = useState<Invoice | null>(null);
  const invoice = fromRow ? (props.invoices.find((i) => i.id === props.target.invoiceId) ?? null) : picked;
  // The page holds the summaries of its rows only: an invoice picked beyond them is asked for by itself.
  const pickedBeyond = picked !== null && !props.summaries.has(picked.id);
  const own = usePaymentSummary(pickedBeyond ? picked.id : "", pickedBeyond ? props.companyId : null);
  const ownSummary: Summary | null =
    pickedBeyond && own.data ? { paid: own.data.paidAmount, status: own.data.paymentStatus, payments: own.data.payments } : null;
  const summary = invoice ? (ownSummary ?? summaryOf(props.summaries, invoice.id)) : null;
  const [awaiting, setAwaiting] = useState<string | null>(null);
  const rest = invoice && summary ? restBani(invoice.totalAmount, summary.paid) : 0;
  const [form, setForm] = useState<PaymentForm>(() => freshForm(localToday(), prefillAmount(rest)));
  const set = <K extends keyof PaymentForm>(key: K, value: PaymentForm[K]) => setForm((f) => ({ ...f, [key]: value }));
  useEffect(() => {
    if (awaiting === null || !ownSummary || picked?.id !== awaiting) return;
    setAwaiting(null);
    setForm((f) => (f.amount === "" ? { ...f, amount: prefillAmount(restBani(picked.totalAmount, ownSummary.paid)) } : f));
  }, [awaiting, ownSummary, picked]);

  const currency = invoice?.currency || "RON";
  const foreign = currency !== "RON";
  const issuedRate = invoice?.exchangeRate ?? null;
  const client = invoice?.contactName || "—";

  const save = useMutation({
    // A rate far from the BNR's is asked about first; a no keeps the dialog as it is.
    mutationFn: () => sendConfirmingRate((confirmRate) => api.payments.add(paymentArgs(form, invoice!.id, props.companyId), confirmRate)),
    onSuccess: (saved) => {
      if (saved === null) return;
      paymentsChanged(queryClient, props.companyId);
      notify.success(t("payments.notify.added"));
      setForm(freshForm(localToday()));
      close();
    },
    onError: (error) => notify.error(errorText(error, t("payments.notify.addError"))),
  });
  const remove = useMutation({
    mutationFn: (paymentId: string) => api.payments.delete(paymentId, props.companyId),
    onSuccess: () => {
      paymentsChanged(queryClient, props.companyId);
      notify.success(t("payments.notify.deleted"));
    },
    onError: (error) => notify.error(errorText(error, t("payments.notify.deleteError"))),
  });
  const fetchRate = useMutation({
    mutationFn: () => api.bnr.fetchRate(currency, form.paidAt),
    onSuccess: (rate) => set("rate", String(rate)),
    onError: (error) => notify.error(errorText(error, t("payments.notify.bnrError"))),
  });

  const amountBani = scaled(form.amount, 2);
  const difference = foreign ? fxDifference(form.amount, form.rate, issuedRate, invoice && summary ? rest : undefined) : null;
  const equivalent = ronEquivalent(form.amount, form.rate);
  // A figure its field refuses is kept apart from an empty one: it stops the save, with its message.
  const [refused, setRefused] = useState<{ amount?: boolean; rate?: boolean }>({});
  const [tried, setTried] = useState(false);
  const canSave = !save.isPending && (form.amount !== "" || refused.amount === true) && form.paidAt !== "" && invoice !== null;
  const bnrReady = available("fetch_bnr_rate");

  return (
    <Modal head={false} label={foreign ? t("payments.modal.titleFx") : t("payments.head.addPayment")} testId="payment-dialog" width={620} onClose={props.onClose} bodyClassName="min-h-0 flex flex-col">
        <div className="modal-head">
          <div className="flex-1 min-w-0">
            <h2 id="payment-dialog-title">{foreign ? t("payments.modal.titleFx") : t("payments.head.addPayment")}</h2>
            <p className="dim m-0 text-[12.5px] wrap-anywhere" data-testid="payment-dialog-sub">
              {invoice
                ? t("payments.modal.sub", { number: invoice.fullNumber, client, amount: formatMoney(rest / 100), cur: currency }) +
                  (foreign && issuedRate !== null ? t("payments.modal.subIssuedRate", { rate: formatNumberText(issuedRate, { minDecimals: 4 }) }) : "")
                : t("payments.modal.subPick")}
            </p>
          </div>
          <button type="button" className="icon-btn" aria-label={t("payments.modal.close")} title={t("payments.modal.close")} onClick={close}>
            <Icon name="xMark" />
          </button>
        </div>
        <div className="modal-body pt-3.5 gap-3.5 flex flex-col">
          {!fromRow && (
            <div className="field">
              <Label text={t("payments.modal.invoice")} required />
              <InvoicePicker
                cardTestId="picked-invoice"
                companyId={props.companyId}
                value={picked}
                onChange={(next) => {
                  setPicked(next);
                  setAwaiting(null);
                  if (next === null) set("amount", "");
                  else if (props.summaries.has(next.id)) set("amount", prefillAmount(restBani(next.totalAmount, summaryOf(props.summaries, next.id).paid)));
                  else {
                    // Its rest is known once its own summary is read.
                    set("amount", "");
                    setAwaiting(next.id);
                  }
                }}
              />
            </div>
          )}

          {summary && summary.payments.length > 0 && (
            <div data-testid="existing-payments">
              <div className="mb-1 text-[12px] font-semibold text-(--text-dim)">{t("payments.modal.existing")}</div>
              {summary.payments.map((p) => (
                <div key={p.id} className="py-1.5 gap-2 border-b border-b-(--border) flex items-center text-[13px]" data-testid="existing-payment">
                  <span className="w-[92px] shrink-0">{formatDate(p.paidAt) || "—"}</span>
                  <span className="flex-1 min-w-0 wrap-anywhere">
                    <MethodLabel method={p.method} />
                    {p.reference && <span className="text-(--text-dim)"> #{p.reference}</span>}
                  </span>
                  <span className="tabular-nums font-semibold">
                    {formatMoney(p.amount)} {currency}
                  </span>
                  <DeletePaymentButton label={t("payments.modal.deletePayment")} amount={p.amount} disabled={remove.isPending} onDelete={() => remove.mutate(p.id)} />
                </div>
              ))}
            </div>
          )}

          <div className="gap-3 grid grid-cols-[1fr_1fr]">
            <label className="field">
              <Label text={t("payments.modal.amount", { cur: currency })} required />
              <AmountInput
                value={form.amount}
                showError={tried}
                onChange={(v) => {
                  setRefused((r) => ({ ...r, amount: v === null }));
                  set("amount", v ?? "");
                }}
              />
            </label>
            <label className="field">
              <span>{t("payments.modal.paidAt")}</span>
              <DateField className="input w-full" value={form.paidAt} onChange={(v) => set("paidAt", v)} />
            </label>
            {foreign && (
              <>
                <label className="field">
                  <span>{t("payments.modal.bnrRate")}</span>
                  <RateInput value={form.rate} showError={tried} onChange={(v) => { setRefused((r) => ({ ...r, rate: v === null })); set("rate", v ?? ""); }} />
                  <span className="text-[11px] text-(--text-dim)">
                    {t("payments.modal.bnrHint", { date: formatDate(form.paidAt) || "—" })} ·{" "}
                    {bnrReady ? (
                      <button type="button" className="link p-0 border-none bg-transparent text-[11px] cursor-pointer" disabled={fetchRate.isPending || form.paidAt === ""} onClick={() => fetchRate.mutate()}>
                        {fetchRate.isPending ? t("payments.modal.bnrFetching") : t("payments.modal.bnrFetch")}
                      </button>
                    ) : (
                      <span className="opacity-60 cursor-default underline" title={t(laterHint("fetch_bnr_rate"))} data-later="fetch_bnr_rate">
                        {t("payments.modal.bnrFetch")}
                      </span>
                    )}
                  </span>
                </label>
                <label className="field">
                  <span>{t("payments.modal.ronEquiv")}</span>
                  <input className="input text-right" disabled value={equivalent === null ? "—" : formatMoney(equivalent / 100)} data-testid="ron-equivalent" />
                </label>
              </>
            )}
            <label className="field">
              <span>{t("payments.modal.method")}</span>
              <MethodSelect value={form.method} onChange={(m) => set("method", m)} />
            </label>
            <label className="field">
              <span>{t("payments.modal.reference")}</span>
              <input
                className="input"
                value={form.reference}
                placeholder={foreign ? t("payments.modal.refPlaceholderFx") : t("payments.modal.refPlaceholder")}
                onChange={(e) => set("reference", e.target.value)}
              />
            </label>
          </div>

          {foreign && difference !== null && <FxBanner difference={difference} amount={form.amount} rate={form.rate} issuedRate={issuedRate ?? 0} />}

          <div className="gap-2 flex items-center flex-wrap">
            <span className="flex-1 text-[12.5px] text-(--text-dim)" data-testid="payment-foot">
              {invoice && amountBani !== null
                ? settlesInFull(amountBani, rest)
                  ? t("payments.modal.fullPay")
                  : t("payments.modal.partialPay", { amount: formatMoney(Math.max(0, rest - amountBani) / 100) + currencySuffix(currency) })
                : ""}
            </span>
            <button type="button" className="btn" onClick={close}>
              {t("payments.modal.cancel")}
            </button>
            <button type="button" className={`btn primary ${canSave ? "" : "opacity-50"}`} disabled={!canSave} onClick={() => { setTried(true); if (!refused.amount && !(foreign && refused.rate)) save.mutate(); }} data-testid="save-payment">
              <Icon name="check" />
              {save.isPending ? t("payments.modal.saving") : t("payments.modal.save")}
            </button>
          </div>
        </div>
    </Modal>
  );
}
