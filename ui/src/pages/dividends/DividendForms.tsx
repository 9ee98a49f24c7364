// The forms of a distribution: the new one with its withholding tax, and the editor that
// completes its beneficiary later.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { NumberInput } from "../../components/NumberInput";
import { Card } from "../../components/parts";
import { api } from "../../lib/api";
import type { Dividend } from "../../lib/api/payroll";
import { formatDate, formatMoney, localToday } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useDividendsRefresh } from "../../lib/queries/dividends";
import { digitsOnly } from "./dividendRules";

export function CreateCard({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const refresh = useDividendsRefresh();
  const [date, setDate] = useState(localToday);
  const [gross, setGross] = useState<string | null>("");
  const [who, setWho] = useState<Beneficiary>({ paymentDate: "", shareholder: "", type: "PF", cnp: "" });
  const [resident, setResident] = useState(true);
  const [exempt, setExempt] = useState(false);
  const [interim, setInterim] = useState(false);
  const exemptShown = who.type === "PJ" && resident;

  const create = useMutation({
    mutationFn: () =>
      api.dividends.create({
        companyId,
        distributionDate: date,
        grossAmount: gross ?? "",
        interim2025: interim,
        ...beneficiaryArgs(who),
        beneficiaryResident: resident,
        exemptArt434: exemptShown && exempt,
      }),
    onSuccess: () => {
      refresh();
      setGross("");
      setWho((w) => ({ ...w, shareholder: "", cnp: "" }));
      setExempt(false);
      notify.success(t("dividends.saved"));
    },
    onError: (e) => notify.error(errorText(e, t("dividends.saveFailed"))),
  });

  return (
    <Card title="Distribuie dividende" testId="dividend-create">
      <div className="gap-3 grid grid-cols-3">
        <label className={label}>
          <span>{t("dividends.distributionDate")}</span>
          <DateField className="input" value={date} aria-label={t("dividends.distributionDate")} onChange={setDate} />
        </label>
        <label className={label}>
          <span>{t("dividends.gross")}</span>
          <NumberInput
            className="input text-right"
            value={gross}
            minDecimals={2}
            maxDecimals={2}
            allowNegative={false}
            placeholder="0,00"
            aria-label={t("dividends.gross")}
            onChange={setGross}
          />
        </label>
        <BeneficiaryFields value={who} onChange={setWho} />
        {exemptShown && (
          <div className="col-span-3">
            <label className={check}>
              <input type="checkbox" checked={exempt} onChange={(e) => setExempt(e.target.checked)} />
              <span>{t("dividends.exemptArt434")}</span>
            </label>
            <p className={hint}>{t("dividends.exemptArt434Hint")}</p>
          </div>
        )}
        <div className="col-span-3">
          <label className={check}>
            <input type="checkbox" checked={resident} onChange={(e) => setResident(e.target.checked)} />
            <span>{t("dividends.beneficiaryResident")}</span>
          </label>
          <p className={hint}>{t("dividends.beneficiaryResidentHint")}</p>
        </div>
        <div className="col-span-3">
          <label className={check}>
            <input type="checkbox" checked={interim} onChange={(e) => setInterim(e.target.checked)} />
            <span>{t("dividends.interim2025")}</span>
          </label>
          <p className={hint}>{t("dividends.interim2025Hint")}</p>
        </div>
      </div>
      <div className="mt-3">
        <button type="button" className="btn primary" disabled={gross === "" || gross === null || create.isPending} onClick={() => create.mutate()}>
          <Icon name="plus" />
          {t("dividends.add")}
        </button>
      </div>
    </Card>
  );
}

export function EditorCard({ companyId, dividend, onClose }: { companyId: string; dividend: Dividend; onClose: () => void }) {
  const { t } = useTranslation();
  const refresh = useDividendsRefresh();
  const [who, setWho] = useState<Beneficiary>({
    paymentDate: dividend.paymentDate ?? "",
    shareholder: dividend.shareholder ?? "",
    type: dividend.beneficiaryType || "PF",
    cnp: dividend.beneficiaryCnp ?? "",
  });
  const [resident, setResident] = useState(dividend.beneficiaryResident);
  const [country, setCountry] = useState(dividend.beneficiaryCountry ?? "");
  const [foreignId, setForeignId] = useState(dividend.beneficiaryForeignTaxId ?? "");

  const save = useMutation({
    mutationFn: () =>
      api.dividends.updateBeneficiary({
        id: dividend.id,
        companyId,
        ...beneficiaryArgs(who),
        beneficiaryResident: resident,
        beneficiaryCountry: resident || country.trim() === "" ? null : country.trim().toUpperCase(),
        beneficiaryForeignTaxId: resident || foreignId.trim() === "" ? null : foreignId.trim(),
      }),
    onSuccess: () => {
      refresh();
      notify.success(t("dividends.updated"));
      onClose();
    },
    onError: (e) => notify.error(errorText(e, t("dividends.updateFailed"))),
  });

  return (
    <Card title={`${t("dividends.editTitle")} — ${formatDate(dividend.distributionDate)} · ${formatMoney(dividend.grossAmount)}`} testId="dividend-editor">
      <p className={hint}>{t("dividends.editHint")}</p>
      <div className="mt-3 gap-3 grid grid-cols-3">
        <BeneficiaryFields value={who} onChange={setWho} />
        <div className="col-span-2">
          <label className={check}>
            <input type="checkbox" checked={resident} onChange={(e) => setResident(e.target.checked)} />
            <span>{t("dividends.beneficiaryResident")}</span>
          </label>
        </div>
        {!resident && (
          <>
            <label className={label}>
              <span>{t("dividends.beneficiaryCountry")}</span>
              <input className="input" maxLength={2} value={country} placeholder="GB" aria-label={t("dividends.beneficiaryCountry")} onChange={(e) => setCountry(e.target.value.replace(/[^A-Za-z]/g, "").toUpperCase())} />
              <span className={hint}>{t("dividends.beneficiaryCountryHint")}</span>
            </label>
            <label className={label}>
              <span>{t("dividends.beneficiaryForeignTaxId")}</span>
              <input className="input" maxLength={40} value={foreignId} placeholder="GB123456789" aria-label={t("dividends.beneficiaryForeignTaxId")} onChange={(e) => setForeignId(e.target.value)} />
              <span className={hint}>{t("dividends.beneficiaryForeignTaxIdHint")}</span>
            </label>
          </>
        )}
      </div>
      <div className="mt-3 gap-2 flex">
        <button type="button" className="btn primary" disabled={save.isPending} onClick={() => save.mutate()}>
          <Icon name="check" />
          {t("dividends.save")}
        </button>
        <button type="button" className="btn" disabled={save.isPending} onClick={onClose}>
          <Icon name="xMark" />
          {t("dividends.cancel")}
        </button>
      </div>
    </Card>
  );
}

export type Beneficiary = { paymentDate: string; shareholder: string; type: string; cnp: string };

/** A beneficiary as the commands take it: an empty text is no value. */
export function beneficiaryArgs(b: Beneficiary) {
  return {
    paymentDate: b.paymentDate === "" ? null : b.paymentDate,
    shareholder: b.shareholder === "" ? null : b.shareholder,
    beneficiaryCnp: b.cnp.trim() === "" ? null : b.cnp.trim(),
    beneficiaryType: b.type,
  };
}

/** The beneficiary of a distribution: payment date, shareholder, person or company, CNP. The
 *  same four fields on the new distribution and on its editor. */
export function BeneficiaryFields({ value, onChange }: { value: Beneficiary; onChange: (b: Beneficiary) => void }) {
  const { t } = useTranslation();
  const set = (patch: Partial<Beneficiary>) => onChange({ ...value, ...patch });
  return (
    <>
      <label className={label}>
        <span>{t("dividends.paymentDate")}</span>
        <DateField className="input" value={value.paymentDate} aria-label={t("dividends.paymentDate")} onChange={(v) => set({ paymentDate: v })} />
      </label>
      <label className={label}>
        <span>{t("dividends.shareholder")}</span>
        <input className="input" value={value.shareholder} placeholder={t("shared.placeholders.beneficiaryName")} aria-label={t("dividends.shareholder")} onChange={(e) => set({ shareholder: e.target.value })} />
      </label>
      <label className={label}>
        <span>{t("dividends.beneficiaryType")}</span>
        <select className="input" value={value.type} aria-label={t("dividends.beneficiaryType")} onChange={(e) => set({ type: e.target.value })}>
          <option value="PF">{t("dividends.beneficiaryTypePF")}</option>
          <option value="PJ">{t("dividends.beneficiaryTypePJ")}</option>
        </select>
      </label>
      <label className={label}>
        <span>{t("dividends.beneficiaryCnp")}</span>
        <input className="input" inputMode="numeric" maxLength={13} value={value.cnp} placeholder="1800101123450" aria-label={t("dividends.beneficiaryCnp")} onChange={(e) => set({ cnp: digitsOnly(e.target.value) })} />
      </label>
    </>
  );
}

export const label = "gap-1 flex flex-col text-[12px] text-(--text-dim)";

export const check = "gap-2 flex items-start text-[13px] text-(--text)";

export const hint = "m-0 text-[12px] text-(--text-dim)";
