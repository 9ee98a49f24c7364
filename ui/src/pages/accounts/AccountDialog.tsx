// The dialog that adds an account to the chart or edits one.

import { useMutation } from "@tanstack/react-query";
import { useRef, useState, type FormEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { CancelButton, Modal, SubmitButton } from "../../components/kit";
import { api } from "../../lib/api";
import type { Account } from "../../lib/api/types";
import { errorText, notify } from "../../lib/invoke";
import { dialogErrors, dialogInput, initialValues, type DialogValues } from "./accountRules";

const CLASSES = [1, 2, 3, 4, 5, 6, 7, 8, 9];

function Field(props: { label: ReactNode; children: ReactNode; error?: string; testId?: string }) {
  return (
    <label className="gap-1 flex flex-col text-[12.5px] text-(--text-muted) min-w-0">
      <span>{props.label}</span>
      {props.children}
      {props.error && (
        <span className="error-line" data-testid={props.testId}>
          {props.error}
        </span>
      )}
    </label>
  );
}

export function AccountDialog(props: { companyId: string; account: Account | null; onClose: () => void; onSaved: () => void }) {
  const { t } = useTranslation();
  const [values, setValues] = useState<DialogValues>(() => initialValues(props.account));
  const [errors, setErrors] = useState({ code: "", name: "" });
  const [failure, setFailure] = useState("");
  const codeRef = useRef<HTMLInputElement>(null);
  const editing = props.account !== null;
  const set = <K extends keyof DialogValues>(key: K, value: DialogValues[K]) => setValues((v) => ({ ...v, [key]: value }));

  const save = useMutation({
    mutationFn: () => {
      const input = dialogInput(values);
      return editing ? api.accounts.update(props.account!.id, props.companyId, input) : api.accounts.create(props.companyId, input);
    },
    onSuccess: () => {
      notify.success(editing ? t("accounts.notify.saved") : t("accounts.notify.created"));
      props.onSaved();
      props.onClose();
    },
    onError: (error) => setFailure(errorText(error, editing ? t("accounts.notify.saveError") : t("accounts.notify.createError"))),
  });

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (save.isPending) return;
    setFailure("");
    const found = dialogErrors(values);
    setErrors(found);
    if (found.code !== "" || found.name !== "") {
      if (found.code !== "") codeRef.current?.focus();
      return;
    }
    save.mutate();
  };

  const title = editing
    ? t("accounts.modal.editTitle", { code: props.account!.accountCode, name: props.account!.accountName })
    : t("accounts.modal.newTitle");

  return (
    <Modal
      title={title}
      subtitle={t("accounts.modal.subtitle")}
      closeLabel={t("accounts.modal.close")}
      testId="account-dialog"
      className="max-h-[90vh]"
      onClose={props.onClose}
      busy={save.isPending}
      onSubmit={submit}
    >
          <div className="gap-3 grid grid-cols-[1fr_1fr]">
            <Field
              label={
                <>
                  {t("accounts.modal.codeLabel")} <span className="text-(--danger)">*</span>
                </>
              }
              error={errors.code === "" ? "" : t(errors.code)}
              testId="code-error"
            >
              <input
                ref={codeRef}
                className={`input mono ${errors.code !== "" ? "border-(--danger)" : ""}`}
                autoFocus
                value={values.accountCode}
                placeholder={t("accounts.modal.codePlaceholder")}
                aria-invalid={errors.code !== "" || undefined}
                onChange={(e) => {
                  set("accountCode", e.target.value);
                  setErrors((x) => ({ ...x, code: "" }));
                }}
              />
            </Field>
            <Field label={t("accounts.modal.classLabel")}>
              <select className="input" value={values.accountClass} onChange={(e) => set("accountClass", e.target.value)}>
                <option value="">{t("accounts.modal.noClassOption")}</option>
                {values.accountClass !== "" && !CLASSES.includes(Number(values.accountClass)) && (
                  <option value={values.accountClass}>{t("accounts.class.generic", { n: values.accountClass })}</option>
                )}
                {CLASSES.map((c) => (
                  <option key={c} value={String(c)}>
                    {t(`accounts.class.${c}`)}
                  </option>
                ))}
              </select>
            </Field>
            <div className="col-span-full">
              <Field
                label={
                  <>
                    {t("accounts.modal.nameLabel")} <span className="text-(--danger)">*</span>
                  </>
                }
                error={errors.name === "" ? "" : t(errors.name)}
                testId="name-error"
              >
                <input
                  className={`input ${errors.name !== "" ? "border-(--danger)" : ""}`}
                  value={values.accountName}
                  placeholder={t("accounts.modal.namePlaceholder")}
                  aria-invalid={errors.name !== "" || undefined}
                  onChange={(e) => {
                    set("accountName", e.target.value);
                    setErrors((x) => ({ ...x, name: "" }));
                  }}
                />
              </Field>
            </div>
            <Field label={t("accounts.modal.parentLabel")}>
              <input className="input mono" value={values.parentCode} placeholder={t("accounts.modal.parentPlaceholder")} onChange={(e) => set("parentCode", e.target.value)} />
            </Field>
            <label className="gap-2 self-end h-[34px] flex items-center text-[13px]">
              <input type="checkbox" checked={values.active} onChange={(e) => set("active", e.target.checked)} />
              {t("accounts.modal.activeLabel")}
            </label>
          </div>
          {failure !== "" && (
            <div role="alert" className="banner danger" data-testid="account-error">
              <Icon name="triangle" />
              <span>{failure}</span>
            </div>
          )}
          <div className="gap-2 flex justify-end">
            <CancelButton>{t("accounts.modal.cancel")}</CancelButton>
            <SubmitButton busyText={t("accounts.modal.saving")}>{editing ? t("accounts.modal.save") : t("accounts.modal.add")}</SubmitButton>
          </div>
    </Modal>
  );
}
