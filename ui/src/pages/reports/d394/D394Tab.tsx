// The reports page's D394 tab: what the books hold for the month's D394 (sales per customer
// and purchases per supplier), the pre-filing checks, the informative extract, and the
// official preview and export through the declarant dialog.

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../../components/Icon";
import { QueryErrorPanel } from "../../../components/QueryErrorPanel";
import { tdClass } from "../../../components/parts";
import { api } from "../../../lib/api";
import type { D394Submission } from "../../../lib/api/declarations";
import type { DeclPreflightIssue } from "../../../lib/api/payroll";
import { formatMoney } from "../../../lib/format";
import { errorText, notify } from "../../../lib/invoke";
import { openPath, saveDialog } from "../../../lib/shell";
import { useOfficialExport } from "../../../lib/useOfficialExport";
import { showXmlText } from "../../../lib/xmlViewer";
import type { ReportTabProps } from "../frame";
import { DukIssues, PreflightIssues } from "../declarationIssues";
import { D394Dialog } from "./D394Dialog";
import { declaredPeriod, extractFileName, initialForm, officialFileName, previewFileName, toSubmission, type D394Form } from "./d394Rules";
import { GroupTable } from "./D394Groups";
import { useCompany } from "../../../lib/queries/companies";
import { useD394, usePreflight } from "../../../lib/queries/declarations";

const XML_FILTER = [{ name: "XML", extensions: ["xml"] }];

export function D394Tab({ companyId, year, month, dateFrom, dateTo, selectView }: ReportTabProps) {
  const { t } = useTranslation();
  const [form, setForm] = useState<D394Form | null>(null);
  const [dialogOpen, setDialogOpen] = useState(false);
  const [busy, setBusy] = useState({ extract: false, official: false, preview: false });
  const [dukIssues, setDukIssues] = useState<DeclPreflightIssue[] | null>(null);
  const [warnings, setWarnings] = useState<DeclPreflightIssue[]>([]);
  const [lastSubmission, setLastSubmission] = useState<D394Submission | null>(null);
  const setFlag = (patch: Partial<typeof busy>) => setBusy((b) => ({ ...b, ...patch }));

  const summary = useD394(companyId, dateFrom, dateTo);
  const preflight = usePreflight("D394", companyId, dateFrom, dateTo, { enabled: companyId !== "" });
  const company = useCompany(companyId, { enabled: companyId !== "" });

  const openDialog = () => {
    if (!company.data) return;
    if (!form) setForm(initialForm(company.data as Parameters<typeof initialForm>[0]));
    setDialogOpen(true);
  };

  const exportExtract = async () => {
    const d = summary.data;
    if (!d || (d.partners.length === 0 && d.purchasePartners.length === 0)) {
      notify.info(t("d394.tab.noData"));
      return;
    }
    const dest = await saveDialog({ title: t("d394.tab.saveExtract"), defaultPath: extractFileName(dateFrom, dateTo), filters: XML_FILTER });
    if (!dest) return;
    setFlag({ extract: true });
    try {
      const path = await api.d394.export(companyId, dateFrom, dateTo, dest);
      notify.success(t("d394.tab.extractSaved", { path }));
      openPath(path).catch(() => undefined);
    } catch (e) {
      notify.error(errorText(e, t("d394.tab.extractFailed")));
    } finally {
      setFlag({ extract: false });
    }
  };

  const exportOfficialFile = useOfficialExport<D394Submission, DeclPreflightIssue>({
    period: (s) => declaredPeriod(s.tipD394, year, month),
    saveTitle: t("d394.tab.saveOfficial"),
    fileName: (period) => officialFileName(period.from, period.to),
    send: (period, dest, s, skipDukOverride, confirmOpenPeriod) =>
      api.d394.exportD394Official(companyId, period.from, period.to, dest, s, skipDukOverride, confirmOpenPeriod),
    setBusy: (official) => setFlag({ official }),
    showIssues: setDukIssues,
    written: (r) => setWarnings(r.issues.filter((i) => i.code === "D394")),
    keys: {
      refused: "d394.tab.dukErrors",
      valid: "d394.tab.officialSavedDuk",
      errors: "d394.tab.officialSavedDukErrors",
      absent: "d394.tab.officialSavedNoDuk",
      failed: "d394.tab.officialFailed",
    },
  });

  const exportOfficial = async (s: D394Submission, skipDukOverride: boolean) => {
    if (!companyId) {
      notify.warn(t("d394.tab.selectCompany"));
      return;
    }
    setLastSubmission(s);
    await exportOfficialFile(s, skipDukOverride);
  };

  const preview = async (s: D394Submission) => {
    setLastSubmission(s);
    const period = declaredPeriod(s.tipD394, year, month);
    setFlag({ preview: true });
    try {
      const r = await api.d394.previewD394Xml(companyId, period.from, period.to, s);
      setWarnings(r.warnings);
      showXmlText(r.xml, previewFileName(period.from, period.to), { declKind: "D394" });
    } catch (e) {
      notify.error(errorText(e, t("d394.tab.previewFailed")));
    } finally {
      setFlag({ preview: false });
    }
  };

  const d = summary.data;
  const purchaseInvoices = d ? d.purchasePartners.reduce((n, g) => n + g.invoiceCount, 0) : 0;
  const noCompany = !companyId || !company.data;

  return (
    <div className="flex flex-col gap-4" data-testid="d394-tab">
      <div className="flex gap-2 flex-wrap">
        <button type="button" className="btn" title={t("d394.tab.extractTitle")} disabled={!companyId || busy.extract || summary.isLoading} onClick={() => void exportExtract()} data-testid="d394-extract">
          <Icon name="dl" />
          {busy.extract ? t("d394.tab.exporting") : t("d394.tab.extract")}
        </button>
        <button type="button" className="btn primary" disabled={noCompany || busy.official} onClick={openDialog} data-testid="d394-official">
          {busy.official ? t("d394.tab.exporting") : t("d394.tab.official")}
        </button>
        <button type="button" className="btn" disabled={noCompany || busy.preview} onClick={openDialog} data-testid="d394-preview">
          {busy.preview ? t("d394.tab.generating") : t("d394.tab.preview")}
        </button>
      </div>

      <PreflightIssues title={t("d394.tab.preflight")} issues={preflight.data ?? []} testId="d394-preflight" />
      <PreflightIssues title={t("d394.tab.warnings")} issues={warnings} testId="d394-warnings" />
      <DukIssues
        title={t("d394.tab.dukErrors")}
        issues={dukIssues}
        anywayLabel={t("d394.tab.exportAnyway")}
        disabled={!lastSubmission || busy.official}
        onAnyway={() => lastSubmission && void exportOfficial(lastSubmission, true)}
        testIdPrefix="d394"
      />

      {summary.isError ? (
        <QueryErrorPanel error={summary.error} label={t("d394.tab.loadFailed")} onRetry={() => void summary.refetch()} />
      ) : !d ? (
        <p className="text-[13px] text-(--text-dim)">{t("d394.tab.loading")}</p>
      ) : (
        <>
          <section className="card p-4 flex flex-col gap-2">
            <h3 className="m-0 text-[14px] font-semibold">{t("d394.tab.salesTitle")}</h3>
            {d.partners.length === 0 ? (
              <p className="m-0 text-[13px] text-(--text-dim)" data-testid="d394-no-sales">
                {t("d394.tab.noSales")}
              </p>
            ) : (
              <GroupTable
                groups={d.partners}
                cuiLabel={t("d394.tab.colPartnerCui")}
                testId="d394-sales"
                dim
                footer={
                  <tr className="font-semibold">
                    <td className={tdClass} colSpan={3}>
                      {t("d394.tab.total")}
                    </td>
                    <td className={`${tdClass} text-right`}>
                      {d.invoiceCount} {t("d394.tab.invoices")}
                    </td>
                    <td className={`${tdClass} text-right`}>{formatMoney(d.totalBase)}</td>
                    <td className={`${tdClass} text-right`}>{formatMoney(d.totalVat)}</td>
                  </tr>
                }
              />
            )}
          </section>
          <section className="card p-4 flex flex-col gap-2">
            <h3 className="m-0 text-[14px] font-semibold">{t("d394.tab.purchasesTitle")}</h3>
            {d.purchaseUnparsedCount > 0 ? (
              <p className="m-0 text-[12.5px] text-(--amber)" data-testid="d394-unparsed">
                {t("d394.tab.unparsed", { count: d.purchaseUnparsedCount })} {t("d394.tab.unparsedTail1")}{" "}
                <button type="button" className="btn ghost p-0" onClick={() => selectView("purchase-journal")}>
                  {t("d394.tab.unparsedButton")}
                </button>{" "}
                {t("d394.tab.unparsedTail2")}
              </p>
            ) : null}
            {d.purchasePartners.length === 0 ? (
              <p className="m-0 text-[13px] text-(--text-dim)" data-testid="d394-no-purchases">
                {d.purchaseInvoiceCount === 0 ? t("d394.tab.noPurchases") : t("d394.tab.noParsedPurchases")}
              </p>
            ) : (
              <GroupTable
                groups={d.purchasePartners}
                cuiLabel={t("d394.tab.colSupplierCui")}
                testId="d394-purchases"
                dim={false}
                footer={
                  <tr className="font-semibold">
                    <td className={tdClass} colSpan={3}>
                      {t("d394.tab.totalPurchases")}
                    </td>
                    <td className={`${tdClass} text-right`}>{purchaseInvoices}</td>
                    <td className={`${tdClass} text-right`}>{formatMoney(d.totalPurchaseBase)}</td>
                    <td className={`${tdClass} text-right`}>{formatMoney(d.totalPurchaseVat)}</td>
                  </tr>
                }
              />
            )}
          </section>
        </>
      )}

      {dialogOpen && form ? (
        <D394Dialog
          form={form}
          onChange={setForm}
          year={year}
          month={month}
          previewing={busy.preview}
          onClose={() => setDialogOpen(false)}
          onPreview={() => void preview(toSubmission(form))}
          onExport={() => {
            setDialogOpen(false);
            void exportOfficial(toSubmission(form), false);
          }}
        />
      ) : null}
    </div>
  );
}
