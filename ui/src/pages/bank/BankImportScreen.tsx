// The bank-import page: choose a format and a file (button or drop), see the imported
// statements, open one, and settle its lines: confirm a suggested invoice, undo a match,
// ignore a line.

import { useCallback, useEffect, useRef, useState, type DragEvent } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { ListHead, MessagePage } from "../../components/ListParts";
import { api } from "../../lib/api";
import type { BankStatement } from "../../lib/api/treasury";
import { formatMoney } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useAppStore } from "../../lib/store";
import { useCompanyName } from "../../lib/queries/companies";
import { DataTable, EmptyState, type Column } from "../../components/kit";
import { Chip } from "../../components/parts";
import { MAX_STATEMENT_BYTES, statementDays } from "./bankRules";
import { StatementPanel } from "./StatementPanel";
import { type Opened } from "./bankImportParts";

// "AUTO": the backend reads the format from the file's content; a chosen one overrides it.
type Format = "AUTO" | "MT940" | "CAMT053" | "CSV";
const FORMATS: Format[] = ["AUTO", "MT940", "CAMT053", "CSV"];
export function BankImportScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) {
    return (
      <MessagePage testId="bank-import-page" title={t("bankImport.title")}>
        <p className="m-0 p-8 text-center text-(--text-dim) text-[13px]">{t("bankImport.noCompany")}</p>
      </MessagePage>
    );
  }
  return <ImportPage companyId={companyId} />;
}

function ImportPage({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const companyName = useCompanyName(companyId) ?? "";
  const [format, setFormat] = useState<Format>("AUTO");
  const [importing, setImporting] = useState(false);
  const [statements, setStatements] = useState<BankStatement[]>([]);
  const [loading, setLoading] = useState(true);
  const [opened, setOpened] = useState<Opened | null>(null);
  const [dragOver, setDragOver] = useState(false);
  const input = useRef<HTMLInputElement>(null);

  const load = useCallback(async () => {
    setLoading(true);
    try {
      setStatements(await api.bankImport.listStatements(companyId));
    } catch (e) {
      notify.error(errorText(e, t("bankImport.loadError")));
    } finally {
      setLoading(false);
    }
  }, [companyId, t]);

  useEffect(() => {
    setOpened(null);
    void load();
  }, [load]);

  const importFile = async (file: File | undefined) => {
    if (!file || importing) return;
    setImporting(true);
    try {
      // The backend refuses a larger file too; the page does not read one at all.
      if (file.size > MAX_STATEMENT_BYTES) {
        notify.error(t("bankImport.tooLarge"));
        return;
      }
      const bytes = Array.from(new Uint8Array(await file.arrayBuffer()));
      const reply = await api.bankImport.importStatement(companyId, format, bytes, null);
      if (reply.duplicate) notify.warn(t("bankImport.duplicate"));
      else notify.success(t("bankImport.importedOk", { count: reply.importedTxns }));
      setOpened({ statement: reply.statement, integrityOk: reply.integrityOk, warnings: reply.warnings });
      void load();
    } catch (e) {
      notify.error(errorText(e, t("bankImport.importError")));
    } finally {
      setImporting(false);
      if (input.current) input.current.value = "";
    }
  };

  const onDrop = (e: DragEvent) => {
    e.preventDefault();
    setDragOver(false);
    void importFile(e.dataTransfer.files[0]);
  };

  const title = t("bankImport.title");
  const subtitle = `${statements.length} ${title.toLowerCase()} · ${companyName}`;

  return (
    <section className="page" data-testid="bank-import-page">
      <ListHead title={title} subtitle={<span data-testid="bank-import-sub">{subtitle}</span>}>
        <select
          className="input w-[220px] flex-none"
          aria-label={t("bankImport.format")}
          data-testid="bank-format"
          value={format}
          onChange={(e) => setFormat(e.target.value as Format)}
        >
          {FORMATS.map((f) => (
            <option key={f} value={f}>
              {t(`bankImport.formats.${f}`)}
            </option>
          ))}
        </select>
        <button type="button" className="btn primary" disabled={importing} onClick={() => input.current?.click()} data-testid="bank-pick-file">
          <Icon name="docUp" />
          {importing ? t("bankImport.importing") : t("bankImport.pickFile")}
        </button>
        <input
          ref={input}
          type="file"
          accept=".txt,.sta,.mt940,.xml,.csv"
          className="hidden"
          data-testid="bank-file-input"
          onChange={(e) => void importFile(e.target.files?.[0])}
        />
      </ListHead>
      {format === "CSV" && <p className="m-0 text-[12.5px] text-(--text-dim)">{t("bankImport.csvHint")}</p>}

      <div
        className="card p-6 gap-2 flex flex-col items-center text-center"
        style={{ border: `2px dashed ${dragOver ? "var(--accent)" : "var(--border)"}` }}
        data-testid="bank-drop-zone"
        onDragOver={(e) => {
          e.preventDefault();
          setDragOver(true);
        }}
        onDragLeave={() => setDragOver(false)}
        onDrop={onDrop}
      >
        <Icon name="archive" size={26} />
        <div className="font-semibold">{t("bankImport.dropZoneTitle")}</div>
        <div className="text-[12.5px] text-(--text-dim)">{t("bankImport.dropZoneFormats", { pickFile: t("bankImport.pickFile") })}</div>
      </div>

      {opened ? (
        <>
          <div>
            <button type="button" className="btn" onClick={() => setOpened(null)} data-testid="bank-back">
              {"← "}
              {t("bankImport.backToList")}
            </button>
          </div>
          <StatementPanel key={opened.statement.id} companyId={companyId} opened={opened} />
        </>
      ) : (
        <StatementList statements={statements} loading={loading} onOpen={(s) => setOpened({ statement: s, integrityOk: null, warnings: [] })} />
      )}
    </section>
  );
}

function StatementList(props: { statements: BankStatement[]; loading: boolean; onOpen: (s: BankStatement) => void }) {
  const { t } = useTranslation();
  const columns: Column<BankStatement>[] = [
    { key: "date", header: t("bankImport.colDate"), className: "whitespace-nowrap", cell: (s) => statementDays(s) },
    { key: "ref", header: t("bankImport.ref"), className: "mono", cell: (s) => s.statementRef || "—" },
    { key: "format", header: t("bankImport.format"), cell: (s) => <Chip kind="sent">{s.sourceFormat}</Chip> },
    { key: "opening", header: t("bankImport.opening"), align: "right", cell: (s) => formatMoney(s.openingBalance) },
    { key: "closing", header: t("bankImport.closing"), align: "right", cell: (s) => formatMoney(s.closingBalance) },
    {
      key: "view",
      header: null,
      headLabel: t("bankImport.view"),
      align: "right",
      cell: (s) => (
        <button
          type="button"
          className="btn small"
          onClick={(e) => {
            e.stopPropagation();
            props.onOpen(s);
          }}
        >
          {t("bankImport.view")}
        </button>
      ),
    },
  ];
  // The list reloads after each import: only the first load shows the loading line.
  const query = { isPending: props.loading && props.statements.length === 0, isError: false, error: null, refetch: () => {} };
  return (
    <div className="card p-0" data-testid="bank-statements">
      <div className="px-4 py-3 border-b border-b-(--border) font-semibold text-[13.5px]">{t("bankImport.importedTitle")}</div>
      <DataTable
        rows={props.statements}
        columns={columns}
        rowKey={(s) => s.id}
        rowTestId={() => "bank-statement-row"}
        onRowOpen={props.onOpen}
        query={query}
        loading={t("gl.common.loading")}
        empty={<EmptyState icon="archive" title={t("bankImport.emptyStatements")} hint={t("bankImport.emptyStatementsHint")} />}
      />
    </div>
  );
}
