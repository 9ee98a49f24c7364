// The notices under the invoice page's head: the last failure or success, a credit note
// still a draft, and the e-Factura sending deadline.

import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";
import type { efacturaDeadline } from "../listLogic";

type Props = {
  failure: string;
  message: string;
  onCloseFailure: () => void;
  onCloseMessage: () => void;
  isCreditDraft: boolean;
  deadline: ReturnType<typeof efacturaDeadline>;
};

export function DetailBanners({ failure, message, onCloseFailure, onCloseMessage, isCreditDraft, deadline }: Props) {
  const { t } = useTranslation();
  return (
    <>
      {failure !== "" ? (
        <div role="alert" className="banner danger" data-testid="detail-error">
          <Icon name="triangle" />
          <div className="banner-body">
            <b>{t("invoices.detail.error")}</b> {failure}
          </div>
          <button type="button" className="banner-close" aria-label={t("invoices.detail.close")} onClick={onCloseFailure}>
            ×
          </button>
        </div>
      ) : (
        message !== "" && (
          <div className="banner ok">
            <Icon name="checkC" />
            <div className="banner-body">{message}</div>
            <button type="button" className="banner-close" aria-label={t("invoices.detail.close")} onClick={onCloseMessage}>
              ×
            </button>
          </div>
        )
      )}
      {isCreditDraft && (
        <div className="banner warn" data-testid="credit-draft-banner">
          <Icon name="triangle" />
          <div className="banner-body">
            <b>{t("invoices.detail.stornoDraftTitle")}</b> {t("invoices.detail.stornoDraftA")} <b>{t("invoices.detail.stornoDraftB")}</b> {t("invoices.detail.stornoDraftC")}
          </div>
        </div>
      )}
      {deadline && (
        <div className={`banner${deadline.daysLeft < 0 ? " danger" : deadline.daysLeft <= 1 ? " warn" : ""}`} data-testid="deadline-banner">
          <Icon name="clock" />
          <div className="banner-body">
            {t("invoices.detail.deadlineA")}{" "}
            <b>
              {String(deadline.deadline.getDate()).padStart(2, "0")}.{String(deadline.deadline.getMonth() + 1).padStart(2, "0")}.{deadline.deadline.getFullYear()}
            </b>{" "}
            {deadline.daysLeft < 0 ? t("invoices.detail.overdue", { count: -deadline.daysLeft }) : t("invoices.detail.left", { count: deadline.daysLeft })}
          </div>
        </div>
      )}
    </>
  );
}
