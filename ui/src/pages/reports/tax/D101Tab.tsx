// The D101 tab of the reports page: the annual profit tax sheet from the ledger and the
// user's adjustments, and its preview and official export (rectificative or not).

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DataTable } from "../../../components/kit";
import { NumberInput } from "../../../components/NumberInput";
import { tdClass } from "../../../components/parts";
import { api } from "../../../lib/api";
import type { D101Computation, D101Header, D101Input } from "../../../lib/api/declarations";
import type { DeclExportResult } from "../../../lib/api/payroll";
import { formatMoney } from "../../../lib/format";
import { errorText, notify } from "../../../lib/invoke";
import type { ReportTabProps } from "../frame";
import { declarantOf, digitsOnly, declarationFile, IssuesList, joinedAddress, present, rounded, useCompanyRecord } from "./taxParts";

const FIELDS = ["nonDeductibleExpenses", "nonTaxableRevenue", "fiscalDeductions", "priorLoss", "sponsorship", "anticipatedPayments"] as const;
const ROWS = [
  "accountingResult", "nonTaxableRevenue", "fiscalDeductions", "nonDeductibleExpenses", "fiscalResult", "priorLoss", "lossUsed",
  "taxableProfit", "tax16", "sponsorshipCap", "sponsorshipCredit", "taxAfterCredits", "anticipatedPayments",
] as const;

export function D101Tab({ companyId, dateFrom, dateTo }: ReportTabProps) {
  const { t } = useTranslation();
  const company = useCompanyRecord(companyId);
  const year = Number.parseInt(dateTo.slice(0, 4), 10);
  // Plain decimal text as the number fields read it ("1.234,56" typed is "1234.56"); null while a
  // field holds a text it refuses, which is then not sent.
  const [fields, setFields] = useState<Record<(typeof FIELDS)[number], string | null>>(
    () => Object.fromEntries(FIELDS.map((f) => [f, ""])) as Record<(typeof FIELDS)[number], string | null>,
  );
  const [tried, setTried] = useState(false);
  const [sheet, setSheet] = useState<D101Computation | null>(null);
  const [busy, setBusy] = useState(false);
  const [rect, setRect] = useState(false);
  const [confirmed, setConfirmed] = useState(false);
  const [issues, setIssues] = useState<DeclExportResult["issues"]>([]);

  const compute = async () => {
    if (FIELDS.some((f) => fields[f] === null)) {
      setTried(true);
      return;
    }
    setBusy(true);
    try {
      const input: D101Input = Object.fromEntries(FIELDS.map((f) => [f, fields[f] || "0"]));
      setSheet(await api.declarations.computeD101(companyId, dateFrom, dateTo, input));
    } catch (e) {
      notify.error(errorText(e, t("taxDecl.d101.computeFailed")));
    } finally {
      setBusy(false);
    }
  };

  const header = (): D101Header | null => {
    if (!sheet) {
      notify.warn(t("taxDecl.d101.computeFirst"));
      return null;
    }
    const c = company.data;
    const rep = declarantOf(c);
    if (!c || !rep) {
      notify.warn(t("taxDecl.common.noRepresentative"));
      return null;
    }
    return {
      lunaI: 1, luna: 12, an: year, anI: year, dRec: 2, dAnulare: 0, dSucc: 0, dAlte: 0, dReglem: 0,
      dataI: `01.01.${year}`, dataS: `31.12.${year}`, codObligatie: "102",
      // Blank: the return's due date is the income year's, from the fiscal calendar.
      scadenta: "",
      codBug: "20030101", nrEvid: "0", totalPlataA: rounded(sheet.balanceDue),
      cif: digitsOnly(c.cui), caen: c.caenCode?.trim() || "0000", denumire: c.legalName, adresa: joinedAddress(c),
      telefon: present(c.phone), email: present(c.email),
      numeDeclar: rep.last, prenumeDeclar: rep.first, functieDeclar: rep.function,
      p7: rounded(sheet.accountingResult), p8: rounded(sheet.lossUsed), p9: rounded(sheet.taxableProfit), p10: rounded(sheet.tax16),
      p11: rounded(sheet.sponsorshipCredit), p12: rounded(sheet.taxAfterCredits), p13: rounded(sheet.anticipatedPayments),
      p14: rounded(sheet.balanceDue), p15: rounded(sheet.balanceRecoverable),
    };
  };

  const { preview, doExport } = declarationFile({
    t,
    code: "d101",
    header,
    confirmed,
    previewXml: (h) => api.declarations.previewD101Xml(h),
    exportXml: (h, path, skip, confirmOpenPeriod) => api.declarations.exportD101Xml(companyId, h, path, rect, skip, confirmOpenPeriod),
    defaultPath: `d101_${year}.xml`,
    onIssues: setIssues,
  });

  const positive = (v: string | undefined) => Number.parseFloat(v ?? "0") > 0;
  return (
    <div className="flex flex-col gap-3" data-testid="d101-tab">
      <div className="grid gap-3 [grid-template-columns:repeat(auto-fit,minmax(280px,1fr))]">
        {FIELDS.map((f) => (
          <label key={f} className="flex flex-col gap-1 text-[12.5px]">
            {t(`taxDecl.d101.fields.${f}`)}
            <NumberInput
              className="input"
              value={fields[f]}
              placeholder="0,00"
              amount
              minDecimals={2}
              allowNegative={false}
              showError={tried}
              onChange={(v) => setFields((s) => ({ ...s, [f]: v }))}
              data-testid={`d101-${f}`}
            />
          </label>
        ))}
      </div>
      <div className="flex gap-3 items-center flex-wrap">
        <button type="button" className="btn primary" disabled={busy || !companyId} onClick={() => void compute()} data-testid="d101-compute">
          {busy ? t("taxDecl.common.computing") : t("taxDecl.d101.compute")}
        </button>
        <button type="button" className="btn" disabled={!sheet} onClick={() => void preview()} data-testid="d101-preview">
          {t("taxDecl.common.preview")}
        </button>
        <label className="flex gap-2 items-center text-[12.5px]">
          <input type="checkbox" checked={rect} onChange={(e) => setRect(e.target.checked)} data-testid="d101-rect" />
          {t("taxDecl.d101.rectificative")}
        </label>
        <button type="button" className="btn" disabled={!sheet || !confirmed} onClick={() => void doExport(false)} data-testid="d101-export">
          {t("taxDecl.common.export")}
        </button>
      </div>
      <label className="flex gap-2 items-center text-[12.5px]">
        <input type="checkbox" checked={confirmed} onChange={(e) => setConfirmed(e.target.checked)} data-testid="d101-confirm" />
        {t("taxDecl.d101.confirm")}
      </label>
      {sheet ? (
        <DataTable
          rows={ROWS}
          rowKey={(r) => r}
          testId="d101-sheet"
          noHead
          columns={[
            { key: "row", header: null, cell: (r) => t(`taxDecl.d101.rows.${r}`) },
            { key: "value", header: null, align: "right", cellTestId: (r) => `d101-${r}`, cell: (r) => formatMoney(sheet[r]) },
          ]}
          foot={
            <tr>
              <td colSpan={2} className={tdClass} data-testid="d101-balance">
                <b>
                  {positive(sheet.balanceDue)
                    ? t("taxDecl.d101.due", { amount: formatMoney(sheet.balanceDue) })
                    : positive(sheet.balanceRecoverable)
                      ? t("taxDecl.d101.recoverable", { amount: formatMoney(sheet.balanceRecoverable) })
                      : t("taxDecl.d101.zero")}
                </b>
                {positive(sheet.lossRemaining) ? ` ${t("taxDecl.d101.lossRemaining")} ${formatMoney(sheet.lossRemaining)} lei` : ""}
              </td>
            </tr>
          }
        />
      ) : null}
      <IssuesList issues={issues} onAnyway={() => void doExport(true)} testId="d101-issues" />
    </div>
  );
}
