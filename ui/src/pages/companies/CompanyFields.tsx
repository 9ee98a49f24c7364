// The field groups of the company forms, shared by creating and editing a company.

import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { FormCard, FormField } from "../../components/DirectoryParts";
import { LIMITS } from "../../lib/codeLists";
import { useCompanyForm } from "./useCompanyForm";

/** The identification fields after the fiscal code, the same on both forms. */
export function IdentityFields({ f, edit }: { f: ReturnType<typeof useCompanyForm>; edit: boolean }) {
  const { t } = useTranslation();
  return (
    <>
      {f.field("registryNumber", { placeholder: t("companies.form.placeholders.regCom") })}
      {f.limited("legalName", LIMITS.partyName, { required: true, wide: true, placeholder: edit ? undefined : t("companies.form.placeholders.legalName") })}
      {f.field("tradeName")}
      <FormField label={t("companies.form.fields.vatPayer")} htmlFor="company-vatPayer">
        {f.select("vatPayer")}
      </FormField>
      {edit && f.form.vatPayer === "nu" ? (
        <FormField label={t("companies.form.fields.specialVatCode")} htmlFor="company-specialVatCode" hint={t("companies.form.specialVatCodeHint")}>
          {f.select("specialVatCode")}
        </FormField>
      ) : null}
    </>
  );
}

export function AddressAndContactCards({ f, edit }: { f: ReturnType<typeof useCompanyForm>; edit: boolean }) {
  const { t } = useTranslation();
  const ph = (key: string) => (edit ? undefined : t(`companies.form.placeholders.${key}`));
  return (
    <>
      <FormCard title={t("companies.form.sections.address")}>
        {f.limited("address", LIMITS.street, { required: true, wide: true, placeholder: ph("address") })}
        {f.limited("city", LIMITS.city, { required: true, placeholder: ph("city") })}
        {f.county()}
        {f.field("postalCode")}
      </FormCard>
      <FormCard title={t("companies.form.sections.contactBank")}>
        {f.field("email", { type: "email", placeholder: t("companies.form.placeholders.optional") })}
        {f.field("phone", { placeholder: t("companies.form.placeholders.optional") })}
        {f.field("iban", { wide: true, placeholder: t("companies.form.placeholders.iban") })}
        {f.field("bankName")}
      </FormCard>
    </>
  );
}

/** Who signs the declarations and the main activity: what D112, D300 and D406 ask of the company. */
export function RepresentativeCard({ f }: { f: ReturnType<typeof useCompanyForm> }) {
  const { t } = useTranslation();
  return (
    <FormCard title={t("companies.form.sections.representative")}>
      {f.field("legalRepLastName", { maxLength: 75, placeholder: t("companies.form.placeholders.repLastName") })}
      {f.field("legalRepFirstName", { maxLength: 75, placeholder: t("companies.form.placeholders.repFirstName") })}
      {f.field("legalRepFunction", { maxLength: 75, placeholder: t("companies.form.placeholders.repFunction"), hint: t("companies.form.repHint") })}
      {f.field("caenCode", { maxLength: 4, inputMode: "numeric", placeholder: "6201", hint: t("companies.form.caenHint") })}
    </FormCard>
  );
}

export function BillingCard({ f, seriesHint, edit }: { f: ReturnType<typeof useCompanyForm>; seriesHint: string; edit: boolean }) {
  const { t } = useTranslation();
  const next = Number(f.form.nextInvoiceNumber.trim());
  const example = `${(f.form.invoiceSeries.trim() || "FACT").toUpperCase()}-${String(Number.isInteger(next) && next > 0 ? next : 1).padStart(4, "0")}`;
  return (
    <FormCard title={t("companies.form.sections.billing")}>
      {f.field("invoiceSeries", { required: true, hint: seriesHint, placeholder: t("companies.form.placeholders.series") })}
      {f.field("nextInvoiceNumber", {
        label: t(edit ? "companies.form.fields.nextInvoiceNumber" : "companies.form.fields.firstInvoiceNumber"),
        inputMode: "numeric",
        maxLength: 9,
        hint: t("companies.form.nextNumberHint", { example }),
      })}
      <FormField label={t("companies.form.fields.taxRegime")} wide htmlFor="company-taxRegime" hint={t("companies.form.regime.hint")}>
        {f.select("taxRegime")}
      </FormField>
    </FormCard>
  );
}

export function FailureBanner({ text }: { text: string }) {
  return (
    <div role="alert" className="banner danger" data-testid="form-failure">
      <Icon name="triangle" />
      <span className="banner-body">{text}</span>
    </div>
  );
}
