// The modal form that creates a product or edits one.

import { useMutation } from "@tanstack/react-query";
import { useRef, useState, type FormEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import { formatDate } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useOpeningStockDate } from "../../lib/queries/products";
import { Modal } from "../../components/kit";
import {
  ART331_CODES,
  buildInput,
  initialValues,
  PRODUCT_TYPES,
  serviceTicked,
  VAT_CATEGORIES,
  vatOptions,
  withService,
  withType,
  type FormValues,
} from "./productRules";
import type { Product, ProductGroup } from "../../lib/api/types";

type NumberField = "unitPrice" | "stockQty" | "stockUnitCost";

const labelClass = "gap-1 flex flex-col text-[12.5px] text-(--text-muted) min-w-0";
const hintClass = "m-0 text-[11.5px] text-(--text-dim)";

function Field(props: { label: ReactNode; children: ReactNode; hint?: ReactNode; span?: boolean }) {
  return (
    <label className={`${labelClass} ${props.span ? "col-span-full" : ""}`}>
      <span>{props.label}</span>
      {props.children}
      {props.hint && <span className={hintClass}>{props.hint}</span>}
    </label>
  );
}

export function ProductForm(props: {
  companyId: string;
  product: Product | null;
  groups: readonly ProductGroup[];
  onClose: () => void;
  onSaved: () => void;
}) {
  const { t } = useTranslation();
  const close = props.onClose;
  const [values, setValues] = useState<FormValues>(() => initialValues(props.product));
  const [nameError, setNameError] = useState("");
  const [failure, setFailure] = useState("");
  const editing = props.product !== null;
  const set = <K extends keyof FormValues>(key: K, value: FormValues[K]) => setValues((v) => ({ ...v, [key]: value }));
  // The number fields whose text is refused; a save waits until they read.
  const [refused, setRefused] = useState<ReadonlySet<NumberField>>(new Set());
  const [showRefused, setShowRefused] = useState(false);
  const priceRef = useRef<HTMLInputElement>(null);
  const stockRef = useRef<HTMLInputElement>(null);
  const number = (key: NumberField, value: string | null) => {
    setRefused((r) => {
      const next = new Set(r);
      if (value === null) next.add(key);
      else next.delete(key);
      return next;
    });
    if (value !== null) set(key, value);
  };

  // The opening stock stands on the first day of the books unless another day is chosen, so the
  // movements of that month come after it.
  const openingDate = useOpeningStockDate(props.companyId, { enabled: !editing });
  const stockDate = values.stockDate || openingDate.data?.date || "";
  const save = useMutation({
    mutationFn: () => {
      const input = buildInput({ ...values, stockDate }, props.product !== null);
      return props.product === null
        ? api.products.create(props.companyId, input)
        : api.products.update(props.product.id, props.companyId, input);
    },
    onSuccess: () => {
      notify.success(editing ? t("products.toast.saved") : t("products.toast.added"));
      props.onSaved();
      close();
    },
    onError: (error) => setFailure(errorText(error, editing ? t("products.toast.saveError") : t("products.toast.addError"))),
  });

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (save.isPending) return;
    setFailure("");
    if (values.name.trim() === "") {
      setNameError(t("products.form.nameRequired"));
      return;
    }
    setNameError("");
    const open = service || editing ? [...refused].filter((k) => k !== "stockQty" && k !== "stockUnitCost") : [...refused];
    if (open.length > 0) {
      setShowRefused(true);
      (open.includes("unitPrice") ? priceRef : stockRef).current?.focus();
      return;
    }
    save.mutate();
  };

  const service = serviceTicked(values);
  const title = editing ? t("products.form.titleEdit", { name: props.product?.name ?? "" }) : t("products.form.titleNew");
  const art331Label = (code: string) => t(`products.art331.${code}`, { defaultValue: "" });

  return (
    <Modal head={false} label={title} width={640} className="max-h-[90vh]" onClose={props.onClose} bodyClassName="min-h-0 flex flex-col">
        <div className="modal-head">
          <div className="grow flex-1">
            <h2 id="product-form-title">{title}</h2>
            <p className="dim m-0 text-[12.5px]">
              {t("products.form.subtitle")}
            </p>
          </div>
          <button type="button" className="icon-btn" aria-label={t("products.form.close")} title={t("products.form.close")} onClick={close}>
            <Icon name="xMark" />
          </button>
        </div>
        <form onSubmit={submit} noValidate className="modal-body pt-3.5 gap-3.5 flex flex-col">
          <div className="gap-3 grid grid-cols-[1fr_1fr]">
            <Field
              span
              label={
                <>
                  {t("products.form.name")} <span className="text-(--danger)">*</span>
                </>
              }
            >
              <input
                className={`input ${nameError !== "" ? "border-(--danger)" : ""}`}
                autoFocus
                value={values.name}
                placeholder={t("products.form.namePlaceholder")}
                aria-invalid={nameError !== "" || undefined}
                onChange={(e) => {
                  set("name", e.target.value);
                  setNameError("");
                }}
              />
              {nameError !== "" && (
                <span className="error-line" data-testid="name-error">
                  {nameError}
                </span>
              )}
            </Field>
            <Field label={t("products.form.code")}>
              <input className="input mono" value={values.code} placeholder={t("products.form.codePlaceholder")} onChange={(e) => set("code", e.target.value)} />
            </Field>
            <Field label={t("products.form.unit")}>
              <input className="input" value={values.unit} placeholder={t("products.form.unitPlaceholder")} onChange={(e) => set("unit", e.target.value)} />
            </Field>
            <Field label={t("products.form.price")}>
              <NumberInput
                ref={priceRef}
                className="input mono"
                minDecimals={2}
                allowNegative={false}
                showError={showRefused}
                value={values.unitPrice}
                placeholder="0,00"
                onChange={(value) => number("unitPrice", value)}
              />
            </Field>
            <Field label={t("products.form.vatRate")}>
              <select className="input" value={values.vatRate} onChange={(e) => set("vatRate", e.target.value)}>
                {vatOptions(values.vatRate).map((rate) => (
                  <option key={rate} value={rate}>
                    {rate}%
                  </option>
                ))}
              </select>
            </Field>
            <Field label={t("products.form.vatCategory")}>
              <select className="input" value={values.vatCategory} onChange={(e) => set("vatCategory", e.target.value)}>
                {!(VAT_CATEGORIES as readonly string[]).includes(values.vatCategory) && <option value={values.vatCategory}>{values.vatCategory}</option>}
                {VAT_CATEGORIES.map((c) => (
                  <option key={c} value={c}>
                    {`${c} — ${t(`products.categories.${c}`)}`}
                  </option>
                ))}
              </select>
            </Field>
            <Field label={t("products.form.productType")}>
              <select className="input" value={values.productType} onChange={(e) => setValues((v) => withType(v, e.target.value))}>
                {!(PRODUCT_TYPES as readonly string[]).includes(values.productType) && <option value={values.productType}>{values.productType}</option>}
                {PRODUCT_TYPES.map((type) => (
                  <option key={type} value={type}>
                    {t(`products.productTypes.${type}`)}
                  </option>
                ))}
              </select>
            </Field>
            <Field label={t("products.form.group")}>
              <select className="input" value={values.productGroupId} onChange={(e) => set("productGroupId", e.target.value)}>
                <option value="">{t("products.form.noGroup")}</option>
                {values.productGroupId !== "" && !props.groups.some((g) => g.id === values.productGroupId) && (
                  <option value={values.productGroupId}>{values.productGroupId}</option>
                )}
                {props.groups.map((g) => (
                  <option key={g.id} value={g.id}>
                    {g.name}
                  </option>
                ))}
              </select>
            </Field>
            <div className="gap-0.5 col-span-full flex flex-col">
              <label className="gap-2 flex items-center text-[13px]">
                <input type="checkbox" checked={service} onChange={(e) => setValues((v) => withService(v, e.target.checked))} />
                {t("products.form.service")}
              </label>
              <p className={`${hintClass} pl-6`}>{t("products.form.serviceHint")}</p>
            </div>
            {!service && editing && (
              <Field label={t("products.form.stockQty")} hint={t("products.form.stockByDocuments")}>
                <input className="input mono" readOnly value={values.stockQty === "" ? "—" : values.stockQty} />
              </Field>
            )}
            {!service && !editing && (
              <>
                <Field label={t("products.form.stockQty")} hint={t("products.form.stockHint")}>
                  <NumberInput
                    ref={stockRef}
                    className="input mono"
                    allowNegative={false}
                    showError={showRefused}
                    value={values.stockQty}
                    placeholder="—"
                    onChange={(value) => number("stockQty", value)}
                  />
                </Field>
                {values.stockQty.trim() !== "" && (
                  <Field label={t("products.form.stockUnitCost")} hint={t("products.form.stockUnitCostHint")}>
                    <NumberInput
                      className="input mono"
                      allowNegative={false}
                      showError={showRefused}
                      value={values.stockUnitCost}
                      placeholder="0,00"
                      onChange={(value) => number("stockUnitCost", value)}
                    />
                  </Field>
                )}
                {values.stockQty.trim() !== "" && (
                  <Field label={t("products.form.stockDate")} hint={t("products.form.stockDateHint", { date: openingDate.data?.date ? formatDate(openingDate.data.date) : "—" })}>
                    <DateField className="input" value={stockDate} aria-label={t("products.form.stockDate")} data-testid="product-stock-date" onChange={(v) => set("stockDate", v)} />
                  </Field>
                )}
              </>
            )}
            {values.vatCategory === "AE" && (
              <Field label={t("products.form.art331")} span={service}>
                <select className="input" value={values.art331Code} onChange={(e) => set("art331Code", e.target.value)}>
                  <option value="">{t("products.form.art331Default", { label: art331Label("22") })}</option>
                  {values.art331Code !== "" && !(ART331_CODES as readonly string[]).includes(values.art331Code) && (
                    <option value={values.art331Code}>{values.art331Code}</option>
                  )}
                  {ART331_CODES.map((code) => (
                    <option key={code} value={code}>
                      {`${code} — ${art331Label(code)}`}
                    </option>
                  ))}
                </select>
              </Field>
            )}
            <label className="gap-2 col-span-full flex items-center text-[13px]">
              <input type="checkbox" checked={values.active} onChange={(e) => set("active", e.target.checked)} />
              {t("products.form.active")}
            </label>
          </div>
          {failure !== "" && (
            <div role="alert" className="banner danger" data-testid="form-error">
              <Icon name="triangle" />
              <span>{failure}</span>
            </div>
          )}
          <div className="gap-2 flex justify-end">
            <button type="button" className="btn" disabled={save.isPending} onClick={close}>
              {t("products.form.cancel")}
            </button>
            <button type="submit" className="btn primary" disabled={save.isPending}>
              {save.isPending ? t("products.form.saving") : editing ? t("products.form.save") : t("products.form.add")}
            </button>
          </div>
        </form>
    </Modal>
  );
}
