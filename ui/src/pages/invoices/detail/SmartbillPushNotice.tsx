// An invoice whose push to SmartBill was left unconfirmed: SmartBill may hold it, so it is
// never sent again from here. The notice asks SmartBill first; what SmartBill cannot tell
// the user settles, having looked in the SmartBill account: the invoice is there (under its
// number) or it is not (then it may be pushed again from the menu).

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";
import { api } from "../../../lib/api";
import { errorText } from "../../../lib/invoke";
import { useSettingsRefresh, useSmartbillPush } from "../../../lib/queries/settings";
import { confirmAction } from "../../../lib/shell";

type Props = {
  invoiceId: string;
  companyId: string;
  setFailure: (text: string) => void;
  setMessage: (text: string) => void;
};

export function SmartbillPushNotice({ invoiceId, companyId, setFailure, setMessage }: Props) {
  const { t } = useTranslation();
  const refreshSettings = useSettingsRefresh();
  const [answer, setAnswer] = useState<string | null>(null);
  const [number, setNumber] = useState("");
  const push = useSmartbillPush(companyId, invoiceId);
  const refresh = () => refreshSettings.smartbillPush(invoiceId);
  const check = useMutation({
    mutationFn: () => api.integrations.smartbillReconcile(companyId, invoiceId),
    onSuccess: (r) => {
      void refresh();
      if (r.outcome === "UNKNOWN") {
        setAnswer(r.message);
        return;
      }
      setAnswer(null);
      setFailure("");
      setMessage(r.message);
    },
    onError: (error) => setFailure(errorText(error, t("invoices.detail.smartbillCheckFailed"))),
  });
  const settle = useMutation({
    mutationFn: (there: string | null) => api.integrations.smartbillConfirm(companyId, invoiceId, there !== null, there),
    onSuccess: (_, there) => {
      void refresh();
      setAnswer(null);
      setFailure("");
      setMessage(there !== null ? t("invoices.detail.smartbillMarkedThere", { number: there.trim() }) : t("invoices.detail.smartbillMarkedAbsent"));
    },
    onError: (error) => setFailure(errorText(error, t("invoices.detail.smartbillCheckFailed"))),
  });

  if (push.data?.state !== "UNCONFIRMED") return null;
  const busy = check.isPending || settle.isPending;
  const absent = async () => {
    if (await confirmAction(t("invoices.detail.smartbillAbsentConfirm"), { kind: "warning" })) settle.mutate(null);
  };
  return (
    <div className="banner warn" data-testid="smartbill-unconfirmed">
      <Icon name="triangle" />
      <div className="banner-body">
        <b>{t("invoices.detail.smartbillUnconfirmedTitle")}</b> {t("invoices.detail.smartbillUnconfirmedText")}
        {answer !== null && (
          <div className="mt-1" data-testid="smartbill-answer">
            {answer}
          </div>
        )}
        <div className="gap-1.5 mt-2 flex flex-wrap items-center">
          {push.data.checkable && (
            <button type="button" className="btn" disabled={busy} onClick={() => check.mutate()}>
              <Icon name="lens" />
              {check.isPending ? t("invoices.detail.smartbillChecking") : t("invoices.detail.smartbillCheck")}
            </button>
          )}
          <input
            className="input w-[180px]"
            value={number}
            onChange={(e) => setNumber(e.target.value)}
            placeholder={t("invoices.detail.smartbillNumber")}
            aria-label={t("invoices.detail.smartbillNumber")}
          />
          <button type="button" className="btn" disabled={busy || number.trim() === ""} onClick={() => settle.mutate(number)}>
            {t("invoices.detail.smartbillThere")}
          </button>
          <button type="button" className="btn" disabled={busy} onClick={() => void absent()}>
            {t("invoices.detail.smartbillAbsent")}
          </button>
        </div>
      </div>
    </div>
  );
}
