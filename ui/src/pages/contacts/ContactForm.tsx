// The partner form: a large dialog over the partners page, for a new partner or an edited
// one, with the ANAF fill of Romanian partners and the VIES check of foreign ones (their
// look-ups are useRegisterChecks').

import { useMutation } from "@tanstack/react-query";
import { useEffect, useRef, useState, type FormEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { CancelButton, Modal } from "../../components/kit";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import { useContactsRefresh } from "../../lib/queries/contacts";
import { FormField } from "../../components/DirectoryParts";
import { useFailureText } from "../../lib/failureText";
import {
  contactFormProblem,
  COUNTRY_CHOICES,
  createContactInput,
  CURRENCIES,
  emptyContactForm,
  formFromContact,
  updateContactInput,
  type ContactForm as Form,
} from "./contactRules";
import type { Contact } from "../../lib/api/types";
import { charCount, countyOf, LIMITS, RO_COUNTIES } from "../../lib/codeLists";
import { useRegisterChecks } from "./useRegisterChecks";

type TextKey =
  | "cui"
  | "legalName"
  | "address"
  | "city"
  | "county"
  | "postalCode"
  | "email"
  | "phone"
  | "iban"
  | "bankName"
  | "swift"
  | "paymentTermDays"
  | "defaultExpenseAccount";
const MONO = new Set<TextKey>(["cui", "postalCode", "phone", "iban", "swift", "paymentTermDays", "defaultExpenseAccount"]);
// The fields the written e-invoice limits, in characters.
const MAX_LENGTH: Partial<Record<TextKey, number>> = { legalName: LIMITS.partyName, address: LIMITS.street, city: LIMITS.city };


export function ContactFormDialog({ companyId, contact, onClose }: { companyId: string; contact: Contact | null; onClose: () => void }) {
  const { t } = useTranslation();
  const failureText = useFailureText();
  const refreshContacts = useContactsRefresh();
  const [form, setForm] = useState<Form>(() => (contact ? formFromContact(contact) : emptyContactForm()));
  const [error, setError] = useState("");
  const errorBox = useRef<HTMLDivElement>(null);
  // The error box sits under the fields: a refusal scrolls it into sight.
  useEffect(() => {
    if (error !== "") errorBox.current?.scrollIntoView?.({ block: "nearest" });
  }, [error]);
  const set = <K extends keyof Form>(key: K, value: Form[K]) => setForm((f) => ({ ...f, [key]: value }));
  const romanian = form.country === "RO";
  const checks = useRegisterChecks(form, setForm);

  const save = useMutation({
    mutationFn: () =>
      contact
        ? api.contacts.update(contact.id, companyId, updateContactInput(form, contact))
        : api.contacts.create(createContactInput(form, companyId)),
    onSuccess: async () => {
      await refreshContacts();
      onClose();
    },
    onError: (failure) => setError(failureText(failure, t(contact ? "contacts.modal.saveError" : "contacts.modal.createError"))),
  });

  function onSubmit(event: FormEvent) {
    event.preventDefault();
    if (save.isPending) return;
    setError("");
    const problem = contactFormProblem(form);
    if (problem) {
      setError(t(`contacts.modal.${problem}`));
      return;
    }
    save.mutate();
  }

  const text = (key: TextKey, label: string, options: { placeholder?: string; wide?: boolean; required?: boolean; hint?: ReactNode } = {}) => {
    const max = MAX_LENGTH[key];
    const hint =
      options.hint ??
      (max !== undefined ? (
        <span data-testid={`contact-${key}-length`}>{t("contacts.modal.chars", { n: charCount(form[key]), max })}</span>
      ) : undefined);
    return (
      <FormField label={label} required={options.required} span={options.wide ? 4 : 2} htmlFor={`contact-${key}`} hint={hint}>
        <input
          id={`contact-${key}`}
          className={`input${MONO.has(key) ? " mono" : ""}`}
          aria-label={label}
          value={form[key]}
          placeholder={options.placeholder}
          maxLength={max}
          autoFocus={key === "legalName"}
          onChange={(e) => set(key, e.target.value)}
        />
      </FormField>
    );
  };

  // A Romanian partner's county is chosen from the county list; a stored spelling of one
  // ("CJ", "cluj") shows as that county, an unknown stored value stays visible as it is.
  const knownCounty = countyOf(form.county);
  const countyField = romanian ? (
    <FormField label={t("contacts.table.county")} span={2} htmlFor="contact-county">
      <select
        id="contact-county"
        className="input"
        aria-label={t("contacts.table.county")}
        value={knownCounty ? knownCounty.name : form.county}
        onChange={(e) => set("county", e.target.value)}
      >
        <option value="">{t("contacts.modal.countyChoose")}</option>
        {form.county.trim() !== "" && !knownCounty && <option value={form.county}>{form.county}</option>}
        {RO_COUNTIES.map((c) => (
          <option key={c.code} value={c.name}>
            {c.name}
          </option>
        ))}
      </select>
    </FormField>
  ) : (
    text("county", t("contacts.table.county"), { placeholder: t("contacts.modal.countyPlaceholder") })
  );

  const yesNo = (key: "isIndividual" | "vatPayer" | "cashVat", label: string, hint?: string) => (
    <FormField label={label} span={2} htmlFor={`contact-${key}`} hint={hint}>
      <select id={`contact-${key}`} className="input" aria-label={label} value={form[key] ? "1" : "0"} onChange={(e) => set(key, e.target.value === "1")}>
        <option value="1">{t("contacts.modal.yes")}</option>
        <option value="0">{t("contacts.modal.no")}</option>
      </select>
    </FormField>
  );

  const { anaf, status, verified, checkMark, busy, run, forget } = checks;

  const title = contact ? t("contacts.modal.editTitle", { name: contact.legalName }) : t("contacts.newContact");
  return (
    <Modal
      title={title}
      label={title}
      subtitle={t("contacts.modal.subtitle")}
      closeLabel={t("contacts.modal.close")}
      portal={false}
      width={920}
      className="mb-[8vh] max-h-[84vh]"
      busy={save.isPending}
      onClose={onClose}
      onSubmit={onSubmit}
      bodyClassName="contents"
    >
          <div className="modal-body pt-3.5">
            {/* Six narrow columns: a plain field takes two, a wide one four, the code and the type three each. */}
            <div className="gap-y-3 gap-x-3.5 grid grid-cols-[repeat(6,minmax(0,1fr))]">
              <FormField label={t("contacts.modal.cui")} span={3} htmlFor="contact-cui" messages={status ?? undefined}>
                <div className="gap-1.5 flex">
                  <span className="relative flex-1 flex">
                    <input
                      id="contact-cui"
                      className={`input mono ${verified ? "border-(--vr-success)" : ""} ${checkMark ? "pr-7" : ""}`}
                      aria-label={t("contacts.modal.cui")}
                      value={form.cui}
                      placeholder={t("contacts.modal.cuiPlaceholder")}
                      onChange={(e) => set("cui", e.target.value)}
                      onBlur={() => run(false)}
                    />
                    {checkMark && (
                      <span aria-hidden="true" className="top-[9px] right-[9px] absolute text-(--vr-success) flex">
                        <Icon name="check" />
                      </span>
                    )}
                  </span>
                  <button
                    type="button"
                    className={`btn shrink-0 justify-center ${romanian ? "min-w-[74px]" : "min-w-[118px]"}`}
                    title={romanian ? t("contacts.modal.anafBtnTitle") : t("contacts.modal.viesBtnTitle")}
                    disabled={busy || form.isIndividual}
                    onClick={() => run(true)}
                  >
                    {busy ? "…" : romanian ? "ANAF ↓" : t("contacts.modal.viesBtn")}
                  </button>
                </div>
              </FormField>
              <FormField label={t("contacts.modal.contactType")} span={3} htmlFor="contact-contactType">
                <select
                  id="contact-contactType"
                  className="input"
                  aria-label={t("contacts.modal.contactType")}
                  value={form.contactType}
                  onChange={(e) => set("contactType", e.target.value as Form["contactType"])}
                >
                  <option value="CUSTOMER">{t("contacts.type.customer")}</option>
                  <option value="SUPPLIER">{t("contacts.type.supplier")}</option>
                  <option value="BOTH">{t("contacts.type.both")}</option>
                </select>
              </FormField>
              {text("legalName", t("contacts.modal.name"), { placeholder: t("contacts.modal.namePlaceholder"), wide: true, required: true })}
              {yesNo("isIndividual", t("contacts.modal.individual"), t("contacts.modal.individualHint"))}
              {yesNo("vatPayer", t("contacts.modal.vatPayer"))}
              {yesNo("cashVat", t("contacts.modal.cashVat"), t("contacts.modal.cashVatHint"))}
              <FormField label={t("contacts.modal.currency")} span={2} htmlFor="contact-currency">
                <select id="contact-currency" className="input" aria-label={t("contacts.modal.currency")} value={form.currency} onChange={(e) => set("currency", e.target.value)}>
                  {!CURRENCIES.includes(form.currency) && <option value={form.currency}>{form.currency || "—"}</option>}
                  {CURRENCIES.map((c) => (
                    <option key={c} value={c}>
                      {c}
                    </option>
                  ))}
                </select>
              </FormField>
              {text("address", t("contacts.modal.address"), { placeholder: t("contacts.modal.addressPlaceholder"), wide: true })}
              {text("postalCode", t("contacts.modal.postalCode"), { placeholder: t("contacts.modal.optional") })}
              {text("city", t("contacts.table.city"), { placeholder: t("contacts.modal.cityPlaceholder") })}
              {countyField}
              <FormField label={t("contacts.modal.country")} span={2} htmlFor="contact-country">
                <select
                  id="contact-country"
                  className="input"
                  aria-label={t("contacts.modal.country")}
                  value={form.country}
                  onChange={(e) => {
                    set("country", e.target.value);
                    forget();
                  }}
                >
                  {!COUNTRY_CHOICES.some(([code]) => code === form.country) && <option value={form.country}>{form.country || "—"}</option>}
                  {COUNTRY_CHOICES.map(([code, label]) => (
                    <option key={code} value={code}>
                      {label}
                    </option>
                  ))}
                </select>
              </FormField>
              {text("email", t("contacts.table.email"), { placeholder: t("contacts.modal.optional") })}
              {text("phone", t("contacts.modal.phone"), { placeholder: t("contacts.modal.optional") })}
              {text("iban", t("contacts.modal.iban"), { placeholder: "RO49AAAA1B31007593840000", wide: true })}
              {text("bankName", t("contacts.modal.bankName"), { placeholder: t("contacts.modal.optional") })}
              {text("swift", t("contacts.modal.swift"), { placeholder: "AAAARODX" })}
              <FormField label={t("contacts.modal.paymentTermDays")} span={2} htmlFor="contact-paymentTermDays" hint={t("contacts.modal.paymentTermDaysHint")}>
                <input
                  id="contact-paymentTermDays"
                  className="input mono"
                  type="number"
                  min={0}
                  step={1}
                  aria-label={t("contacts.modal.paymentTermDays")}
                  value={form.paymentTermDays}
                  placeholder="30"
                  onChange={(e) => set("paymentTermDays", e.target.value)}
                />
              </FormField>
              {text("defaultExpenseAccount", t("contacts.modal.defaultExpenseAccount"), { placeholder: "612" })}
            </div>
            <div className="mt-3.5 gap-2 flex flex-col">
              {anaf?.inactive && (
                <div role="alert" className="banner danger" data-testid="inactive-notice">
                  <Icon name="triangle" />
                  <span className="banner-body">
                    {t("contacts.modal.inactivePrefix")} <b>{t("contacts.modal.inactiveBold")}</b> {t("contacts.modal.inactiveSuffix")}
                  </span>
                </div>
              )}
              {anaf?.cashVat && (
                <div className="banner warn" data-testid="cashvat-notice">
                  <Icon name="info" />
                  <span className="banner-body">
                    {t("contacts.modal.cashVatPrefix")} <b>{t("contacts.modal.cashVatBold")}</b> {t("contacts.modal.cashVatSuffix")}
                  </span>
                </div>
              )}
              {error !== "" && (
                <div ref={errorBox} role="alert" className="banner danger" data-testid="contact-form-error">
                  <Icon name="triangle" />
                  <span className="banner-body">{error}</span>
                </div>
              )}
            </div>
          </div>
          <div className="px-4.5 py-3 gap-2 border-t border-t-(--border) flex justify-end">
            <CancelButton>{t("contacts.modal.cancel")}</CancelButton>
            <button type="submit" className="btn primary" disabled={save.isPending}>
              {save.isPending ? t("contacts.modal.saving") : t("contacts.modal.save")}
            </button>
          </div>
    </Modal>
  );
}
