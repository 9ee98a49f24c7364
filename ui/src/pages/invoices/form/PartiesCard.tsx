// The parties and the details of the invoice: issuer, buyer, series and number, the two
// dates and the currency with its rate.

import { useMutation } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { ContactPicker } from "../../../components/ContactPicker";
import { DateField } from "../../../components/DateField";
import { NumberInput } from "../../../components/NumberInput";
import type { Company, Contact } from "../../../lib/api/types";
import { formatMoney } from "../../../lib/format";
import { CURRENCIES } from "../../../lib/lines/lineRules";
import { type ronEquivalent } from "../../../lib/lines/lineFigures";
import { paddedNumber } from "../paymentMeans";
import { Field } from "../../../components/DocumentParts";
import { Icon } from "../../../components/Icon";
import { api } from "../../../lib/api";
import { errorText, notify } from "../../../lib/invoke";
import type { FormState, SetField } from "./formState";
import { Card, grid2 } from "./parts";

/** The buyer is picked among customers only. */
const CUSTOMERS = ["CUSTOMER", "BOTH"] as const;

type Props = {
  form: FormState;
  set: SetField;
  company: Company;
  isNew: boolean;
  ron: ReturnType<typeof ronEquivalent>;
  chooseBuyer: (buyer: Contact | null) => void;
  changeIssueDate: (issueDate: string) => void;
  onDueDate: (dueDate: string) => void;
};

export function PartiesCard({ form, set, company, isNew, ron, chooseBuyer, changeIssueDate, onDueDate }: Props) {
  const { t } = useTranslation();
  return (
    <Card title={t("invoices.form.parties")}>
      <div className={grid2}>
        <div>
          <div className="mb-1 text-[12px] text-(--text-muted)">{t("invoices.form.issuer")}</div>
          <div className="font-semibold text-[13px]">{company.legalName}</div>
          <div className="mono text-[11px] text-(--text-dim)">
            {[company.cui, company.city].filter(Boolean).join(" · ")}
          </div>
        </div>
        <div>
          <div className="mb-1 text-[12px] text-(--text-muted)">{t("invoices.form.buyer")}</div>
          <ContactPicker companyId={company.id} value={form.buyer} onChange={chooseBuyer} filterType={CUSTOMERS} width="100%" />
        </div>
      </div>
      <div className="gap-3 grid grid-cols-[repeat(4,minmax(0,1fr))]">
        <Field label={t("invoices.form.series")}>
          <input className="input" value={form.series} readOnly={!isNew} aria-label={t("invoices.form.series")} onChange={(e) => set("series", e.target.value)} />
        </Field>
        <Field label={t("invoices.form.number")} hint={isNew ? t("invoices.form.numberAuto") : t("invoices.form.numberKept")}>
          <input className="input mono" value={paddedNumber(form.number)} readOnly aria-label={t("invoices.form.number")} />
        </Field>
        <Field label={t("invoices.form.issueDate")}>
          <DateField className="input w-full" aria-label={t("invoices.form.issueDate")} value={form.issueDate} onChange={changeIssueDate} />
        </Field>
        <Field label={t("invoices.form.dueDate")}>
          <DateField
            className="input w-full"
            aria-label={t("invoices.form.dueDate")}
            value={form.dueDate}
            onChange={onDueDate}
          />
        </Field>
      </div>
      <div className="gap-3 flex items-end flex-wrap">
        <Field label={t("invoices.form.currency")} className="flex-[0_0_120px]">
          <select className="input" aria-label={t("invoices.form.currency")} value={form.currency} onChange={(e) => set("currency", e.target.value)}>
            {[...new Set([...CURRENCIES, form.currency])].map((c) => (
              <option key={c}>{c}</option>
            ))}
          </select>
        </Field>
        {form.currency !== "RON" && (
          <>
            <Field label={t("invoices.form.exchangeRate", { currency: form.currency })} className="flex-[0_0_180px]">
              <NumberInput
                className="input"
                allowNegative={false}
                aria-label={t("invoices.form.exchangeRate", { currency: form.currency })}
                value={form.exchangeRate}
                onChange={(value) => set("exchangeRate", value)}
              />
            </Field>
            <BnrRateButton currency={form.currency} date={form.issueDate} onRate={(rate) => set("exchangeRate", rate)} />
            <span className="pb-2 text-[13px]">
              {t("invoices.form.totalRon")} <b>{ron ? `${formatMoney(ron)} RON` : "—"}</b>
            </span>
          </>
        )}
      </div>
    </Card>
  );
}

/** "Preia curs BNR": the central bank's rate of the currency on the issue date, written into the rate field. */
function BnrRateButton({ currency, date, onRate }: { currency: string; date: string; onRate: (rate: string) => void }) {
  const { t } = useTranslation();
  const fetch = useMutation({
    mutationFn: () => api.bnr.fetchRate(currency, date),
    onSuccess: (rate) => {
      onRate(String(rate));
      notify.success(t("invoices.form.bnrFetched", { rate: rate.toLocaleString("ro-RO", { maximumFractionDigits: 6 }) }));
    },
    onError: (error) => notify.error(errorText(error, t("invoices.form.bnrError"))),
  });
  return (
    <button type="button" className="btn" disabled={fetch.isPending || currency === "" || date === ""} onClick={() => fetch.mutate()} data-testid="fetch-bnr">
      <Icon name="bank" />
      {fetch.isPending ? t("invoices.form.fetchingBnr") : t("invoices.form.fetchBnr")}
    </button>
  );
}
