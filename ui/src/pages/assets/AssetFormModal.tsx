// The form of a fixed asset, new or edited: description, code, account, the two dates,
// cost, life, the method and, for the super-accelerated method, the catalogue subgroup
// and whether the asset is new. An asset bought on a received invoice is tied to that
// invoice's line (opened from the line, or offered when the books already hold a line
// with the same cost on the same account): the invoice books its acquisition, the card
// none. The backend's refusals show in the error line.

import { useMutation } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { CancelButton, Modal } from "../../components/kit";
import { NumberInput } from "../../components/NumberInput";
import { api } from "../../lib/api";
import type { FixedAsset, FixedAssetInput, InvoiceLineInBooks } from "../../lib/api/accounting";
import { formatDate, formatMoney } from "../../lib/format";
import { errorText } from "../../lib/invoke";
import { asksBeforeBooking, assetInput, METHODS, tieToLine, type FormValues } from "./assetRules";

const label = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";

const METHOD_TEXT: Record<string, { label: string; hint?: string }> = {
  liniara: { label: "assets.modal.methodLiniara" },
  degresiva: { label: "assets.modal.methodDegresiva", hint: "assets.modal.methodDegresivaHint" },
  accelerata: { label: "assets.modal.methodAccelerata", hint: "assets.modal.methodAccelerataHint" },
  super_accelerata: { label: "assets.modal.methodSuperAccelerata", hint: "assets.modal.methodSuperAccelerataHint" },
};

function initial(asset: FixedAsset | null, fromLine?: InvoiceLineInBooks | null): FormValues {
  if (!asset) {
    const blank: FormValues = { description: "", code: "", account: "213", acqDate: "", pifDate: "", cost: "", life: "", method: "liniara", subgroup: "", isNew: true, source: "furnizor", supplierName: "" };
    return fromLine ? tieToLine(blank, fromLine) : blank;
  }
  return {
    description: asset.description,
    code: asset.assetCode,
    account: asset.accountId,
    acqDate: asset.dateOfAcquisition,
    // The day the list shows for it (pifText): a card stored without one is in service from its acquisition.
    pifDate: asset.startUpDate || asset.dateOfAcquisition,
    cost: asset.acquisitionCost,
    life: String(asset.lifeMonths),
    method: asset.depreciationMethod,
    subgroup: asset.subgroup ?? "",
    isNew: asset.isNew,
    source: asset.acquisitionSource ?? "",
    supplierName: asset.supplierName,
  };
}

export function AssetFormModal(props: {
  companyId: string;
  asset: FixedAsset | null;
  /** The received invoice's line the new card is made from. */
  fromLine?: InvoiceLineInBooks | null;
  onClose: () => void;
  onSaved: () => void;
}) {
  const { t } = useTranslation();
  const [values, setValues] = useState<FormValues>(() => initial(props.asset, props.fromLine));
  // The invoice line the books already hold for what the card would book, with the backend's text.
  const [repeat, setRepeat] = useState<{ message: string; line: InvoiceLineInBooks | null } | null>(null);
  const [checking, setChecking] = useState(false);
  const [costError, setCostError] = useState(false);
  const [error, setError] = useState("");
  const first = useRef<HTMLInputElement>(null);
  useEffect(() => first.current?.focus(), []);
  const set = <K extends keyof FormValues>(key: K, value: FormValues[K]) => setValues((v) => ({ ...v, [key]: value }));

  const save = useMutation({
    mutationFn: (input: FixedAssetInput) =>
      props.asset ? api.assets.update(props.asset.id, props.companyId, input) : api.assets.create(props.companyId, input),
    onSuccess: () => props.onSaved(),
    onError: (e) => setError(errorText(e, t("assets.notify.saveError"))),
  });
  const saving = save.isPending || checking;

  const submit = async (next: FormValues = values) => {
    if (saving) return;
    setError("");
    if (costError) return;
    const built = assetInput(next);
    if ("error" in built) {
      setError(t(`assets.modal.${built.error}`));
      return;
    }
    if (asksBeforeBooking(next, props.asset !== null)) {
      setChecking(true);
      try {
        const found = await api.assets.checkAcquisition(props.companyId, built.input);
        if (found.message) {
          setRepeat({ message: found.message, line: found.lines[0] ?? null });
          return;
        }
      } catch {
        // The save itself says what is wrong.
      } finally {
        setChecking(false);
      }
    }
    setRepeat(null);
    save.mutate(built.input);
  };
  const line = values.line ?? null;

  const superAccelerated = values.method === "super_accelerata";
  return (
    <Modal
      title={props.asset ? t("assets.modal.editTitle", { desc: props.asset.description }) : t("assets.modal.newTitle")}
      subtitle={t("assets.modal.subtitle")}
      closeLabel={t("assets.modal.close")}
      testId="asset-form"
      busy={saving}
      onClose={props.onClose}
      onSubmit={() => void submit()}
      bodyClassName="modal-body pt-3.5 gap-3.5 flex flex-col overflow-y-auto"
    >
          <div className="gap-3 grid grid-cols-2">
            <label className={`${label} col-span-2`}>
              <span>
                {t("assets.modal.descLabel")}
                <span className="text-(--danger)"> *</span>
              </span>
              <input ref={first} className="input" value={values.description} placeholder="Laptop Dell" aria-label={t("assets.modal.descLabel")} onChange={(e) => set("description", e.target.value)} />
            </label>
            <label className={label}>
              <span>{t("assets.modal.codeLabel")}</span>
              <input className="input" value={values.code} placeholder="MF-001" aria-label={t("assets.modal.codeLabel")} onChange={(e) => set("code", e.target.value)} />
            </label>
            <label className={label}>
              <span>{t("assets.modal.accountLabel")}</span>
              <input className="input" value={values.account} placeholder="213" aria-label={t("assets.modal.accountLabel")} onChange={(e) => set("account", e.target.value)} />
            </label>
            <label className={`${label} col-span-2`}>
              <span>{t("assets.modal.sourceLabel")}</span>
              <select
                className="input"
                value={values.source ?? ""}
                aria-label={t("assets.modal.sourceLabel")}
                data-testid="asset-source"
                disabled={line !== null}
                onChange={(e) => {
                  set("source", e.target.value);
                  setRepeat(null);
                }}
              >
                {values.source === "" && <option value="">{t("assets.modal.sourceNone")}</option>}
                <option value="furnizor">{t("assets.modal.sourceFurnizor")}</option>
                <option value="factura">{t("assets.modal.sourceFactura")}</option>
                <option value="preluare">{t("assets.modal.sourcePreluare")}</option>
              </select>
            </label>
            {line && (
              <div className="col-span-2 banner info" data-testid="asset-line">
                <Icon name="link" />
                <span className="banner-body">
                  {t("assets.modal.lineTied", {
                    ref: line.invoiceRef,
                    date: formatDate(line.issueDate),
                    position: line.position,
                    name: line.lineName,
                    account: line.account,
                    amount: formatMoney(line.amount),
                  })}{" "}
                  {!props.asset?.receivedInvoiceId && (
                    <button type="button" className="btn ghost sm" data-testid="asset-line-untie" onClick={() => setValues((v) => ({ ...v, line: null, source: "furnizor" }))}>
                      {t("assets.modal.untie")}
                    </button>
                  )}
                </span>
              </div>
            )}
            <label className={`${label} col-span-2`}>
              <span>{t("assets.modal.supplierLabel")}</span>
              <input className="input" value={values.supplierName ?? ""} aria-label={t("assets.modal.supplierLabel")} onChange={(e) => set("supplierName", e.target.value)} />
            </label>
            <label className={label}>
              <span>{t("assets.modal.acqDateLabel")}</span>
              <DateField className="input" value={values.acqDate} onChange={(v) => set("acqDate", v)} aria-label={t("assets.modal.acqDateLabel")} />
            </label>
            <label className={label}>
              <span>{t("assets.modal.pifLabel")}</span>
              <DateField className="input" value={values.pifDate} onChange={(v) => set("pifDate", v)} aria-label={t("assets.modal.pifLabel")} />
            </label>
            <label className={label}>
              <span>{t("assets.modal.costLabel")}</span>
              <NumberInput
                className="input text-right"
                value={values.cost}
                minDecimals={2}
                maxDecimals={2}
                allowNegative={false}
                placeholder="5000"
                aria-label={t("assets.modal.costLabel")}
                onChange={(v) => {
                  setCostError(v === null);
                  if (v !== null) set("cost", v);
                }}
              />
            </label>
            <label className={label}>
              <span>{t("assets.modal.lifeLabel")}</span>
              <input
                className="input text-right"
                inputMode="numeric"
                value={values.life}
                placeholder="36"
                aria-label={t("assets.modal.lifeLabel")}
                onChange={(e) => set("life", e.target.value.replace(/\D/g, ""))}
              />
            </label>
          </div>
          <fieldset className="m-0 p-0 border-none gap-1.5 flex flex-col">
            <legend className="mb-1.5 text-[12.5px] text-(--text-muted)">{t("assets.modal.methodLabel")}</legend>
            {METHODS.map((m) => (
              <label key={m} className="gap-2 flex items-center text-[13px]">
                <input type="radio" name="asset-method" value={m} checked={values.method === m} onChange={() => set("method", m)} />
                <span>
                  {t(METHOD_TEXT[m].label)}
                  {METHOD_TEXT[m].hint && <span className="text-(--text-dim)"> {t(METHOD_TEXT[m].hint!)}</span>}
                </span>
              </label>
            ))}
          </fieldset>
          {superAccelerated && (
            <div className="gap-3 grid grid-cols-2 items-end">
              <label className={label}>
                <span>{t("assets.modal.subgroupLabel")}</span>
                <input className="input" value={values.subgroup} placeholder="2.1" aria-label={t("assets.modal.subgroupLabel")} onChange={(e) => set("subgroup", e.target.value)} />
              </label>
              <label className="gap-2 h-[34px] flex items-center text-[13px]">
                <input type="checkbox" checked={values.isNew} onChange={(e) => set("isNew", e.target.checked)} />
                {t("assets.modal.isNewLabel")}
              </label>
            </div>
          )}
          {repeat && (
            <div role="alert" className="banner warn" data-testid="asset-repeat">
              <Icon name="warning" />
              <span className="banner-body gap-2 flex flex-col">
                <span>{repeat.message}</span>
                <span className="gap-2 flex flex-wrap">
                  {repeat.line && (
                    <button
                      type="button"
                      className="btn sm primary"
                      data-testid="asset-repeat-tie"
                      onClick={() => {
                        setValues((v) => tieToLine(v, repeat.line!));
                        setRepeat(null);
                      }}
                    >
                      {t("assets.modal.repeatTie")}
                    </button>
                  )}
                  <button
                    type="button"
                    className="btn sm"
                    data-testid="asset-repeat-other"
                    onClick={() => {
                      const next = { ...values, confirmOther: true };
                      setValues(next);
                      void submit(next);
                    }}
                  >
                    {t("assets.modal.repeatOther")}
                  </button>
                </span>
              </span>
            </div>
          )}
          {error !== "" && (
            <div role="alert" className="banner danger" data-testid="asset-form-error">
              <Icon name="xMark" />
              <span className="banner-body">{error}</span>
            </div>
          )}
          <div className="gap-2 flex justify-end">
            <CancelButton>{t("assets.modal.cancel")}</CancelButton>
            <button type="submit" className={`btn primary ${saving ? "opacity-60" : ""}`} disabled={saving}>
              <Icon name="check" />
              {checking ? t("assets.modal.checking") : saving ? t("assets.modal.saving") : props.asset ? t("assets.modal.save") : t("assets.modal.add")}
            </button>
          </div>
    </Modal>
  );
}
