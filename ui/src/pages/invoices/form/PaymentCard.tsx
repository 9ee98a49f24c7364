// How the invoice is to be paid: method and account (on a new invoice), the UBL payment
// code, the reference, the notes and the advance mark.

import { useTranslation } from "react-i18next";
import type { Company } from "../../../lib/api/types";
import { METHOD_MEANS, PAYMENT_MEANS, PAYMENT_METHODS } from "../paymentMeans";
import { Field } from "../../../components/DocumentParts";
import type { FormState, SetField } from "./formState";
import { Card, grid2 } from "./parts";

type Props = { form: FormState; set: SetField; company: Company; isNew: boolean };

export function PaymentCard({ form, set, company, isNew }: Props) {
  const { t } = useTranslation();
  const chooseMethod = (method: string) => {
    set("method", method);
    const means = METHOD_MEANS[method];
    if (means !== undefined) set("paymentMeansCode", means);
  };
  return (
    <Card title={t("invoices.form.paymentCard")}>
      {isNew && (
        <div className={grid2}>
          <Field label={t("invoices.form.method")}>
            <select className="input" aria-label={t("invoices.form.method")} value={form.method} onChange={(e) => chooseMethod(e.target.value)}>
              {PAYMENT_METHODS.map((m) => (
                <option key={m} value={m}>
                  {t(`invoices.form.methods.${m}`)}
                </option>
              ))}
            </select>
          </Field>
          <Field label={t("invoices.form.iban")} hint={form.iban === "" && company.bankName ? company.bankName : undefined}>
            <input
              className="input mono"
              aria-label={t("invoices.form.iban")}
              placeholder={company.iban ?? ""}
              value={form.iban}
              onChange={(e) => set("iban", e.target.value)}
            />
          </Field>
        </div>
      )}
      <div className={grid2}>
        <Field label={t("invoices.form.ublCode")}>
          <select className="input" aria-label={t("invoices.form.ublCode")} value={form.paymentMeansCode} onChange={(e) => set("paymentMeansCode", e.target.value)}>
            {[...new Set([...PAYMENT_MEANS, form.paymentMeansCode])].map((code) => (
              <option key={code} value={code}>
                {t(`invoices.form.means.${code}`, { defaultValue: code })}
              </option>
            ))}
          </select>
        </Field>
        {isNew && (
          <Field label={t("invoices.form.reference")}>
            <input
              className="input"
              aria-label={t("invoices.form.reference")}
              placeholder={t("invoices.form.referencePlaceholder")}
              value={form.reference}
              onChange={(e) => set("reference", e.target.value)}
            />
          </Field>
        )}
      </div>
      <Field label={t("invoices.form.notes")}>
        <textarea
          className="input p-2 h-auto resize-y"
          rows={3}
          aria-label={t("invoices.form.notes")}
          placeholder={t("invoices.form.notesPlaceholder")}
          value={form.notes}
          onChange={(e) => set("notes", e.target.value)}
        />
      </Field>
      {isNew && (
        <label className="gap-2 flex items-center text-[13px]">
          <input type="checkbox" checked={form.advance} onChange={(e) => set("advance", e.target.checked)} />
          {t("invoices.form.advance")}
        </label>
      )}
    </Card>
  );
}
