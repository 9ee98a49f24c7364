// The D100 tab of the reports page: the quarter's obligation row (micro-enterprise or profit
// tax) with the dividend taxes falling due in it, and its preview and official export.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DataTable } from "../../../components/kit";
import { NumberInput } from "../../../components/NumberInput";
import { api } from "../../../lib/api";
import type { D100Computation, D100Header } from "../../../lib/api/declarations";
import type { DeclExportResult } from "../../../lib/api/payroll";
import { formatDate, formatMoney, formatWholeLei } from "../../../lib/format";
import { errorText, notify } from "../../../lib/invoke";
import type { ReportTabProps } from "../frame";
import { declarantOf, digitsOnly, declarationFile, IssuesList, joinedAddress, present, rounded, useCompanyRecord } from "./taxParts";

const lastDay = (y: number, m: number) => new Date(Date.UTC(y, m, 0)).getUTCDate();
const iso = (y: number, m: number, d: number) => `${y}-${String(m).padStart(2, "0")}-${String(d).padStart(2, "0")}`;

/** The calendar quarter of the page's month: its number, year and first and last day. */
export function quarterOf(year: number, month: number) {
  const quarter = Math.ceil(month / 3);
  const first = 3 * quarter - 2;
  return { quarter, year, from: iso(year, first, 1), to: iso(year, first + 2, lastDay(year, first + 2)) };
}

export function D100Tab({ companyId, year, month }: ReportTabProps) {
  const { t } = useTranslation();
  const company = useCompanyRecord(companyId);
  const q = quarterOf(year, month);
  // Plain decimal text as the number field reads it; null while the field refuses its text.
  const [prior, setPrior] = useState<string | null>("");
  const [tried, setTried] = useState(false);
  const [result, setResult] = useState<D100Computation | null>(null);
  const [busy, setBusy] = useState(false);
  const [confirmed, setConfirmed] = useState(false);
  const [issues, setIssues] = useState<DeclExportResult["issues"]>([]);

  const compute = async () => {
    if (prior === null) {
      setTried(true);
      return;
    }
    setBusy(true);
    try {
      setResult(await api.declarations.computeD100(companyId, q.from, q.to, q.quarter, q.year, prior || "0"));
    } catch (e) {
      notify.error(errorText(e, t("taxDecl.d100.computeFailed")));
    } finally {
      setBusy(false);
    }
  };

  const header = (): D100Header | null => {
    if (!result?.applicable) {
      notify.warn(t("taxDecl.d100.computeFirst"));
      return null;
    }
    const c = company.data;
    const rep = declarantOf(c);
    if (!c || !rep) {
      notify.warn(t("taxDecl.common.noRepresentative"));
      return null;
    }
    const micro = c.taxRegime === "micro";
    return {
      luna: q.quarter * 3,
      an: q.year,
      dAnulare: 0,
      cui: digitsOnly(c.cui),
      den: c.legalName,
      adresa: joinedAddress(c),
      telefon: present(c.phone),
      email: present(c.email),
      numeDeclar: rep.last,
      prenumeDeclar: rep.first,
      functieDeclar: rep.function,
      obligatii: [
        {
          codOblig: micro ? 121 : 103,
          codBugetar: micro ? "20470101" : "20030101",
          scadenta: result.scadenta,
          nrEvid: 0,
          sumaDat: String(rounded(result.sumaDatorata)),
          sumaPlata: String(rounded(result.sumaDePlata)),
          cota: null,
        },
      ],
    };
  };

  const { preview, doExport } = declarationFile({
    t,
    code: "d100",
    header,
    confirmed,
    previewXml: (h) => api.declarations.previewD100Xml(h),
    exportXml: (h, path, skip, confirmOpenPeriod) => api.declarations.exportD100Xml(companyId, h, path, skip, confirmOpenPeriod),
    defaultPath: `d100_${q.year}_${q.quarter}.xml`,
    onIssues: setIssues,
  });

  const day = (d: string) => formatDate(d);
  return (
    <div className="flex flex-col gap-3" data-testid="d100-tab">
      <div className="card p-3 text-[13px]">{t("taxDecl.d100.rule", { quarter: q.quarter, year: q.year })}</div>
      <div className="card p-3 text-[13px]" data-testid="d100-period">
        {t("taxDecl.d100.period", { quarter: q.quarter, year: q.year, from: day(q.from), to: day(q.to) })}
      </div>
      <div className="flex gap-3 items-end flex-wrap">
        <label className="flex flex-col gap-1 text-[12.5px]">
          {t("taxDecl.d100.prior")}
          <NumberInput className="input" value={prior} amount minDecimals={2} allowNegative={false} showError={tried} onChange={setPrior} placeholder="0,00" data-testid="d100-prior" />
        </label>
        <button type="button" className="btn primary" disabled={busy || !companyId} onClick={() => void compute()} data-testid="d100-compute">
          {busy ? t("taxDecl.common.computing") : t("taxDecl.d100.compute")}
        </button>
        <button type="button" className="btn" disabled={!result?.applicable} onClick={() => void preview()} data-testid="d100-preview">
          {t("taxDecl.common.preview")}
        </button>
        <button type="button" className="btn" disabled={!result?.applicable || !confirmed} onClick={() => void doExport(false)} data-testid="d100-export">
          {t("taxDecl.common.export")}
        </button>
      </div>
      <label className="flex gap-2 items-center text-[12.5px]">
        <input type="checkbox" checked={confirmed} onChange={(e) => setConfirmed(e.target.checked)} data-testid="d100-confirm" />
        {t("taxDecl.d100.confirm")}
      </label>
      {result?.note ? (
        <div className={`card p-3 text-[13px] ${result.applicable ? "" : "bg-(--amber-bg) text-(--amber)"}`} data-testid="d100-note">
          {result.note}
        </div>
      ) : null}
      {result?.applicable ? (
        <DataTable
          rows={[result]}
          rowKey={(r) => r.codOblig}
          testId="d100-row"
          columns={[
            { key: "code", header: t("taxDecl.d100.cols.code"), cell: (r) => r.codOblig },
            { key: "label", header: t("taxDecl.d100.cols.label"), cell: (r) => r.label },
            { key: "base", header: t("taxDecl.d100.cols.base"), align: "right", cell: (r) => formatMoney(r.base) },
            { key: "rate", header: t("taxDecl.d100.cols.rate"), align: "right", cell: (r) => `${r.ratePct}%` },
            // The declaration's sums are whole lei.
            { key: "owed", header: t("taxDecl.d100.cols.owed"), align: "right", cell: (r) => formatWholeLei(r.sumaDatorata) },
            { key: "toPay", header: t("taxDecl.d100.cols.toPay"), align: "right", cell: (r) => <b data-testid="d100-to-pay">{formatWholeLei(r.sumaDePlata)}</b> },
            { key: "due", header: t("taxDecl.d100.cols.due"), cell: (r) => (/^\d{4}-\d{2}-\d{2}$/.test(r.scadenta) ? formatDate(r.scadenta) : r.scadenta) },
          ]}
        />
      ) : null}
      {result && result.dividendObligations.length > 0 ? (
        <>
          <div className="card p-3 text-[13px]">{t("taxDecl.d100.dividends")}</div>
          <DataTable
            rows={result.dividendObligations}
            rowKey={(o) => `${o.codOblig}-${o.deadline}`}
            testId="d100-dividends"
            noHead
            columns={[
              { key: "code", header: t("taxDecl.d100.cols.code"), cell: (o) => o.codOblig },
              {
                key: "label",
                header: t("taxDecl.d100.cols.label"),
                cell: (o) => `${o.label}${o.count > 1 ? ` · ${t("taxDecl.d100.distributions", { count: o.count })}` : ""}`,
              },
              { key: "amount", header: t("taxDecl.d100.cols.toPay"), align: "right", cell: (o) => <b>{formatWholeLei(o.amount)}</b> },
              { key: "due", header: t("taxDecl.d100.cols.due"), cell: (o) => (/^\d{4}-\d{2}-\d{2}$/.test(o.deadline) ? formatDate(o.deadline) : o.deadline) },
            ]}
          />
        </>
      ) : null}
      <IssuesList issues={issues} onAnyway={() => void doExport(true)} testId="d100-issues" />
    </div>
  );
}
