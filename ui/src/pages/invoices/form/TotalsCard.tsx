// The totals of the invoice: base and VAT per rate, the sums and the equivalent in lei.

import { formatNumberText } from "../../../lib/numberText";
import { useTranslation } from "react-i18next";
import { formatMoney } from "../../../lib/format";
import type { Dec } from "../../../lib/decimal";
import type { DocumentFigures } from "../../../lib/lines/lineFigures";
import type { FormState } from "./formState";
import { netOfDeducted, type DeductedAdvance } from "./deductedAdvances";
import { Card, TotalRow } from "./parts";

type Props = { form: FormState; figures: DocumentFigures; ron: Dec | null; deducted?: readonly DeductedAdvance[] };

export function TotalsCard({ form, figures, ron, deducted = [] }: Props) {
  const { t } = useTranslation();
  // A final invoice asks for the delivery less the advances it deducts.
  const net = netOfDeducted(figures, deducted);
  return (
    <Card title={t("invoices.form.totals")} testId="totals-card">
      <div className="gap-1.5 flex flex-col text-[13px]">
        {figures.groups.map((g) => (
          <div key={`${g.rate}|${g.category}`} className="contents">
            <TotalRow
              label={
                g.category === "S"
                  ? t("invoices.form.base", { rate: g.rate })
                  : g.rate === 0 && g.category === "AE"
                    ? t("invoices.form.baseZero")
                    : t("invoices.form.baseCat", { rate: g.rate, category: g.category })
              }
              value={formatMoney(g.base)}
            />
            {g.category === "S" && <TotalRow label={t("invoices.form.vatRow", { rate: g.rate })} value={formatMoney(g.vat)} dim />}
          </div>
        ))}
        {deducted.map((d) => (
          <div key={d.id} className="contents" data-testid="total-deducted-advance">
            <TotalRow label={t("advances.editor.totalsBase", { number: d.number })} value={formatMoney({ m: -d.base.m, s: d.base.s })} />
            <TotalRow label={t("advances.editor.totalsVat", { number: d.number })} value={formatMoney({ m: -d.vat.m, s: d.vat.s })} dim />
          </div>
        ))}
        <div className="mx-0 my-1 border-t border-t-(--border)" />
        <TotalRow label={t("invoices.form.subtotal")} value={`${formatMoney(net.subtotal)} ${form.currency}`} testId="total-subtotal" />
        <TotalRow label={t("invoices.form.vatTotal")} value={`${formatMoney(net.vat)} ${form.currency}`} testId="total-vat" />
        <TotalRow label={<b>{t("invoices.form.toPay")}</b>} value={<b>{`${formatMoney(net.total)} ${form.currency}`}</b>} testId="total-pay" big />
        {net.negative && <div className="text-[12px] text-(--danger)">{t("advances.editor.negative")}</div>}
        {ron && (
          <TotalRow label={t("invoices.form.ronEquivalent", { rate: formatNumberText(form.exchangeRate, { minDecimals: 4 }) })} value={`${formatMoney(ron)} RON`} dim />
        )}
      </div>
    </Card>
  );
}
