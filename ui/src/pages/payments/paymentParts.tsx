// Pieces of the payment screens: the method's label, a field's label, and the exchange-difference
// banner.

import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { formatMoney } from "../../lib/format";
import { formatNumberText } from "../../lib/numberText";
import { methodKey } from "./paymentRules";

export type DialogTarget = { invoiceId: string; seq: number };

export function MethodLabel({ method }: { method: string }) {
  const { t } = useTranslation();
  const key = methodKey(method);
  return <>{key ? t(key) : method}</>;
}

export function Label({ text, required }: { text: string; required?: boolean }) {
  return (
    <span>
      {text}
      {required && <span className="text-(--danger)"> *</span>}
    </span>
  );
}

/** The exchange difference of a foreign payment and the account it is booked to. */
export function FxBanner({ difference, amount, rate, issuedRate }: { difference: number; amount: string; rate: string; issuedRate: number }) {
  const { t } = useTranslation();
  const favourable = difference >= 0;
  const value = formatMoney(Math.abs(difference) / 100);
  return (
    <div className={`banner ${favourable ? "ok" : "warn"}`} data-testid="fx-banner">
      <Icon name={favourable ? "checkC" : "triangle"} />
      <span>
        <b data-testid="fx-difference">{favourable ? t("payments.fx.favorable", { amount: value }) : t("payments.fx.unfavorable", { amount: value })}</b>{" "}
        · {amount} × ({formatNumberText(rate, { minDecimals: 4 })} − {formatNumberText(issuedRate, { minDecimals: 4 })}). {t("payments.fx.autoRecord")}{" "}
        {favourable ? (
          <>
            {t("payments.fx.incomePre")} <b>765</b> {t("payments.fx.incomeParen")} <b>665</b>)
          </>
        ) : (
          <>
            {t("payments.fx.expensePre")} <b>665</b> {t("payments.fx.expenseParen")} <b>765</b>)
          </>
        )}
        .
      </span>
    </div>
  );
}
