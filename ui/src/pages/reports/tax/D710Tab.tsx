// The D710 tab of the reports page: the rectifying declaration of the obligations first
// declared in D100, each with its initial and its correct amount owed; the initial amount
// can be taken from the D100 computation of the quarter.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DataTable } from "../../../components/kit";
import { api } from "../../../lib/api";
import type { DeclExportResult } from "../../../lib/api/payroll";
import { errorText, notify } from "../../../lib/invoke";
import { showXmlText } from "../../../lib/xmlViewer";
import type { ReportTabProps } from "../frame";
import { quarterOf } from "./D100Tab";
import { declarantOf, digitsOnly, exportOfficial, IssuesList, joinedAddress, rounded, useCompanyRecord } from "./taxParts";

type Row = { cod: string; den: string; bugetar: string; scadenta: string; datI: string; datC: string; fromD100: boolean };
const emptyRow = (): Row => ({ cod: "", den: "", bugetar: "", scadenta: "", datI: "", datC: "", fromD100: false });
const complete = (r: Row) => r.cod.trim() !== "" && r.bugetar.trim() !== "" && r.scadenta.trim() !== "";

export function D710Tab({ companyId, year, month, dateFrom }: ReportTabProps) {
  const { t } = useTranslation();
  const company = useCompanyRecord(companyId);
  const [rows, setRows] = useState<Row[]>([emptyRow()]);
  const [anulare, setAnulare] = useState(0);
  const [rect, setRect] = useState(true);
  const [confirmed, setConfirmed] = useState(false);
  const [issues, setIssues] = useState<DeclExportResult["issues"]>([]);

  const change = (i: number, patch: Partial<Row>) => {
    setRows((rs) => rs.map((r, k) => (k === i ? { ...r, ...patch } : r)));
    setConfirmed(false);
  };
  const missingC = rows.filter((r) => r.cod.trim() !== "" && r.datC.trim() === "").length;
  const anyComplete = rows.some(complete);

  const fromD100 = async () => {
    const q = quarterOf(year, month);
    try {
      const r = await api.declarations.computeD100(companyId, q.from, q.to, q.quarter, q.year, "0");
      if (!r.applicable) throw new Error("not applicable");
      const code = company.data?.taxRegime === "micro" ? "121" : "103";
      const patch = { datI: String(rounded(r.sumaDatorata)), scadenta: r.scadenta, den: r.label, fromD100: true };
      setRows((rs) => {
        const at = rs.findIndex((x) => x.cod.trim() === code);
        if (at >= 0) return rs.map((x, k) => (k === at ? { ...x, ...patch } : x));
        const blank = rs.findIndex((x) => x.cod.trim() === "");
        const row = { ...emptyRow(), cod: code, bugetar: code === "121" ? "20470101" : "20030101", ...patch };
        return blank >= 0 ? rs.map((x, k) => (k === blank ? row : x)) : [...rs, row];
      });
      setConfirmed(false);
      notify.success(t("taxDecl.d710.prefilled", { cod: code }));
    } catch {
      notify.warn(t("taxDecl.d710.prefillFailed"));
    }
  };

  const input = () => {
    const c = company.data;
    const rep = declarantOf(c);
    if (!c || !rep) {
      notify.warn(t("taxDecl.common.noRepresentative"));
      return null;
    }
    return {
      header: {
        cui: digitsOnly(c.cui), den: c.legalName, adresa: joinedAddress(c), luna: month, an: year, dAnulare: anulare,
        rectificativa: rect, numeDeclar: rep.last, prenumeDeclar: rep.first, functieDeclar: rep.function,
      },
      obligations: rows.filter(complete).map((r) => ({
        codOblig: Number.isFinite(Number.parseInt(r.cod, 10)) ? Number.parseInt(r.cod, 10) : 0,
        codBugetar: r.bugetar, scadenta: r.scadenta, nrEvid: 0, denOblig: r.den,
        sumaDatI: r.datI.trim() || null, sumaDatC: r.datC.trim() || null,
      })),
    };
  };
  const fileName = `d710-${dateFrom}.xml`;
  const failure = (e: unknown, fallback: string) => ((e as { kind?: string } | null)?.kind === "Validation" ? errorText(e, fallback) : fallback);

  const preview = async () => {
    const i = input();
    if (!i) return;
    try {
      showXmlText((await api.d710.previewXml(i)) as string, fileName, { declKind: "D710" });
    } catch (e) {
      notify.error(failure(e, t("taxDecl.d710.buildFailed")));
    }
  };
  const doExport = async (skip: boolean) => {
    const i = input();
    if (!i) return;
    const found = await exportOfficial({
      title: t("taxDecl.d710.saveTitle"),
      defaultPath: fileName,
      run: async (path) => (await api.d710.exportXmlOfficial(i, path, skip)) as DeclExportResult,
      savedValidated: (path) => t("taxDecl.d710.savedValidated", { path }),
      savedUnvalidated: (path) => t("taxDecl.d710.savedUnvalidated", { path }),
      failed: t("taxDecl.d710.exportFailed"),
      t,
    });
    if (found) setIssues(found);
  };

  const diff = (r: Row) => {
    const i = Number.parseFloat(r.datI), c = Number.parseFloat(r.datC);
    if (!Number.isFinite(i) || !Number.isFinite(c)) return null;
    return Math.round(c - i);
  };
  return (
    <div className="flex flex-col gap-3" data-testid="d710-tab">
      <div className="card p-3 text-[13px] bg-(--amber-bg) text-(--amber)">{t("taxDecl.d710.totalsNotDiff")}</div>
      <div className="card p-4 flex flex-col gap-3">
        <div className="flex justify-between items-center flex-wrap gap-2">
          <h3 className="m-0 text-[15px]">D710 — {t("taxDecl.d710.title")}</h3>
          <div className="flex gap-2">
            <button type="button" className="btn" disabled={!companyId} onClick={() => void fromD100()} data-testid="d710-from-d100">
              {t("taxDecl.d710.fromD100")}
            </button>
            <button type="button" className="btn" disabled={!anyComplete} onClick={() => void preview()} data-testid="d710-preview">
              {t("taxDecl.d710.previewButton")}
            </button>
            <button type="button" className="btn primary" disabled={!anyComplete || !confirmed || missingC > 0} onClick={() => void doExport(false)} data-testid="d710-export">
              {t("taxDecl.d710.exportButton")}
            </button>
          </div>
        </div>
        <div className="flex gap-4 items-center text-[12.5px]">
          <label className="flex gap-2 items-center">
            {t("taxDecl.d710.kind")}
            <select className="input" value={anulare} onChange={(e) => { setAnulare(Number(e.target.value)); setConfirmed(false); }} data-testid="d710-kind">
              <option value={0}>{t("taxDecl.d710.kindRect")}</option>
              <option value={1}>{t("taxDecl.d710.kindCancel")}</option>
            </select>
          </label>
          <label className="flex gap-2 items-center">
            <input type="checkbox" checked={rect} onChange={(e) => { setRect(e.target.checked); setConfirmed(false); }} data-testid="d710-rect" />
            {t("taxDecl.d710.rectificative")}
          </label>
        </div>
        <DataTable
          rows={rows.map((r, i) => ({ r, i }))}
          rowKey={({ i }) => String(i)}
          rowTestId={({ i }) => `d710-row-${i}`}
          testId="d710-rows"
          columns={[
            {
              key: "code",
              header: t("taxDecl.d710.cols.code"),
              cell: ({ r, i }) => <input className="input" value={r.cod} placeholder="2" onChange={(e) => change(i, { cod: e.target.value })} data-testid={`d710-cod-${i}`} />,
            },
            {
              key: "name",
              header: t("taxDecl.d710.cols.name"),
              cell: ({ r, i }) => <input className="input" value={r.den} onChange={(e) => change(i, { den: e.target.value })} />,
            },
            {
              key: "budget",
              header: t("taxDecl.d710.cols.budget"),
              cell: ({ r, i }) => (
                <input className="input" value={r.bugetar} placeholder="0205" onChange={(e) => change(i, { bugetar: e.target.value })} data-testid={`d710-bugetar-${i}`} />
              ),
            },
            {
              key: "due",
              header: t("taxDecl.d710.cols.due"),
              cell: ({ r, i }) => (
                <input className="input" value={r.scadenta} placeholder="ZZ.LL.AAAA" onChange={(e) => change(i, { scadenta: e.target.value })} data-testid={`d710-scadenta-${i}`} />
              ),
            },
            {
              key: "initial",
              header: t("taxDecl.d710.cols.initial"),
              cell: ({ r, i }) => (
                <>
                  <input className="input" value={r.datI} readOnly={r.fromD100} onChange={(e) => change(i, { datI: e.target.value })} data-testid={`d710-dati-${i}`} />
                  {r.fromD100 ? <span className="text-[11px] text-(--text-dim)"> D100</span> : null}
                </>
              ),
            },
            {
              key: "correct",
              header: t("taxDecl.d710.cols.correct"),
              cell: ({ r, i }) => (
                <input
                  className={`input ${r.cod.trim() !== "" && r.datC.trim() === "" ? "border-(--danger)" : ""}`}
                  value={r.datC}
                  onChange={(e) => change(i, { datC: e.target.value })}
                  data-testid={`d710-datc-${i}`}
                />
              ),
            },
            {
              key: "diff",
              header: t("taxDecl.d710.cols.diff"),
              align: "right",
              cell: ({ r }) => {
                const d = diff(r);
                if (d === null) return "";
                return <span className={d < 0 ? "text-(--green)" : d > 0 ? "text-(--red)" : ""}>{d > 0 ? `+${d}` : String(d)}</span>;
              },
            },
            {
              key: "remove",
              header: null,
              cell: ({ i }) =>
                rows.length > 1 ? (
                  <button type="button" className="btn" onClick={() => { setRows((rs) => rs.filter((_, k) => k !== i)); setConfirmed(false); }}>×</button>
                ) : null,
            },
          ]}
        />
        <div>
          <button type="button" className="btn" onClick={() => { setRows((rs) => [...rs, emptyRow()]); setConfirmed(false); }} data-testid="d710-add">
            + {t("taxDecl.d710.addRow")}
          </button>
        </div>
        {missingC > 0 ? <p className="m-0 text-[12.5px] text-(--red)" data-testid="d710-missing">{t("taxDecl.d710.missingC", { count: missingC })}</p> : null}
        <label className="flex gap-2 items-center text-[12.5px]">
          <input type="checkbox" checked={confirmed} onChange={(e) => setConfirmed(e.target.checked)} data-testid="d710-confirm" />
          {t("taxDecl.d710.confirm")}
        </label>
      </div>
      <IssuesList issues={issues} onAnyway={() => void doExport(true)} testId="d710-issues" />
    </div>
  );
}
