// The lines of the invoice form, under the warnings their rates call for.

import { formatNumberText } from "../../../lib/numberText";
import { useTranslation } from "react-i18next";
import type { Company } from "../../../lib/api/types";
import { formatMoney } from "../../../lib/format";
import { LineItemsEditor } from "../../../components/lines/LineItemsEditor";
import type { LineMark, Warning } from "../../../lib/lines/lineProblems";
import type { ronEquivalent } from "../../../lib/lines/lineFigures";
import type { FormState, SetField } from "./formState";
import { Card } from "./parts";

type Props = {
  form: FormState;
  set: SetField;
  company: Company;
  country: string;
  buyerHasVatId: boolean;
  warnings: Warning[];
  ron: ReturnType<typeof ronEquivalent>;
  marks?: readonly LineMark[];
};

export function LinesSection({ form, set, company, country, buyerHasVatId, warnings, ron, marks }: Props) {
  const { t } = useTranslation();
  return (
    <>
  {warnings.length > 0 && (
    <div className="banner warn gap-1 flex-col items-stretch" data-testid="line-warnings">
      {warnings.map((w) =>
        w === "abrogatedRate" ? (
          <div key={w}>
            {t("invoices.form.warn.abrogatedRateA")} <b>21%</b> {t("invoices.form.warn.abrogatedRateB")} <b>11%</b> {t("invoices.form.warn.abrogatedRateC")}
          </div>
        ) : (
          <div key={w}>{t(`invoices.form.warn.${w}`)}</div>
        ),
      )}
    </div>
  )}

  <Card title={t("invoices.form.lines")} extra={<span className="mono text-[12px] text-(--text-dim)">{form.currency}</span>}>
    <LineItemsEditor
      lines={form.lines}
      onChange={(lines) => set("lines", lines)}
      country={country}
      sellerVatPayer={company.vatPayer}
      buyerHasVatId={buyerHasVatId}
      showTotals={false}
      companyId={company.id}
      currency={form.currency}
      issueDate={form.issueDate}
      marks={marks}
    />
    {ron && (
      <div className="text-[12px] text-(--text-dim) text-right">
        {t("invoices.form.ronEquivalent", { rate: formatNumberText(form.exchangeRate, { minDecimals: 4 }) })}: <b>{formatMoney(ron)} RON</b>
      </div>
    )}
  </Card>
    </>
  );
}
