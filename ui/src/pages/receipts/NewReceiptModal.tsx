// The dialog that issues a cash receipt: series, day, amount and currency, the payer as a
// contact or as typed text, an optional linked invoice and notes. The number is the
// backend's; its refusals (no payer, an impossible day, a payment the invoice refuses) show
// in the error line. A receipt for an invoice records the invoice's cash payment.

import { useMutation } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { ContactPicker } from "../../components/ContactPicker";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { InvoicePicker } from "../../components/InvoicePicker";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import { useReceiptsRefresh } from "../../lib/queries/payments";
import type { Contact } from "../../lib/api/contacts";
import type { Invoice } from "../../lib/api/invoices";
import type { ReceiptInput } from "../../lib/api/receiptTypes";
import { errorText, notify } from "../../lib/invoke";
import { formatMoney, localToday } from "../../lib/format";
import { confirmAction } from "../../lib/shell";
import { Modal } from "../../components/kit";
import { createdNoticeKey, exceedsOpen, openAmount, receiptInput } from "./receiptRules";

const CURRENCIES = ["RON", "EUR", "USD"];
const label = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";

function Required() {
  return <span className="text-(--danger)"> *</span>;
}

export function NewReceiptModal(props: { companyId: string; onClose: () => void; onSaved: () => void }) {
  const { t } = useTranslation();
  const refreshReceipts = useReceiptsRefresh(props.companyId);
  const [series, setSeries] = useState("CH");
  const [issueDate, setIssueDate] = useState(() => localToday());
  // Plain decimal text as the field read it; null while the typed text is refused.
  const [amount, setAmount] = useState<string | null>("");
  const [tried, setTried] = useState(false);
  const [currency, setCurrency] = useState("RON");
  const [contact, setContact] = useState<Contact | null>(null);
  const [payerName, setPayerName] = useState("");
  const [invoice, setInvoice] = useState<Invoice | null>(null);
  // What the chosen invoice still has to be paid; null without an invoice or before it is read.
  const [open, setOpen] = useState<string | null>(null);
  const [notes, setNotes] = useState("");
  const [error, setError] = useState("");
  const amountBox = useRef<HTMLInputElement>(null);
  const close = props.onClose;

  useEffect(() => amountBox.current?.focus(), []);

  const save = useMutation({
    mutationFn: (input: ReceiptInput) => api.receipts.create(props.companyId, input),
    onSuccess: (_receipt, input) => {
      notify.success(t(`receipts.${createdNoticeKey(input)}`));
      refreshReceipts();
      props.onSaved();
    },
    onError: (e) => setError(errorText(e, t("receipts.notify.createError"))),
  });
  const saving = save.isPending;

  // The invoice picked fills the payer and the amount still open, unless the user set them already.
  const pickInvoice = (picked: Invoice | null) => {
    setInvoice(picked);
    setOpen(null);
    if (!picked) return;
    void Promise.all([
      api.payments.summary(picked.id, props.companyId),
      contact || payerName.trim() !== "" ? Promise.resolve(null) : api.contacts.get(picked.contactId, props.companyId),
    ])
      .then(([summary, payer]) => {
        const left = openAmount(summary.totalAmount, summary.paidAmount);
        setOpen(left);
        setAmount((typed) => (typed === "" || typed === null ? left : typed));
        if (picked.currency) setCurrency(picked.currency);
        if (payer) setContact((now) => now ?? payer);
      })
      .catch(() => undefined);
  };

  const submit = async () => {
    if (saving) return;
    setError("");
    setTried(true);
    // A refused or ambiguous amount keeps its own message at the field and sends nothing.
    if (amount === null) return;
    const built = receiptInput({
      amount,
      currency,
      issueDate,
      series,
      payerName,
      notes,
      contactId: contact?.id ?? null,
      invoiceId: invoice?.id ?? null,
    });
    if ("error" in built) {
      setError(t(`receipts.modal.${built.error}`));
      return;
    }
    if (exceedsOpen(amount, open) && !(await confirmAction(t("receipts.modal.overOpen", { amount: formatMoney(amount), open: formatMoney(open) }), { kind: "warning" }))) return;
    save.mutate(built.input);
  };

  return (
    <Modal head={false} label={t("receipts.modal.title")} testId="receipt-form" width={640} onClose={props.onClose} bodyClassName="min-h-0 flex flex-col">
        <div className="modal-head">
          <div className="flex-1 min-w-0">
            <h2 id="receipt-form-title">{t("receipts.modal.title")}</h2>
            <div className="text-[12.5px] text-(--text-dim)">{t("receipts.modal.sub")}</div>
          </div>
          <button type="button" className="icon-btn" aria-label={t("receipts.modal.close")} title={t("receipts.modal.close")} onClick={close}>
            <Icon name="xMark" />
          </button>
        </div>
        <form
          noValidate
          className="modal-body pt-3.5 gap-3.5 flex flex-col overflow-y-auto"
          onSubmit={(e) => {
            e.preventDefault();
            void submit();
          }}
        >
          <div className="gap-3 grid grid-cols-2">
            <label className={label}>
              <span>{t("receipts.modal.series")}</span>
              <input className="input" value={series} placeholder="CH" aria-label={t("receipts.modal.series")} onChange={(e) => setSeries(e.target.value)} />
            </label>
            <label className={label}>
              <span>
                {t("receipts.modal.issueDate")}
                <Required />
              </span>
              <DateField className="input" value={issueDate} onChange={setIssueDate} aria-label={t("receipts.modal.issueDate")} />
            </label>
            <label className={label}>
              <span>
                {t("receipts.modal.amount")}
                <Required />
              </span>
              <NumberInput
                ref={amountBox}
                className="input text-right"
                value={amount}
                minDecimals={2}
                maxDecimals={2}
                allowNegative={false}
                showError={tried}
                placeholder={t("receipts.modal.amountPlaceholder")}
                aria-label={t("receipts.modal.amount")}
                onChange={setAmount}
              />
            </label>
            <label className={label}>
              <span>{t("receipts.modal.currency")}</span>
              <select className="input" value={currency} aria-label={t("receipts.modal.currency")} onChange={(e) => setCurrency(e.target.value)}>
                {CURRENCIES.map((c) => (
                  <option key={c} value={c}>
                    {c}
                  </option>
                ))}
              </select>
            </label>
            <div className={`${label} col-span-2`}>
              <span>{t("receipts.modal.payerContact")}</span>
              <ContactPicker
                value={contact}
                onChange={setContact}
                companyId={props.companyId}
                placeholder={t("receipts.modal.payerContactPlaceholder")}
                width="100%"
                inputId="receipt-payer-contact"
              />
            </div>
            <label className={`${label} col-span-2`}>
              <span>{t("receipts.modal.payerFree")}</span>
              <input
                className="input"
                value={payerName}
                placeholder={t("receipts.modal.payerFreePlaceholder")}
                aria-label={t("receipts.modal.payerFree")}
                onChange={(e) => setPayerName(e.target.value)}
              />
            </label>
            <div className={`${label} col-span-2`}>
              <span>{t("receipts.modal.invoice")}</span>
              <InvoicePicker companyId={props.companyId} value={invoice} onChange={pickInvoice} inputId="receipt-invoice" />
              {invoice && (
                <small className="text-(--text-dim)" data-testid="receipt-invoice-hint">
                  {t("receipts.modal.invoiceHint")}
                </small>
              )}
            </div>
            <label className={`${label} col-span-2`}>
              <span>{t("receipts.modal.notes")}</span>
              <textarea
                className="input p-2 h-auto resize-y"
                rows={2}
                value={notes}
                placeholder={t("receipts.modal.notesPlaceholder")}
                aria-label={t("receipts.modal.notes")}
                onChange={(e) => setNotes(e.target.value)}
              />
            </label>
          </div>
          {error !== "" && (
            <div role="alert" className="banner danger" data-testid="receipt-form-error">
              <Icon name="xMark" />
              <span className="banner-body">{error}</span>
            </div>
          )}
          <div className="gap-2 flex justify-end">
            <button type="button" className="btn" disabled={saving} onClick={close}>
              {t("receipts.modal.cancel")}
            </button>
            <button type="submit" className={`btn primary ${saving ? "opacity-60" : ""}`} disabled={saving}>
              <Icon name="check" />
              {saving ? t("receipts.modal.saving") : t("receipts.modal.submit")}
            </button>
          </div>
        </form>
    </Modal>
  );
}
