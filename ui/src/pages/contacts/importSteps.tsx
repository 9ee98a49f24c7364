// The import wizard's steps, each drawn from what the wizard holds: the source chosen, the
// files or the SmartBill account, the DBF columns, the preview of the staged batch and the
// report of the commit. The wizard (ImportWizard) keeps the state and moves between them.

import { useTranslation } from "react-i18next";
import { DataTable, type Column } from "../../components/kit";
import type { CommitReport, DbfColumn, ImportPreview, ImportSource } from "../../lib/api/integrations";
import { countStyle, DBF_TARGET_FIELDS, KINDS, SAMPLE_KEYS, SampleTable, shownErrors, SOURCES } from "./importParts";

type Kind = (typeof KINDS)[number];
const WARN = { background: "#FEF3C7", color: "#92400E" };
const GOOD = { background: "#D1FAE5", color: "#065F46" };
const BAD = { background: "#FEE2E2", color: "#991B1B" };

export function SourceStep(props: { source: ImportSource | null; onChoose: (id: ImportSource) => void }) {
  const { t } = useTranslation();
  return (
    <>
      <p className="m-0">{t("shared.import.sourceStep.prompt")}</p>
      {SOURCES.map((s) => (
        <button
          key={s.id}
          type="button"
          className="btn text-left flex flex-col items-start"
          data-testid={`import-source-${s.id}`}
          style={{ borderColor: props.source === s.id ? "#111827" : undefined, borderWidth: props.source === s.id ? 2 : undefined }}
          onClick={() => props.onChoose(s.id)}
        >
          <strong>{t(`shared.import.sources.${s.key}.label`)}</strong>
          <span className="text-[12px] text-(--muted)">{t(`shared.import.sources.${s.key}.desc`)}</span>
        </button>
      ))}
    </>
  );
}

export function InputStep(props: {
  entry: (typeof SOURCES)[number];
  files: string[];
  sbUser: string | null;
  busy: boolean;
  onPickFiles: () => void;
  onCheckSmartbill: () => void;
}) {
  const { t } = useTranslation();
  const { entry, files, sbUser } = props;
  return (
    <>
      <h4 className="m-0">{t(`shared.import.sources.${entry.key}.label`)}</h4>
      {entry.ext ? (
        <>
          <button type="button" className="btn" onClick={props.onPickFiles}>
            {t("shared.import.inputStep.pickFiles")}
          </button>
          {files.length > 0 && (
            <pre className="m-0 p-2 rounded-[6px] bg-(--accent-soft) text-[12px]" data-testid="import-files">
              {files.join("\n")}
            </pre>
          )}
        </>
      ) : sbUser !== null ? (
        <div className="rounded-[6px] p-2" style={GOOD}>
          {t("shared.import.inputStep.sbConnected", { user: sbUser })}
        </div>
      ) : (
        <>
          <p className="m-0 text-[13px]">{t("shared.import.inputStep.sbHint")}</p>
          <button type="button" className="btn" disabled={props.busy} onClick={props.onCheckSmartbill}>
            {props.busy ? t("shared.import.loading") : t("shared.import.inputStep.sbCheck")}
          </button>
        </>
      )}
    </>
  );
}

export function ColumnsStep(props: { columns: DbfColumn[]; mapping: Record<string, string>; onMapping: (mapping: Record<string, string>) => void }) {
  const { t } = useTranslation();
  const { mapping } = props;
  const columns: Column<DbfColumn>[] = [
    { key: "name", header: t("shared.import.columnsStep.dbfCol"), className: "font-mono", cell: (c) => c.name },
    { key: "sample", header: t("shared.import.columnsStep.sample"), className: "text-(--muted) truncate max-w-[120px]", cell: (c) => c.sample },
    {
      key: "target",
      header: t("shared.import.columnsStep.mapsTo"),
      cell: (c) => (
        <select aria-label={c.name} value={mapping[c.name] ?? "(skip)"} onChange={(e) => props.onMapping({ ...mapping, [c.name]: e.target.value })}>
          {DBF_TARGET_FIELDS.map((f) => (
            <option key={f} value={f}>
              {f}
            </option>
          ))}
        </select>
      ),
    },
  ];
  return (
    <>
      <p className="m-0 text-[13px]">{t("shared.import.columnsStep.hint")}</p>
      <DataTable rows={props.columns} columns={columns} rowKey={(c) => c.name} className="table text-[12px]" />
    </>
  );
}

/** The counts of each kind of record, a column per outcome, coloured where not zero. */
function CountsTable<K extends string>(props: { testId: string; outcomes: readonly K[]; head: (k: K) => string; count: (kind: Kind, k: K) => number }) {
  const { t } = useTranslation();
  const columns: Column<Kind>[] = [
    { key: "entity", header: t("shared.import.preview.entity"), cell: (kind) => t(`shared.import.preview.${kind}`) },
    ...props.outcomes.map(
      (k): Column<Kind> => ({
        key: k,
        header: props.head(k),
        cell: (kind) => <span style={countStyle(k, props.count(kind, k))}>{props.count(kind, k)}</span>,
      }),
    ),
  ];
  return <DataTable rows={KINDS} columns={columns} rowKey={(kind) => kind} className="table text-[12px]" testId={props.testId} />;
}

/** How many records of the batch there are in all. */
export function previewTotal(p: ImportPreview): number {
  return KINDS.reduce((n, k) => n + Object.values(p.counts[k]).reduce((a, b) => a + b, 0), 0);
}

export function PreviewStep(props: { preview: ImportPreview; warnings: string[]; keepFigures: boolean; onKeepFigures: (keep: boolean) => void }) {
  const { t } = useTranslation();
  const { preview, warnings, keepFigures } = props;
  return (
    <>
      <h4 className="m-0">{t("shared.import.preview.rollupTitle")}</h4>
      <CountsTable
        testId="import-preview-counts"
        outcomes={["new", "matched", "review", "error"] as const}
        head={(k) => t(`shared.import.preview.${k}`)}
        count={(kind, k) => preview.counts[kind][k]}
      />
      <div className="rounded-[6px] p-2 text-[12px]" style={WARN}>
        {t("shared.import.preview.skipNote")}
      </div>
      {warnings.length > 0 && (
        <div className="rounded-[6px] p-2 text-[12px]" style={WARN} data-testid="import-warnings">
          <strong>{t("shared.import.preview.warnings")}</strong>
          <ul className="m-0 pl-4">
            {warnings.map((w, i) => (
              <li key={i}>{w}</li>
            ))}
          </ul>
        </div>
      )}
      {preview.figureDifferences.length > 0 && (
        <div className="rounded-[6px] p-2 text-[12px]" style={WARN} data-testid="import-figure-differences">
          <strong>{t("shared.import.preview.figuresTitle")}</strong>
          <ul className="m-0 pl-4">
            {preview.figureDifferences.map((d) => (
              <li key={d.stagingId}>
                {d.document}
                <ul className="m-0 pl-4">
                  {d.lines.map((l, i) => (
                    <li key={i}>{l}</li>
                  ))}
                </ul>
              </li>
            ))}
          </ul>
          <label className="gap-1.5 mt-1.5 flex items-center">
            <input type="checkbox" checked={keepFigures} onChange={(e) => props.onKeepFigures(e.target.checked)} data-testid="import-keep-figures" />
            {t("shared.import.preview.keepFigures")}
          </label>
          <div>{keepFigures ? t("shared.import.preview.keepFiguresOn") : t("shared.import.preview.keepFiguresOff")}</div>
        </div>
      )}
      {previewTotal(preview) === 0 && <p className="m-0 text-[13px]">{t("shared.import.preview.empty")}</p>}
      {KINDS.map((kind) => (
        <SampleTable key={kind} title={t(`shared.import.preview.${kind}`)} rows={preview[SAMPLE_KEYS[kind]]} />
      ))}
    </>
  );
}

export function CommitStep({ report }: { report: CommitReport }) {
  const { t } = useTranslation();
  const errors = shownErrors(report.errors);
  return (
    <>
      <div className="rounded-[6px] p-2" data-testid="import-commit-status" style={report.errors.length === 0 ? GOOD : BAD}>
        {report.errors.length === 0 ? t("shared.import.commit.success") : t("shared.import.commit.withErrors", { count: report.errors.length })}
      </div>
      <CountsTable
        testId="import-report"
        outcomes={["created", "matched", "skipped", "errors"] as const}
        head={(k) => t(`shared.import.commit.${k}`)}
        count={(kind, k) => report[kind][k]}
      />
      <div className="rounded-[6px] p-2 text-[12px]" style={{ background: "#DBEAFE", color: "#1E40AF" }}>
        {t("shared.import.commit.draftNote")}
      </div>
      {report.warnings.length > 0 && (
        <ul className="m-0 pl-4 text-[12px]" data-testid="import-commit-warnings">
          {report.warnings.map((w, i) => (
            <li key={i}>{w}</li>
          ))}
        </ul>
      )}
      {report.errors.length > 0 && (
        <div className="rounded-[6px] p-2 text-[12px]" style={BAD} data-testid="import-errors">
          <strong>{t("shared.import.commit.errorList")}</strong>
          {errors.lines.map((line, i) => (
            <div key={i}>• {line}</div>
          ))}
          {errors.more > 0 && <div>{t("shared.import.commit.moreErrors", { count: errors.more })}</div>}
        </div>
      )}
    </>
  );
}
