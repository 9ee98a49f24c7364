// The D700 tab of the reports page: the fiscal-vector declaration filled in by hand. Only
// section A (identification) is written to the file; the mentions of sections B to D wait
// for the form's fields and are filed through ANAF's own form until then.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../../lib/api";
import type { DeclExportResult } from "../../../lib/api/payroll";
import { errorText, notify } from "../../../lib/invoke";
import { showXmlText } from "../../../lib/xmlViewer";
import type { ReportTabProps } from "../frame";
import { declarantOf, digitsOnly, exportOfficial, IssuesList, joinedAddress, present, useCompanyRecord } from "./taxParts";

const validationText = (e: unknown, fallback: string) => {
  const kind = (e as { kind?: string } | null)?.kind;
  return kind === "Validation" ? errorText(e, fallback) : fallback;
};

export function D700Tab({ companyId }: ReportTabProps) {
  const { t } = useTranslation();
  const company = useCompanyRecord(companyId);
  const [judet, setJudet] = useState("");
  const [forma, setForma] = useState("SRL");
  const [confirmed, setConfirmed] = useState(false);
  const [busy, setBusy] = useState<"" | "preview" | "export">("");
  const [issues, setIssues] = useState<DeclExportResult["issues"]>([]);

  const edit = (set: (v: string) => void) => (v: string) => {
    set(v);
    setConfirmed(false);
  };

  const input = () => {
    const c = company.data;
    if (!c) {
      notify.warn(t("taxDecl.d700.selectCompany"));
      return null;
    }
    const rep = declarantOf(c);
    if (!rep) {
      notify.warn(t("taxDecl.common.noRepresentative"));
      return null;
    }
    const sectA: Record<string, string> = {
      cui: digitsOnly(c.cui),
      den: c.legalName,
      adresa: joinedAddress(c),
      judetCod: judet.trim() || "B",
      formaJuridica: forma.trim() || "SRL",
      reprNume: rep.last,
      reprPrenume: rep.first,
      reprFunctie: rep.function,
    };
    const phone = present(c.phone);
    const email = present(c.email);
    if (phone) sectA.telefon = phone;
    if (email) sectA.email = email;
    return { sectA };
  };

  const preview = async () => {
    const i = input();
    if (!i) return;
    setBusy("preview");
    try {
      showXmlText((await api.d700.previewXml(i)) as string, "d700.xml", { declKind: "D700" });
    } catch (e) {
      notify.error(validationText(e, t("taxDecl.d700.buildFailed")));
    } finally {
      setBusy("");
    }
  };
  const doExport = async (skip: boolean) => {
    if (!confirmed) {
      notify.warn(t("taxDecl.d700.confirmFirst"));
      return;
    }
    const i = input();
    if (!i) return;
    setBusy("export");
    try {
      const found = await exportOfficial({
        title: t("taxDecl.d700.saveTitle"),
        defaultPath: "d700.xml",
        run: async (path) => (await api.d700.exportXmlOfficial(i, path, skip)) as DeclExportResult,
        savedValidated: (path) => t("taxDecl.d700.savedValidated", { path }),
        savedUnvalidated: (path) => t("taxDecl.d700.savedUnvalidated", { path }),
        failed: t("taxDecl.d700.exportFailed"),
        t,
      });
      if (found) setIssues(found);
    } finally {
      setBusy("");
    }
  };

  const later = t("taxDecl.d700.sectionsLater");
  const disabledField = (label: string, testId: string) => (
    <label className="flex flex-col gap-1 text-[12.5px]" title={later}>
      {label}
      <input className="input" disabled title={later} data-testid={testId} />
    </label>
  );
  const ready = !!company.data;
  return (
    <div className="flex flex-col gap-3" data-testid="d700-tab">
      <div className="card p-3 text-[13px] bg-(--amber-bg) text-(--amber)">
        <b>{t("taxDecl.d700.bannerTitle")}</b> {t("taxDecl.d700.bannerText")}
      </div>
      <div className="card p-4 flex flex-col gap-3">
        <div className="flex justify-between items-center">
          <h3 className="m-0 text-[15px]">D700 — {t("taxDecl.d700.title")}</h3>
          <div className="flex gap-2">
            <button type="button" className="btn" disabled={!ready || busy !== ""} onClick={() => void preview()} data-testid="d700-preview">
              {busy === "preview" ? t("taxDecl.d700.building") : t("taxDecl.d700.previewButton")}
            </button>
            <button
              type="button"
              className="btn primary"
              disabled={!ready || busy !== "" || !confirmed}
              title={confirmed ? undefined : t("taxDecl.d700.confirmFirst")}
              onClick={() => void doExport(false)}
              data-testid="d700-export"
            >
              {busy === "export" ? t("taxDecl.d700.exporting") : t("taxDecl.d700.exportButton")}
            </button>
          </div>
        </div>
        <strong className="text-[13px]">{t("taxDecl.d700.sectA")}</strong>
        <p className="m-0 text-[12.5px] text-(--text-dim)">{t("taxDecl.d700.repFromCompany")}</p>
        <div className="grid gap-3 [grid-template-columns:repeat(auto-fit,minmax(220px,1fr))]">
          <label className="flex flex-col gap-1 text-[12.5px]">
            {t("taxDecl.d700.judet")}
            <input className="input" value={judet} maxLength={2} placeholder="B" onChange={(e) => edit(setJudet)(e.target.value.toUpperCase())} data-testid="d700-judet" />
          </label>
          <label className="flex flex-col gap-1 text-[12.5px]">
            {t("taxDecl.d700.forma")}
            <input className="input" value={forma} placeholder="SRL" onChange={(e) => edit(setForma)(e.target.value)} data-testid="d700-forma" />
          </label>
        </div>
        <strong className="text-[13px]">{t("taxDecl.d700.sectB")}</strong>
        <p className="m-0 text-[12.5px] text-(--amber)" data-testid="d700-later-hint">{later}</p>
        <div className="grid gap-3 [grid-template-columns:repeat(auto-fit,minmax(220px,1fr))]">
          {disabledField(t("taxDecl.d700.tvaMention"), "d700-tva")}
          {disabledField(t("taxDecl.d700.regime"), "d700-regime")}
        </div>
        <strong className="text-[13px]">{t("taxDecl.d700.sectC")}</strong>
        {disabledField(t("taxDecl.d700.domicile"), "d700-domicile")}
        <strong className="text-[13px]">{t("taxDecl.d700.sectD")}</strong>
        {disabledField(t("taxDecl.d700.reason"), "d700-reason")}
        <label className="flex gap-2 items-start text-[12.5px]">
          <input type="checkbox" checked={confirmed} onChange={(e) => setConfirmed(e.target.checked)} data-testid="d700-confirm" />
          <span>
            <b>{t("taxDecl.d700.confirmTitle")}</b> — {t("taxDecl.d700.confirmText")}
          </span>
        </label>
        {!confirmed ? <p className="m-0 text-[12.5px] text-(--amber)">⚠ {t("taxDecl.d700.confirmFirst")}</p> : null}
      </div>
      <IssuesList issues={issues} onAnyway={() => void doExport(true)} testId="d700-issues" />
    </div>
  );
}
