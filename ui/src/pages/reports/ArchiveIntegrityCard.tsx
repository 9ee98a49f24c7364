// The VAT summary's archive-integrity card: the check of the company's archived e-Factura
// files as four rows (what is archived, what is missing, what is missing within the legal
// retention period, the retention term), run when the tab opens and again on demand.

import { useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { Chip } from "../../components/parts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import type { ArchiveIntegrity } from "../../lib/api/system";
import { notify } from "../../lib/invoke";

const th = "p-2 text-left text-[12px] font-semibold text-(--text-dim) border-b border-(--border)";
const td = "p-2 text-[13px] border-b border-(--border) align-top";

/** The first four missing names, and how many more there are. */
export function missingNames(missing: readonly string[]): { shown: string[]; more: number } {
  return { shown: missing.slice(0, 4), more: Math.max(0, missing.length - 4) };
}

export function ArchiveIntegrityCard({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`reports.integrity.${key}`, values);
  const check = useQuery({
    queryKey: ["archive", "integrity", companyId],
    queryFn: () => api.archive.verifyIntegrity(companyId),
    enabled: companyId !== "",
    staleTime: 60_000,
  });
  const d: ArchiveIntegrity | undefined = check.data;
  const missing = d?.missing ?? [];
  const ok = d ? d.ok !== false : true;
  const under = d?.missingUnderRetention ?? 0;
  const names = missingNames(missing);
  return (
    <section className="card p-4 gap-2 flex flex-col" data-testid="tva-archive-check">
      <div className="gap-2 flex items-center">
        <h3 className="m-0 text-[14px] font-semibold">{k("title")}</h3>
        {d && (ok ? <Chip kind="paid"><Icon name="checkC" size={12} /> {k("archiveOk")}</Chip> : <Chip kind="late"><Icon name="triangle" size={12} /> {k("missingFiles", { count: missing.length })}</Chip>)}
        <span className="flex-1" />
        <button type="button" className="btn" data-testid="tva-archive-verify" disabled={check.isFetching || companyId === ""} onClick={() => void check.refetch()}>
          <Icon name="sync" /> {check.isFetching ? k("rechecking") : k("recheck")}
        </button>
      </div>
      {check.isPending && companyId !== "" ? (
        <p className="m-0 text-[13px] text-(--text-dim)">{k("checkingArchive")}</p>
      ) : check.isError ? (
        <QueryErrorPanel error={check.error} label={t("reports.errorLabels.archiveIntegrity")} onRetry={() => void check.refetch()} />
      ) : (
        <table className="w-full border-collapse" data-testid="archive-integrity-table">
          <thead>
            <tr>
              <th className={th}>{k("headers.check")}</th>
              <th className={th}>{k("headers.detail")}</th>
              <th className={`${th} text-right`}>{k("headers.result")}</th>
              <th className={`${th} text-right`}>{k("headers.status")}</th>
            </tr>
          </thead>
          <tbody>
            <tr data-testid="integrity-archived">
              <td className={td}>{k("archivedDocs")}</td>
              <td className={`${td} text-(--text-dim)`}>{k("archivedDesc")}</td>
              <td className={`${td} text-right tabular-nums`}>
                {(d?.checked ?? 0) - missing.length} / {d?.checked ?? 0}
              </td>
              <td className={`${td} text-right`}>{ok ? <Chip kind="paid">{k("complete")}</Chip> : <Chip kind="late">{k("missingCount", { n: missing.length })}</Chip>}</td>
            </tr>
            {missing.length > 0 && (
              <tr data-testid="integrity-missing">
                <td className={td}>{k("missingFilesRow")}</td>
                <td className={`${td} text-(--text-dim)`}>
                  {names.shown.map((n, i) => (
                    <span key={n}>
                      {i > 0 && " · "}
                      <span className="mono text-(--text)">{n}</span>
                    </span>
                  ))}
                  {names.more > 0 && ` … (+${names.more})`} — {k("missingHint")}
                </td>
                <td className={`${td} text-right tabular-nums`}>{missing.length}</td>
                <td className={`${td} text-right`}>
                  <button type="button" className="btn h-7 px-2 text-[12px] whitespace-nowrap" onClick={() => notify.info(t("declarations.common.comingSoon"))}>
                    {k("redownload")}
                  </button>
                </td>
              </tr>
            )}
            <tr data-testid="integrity-under-retention">
              <td className={td}>{k("underRetention")}</td>
              <td className={`${td} text-(--text-dim)`}>
                {k("underRetentionDesc1")} <b>{k("years5")}</b> {k("underRetentionDesc2")}
              </td>
              <td className={`${td} text-right tabular-nums ${under > 0 ? "text-(--danger)" : ""}`}>{under}</td>
              <td className={`${td} text-right`}>{under > 0 ? <Chip kind="late">{k("actionNeeded")}</Chip> : <Chip kind="paid">{k("compliant")}</Chip>}</td>
            </tr>
            <tr data-testid="integrity-retention">
              <td className={td}>{k("retentionTerm")}</td>
              <td className={`${td} text-(--text-dim)`}>
                {k("retentionDesc1")} <b>{k("years5")}</b> {k("retentionDesc2")}
              </td>
              <td className={`${td} text-right`}>—</td>
              <td className={`${td} text-right`}>
                <Chip kind="paid">{k("compliant")}</Chip>
              </td>
            </tr>
          </tbody>
        </table>
      )}
    </section>
  );
}
