// The payments of one received (supplier) invoice on its page: the chip, the cash-VAT note,
// the payments with their delete and payment-order buttons, what is paid and still due, and
// the form that records a payment. The payment order opens as a printable page.

import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import { sendConfirmingRate } from "../../lib/rateConfirm";
import { paymentsChanged, useReceivedPaymentSummary } from "../../lib/queries/payments";
import type { ReceivedInvoice } from "../../lib/api/received";
import type { OrdinPlataData } from "../../lib/api/treasury";
import { errorText, notify } from "../../lib/invoke";
import { formatDate, formatMoney } from "../../lib/format";
import { Modal } from "../../components/kit";
import { DetailCard } from "../../components/DocumentParts";
import { Chip } from "../../components/parts";
import { ordinPlataHtml, orderFileName } from "./ordinPlata";
import { printHtmlDocument } from "../../lib/html";
import { receivedPaymentArgs, restBani, localToday } from "./paymentRules";
import { AmountInput, DeletePaymentButton, RateInput } from "./paymentParts";

const SUPPLIER_METHODS = ["transfer", "cash", "card", "compensare"] as const;
const PRINTABLE = new Set(["transfer", "OP"]);


function methodText(t: (key: string) => string, method: string): string {
  if (method === "compensare") return t("payments.supplier.method.compensare");
  if (method === "transfer" || method === "cash" || method === "card") return t(`payments.method.${method}`);
  return method;
}

export function SupplierPaymentsCard({ invoice, companyId }: { invoice: ReceivedInvoice; companyId: string }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const summary = useReceivedPaymentSummary(invoice.id, companyId);
  const [form, setForm] = useState({ amount: "", paidAt: localToday(), method: "transfer", rate: "" });
  // A figure its field refuses is kept apart from an empty one: it stops the save, with its message.
  const [refused, setRefused] = useState<{ amount?: boolean; rate?: boolean }>({});
  const [tried, setTried] = useState(false);
  const [order, setOrder] = useState<OrdinPlataData | null>(null);
  const currency = invoice.currency || "RON";
  const foreign = currency.trim().toUpperCase() !== "RON";

  const add = useMutation({
    // A rate far from the BNR's is asked about first; a no keeps the form as it is.
    mutationFn: () => sendConfirmingRate((confirmRate) => api.receivedPayments.add(receivedPaymentArgs(form, invoice.id, companyId), confirmRate)),
    onSuccess: (saved) => {
      if (saved === null) return;
      paymentsChanged(queryClient, companyId);
      notify.success(t("payments.supplier.added"));
      setForm({ amount: "", paidAt: localToday(), method: "transfer", rate: "" });
    },
    onError: (error) => notify.error(errorText(error, t("payments.supplier.addError"))),
  });
  const remove = useMutation({
    mutationFn: (id: string) => api.receivedPayments.delete(id, companyId),
    onSuccess: () => {
      paymentsChanged(queryClient, companyId);
      notify.success(t("payments.supplier.deleted"));
    },
    onError: (error) => notify.error(errorText(error, t("payments.supplier.deleteError"))),
  });
  const print = useMutation({
    mutationFn: (paymentId: string) => api.ordinPlata.getData({ paymentId, companyId }),
    onSuccess: setOrder,
    onError: (error) => notify.error(errorText(error, t("payments.supplier.orderError"))),
  });

  const status = summary.data?.paymentStatus ?? "UNPAID";
  const payments = summary.data?.payments ?? [];
  const total = summary.data?.totalAmount ?? invoice.totalAmount;
  const paid = summary.data?.paidAmount ?? "0";

  return (
    <DetailCard
      title={t("payments.supplier.title")}
      testId="supplier-payments"
      extra={<Chip kind={status === "PAID" ? "paid" : status === "PARTIAL" ? "wait" : "late"}>{t(`payments.supplier.chip.${status === "PAID" || status === "PARTIAL" ? status : "UNPAID"}`)}</Chip>}
    >
      <p className="m-0 text-[12px] text-(--text-muted)">
        {t("received.detail.paymentsNoteA")} <b>{t("received.detail.paymentsNoteB")}</b> {t("received.detail.paymentsNoteC")}
      </p>
      <div className="mt-2">
        {summary.isPending ? (
          <p className="m-0 text-[13px] text-(--text-dim)">{t("payments.panel.loading")}</p>
        ) : payments.length === 0 ? (
          <p className="m-0 text-[13px] text-(--text-dim)">{t("received.detail.noPayments")}</p>
        ) : (
          payments.map((p) => (
            <div key={p.id} className="py-1.5 gap-2 border-b border-b-(--border) flex items-center text-[13px]" data-testid="supplier-payment">
              <div className="flex-1 min-w-0">
                <div className="font-medium">{methodText(t, p.method)}</div>
                <div className="text-[11.5px] text-(--text-dim)">{formatDate(p.paidAt)}</div>
              </div>
              <span className="tabular-nums font-semibold">{formatMoney(p.amount)}</span>
              {PRINTABLE.has(p.method) && (
                <button
                  type="button"
                  className="icon-btn small"
                  title={t("payments.supplier.print")}
                  aria-label={t("payments.supplier.print")}
                  disabled={print.isPending}
                  onClick={() => print.mutate(p.id)}
                >
                  <Icon name="printer" size={14} />
                </button>
              )}
              <DeletePaymentButton label={t("payments.supplier.delete")} amount={p.amount} disabled={remove.isPending} onDelete={() => remove.mutate(p.id)} />
            </div>
          ))
        )}
      </div>
      <div className="mt-2 gap-3 flex flex-wrap justify-between text-[12.5px] text-(--text-muted)" data-testid="supplier-totals">
        <span>
          {t("payments.supplier.paid")} <b className="text-(--text)">{formatMoney(paid)}</b> {t("payments.supplier.of")} <b className="text-(--text)">{formatMoney(total)}</b>
        </span>
        <span>
          {t("payments.supplier.rest")} <b className="text-(--text)">{formatMoney(restBani(total, paid) / 100)}</b> {currency}
        </span>
      </div>
      <div className="mt-3 gap-2 grid grid-cols-[1fr_1fr]">
        <label className="field">
          <span>
            {t("payments.supplier.amount", { currency })} <span className="text-(--danger)">*</span>
          </span>
          <AmountInput value={form.amount} showError={tried} onChange={(v) => { setRefused((r) => ({ ...r, amount: v === null })); setForm((f) => ({ ...f, amount: v ?? "" })); }} />
        </label>
        <label className="field">
          <span>{t("payments.supplier.paidAt")}</span>
          <DateField className="input w-full" value={form.paidAt} onChange={(v) => setForm((f) => ({ ...f, paidAt: v }))} />
        </label>
        <label className="field">
          <span>{t("payments.supplier.method_label")}</span>
          <select className="input" value={form.method} onChange={(e) => setForm((f) => ({ ...f, method: e.target.value }))}>
            {SUPPLIER_METHODS.map((m) => (
              <option key={m} value={m}>
                {methodText(t, m)}
              </option>
            ))}
          </select>
        </label>
        {foreign && (
          <label className="field">
            <span>{t("payments.supplier.bnrRate")}</span>
            <RateInput value={form.rate} showError={tried} onChange={(v) => { setRefused((r) => ({ ...r, rate: v === null })); setForm((f) => ({ ...f, rate: v ?? "" })); }} />
          </label>
        )}
      </div>
      <div className="mt-2 flex justify-end">
        <button type="button" className="btn primary" disabled={add.isPending || (form.amount.trim() === "" && !refused.amount) || form.paidAt === ""} onClick={() => { setTried(true); if (!refused.amount && !refused.rate) add.mutate(); }} data-testid="supplier-add">
          <Icon name="plus" />
          {add.isPending ? t("payments.supplier.saving") : t("payments.supplier.add")}
        </button>
      </div>
      {order && <OrderPreview data={order} onClose={() => setOrder(null)} />}
    </DetailCard>
  );
}

/** The payment order as it will print, in a frame of its own so that only the order prints. */
function OrderPreview({ data, onClose }: { data: OrdinPlataData; onClose: () => void }) {
  const { t } = useTranslation();
  const close = onClose;
  const frame = useRef<HTMLIFrameElement>(null);
  return (
    <Modal head={false} label={t("payments.supplier.orderTitle")} testId="order-preview" width={820} className="h-[88vh]" onClose={onClose} bodyClassName="min-h-0 flex flex-col">
        <div className="modal-head">
          <div className="flex-1 min-w-0">
            <h2>{t("payments.supplier.orderTitle")}</h2>
            <p className="dim m-0 text-[12.5px] mono">{orderFileName(data)}</p>
          </div>
          <button
            type="button"
            className="btn primary"
            data-testid="order-print"
            onClick={() => printHtmlDocument(ordinPlataHtml(data), orderFileName(data)).catch((error) => notify.error(errorText(error, t("payments.supplier.printError"))))}
          >
            <Icon name="printer" />
            {t("payments.supplier.printNow")}
          </button>
          <button type="button" className="icon-btn" aria-label={t("payments.supplier.close")} title={t("payments.supplier.close")} onClick={close}>
            <Icon name="xMark" />
          </button>
        </div>
        <iframe ref={frame} title={t("payments.supplier.orderTitle")} className="w-full flex-1 border-0 bg-white h-[calc(88vh_-_80px)]" srcDoc={ordinPlataHtml(data)} data-testid="order-frame" />
    </Modal>
  );
}
