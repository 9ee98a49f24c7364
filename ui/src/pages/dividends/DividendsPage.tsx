// The dividend register of the active company: a distribution recorded with its withholding
// tax and its journal, the beneficiary completed later, a distribution deleted with its
// journal after a confirmation, and the two annual declarations: D205 (residents, checked by
// ANAF's validator, with an export that overrides it) and D207 (non-residents, written
// without a validation, which the toast says).

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Banner } from "../../components/Banner";
import { DateField } from "../../components/DateField";
import { Icon } from "../../components/Icon";
import { IconButton, MessagePage } from "../../components/ListParts";
import { NumberInput } from "../../components/NumberInput";
import { Card, tableClass, tdClass, thClass } from "../../components/parts";
import { api } from "../../lib/api";
import type { DeclPreflightIssue, Dividend } from "../../lib/api/payroll";
import { formatDate, formatMoney, localToday, romaniaDay } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useCompanyName } from "../../lib/queries/companies";
import { useDividends, useDividendsRefresh } from "../../lib/queries/dividends";
import { confirmAction, saveDialog } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { showXmlText } from "../../lib/xmlViewer";
import { dukVerdict } from "../declarations/declarationRules";
import { digitsOnly, distributionCount, incomeYearFrom, nonResidentCount } from "./dividendRules";

const label = "gap-1 flex flex-col text-[12px] text-(--text-dim)";
const check = "gap-2 flex items-start text-[13px] text-(--text)";
const hint = "m-0 text-[12px] text-(--text-dim)";

export function DividendsPage() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) return <MessagePage testId="dividends" title={t("dividends.title")} text={t("dividends.selectCompany")} />;
  return <Dividends companyId={companyId} />;
}

function Dividends({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const list = useDividends(companyId);
  const rows = list.data ?? [];
  const legalName = useCompanyName(companyId);
  const nonResidents = nonResidentCount(rows);
  const [editing, setEditing] = useState<Dividend | null>(null);

  return (
    <section className="page gap-4 flex flex-col" data-testid="dividends">
      <header>
        <h2 className="page-title">{t("dividends.title")}</h2>
        <p className="mx-0 mt-1 mb-0 text-(--text-dim) text-[13px]" data-testid="dividends-count">
          {distributionCount(rows.length)}
          {legalName ? ` · ${legalName}` : ""}
        </p>
      </header>
      <CreateCard companyId={companyId} />
      <D205Card companyId={companyId} nonResidents={nonResidents} />
      {nonResidents > 0 && <D207Card companyId={companyId} />}
      {editing && <EditorCard key={editing.id} companyId={companyId} dividend={editing} onClose={() => setEditing(null)} />}
      <ListCard companyId={companyId} rows={rows} onEdit={setEditing} />
    </section>
  );
}

function CreateCard({ companyId }: { companyId: string }) {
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
          <DateField value={date} aria-label={t("dividends.distributionDate")} onChange={setDate} />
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

function YearField({ value, onChange, text }: { value: number; onChange: (y: number) => void; text: string }) {
  return (
    <label className={label}>
      <span>{text}</span>
      <input className="input w-[90px]" inputMode="numeric" maxLength={4} value={String(value)} aria-label={text} onChange={(e) => onChange(incomeYearFrom(e.target.value, value))} />
    </label>
  );
}

function Rectificative({ on, onChange, ns }: { on: boolean; onChange: (v: boolean) => void; ns: "d205" | "d207" }) {
  const { t } = useTranslation();
  return (
    <div>
      <label className={check}>
        <input type="checkbox" checked={on} onChange={(e) => onChange(e.target.checked)} />
        <span>{t(`dividends.${ns}.rectificative`)}</span>
      </label>
      <p className={hint}>{t(`dividends.${ns}.rectificativeHint`)}</p>
    </div>
  );
}

function IssuesPanel({ issues }: { issues: DeclPreflightIssue[] }) {
  const { t } = useTranslation();
  return (
    <div className="gap-2 flex flex-col" data-testid="d205-issues">
      <div className="text-[11px] uppercase tracking-wide text-(--text-dim) font-semibold">{t("shared.preflight.title")}</div>
      {issues.map((issue, i) => (
        <Banner key={i} variant={issue.severity === "error" ? "error" : "warning"}>
          <b>{issue.message}</b>
          {issue.hint && <div className="text-[12px]">{issue.hint}</div>}
        </Banner>
      ))}
    </div>
  );
}

function D205Card({ companyId, nonResidents }: { companyId: string; nonResidents: number }) {
  const { t } = useTranslation();
  const [year, setYear] = useState(() => romaniaDay().year - 1);
  const [rect, setRect] = useState(false);
  const [issues, setIssues] = useState<DeclPreflightIssue[] | null>(null);
  const [exporting, setExporting] = useState(false);
  const [previewing, setPreviewing] = useState(false);

  const preview = async () => {
    setPreviewing(true);
    try {
      const text = await api.dividends.previewD205Xml(companyId, year, rect);
      showXmlText(text, `d205-${year}.xml`, { declKind: "D205" });
    } catch (e) {
      notify.error(errorText(e, t("dividends.d205.previewFailed")));
    } finally {
      setPreviewing(false);
    }
  };
  const exportIt = async (override: boolean) => {
    const path = await saveDialog({ title: t("dividends.d205.saveTitle"), defaultPath: `d205-${year}.xml`, filters: [{ name: "XML", extensions: ["xml"] }] });
    if (!path) return;
    setExporting(true);
    try {
      const r = await api.dividends.exportD205Official(companyId, year, path, override, rect);
      if (!r.written) {
        setIssues(r.issues);
        notify.error(t("declarations.notify.dukErrors"));
        return;
      }
      setIssues(null);
      const saved = { path: r.path, interpolation: { escapeValue: false } };
      const verdict = dukVerdict(r);
      if (verdict === "errors") notify.warn(t("dividends.d205.savedDukErrors", saved));
      else notify.success(t(verdict === "valid" ? "dividends.d205.savedDuk" : "dividends.d205.savedNoDuk", saved));
    } catch (e) {
      notify.error(errorText(e, t("dividends.d205.exportFailed")));
    } finally {
      setExporting(false);
    }
  };

  return (
    <Card title={t("dividends.d205.title")} testId="d205-card">
      <p className={hint}>{t("dividends.d205.hint")}</p>
      <div className="mt-3 gap-3 flex items-end flex-wrap">
        <YearField value={year} onChange={setYear} text={t("dividends.d205.year")} />
        <button type="button" className="btn primary" disabled={exporting} onClick={() => void exportIt(false)}>
          <Icon name="shield" />
          {exporting ? t("dividends.d205.exporting") : t("dividends.d205.export")}
        </button>
        <button type="button" className="btn" disabled={previewing} onClick={() => void preview()}>
          <Icon name="eye" />
          {previewing ? t("dividends.d205.previewing") : t("dividends.d205.preview")}
        </button>
      </div>
      <div className="mt-3">
        <Rectificative on={rect} onChange={setRect} ns="d205" />
      </div>
      {nonResidents > 0 && (
        <p className="mt-2 mb-0 text-[13px] text-(--danger)" data-testid="d205-nonresident-warn">
          {t("dividends.d205.nonResidentWarn", { count: nonResidents })}
        </p>
      )}
      {issues && (
        <div className="mt-3 gap-2 flex flex-col">
          <IssuesPanel issues={issues} />
          <div>
            <button type="button" className="btn border-(--danger) text-(--danger)" disabled={exporting} onClick={() => void exportIt(true)}>
              {t("declarations.common.exportAnyway")}
            </button>
          </div>
        </div>
      )}
    </Card>
  );
}

function D207Card({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const [year, setYear] = useState(() => romaniaDay().year - 1);
  const [rect, setRect] = useState(false);
  const [exporting, setExporting] = useState(false);
  const [previewing, setPreviewing] = useState(false);

  const preview = async () => {
    setPreviewing(true);
    try {
      const text = await api.dividends.previewD207Xml(companyId, year, rect);
      showXmlText(text, `d207-${year}.xml`);
    } catch (e) {
      notify.error(errorText(e, t("dividends.d207.previewFailed")));
    } finally {
      setPreviewing(false);
    }
  };
  const exportIt = async () => {
    const path = await saveDialog({ title: t("dividends.d207.saveTitle"), defaultPath: `d207-${year}.xml`, filters: [{ name: "XML", extensions: ["xml"] }] });
    if (!path) return;
    setExporting(true);
    try {
      const r = await api.dividends.exportD207Official(companyId, year, path, rect);
      // No schema of ANAF's for D207 is shipped: the file is written unvalidated, and said so.
      notify.success(t("dividends.d207.saved", { path: r.path, interpolation: { escapeValue: false } }));
    } catch (e) {
      notify.error(errorText(e, t("dividends.d207.exportFailed")));
    } finally {
      setExporting(false);
    }
  };

  return (
    <Card title={t("dividends.d207.title")} testId="d207-card">
      <p className={hint}>{t("dividends.d207.hint")}</p>
      <div className="mt-3 gap-3 flex items-end flex-wrap">
        <YearField value={year} onChange={setYear} text={t("dividends.d207.year")} />
        <button type="button" className="btn primary" disabled={exporting} onClick={() => void exportIt()}>
          <Icon name="code" />
          {exporting ? t("dividends.d207.exporting") : t("dividends.d207.export")}
        </button>
        <button type="button" className="btn" disabled={previewing} onClick={() => void preview()}>
          <Icon name="eye" />
          {previewing ? t("dividends.d207.previewing") : t("dividends.d207.preview")}
        </button>
      </div>
      <div className="mt-3">
        <Rectificative on={rect} onChange={setRect} ns="d207" />
      </div>
      <p className="mt-2 mb-0 text-[13px] text-(--warning)">{t("dividends.d207.treatyNote")}</p>
    </Card>
  );
}

function EditorCard({ companyId, dividend, onClose }: { companyId: string; dividend: Dividend; onClose: () => void }) {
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

function ListCard({ companyId, rows, onEdit }: { companyId: string; rows: Dividend[]; onEdit: (d: Dividend) => void }) {
  const { t } = useTranslation();
  const refresh = useDividendsRefresh();
  const remove = useMutation({
    mutationFn: (id: string) => api.dividends.delete(id, companyId),
    onSuccess: refresh,
    onError: (e) => notify.error(errorText(e, t("dividends.deleteFailed"))),
  });
  const askDelete = async (d: Dividend) => {
    if (await confirmAction(t("dividends.confirmDelete"))) remove.mutate(d.id);
  };
  const num = `${tdClass} text-right tabular-nums`;
  return (
    <Card title="Distribuiri" testId="dividends-list">
      <table className={tableClass}>
        <thead>
          <tr>
            <th className={thClass}>{t("dividends.col.shareholder")}</th>
            <th className={`${thClass} w-[150px]`}>{t("dividends.col.distribution")}</th>
            <th className={`${thClass} text-right`}>{t("dividends.col.gross")}</th>
            <th className={`${thClass} text-right`}>{t("dividends.col.tax")}</th>
            <th className={`${thClass} text-right`}>{t("dividends.col.net")}</th>
            <th className={`${thClass} w-[70px]`}>{t("dividends.col.rate")}</th>
            <th className={`${thClass} w-[120px]`}>{t("dividends.col.deadline")}</th>
            <th className={thClass} />
          </tr>
        </thead>
        <tbody>
          {rows.length === 0 && (
            <tr>
              <td className={`${tdClass} text-center`} colSpan={8} data-testid="dividends-empty">
                <b>Nicio distribuire de dividende.</b>
                <div className="text-(--text-dim) text-[12px]">Completați formularul pentru a repartiza dividende.</div>
              </td>
            </tr>
          )}
          {rows.map((d) => (
            <tr key={d.id} data-testid="dividend-row">
              <td className={tdClass}>
                {d.shareholder || "—"}
                {!d.beneficiaryResident && (
                  <span className="ml-2 chip text-(--danger)" title={t("dividends.col.nonResidentTitle")}>
                    {t("dividends.col.nonResident")}
                  </span>
                )}
              </td>
              <td className={tdClass}>{formatDate(d.distributionDate)}</td>
              <td className={num}>{formatMoney(d.grossAmount)}</td>
              <td className={num}>{formatMoney(d.taxAmount)}</td>
              <td className={num}>{formatMoney(d.netAmount)}</td>
              <td className={tdClass}>{d.taxRate}%</td>
              <td className={tdClass}>{formatDate(d.taxDeadline)}</td>
              <td className={`${tdClass} text-right whitespace-nowrap`}>
                <IconButton small label={t("dividends.edit")} onClick={() => onEdit(d)}>
                  <Icon name="pen" size={14} />
                </IconButton>
                <IconButton small className="text-(--danger)" label={t("dividends.delete")} disabled={remove.isPending} onClick={() => void askDelete(d)}>
                  <Icon name="trash" size={14} />
                </IconButton>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </Card>
  );
}

type Beneficiary = { paymentDate: string; shareholder: string; type: string; cnp: string };

/** A beneficiary as the commands take it: an empty text is no value. */
function beneficiaryArgs(b: Beneficiary) {
  return {
    paymentDate: b.paymentDate === "" ? null : b.paymentDate,
    shareholder: b.shareholder === "" ? null : b.shareholder,
    beneficiaryCnp: b.cnp.trim() === "" ? null : b.cnp.trim(),
    beneficiaryType: b.type,
  };
}

/** The beneficiary of a distribution: payment date, shareholder, person or company, CNP. The
 *  same four fields on the new distribution and on its editor. */
function BeneficiaryFields({ value, onChange }: { value: Beneficiary; onChange: (b: Beneficiary) => void }) {
  const { t } = useTranslation();
  const set = (patch: Partial<Beneficiary>) => onChange({ ...value, ...patch });
  return (
    <>
      <label className={label}>
        <span>{t("dividends.paymentDate")}</span>
        <DateField value={value.paymentDate} aria-label={t("dividends.paymentDate")} onChange={(v) => set({ paymentDate: v })} />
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
