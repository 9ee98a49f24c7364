// Pieces of the payment screens: the method's label and its choice, a field's label, the
// BNR rate's field, a payment's delete button and the exchange-difference banner.

import { Trash2 } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { NumberInput } from "../../components/NumberInput";
import { formatMoney } from "../../lib/format";
import { formatNumberText } from "../../lib/numberText";
import { confirmAction } from "../../lib/shell";
import { METHODS, methodKey } from "./paymentRules";

export type DialogTarget = { invoiceId: string; seq: number };

export function MethodLabel({ method }: { method: string }) {
  const { t } = useTranslation();
  const key = methodKey(method);
  return <>{key ? t(key) : method}</>;
}

/** The choice of a payment's method among `methods` (by default every method a customer pays by). */
export function MethodSelect({ value, methods = METHODS, onChange }: { value: string; methods?: readonly string[]; onChange: (method: string) => void }) {
  const { t } = useTranslation();
  return (
    <select className="input" value={value} onChange={(e) => onChange(e.target.value)}>
      {methods.map((m) => (
        <option key={m} value={m}>
          {t(`payments.method.${m}`)}
        </option>
      ))}
    </select>
  );
}

/** A payment's amount: two decimals; null is a figure the field refuses. */
export function AmountInput({ value, showError, onChange }: { value: string; showError: boolean; onChange: (value: string | null) => void }) {
  return <NumberInput className="input text-right" value={value} minDecimals={2} maxDecimals={2} placeholder="0,00" showError={showError} onChange={onChange} />;
}

/** The BNR rate of a foreign payment: up to six decimals, never negative; null is a figure the field refuses. */
export function RateInput({ value, showError, onChange }: { value: string; showError: boolean; onChange: (value: string | null) => void }) {
  const { t } = useTranslation();
  return <NumberInput className="input text-right" value={value} maxDecimals={6} allowNegative={false} placeholder={t("payments.modal.bnrPlaceholder")} showError={showError} onChange={onChange} />;
}

/** A payment's delete button: a payment deleted takes its journal with it, so it is asked first. */
export function DeletePaymentButton({ label, amount, disabled, onDelete }: { label: string; amount: string; disabled: boolean; onDelete: () => void }) {
  const { t } = useTranslation();
  return (
    <button
      type="button"
      className="icon-btn small text-(--danger)"
      title={label}
      aria-label={label}
      disabled={disabled}
      onClick={async () => {
        if (await confirmAction(t("payments.confirmDelete", { amount: formatMoney(amount) }), { kind: "warning" })) onDelete();
      }}
    >
      <Trash2 size={14} strokeWidth={1.75} aria-hidden="true" />
    </button>
  );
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
