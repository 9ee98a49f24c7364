// The VAT summary's archive-integrity card: the check of the company's archived e-Factura
// files as four rows (what is archived, what is missing, what is missing within the legal
// retention period, the retention term), run when the tab opens and again on demand. It asks
// for the first names it shows and the counts, not the path of every missing file.

import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { DataTable, type Column } from "../../components/kit";
import { Chip } from "../../components/parts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { useArchiveIntegritySummary } from "../../lib/queries/reports";
import type { ArchiveIntegritySummary } from "../../lib/api/system";
import { notify } from "../../lib/invoke";

/** One check of the card: its name, what it looks at, its figure and its verdict. */
type CheckRow = { id: string; check: string; detail: ReactNode; result: ReactNode; status: ReactNode; alarm?: boolean };

/** How many missing names the card shows. */
const NAMES_SHOWN = 4;

/** The first four missing names of the `count` missing, and how many more there are. */
export function missingNames(missing: readonly string[], count: number): { shown: string[]; more: number } {
  return { shown: missing.slice(0, NAMES_SHOWN), more: Math.max(0, count - NAMES_SHOWN) };
}

export function ArchiveIntegrityCard({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`reports.integrity.${key}`, values);
  const check = useArchiveIntegritySummary(companyId, NAMES_SHOWN);
  const d: ArchiveIntegritySummary | undefined = check.data;
  const missingCount = d?.missingCount ?? 0;
  const ok = d ? d.ok !== false : true;
  const under = d?.missingUnderRetention ?? 0;
  const names = missingNames(d?.missing ?? [], missingCount);
  const rows: CheckRow[] = [
    {
      id: "archived",
      check: k("archivedDocs"),
      detail: k("archivedDesc"),
      result: `${(d?.checked ?? 0) - missingCount} / ${d?.checked ?? 0}`,
      status: ok ? <Chip kind="paid">{k("complete")}</Chip> : <Chip kind="late">{k("missingCount", { n: missingCount })}</Chip>,
    },
    ...(missingCount > 0
      ? [
          {
            id: "missing",
            check: k("missingFilesRow"),
            detail: (
              <>
                {names.shown.map((n, i) => (
                  <span key={n}>
                    {i > 0 && " · "}
                    <span className="mono text-(--text)">{n}</span>
                  </span>
                ))}
                {names.more > 0 && ` … (+${names.more})`} — {k("missingHint")}
              </>
            ),
            result: missingCount,
            status: (
              <button type="button" className="btn h-7 px-2 text-[12px] whitespace-nowrap" onClick={() => notify.info(t("declarations.common.comingSoon"))}>
                {k("redownload")}
              </button>
            ),
          },
        ]
      : []),
    {
      id: "under-retention",
      check: k("underRetention"),
      detail: (
        <>
          {k("underRetentionDesc1")} <b>{k("years5")}</b> {k("underRetentionDesc2")}
        </>
      ),
      result: under,
      alarm: under > 0,
      status: under > 0 ? <Chip kind="late">{k("actionNeeded")}</Chip> : <Chip kind="paid">{k("compliant")}</Chip>,
    },
    {
      id: "retention",
      check: k("retentionTerm"),
      detail: (
        <>
          {k("retentionDesc1")} <b>{k("years5")}</b> {k("retentionDesc2")}
        </>
      ),
      result: "—",
      status: <Chip kind="paid">{k("compliant")}</Chip>,
    },
  ];
  const columns: Column<CheckRow>[] = [
    { key: "check", header: k("headers.check"), cell: (row) => row.check },
    { key: "detail", header: k("headers.detail"), className: "text-(--text-dim)", cell: (row) => row.detail },
    { key: "result", header: k("headers.result"), align: "right", cell: (row) => (row.alarm ? <span className="text-(--danger)">{row.result}</span> : row.result) },
    { key: "status", header: k("headers.status"), align: "right", cell: (row) => row.status },
  ];
  return (
    <section className="card p-4 gap-2 flex flex-col" data-testid="tva-archive-check">
      <div className="gap-2 flex items-center">
        <h3 className="m-0 text-[14px] font-semibold">{k("title")}</h3>
        {d && (ok ? <Chip kind="paid"><Icon name="checkC" size={12} /> {k("archiveOk")}</Chip> : <Chip kind="late"><Icon name="triangle" size={12} /> {k("missingFiles", { count: missingCount })}</Chip>)}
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
        <DataTable
          rows={rows}
          columns={columns}
          rowKey={(row) => row.id}
          rowTestId={(row) => `integrity-${row.id}`}
          className="w-full border-collapse"
          testId="archive-integrity-table"
        />
      )}
    </section>
  );
}
