// Treasury advances (542) and expense reports of the active company: granting, returning and
// deleting an advance (Advances), creating a report with its per-diem preview and lines,
// approving it (which posts it, settles its advance and hands the taxable per diem to
// payroll), deleting a draft, and printing a report's detail (Reports, ReportForm).

import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { MessagePage } from "../../components/ListParts";
import { useCompanyName } from "../../lib/queries/companies";
import { useAdvances, useEmployees, useExpenseReports } from "../../lib/queries/deconturi";
import { useAppStore } from "../../lib/store";
import { AdvancesList, GrantForm, useGrant } from "./Advances";
import { ReportsTab } from "./Reports";

type Tab = "avansuri" | "deconturi";

export function DeconturiPage() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) return <MessagePage testId="deconturi" title={t("deconturi.title")} text={t("deconturi.selectCompany")} />;
  return <Deconturi companyId={companyId} />;
}

function Deconturi({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const [tab, setTab] = useState<Tab>("avansuri");
  const companyName = useCompanyName(companyId);
  const advances = useAdvances(companyId);
  const reports = useExpenseReports(companyId);
  const employees = useEmployees(companyId);
  const names = useMemo(() => new Map((employees.data ?? []).map((e) => [e.id, e.fullName])), [employees.data]);
  const employeeName = (id: string | null) => (id ? (names.get(id) ?? "—") : "—");
  const activeEmployees = (employees.data ?? []).filter((e) => e.active);
  const grant = useGrant(companyId);
  const doGrant = () => {
    setTab("avansuri");
    if (grant.ready) grant.run();
  };
  const advanceRows = advances.data ?? [];
  const reportCount = reports.data?.length ?? 0;

  return (
    <section className="page" data-testid="deconturi">
      <div className="gap-3 flex items-start print:hidden">
        <div className="flex-1">
          <h2 className="page-title">{t("deconturi.title")}</h2>
          <p className="mx-0 mt-1 mb-0 text-[13px] text-(--text-dim)">{t("deconturi.sub", { company: companyName ?? "—" })}</p>
        </div>
        <button type="button" className="btn primary" disabled={!grant.ready} onClick={doGrant} data-testid="grant-head">
          <Icon name="plus" />
          {t("deconturi.grantForm.submit")}
        </button>
      </div>

      <div className="card p-4 gap-3 flex flex-col print:hidden">
        <div className="gap-2 flex" role="tablist">
          {(["avansuri", "deconturi"] as const).map((k) => (
            <button key={k} type="button" role="tab" aria-selected={tab === k} className={`btn ${tab === k ? "primary" : ""}`} data-testid={`tab-${k}`} onClick={() => setTab(k)}>
              {t(k === "avansuri" ? "deconturi.tabs.advances" : "deconturi.tabs.reports")} ({k === "avansuri" ? advanceRows.length : reportCount})
            </button>
          ))}
        </div>
        <div className="font-semibold">{t("deconturi.grantForm.title")}</div>
        <GrantForm grant={grant} employees={activeEmployees} onGrant={doGrant} />
      </div>

      {tab === "avansuri" ? (
        <AdvancesList companyId={companyId} employeeName={employeeName} />
      ) : (
        <ReportsTab companyId={companyId} employees={activeEmployees} grantedAdvances={advanceRows.filter((a) => a.status === "granted")} employeeName={employeeName} />
      )}
    </section>
  );
}
