// The draft check: the form's own three checks, then what the backend found in the stored
// draft (the XML structure and the CIUS-RO rules).

import { useTranslation } from "react-i18next";
import type { DraftValidation } from "../../../lib/api/types";
import type { FormState } from "./formState";
import { Card, CheckRow } from "./parts";
import { formatDay } from "../../../lib/format";

type Props = {
  form: FormState;
  isNew: boolean;
  fullNumber: string;
  /** The backend's answer on the stored draft, when there is one. */
  server: DraftValidation | undefined;
  checking: boolean;
};

export function ValidationCard({ form, isNew, fullNumber, server, checking }: Props) {
  const { t } = useTranslation();
  const buyerOk = form.buyer !== null;
  const dueOk = form.issueDate !== "" && form.dueDate !== "" && form.dueDate >= form.issueDate;
  const pageFailures = (buyerOk ? 0 : 1) + (form.series.trim() !== "" ? 0 : 1) + (dueOk ? 0 : 1);
  const failures = pageFailures + (server?.errors.length ?? 0);
  const chip = checking
    ? t("invoices.form.validation.running")
    : failures > 0
      ? t("invoices.form.validation.errors", { count: failures })
      : server?.isValid
        ? t("invoices.form.validation.chipValid")
        : t("invoices.form.validation.chipNone");
  return (
    <Card
      title={t("invoices.form.validation.title")}
      testId="validation-card"
      extra={
        <span className={`pill cursor-default ${failures > 0 ? "text-(--danger)" : server?.isValid ? "text-(--accent-green)" : "text-(--text-dim)"}`}>
          {chip}
        </span>
      }
    >
      <div className="gap-2.5 flex flex-col">
        <CheckRow
          ok={buyerOk}
          title={buyerOk ? t("invoices.form.validation.buyerOk") : t("invoices.form.validation.buyerMissing")}
          detail={
            buyerOk
              ? `${form.buyer?.legalName ?? ""}${form.buyer?.cui ? ` · ${form.buyer.cui}` : ""}`
              : isNew
                ? t("invoices.form.validation.buyerHintNew")
                : t("invoices.form.validation.buyerHintEdit")
          }
        />
        <CheckRow
          ok={form.series.trim() !== ""}
          title={form.series.trim() !== "" ? t("invoices.form.validation.seriesOk") : t("invoices.form.validation.seriesMissing")}
          code="BT-1"
          detail={t("invoices.form.validation.uniqueId", { number: fullNumber })}
        />
        <CheckRow
          ok={dueOk}
          title={dueOk ? t("invoices.form.validation.dueOk") : t("invoices.form.validation.dueBad")}
          code="BT-9"
          detail={`${formatDay(form.dueDate)} ≥ ${formatDay(form.issueDate)}`}
        />
        {server ? (
          <>
            {server.errors.map((e, i) => (
              <CheckRow key={`e${i}`} ok={false} title={e} code="CIUS-RO" detail={t("invoices.form.validation.serverError")} />
            ))}
            {server.warnings.map((w, i) => (
              <CheckRow key={`w${i}`} ok="warn" title={w} code="CIUS-RO" detail={t("invoices.form.validation.serverWarning")} />
            ))}
            {server.isValid && server.errors.length === 0 && (
              <CheckRow ok title={t("invoices.form.validation.valid")} code="CIUS-RO" detail={t("invoices.form.validation.validHint")} />
            )}
          </>
        ) : checking ? (
          <CheckRow ok="wait" title={t("invoices.form.validation.running")} />
        ) : (
          <CheckRow
            ok="wait"
            title={t("invoices.form.validation.unavailable")}
            detail={isNew ? t("invoices.form.validation.unavailableNew") : t("invoices.form.validation.unavailableEdit")}
          />
        )}
        <div className="text-[11px] text-(--text-dim)">
          {t("invoices.form.validation.schema")} <span className="mono">CIUS-RO 1.0.1</span>
        </div>
      </div>
    </Card>
  );
}
