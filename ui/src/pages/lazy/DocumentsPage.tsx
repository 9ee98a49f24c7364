import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { dimText } from "../../components/parts";
import { api } from "../../lib/api";
import { useCompanies } from "../../lib/queries/companies";
import { useInvoiceList } from "../../lib/queries/invoices";
import { useReceivedList } from "../../lib/queries/received";
import { useArchiveIntegrity } from "../../lib/queries/reports";
import { errorText, notify } from "../../lib/invoke";
import { openPath } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { documentRows } from "../../lib/documentRows";
import { DocumentTable } from "./DocumentTable";
import { IntegrityBanner, TemplateCard, RecurringCard } from "./DocumentCards";
import { ListBody } from "../../components/ListParts";

const ALL = { offset: 0, limit: 10_000 };
/** The files of the active company's invoices, the archive's integrity and the templates. */
export function DocumentsPage() {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`documents.${key}`, values);
  const companyId = useAppStore((s) => s.activeCompanyId);
  const companies = useCompanies();
  const company = (companies.data ?? []).find((c) => c.id === companyId) ?? null;

  if (!companyId) {
    return (
      <section className="page" data-testid="documents-page">
        <h2 className="page-title">{k("title")}</h2>
        <p className={dimText} data-testid="documents-select-company">
          {k("selectCompany")}
        </p>
      </section>
    );
  }
  return <CompanyDocuments companyId={companyId} companyName={company?.legalName ?? ""} />;
}

function CompanyDocuments({ companyId, companyName }: { companyId: string; companyName: string }) {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`documents.${key}`, values);
  const issued = useInvoiceList({ companyId, page: ALL });
  const received = useReceivedList({ companyId, page: ALL });
  const integrity = useArchiveIntegrity(companyId);
  const [exporting, setExporting] = useState(false);

  const rows = useMemo(() => documentRows(issued.data?.items ?? [], received.data?.items ?? []), [issued.data, received.data]);

  const exportZip = async () => {
    setExporting(true);
    try {
      const path = await api.archive.exportZip(companyId);
      notify.success(k("notify.zipExported", { path }));
      openPath(path).catch(() => undefined);
    } catch (error) {
      notify.error(errorText(error, k("notify.zipError")));
    } finally {
      setExporting(false);
    }
  };

  return (
    <section className="page gap-4 flex flex-col" data-testid="documents-page">
      <div className="gap-3 flex items-start">
        <div className="flex-1">
          <h2 className="page-title">{k("title")}</h2>
          <p className={dimText}>
            {k("sub")}
            {companyName && ` · ${companyName}`}
          </p>
        </div>
        <button type="button" className="btn" data-testid="documents-export" disabled={exporting} onClick={() => void exportZip()}>
          <Icon name="dl" />
          {exporting ? k("head.exporting") : k("head.exportZip")}
        </button>
      </div>

      {integrity.data && <IntegrityBanner result={integrity.data} onRecheck={() => void integrity.refetch()} />}

      <section className="card p-4 gap-3 flex flex-col" data-testid="documents-card">
        <ListBody query={issued} loading={k("states.loading")} errorLabel={k("states.errorLabel")} empty={null}>
          <DocumentTable rows={rows} />
        </ListBody>
      </section>

      <h3 className="m-0 text-[14px] font-semibold">{k("templates.secTitle")}</h3>
      <div className="gap-4 grid grid-cols-2">
        <TemplateCard />
        <RecurringCard companyId={companyId} />
      </div>
    </section>
  );
}
