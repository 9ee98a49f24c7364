// The reports tab: the new report's form, the list (a draft approved or deleted, a row opened)
// and the opened report's detail.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { DataTable, EmptyState, type Column } from "../../components/kit";
import { api } from "../../lib/api";
import type { ExpenseReport, ExpenseReportDetail, TreasuryAdvance } from "../../lib/api/deconturiTypes";
import type { Employee } from "../../lib/api/payroll";
import { formatMoney, localToday } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useDeconturiRefresh, useExpenseReports } from "../../lib/queries/deconturi";
import { confirmAction } from "../../lib/shell";
import { displayDate, positive } from "./deconturiRules";
import { DateConfirm, ReportDetail, StatusBadge } from "./deconturiParts";
import { ReportForm } from "./ReportForm";

export function ReportsTab(props: { companyId: string; employees: Employee[]; grantedAdvances: TreasuryAdvance[]; employeeName: (id: string | null) => string }) {
  const { t } = useTranslation();
  const { companyId, employeeName } = props;
  const reports = useExpenseReports(companyId);
  const refresh = useDeconturiRefresh(companyId);
  const [detail, setDetail] = useState<ExpenseReportDetail | null>(null);
  const [approving, setApproving] = useState<ExpenseReport | null>(null);
  const [approveDate, setApproveDate] = useState(localToday);
  const approve = useMutation({
    mutationFn: (id: string) => api.deconturi.approveReport(id, companyId, approveDate),
    onSuccess: (d) => {
      refresh.reports();
      refresh.advances();
      setApproving(null);
      setDetail(d);
      notify.success(t("deconturi.reports.notify.approved"));
    },
    onError: (e) => notify.error(errorText(e, t("deconturi.reports.notify.approveError"))),
  });
  const remove = useMutation({
    mutationFn: (id: string) => api.deconturi.deleteReport(id, companyId),
    onSuccess: (_r, id) => {
      refresh.reports();
      if (detail?.report.id === id) setDetail(null);
      notify.success(t("deconturi.reports.notify.deleted"));
    },
    onError: (e) => notify.error(errorText(e, t("deconturi.reports.notify.deleteError"))),
  });
  const askDelete = async (r: ExpenseReport) => {
    if (await confirmAction(t("deconturi.reports.confirmDelete"), { kind: "warning" })) remove.mutate(r.id);
  };
  const open = async (id: string) => {
    try {
      setDetail(await api.deconturi.getReport(id, companyId));
    } catch {
      // The detail stays as it was.
    }
  };

  const columns: Column<ExpenseReport>[] = [
    { key: "date", header: t("deconturi.reports.table.date"), cell: (r) => displayDate(r.reportDate), sortValue: (r) => r.reportDate },
    { key: "employee", header: t("deconturi.reports.table.employee"), cell: (r) => employeeName(r.employeeId), sortValue: (r) => employeeName(r.employeeId) },
    { key: "destination", header: t("deconturi.reports.table.destination"), cell: (r) => r.destination ?? "—", sortValue: (r) => r.destination },
    {
      key: "diurna",
      header: t("deconturi.reports.table.diurna"),
      align: "right",
      className: "whitespace-nowrap",
      sortValue: (r) => (r.diurnaAcordata ? Number(r.diurnaAcordata) : null),
      cell: (r) => (
        <>
          {r.diurnaAcordata ? formatMoney(r.diurnaAcordata) : "—"}
          {positive(r.diurnaImpozabila) && (
            <span className="ml-1 px-1.5 rounded-[999px] text-[11px] font-bold text-white bg-(--danger)" title={t("deconturi.reports.taxableExcess")} data-testid="taxable-badge">
              !
            </span>
          )}
        </>
      ),
    },
    { key: "status", header: t("deconturi.reports.table.status"), cell: (r) => <StatusBadge status={r.status} /> },
    {
      key: "actions",
      header: null,
      align: "right",
      className: "whitespace-nowrap",
      cell: (r) =>
        r.status === "draft" && (
          <span className="gap-1 inline-flex" onClick={(e) => e.stopPropagation()} onKeyDown={(e) => e.stopPropagation()}>
            <button type="button" className="btn" onClick={() => setApproving(r)}>
              {t("deconturi.reports.approve")}
            </button>
            <button type="button" className="btn text-(--danger)" disabled={remove.isPending} onClick={() => void askDelete(r)}>
              {t("deconturi.reports.delete")}
            </button>
          </span>
        ),
    },
  ];

  return (
    <>
      <ReportForm companyId={companyId} employees={props.employees} grantedAdvances={props.grantedAdvances} employeeName={employeeName} onCreated={setDetail} />
      <div className="card p-0 print:hidden">
        <div className="p-3 font-semibold">{t("deconturi.reports.listTitle")}</div>
        <DataTable
          rows={reports.data ?? []}
          columns={columns}
          rowKey={(r) => r.id}
          rowTestId={() => "report-row"}
          rowClassName={(r) => (detail?.report.id === r.id ? "bg-(--accent-soft)" : undefined)}
          onRowOpen={(r) => void open(r.id)}
          query={reports}
          loading={t("deconturi.loading")}
          errorLabel={t("deconturi.errorLabel.reports")}
          empty={<EmptyState icon="banknotes" title={t("deconturi.reports.empty.title")} hint={t("deconturi.reports.empty.hint")} testId="reports-empty" />}
          className="w-full border-collapse min-w-[760px]"
          testId="reports-table"
        />
        {approving && (
          <DateConfirm
            testId="approve-form"
            title={t("deconturi.reports.approveForm.title")}
            dateLabel={t("deconturi.reports.approveForm.date")}
            date={approveDate}
            onDate={setApproveDate}
            cancel={t("deconturi.reports.approveForm.cancel")}
            confirm={t("deconturi.reports.approveForm.confirm")}
            processing={t("deconturi.reports.approveForm.processing")}
            pending={approve.isPending}
            onCancel={() => setApproving(null)}
            onConfirm={() => approve.mutate(approving.id)}
          />
        )}
      </div>
      {detail && <ReportDetail detail={detail} employee={detail.report.employeeId ? employeeName(detail.report.employeeId) : null} />}
    </>
  );
}
