// The dialog that adds or edits a contract.

import { useMutation } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { ContactPicker } from "../../components/ContactPicker";
import type { Contact } from "../../lib/api/types";
import { errorText, notify } from "../../lib/invoke";
import { DateField } from "../../components/DateField";
import { NumberInput } from "../../components/NumberInput";
import { Dialog } from "../../components/parts";
import { argsOf, emptyForm, formOf, type Contract, type ContractForm } from "./contractRules";
import { call, today } from "./ContractsScreen";
import { useContractPartner } from "../../lib/queries/sales";

export function ContractDialog(props: { companyId: string; contract: Contract | null; onClose: () => void; onSaved: () => void }) {
  const { t } = useTranslation();
  const [f, setF] = useState<ContractForm>(props.contract ? formOf(props.contract) : emptyForm(today()));
  const [contact, setContact] = useState<Contact | null>(null);
  const [valueRefused, setValueRefused] = useState(false);
  const [tried, setTried] = useState(false);
  // An edited contract shows the partner it already names, not an empty picker.
  const storedContactId = props.contract?.contactId ?? null;
  const stored = useContractPartner(props.companyId, storedContactId);
  useEffect(() => {
    if (stored.data && contact === null && f.contactId === stored.data.id) setContact(stored.data);
  }, [stored.data]); // eslint-disable-line react-hooks/exhaustive-deps
  const set = <K extends keyof ContractForm>(k: K, v: ContractForm[K]) => setF((x) => ({ ...x, [k]: v }));
  const save = useMutation({
    mutationFn: () =>
      props.contract
        ? call.contracts.update(argsOf(props.companyId, f, props.contract.id))
        : call.contracts.create(argsOf(props.companyId, f)),
    onSuccess: () => (notify.success(t("contracts.saved")), props.onSaved()),
    onError: (e) => notify.error(errorText(e)),
  });
  const text = (k: keyof ContractForm, label: string, type = "text") => (
    <label className="field">
      <span>{label}</span>
      <input className="input" type={type} aria-label={label} value={f[k] as string} onChange={(e) => set(k, e.target.value as never)} />
    </label>
  );
  const day = (k: "startDate" | "endDate", label: string) => (
    <label className="field">
      <span>{label}</span>
      <DateField className="input w-full" aria-label={label} value={f[k]} onChange={(v) => set(k, v)} />
    </label>
  );
  return (
    <Dialog width={640} label={props.contract ? t("contracts.edit") : t("contracts.new")} onClose={props.onClose}>
      <form
        data-testid="contract-form"
        className="gap-3 grid grid-cols-2"
        onSubmit={(e) => {
          e.preventDefault();
          setTried(true);
          if (f.title.trim() === "") return void notify.error(t("contracts.titleRequired"));
          // A refused or ambiguous value keeps its message at the field and sends nothing.
          if (valueRefused) return;
          save.mutate();
        }}
      >
        <h3 className="col-span-2">{props.contract ? t("contracts.edit") : t("contracts.new")}</h3>
        {text("title", t("contracts.fields.title"))}
        {text("number", t("contracts.fields.number"))}
        {/* Not a label: its click would be passed on to the picker's clear button. */}
        <div className="field col-span-2">
          <span>{t("contracts.fields.partner")}</span>
          <ContactPicker
            companyId={props.companyId}
            value={contact}
            onChange={(picked) => (setContact(picked), set("contactId", picked?.id ?? null))}
          />
        </div>
        {text("object", t("contracts.fields.object"))}
        <label className="field">
          <span>{t("contracts.fields.value")}</span>
          <NumberInput
            className="input text-right"
            aria-label={t("contracts.fields.value")}
            value={f.value}
            minDecimals={2}
            maxDecimals={2}
            allowNegative={false}
            showError={tried}
            onChange={(v) => (setValueRefused(v === null), set("value", v ?? f.value))}
          />
        </label>
        {text("currency", t("contracts.fields.currency"))}
        {!props.contract && (
          <label className="field">
            <span>{t("contracts.fields.status")}</span>
            <select className="input" aria-label={t("contracts.fields.status")} value={f.status} onChange={(e) => set("status", e.target.value as "draft" | "active")}>
              <option value="draft">{t("contracts.status.draft")}</option>
              <option value="active">{t("contracts.status.active")}</option>
            </select>
          </label>
        )}
        {day("startDate", t("contracts.fields.startDate"))}
        {day("endDate", t("contracts.fields.endDate"))}
        {text("paymentTermsDays", t("contracts.fields.paymentTermsDays"))}
        {text("renewalNoticeDays", t("contracts.fields.renewalNoticeDays"))}
        <label className="field">
          <input type="checkbox" checked={f.autoRenew} onChange={(e) => set("autoRenew", e.target.checked)} /> {t("contracts.fields.autoRenew")}
        </label>
        {text("notes", t("contracts.fields.notes"))}
        <div className="col-span-2 gap-2 flex justify-end">
          <button type="button" className="btn" onClick={props.onClose}>{t("contracts.cancel")}</button>
          <button type="submit" className="btn primary" disabled={save.isPending}>{t("contracts.save")}</button>
        </div>
      </form>
    </Dialog>
  );
}
