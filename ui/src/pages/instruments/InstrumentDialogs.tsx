// The dialogs of the cheques and promissory notes screen: the form of a new or edited
// instrument, the one-date dialog of a deposit, collection, dishonour or payment, and the
// discounting of a promissory note.

import { useMutation } from "@tanstack/react-query";
import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import type { PaymentInstrument } from "../../lib/api/treasury";
import { errorText, notify } from "../../lib/invoke";
import { Modal } from "../../components/kit";
import { localToday } from "../../lib/format";
import { createArgs, discountArgs, discountReady, formErrors, initialForm, updateArgs, type FormErrors, type FormValues } from "./instrumentRules";

/** The screen's dialogs on the kit's one: the focus inside, Tab kept there, Escape closes. */
function Shell(props: { title: string; sub?: string; width: number; testId: string; onClose: () => void; children: ReactNode; closeLabel?: string }) {
  return (
    <Modal title={props.title} subtitle={props.sub} width={props.width} testId={props.testId} closeLabel={props.closeLabel} onClose={props.onClose}>
      {props.children}
    </Modal>
  );
}

function Field(props: { label: ReactNode; error?: string; children: ReactNode; note?: string; wide?: boolean }) {
  return (
    <label className={`field min-w-0 ${props.wide ? "col-span-full" : ""}`}>
      <span>{props.label}</span>
      {props.children}
      {props.note && <span className="text-[11px] text-(--text-dim)">{props.note}</span>}
      {props.error && (
        <span className="error-line" data-testid="field-error">
          {props.error}
        </span>
      )}
    </label>
  );
}

const required = (text: string) => (
  <>
    {text} <span className="text-(--danger)">*</span>
  </>
);

export function InstrumentForm(props: { companyId: string; instrument: PaymentInstrument | null; onClose: () => void; onDone: () => void }) {
  const { t } = useTranslation();
  const close = props.onClose;
  const editing = props.instrument !== null;
  const [values, setValues] = useState<FormValues>(() => initialForm(props.instrument, localToday()));
  const [errors, setErrors] = useState<FormErrors>({});
  const set = <K extends keyof FormValues>(key: K, value: FormValues[K]) => setValues((v) => ({ ...v, [key]: value }));

  const save = useMutation({
    mutationFn: () =>
      editing ? api.paymentInstruments.update(updateArgs(values, props.instrument!.id, props.companyId)) : api.paymentInstruments.create(createArgs(values, props.companyId)),
    onSuccess: () => {
      notify.success(editing ? t("pi.notify.updated") : t("pi.notify.created"));
      props.onDone();
      close();
    },
    onError: (error) => notify.error(errorText(error, editing ? t("pi.notify.updateError") : t("pi.notify.createError"))),
  });

  const submit = () => {
    const found = formErrors(values);
    setErrors(found);
    if (Object.keys(found).length === 0) save.mutate();
  };
  const err = (key: keyof FormErrors) => (errors[key] ? t(errors[key]!) : undefined);

  return (
    <Shell
      title={editing ? t("pi.modal.editTitle") : t("pi.modal.createTitle")}
      sub={t("pi.modal.sub")}
      width={600}
      testId="instrument-form"
      onClose={close}
      closeLabel={t("shared.common.close")}
    >
      <div className="gap-3 grid grid-cols-[1fr_1fr]">
        {!editing && (
          <>
            <Field label={t("pi.modal.kind")}>
              <select
                className="input"
                value={values.kind}
                onChange={(e) => {
                  set("kind", e.target.value);
                  set("scadenta", "");
                }}
              >
                <option value="CEC">{t("pi.kind.CEC")}</option>
                <option value="BO">{t("pi.kind.BO")}</option>
              </select>
            </Field>
            <Field label={t("pi.modal.direction")}>
              <select className="input" value={values.direction} onChange={(e) => set("direction", e.target.value)}>
                <option value="received">{t("pi.modal.directionReceived")}</option>
                <option value="issued">{t("pi.modal.directionIssued")}</option>
              </select>
            </Field>
          </>
        )}
        <Field label={t("pi.modal.number")}>
          <input className="input" value={values.number} placeholder={t("pi.modal.numberPlaceholder")} onChange={(e) => set("number", e.target.value)} />
        </Field>
        <Field label={t("pi.modal.partnerCui")}>
          <input className="input mono" value={values.partnerCui} placeholder={t("pi.modal.partnerCuiPlaceholder")} onChange={(e) => set("partnerCui", e.target.value)} />
        </Field>
        <Field label={required(t("pi.modal.amount"))} error={err("amount")}>
          <NumberInput
            className="input text-right"
            value={values.amount}
            minDecimals={2} maxDecimals={2}
            allowNegative={false}
            aria-invalid={errors.amount ? true : undefined}
            placeholder={t("pi.modal.amountPlaceholder")}
            onChange={(v) => set("amount", v ?? "")}
          />
        </Field>
        <Field label={t("pi.modal.currency")} note={t("pi.modal.currencyNote")}>
          <select className="input" value="RON" onChange={() => set("currency", "RON")}>
            <option value="RON">RON</option>
          </select>
        </Field>
        <Field label={required(t("pi.modal.issueDate"))} error={err("issueDate")}>
          <DateField className={`input w-full ${errors.issueDate ? "border-(--danger)" : ""}`} value={values.issueDate} onChange={(v) => set("issueDate", v)} />
        </Field>
        <Field label={t("pi.modal.scadenta")} error={err("scadenta")} note={values.kind === "CEC" ? t("pi.modal.scadentaNote") : undefined}>
          {values.kind === "CEC" ? (
            <DateField className="input w-full" value="" disabled placeholder="—" onChange={() => undefined} />
          ) : (
            <DateField className={`input w-full ${errors.scadenta ? "border-(--danger)" : ""}`} value={values.scadenta} onChange={(v) => set("scadenta", v)} />
          )}
        </Field>
        <Field label={t("pi.modal.notes")} wide>
          <textarea className="input h-auto py-1.5" rows={2} value={values.notes} placeholder={t("pi.modal.notesPlaceholder")} onChange={(e) => set("notes", e.target.value)} />
        </Field>
      </div>
      <div className="gap-2 flex justify-end">
        <button type="button" className="btn" onClick={close}>
          {t("pi.modal.close")}
        </button>
        <button type="button" className="btn primary" disabled={save.isPending} onClick={submit} data-testid="instrument-submit">
          {save.isPending ? t("pi.modal.saving") : editing ? t("pi.modal.saveChanges") : t("pi.modal.create")}
        </button>
      </div>
    </Shell>
  );
}

export type EventKind = "deposit" | "collect" | "dishonor" | "pay";

const EVENT_TEXTS: Record<EventKind, { title: string; done: string; error: string }> = {
  deposit: { title: "pi.eventModal.depositTitle", done: "pi.notify.deposited", error: "pi.notify.depositError" },
  collect: { title: "pi.eventModal.collectTitle", done: "pi.notify.collected", error: "pi.notify.collectError" },
  dishonor: { title: "pi.eventModal.dishonorTitle", done: "pi.notify.dishonored", error: "pi.notify.dishonorError" },
  pay: { title: "pi.eventModal.payTitle", done: "pi.notify.paid", error: "pi.notify.payError" },
};

export function EventDialog(props: { companyId: string; type: EventKind; instrument: PaymentInstrument; onClose: () => void; onDone: () => void }) {
  const { t } = useTranslation();
  const close = props.onClose;
  const [date, setDate] = useState(localToday());
  const texts = EVENT_TEXTS[props.type];
  const move = useMutation({
    mutationFn: () => api.paymentInstruments[props.type](props.instrument.id, props.companyId, date),
    onSuccess: () => {
      notify.success(t(texts.done));
      props.onDone();
      close();
    },
    onError: (error) => notify.error(errorText(error, t(texts.error))),
  });
  return (
    <Shell title={t(texts.title)} width={400} testId="event-dialog" onClose={close}>
      <Field label={t("pi.eventModal.date")}>
        <DateField className="input w-full" value={date} onChange={setDate} />
      </Field>
      <div className="gap-2 flex justify-end">
        <button type="button" className="btn" onClick={close}>
          {t("pi.eventModal.cancel")}
        </button>
        <button type="button" className="btn primary" disabled={date === "" || move.isPending} onClick={() => move.mutate()}>
          {t("pi.eventModal.confirm")}
        </button>
      </div>
    </Shell>
  );
}

export function DiscountDialog(props: { companyId: string; instrument: PaymentInstrument; onClose: () => void; onDone: () => void }) {
  const { t } = useTranslation();
  const close = props.onClose;
  const [date, setDate] = useState(localToday());
  const [discount, setDiscount] = useState("");
  const [commission, setCommission] = useState("");
  const run = useMutation({
    mutationFn: () => api.paymentInstruments.discount(discountArgs(props.instrument.id, props.companyId, date, discount, commission)),
    onSuccess: () => {
      notify.success(t("pi.notify.discounted"));
      props.onDone();
      close();
    },
    onError: (error) => notify.error(errorText(error, t("pi.notify.discountError"))),
  });
  return (
    <Shell title={t("pi.discountModal.title")} sub={t("pi.discountModal.sub")} width={480} testId="discount-dialog" onClose={close}>
      <div className="gap-3 grid grid-cols-[1fr_1fr]">
        <Field label={t("pi.discountModal.date")} wide>
          <DateField className="input w-full" value={date} onChange={setDate} />
        </Field>
        <Field label={t("pi.discountModal.discountAmount")}>
          <NumberInput className="input text-right" value={discount} minDecimals={2} maxDecimals={2} allowNegative={false} placeholder={t("pi.discountModal.discountPlaceholder")} onChange={(v) => setDiscount(v ?? "")} />
        </Field>
        <Field label={t("pi.discountModal.commission")}>
          <NumberInput className="input text-right" value={commission} minDecimals={2} maxDecimals={2} allowNegative={false} placeholder={t("pi.discountModal.commissionPlaceholder")} onChange={(v) => setCommission(v ?? "")} />
        </Field>
      </div>
      <div className="gap-2 flex justify-end">
        <button type="button" className="btn" onClick={close}>
          {t("pi.discountModal.cancel")}
        </button>
        <button type="button" className="btn primary" disabled={!discountReady(date, discount) || run.isPending} onClick={() => run.mutate()}>
          {t("pi.discountModal.confirm")}
        </button>
      </div>
    </Shell>
  );
}
