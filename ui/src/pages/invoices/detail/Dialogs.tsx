// The two confirmations of the invoice page: the credit note, which asks for its reason,
// and the devalidation.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import type { Invoice } from "../../../lib/api/types";
import { Dialog } from "../../../components/parts";

type Props<A extends unknown[]> = { invoice: Invoice; busy: boolean; onClose: () => void; onConfirm: (...args: A) => void };

export function StornoDialog({ invoice, busy, onClose, onConfirm }: Props<[reason: string]>) {
  const { t } = useTranslation();
  const [reason, setReason] = useState("");
  return (
    <Dialog width={480} label={t("invoices.detail.stornoDialog")} onClose={onClose}>
      <div>
        <h2 className="m-0 text-[16px]">{t("invoices.detail.stornoDialog")}</h2>
        <div className="text-[12.5px] text-(--text-dim)">
          {invoice.fullNumber} · {t("invoices.detail.stornoSub")}
        </div>
      </div>
      <label className="field">
        <span>{t("invoices.detail.stornoReasonLabel")}</span>
        <textarea
          className="input p-2 h-auto"
          required
          rows={3}
          autoFocus
          placeholder={t("invoices.detail.stornoReason")}
          aria-label={t("invoices.detail.stornoReasonLabel")}
          value={reason}
          onChange={(e) => setReason(e.target.value)}
        />
      </label>
      <div className="gap-2 flex items-center">
        <span className="flex-1 text-[12px] text-(--text-dim)">{t("invoices.detail.stornoFoot")}</span>
        <button type="button" className="btn" onClick={onClose}>
          {t("invoices.common.cancel")}
        </button>
        <button
          type="button"
          className="btn primary"
          disabled={reason.trim() === "" || busy}
          onClick={() => onConfirm(reason.trim())}
        >
          {busy ? t("invoices.detail.stornoBusy") : t("invoices.detail.stornoGo")}
        </button>
      </div>
    </Dialog>
  );
}

export function DevalidateDialog({ invoice, busy, onClose, onConfirm }: Props<[]>) {
  const { t } = useTranslation();
  return (
    <Dialog width={500} label={t("invoices.detail.devalidateDialog")} onClose={onClose}>
      <div>
        <h2 className="m-0 text-[16px]">{t("invoices.detail.devalidateDialog")}</h2>
        <div className="text-[12.5px] text-(--text-dim)">
          {invoice.fullNumber} · {t("invoices.detail.devalidateSub")}
        </div>
      </div>
      <div className="text-[13px]">
        <b>{t("invoices.detail.devalidateOp")}</b>
        <ul className="pl-4.5 mx-0 my-1.5">
          <li>{t("invoices.detail.devalidateP1")}</li>
          <li>{t("invoices.detail.devalidateP2")}</li>
          <li>{t("invoices.detail.devalidateP3", { nr: invoice.fullNumber })}</li>
        </ul>
        <div className="text-(--text-dim) text-[12px]">{t("invoices.detail.devalidateForbidden")}</div>
      </div>
      <div className="gap-2 flex justify-end">
        <button type="button" className="btn" onClick={onClose}>
          {t("invoices.common.cancel")}
        </button>
        <button type="button" className="btn primary" disabled={busy} onClick={() => onConfirm()}>
          {busy ? t("invoices.detail.devalidateBusy") : t("invoices.detail.devalidateGo")}
        </button>
      </div>
    </Dialog>
  );
}
