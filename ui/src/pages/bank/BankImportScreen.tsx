// The bank-import page: choose a format and a file (button or drop), see the imported
// statements, open one, and settle its lines: confirm a suggested invoice, undo a match,
// ignore a line.

import { useCallback, useEffect, useRef, useState, type DragEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { ListHead, MessagePage } from "../../components/ListParts";
import { api } from "../../lib/api";
import type { BankStatement, BankTransaction, MatchSuggestion } from "../../lib/api/treasury";
import { formatDate, formatMoney, parseAmount } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useAppStore } from "../../lib/store";
import { useCompanyName } from "../invoices/hooks";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { Chip } from "../../components/parts";
import { lineCounts, MAX_STATEMENT_BYTES, statementCurrency } from "./bankRules";

type Format = "MT940" | "CAMT053" | "CSV";
const FORMATS: Format[] = ["MT940", "CAMT053", "CSV"];
const shortDate = (s: string) => formatDate(s) || s || "—";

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

type Opened = { statement: BankStatement; integrityOk: boolean | null; warnings: string[] };

function ImportPage({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const companyName = useCompanyName(companyId);
  const [format, setFormat] = useState<Format>("MT940");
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

function EmptyRow({ cols, title, hint }: { cols: number; title: string; hint: string }) {
  return (
    <tr>
      <td colSpan={cols} className="p-8 text-center text-(--text-dim)">
        <div className="gap-1 flex flex-col items-center">
          <Icon name="archive" size={22} />
          <b className="text-(--text)">{title}</b>
          <span className="text-[12.5px]">{hint}</span>
        </div>
      </td>
    </tr>
  );
}

function StatementList(props: { statements: BankStatement[]; loading: boolean; onOpen: (s: BankStatement) => void }) {
  const { t } = useTranslation();
  return (
    <div className="card p-0" data-testid="bank-statements">
      <div className="px-4 py-3 border-b border-b-(--border) font-semibold text-[13.5px]">{t("bankImport.importedTitle")}</div>
      {props.loading && props.statements.length === 0 ? (
        <p className="m-0 p-4 text-(--text-dim)">{t("gl.common.loading")}</p>
      ) : props.statements.length === 0 ? (
        <table className="w-full border-collapse">
          <thead>
            <tr>
              <th className={th}>{t("bankImport.colDate")}</th>
              <th className={th}>{t("bankImport.colDescription")}</th>
              <th className={thNum}>{t("bankImport.colAmount")}</th>
              <th className={th}>{t("bankImport.colMatch")}</th>
            </tr>
          </thead>
          <tbody>
            <EmptyRow cols={4} title={t("bankImport.emptyStatements")} hint={t("bankImport.emptyStatementsHint")} />
          </tbody>
        </table>
      ) : (
        <table className="w-full border-collapse">
          <thead>
            <tr>
              <th className={th}>{t("bankImport.colDate")}</th>
              <th className={th}>{t("bankImport.ref")}</th>
              <th className={th}>{t("bankImport.format")}</th>
              <th className={thNum}>{t("bankImport.opening")}</th>
              <th className={thNum}>{t("bankImport.closing")}</th>
              <th className={th} />
            </tr>
          </thead>
          <tbody>
            {props.statements.map((s) => (
              <tr key={s.id} className="cursor-pointer hover:bg-(--bg-hover)" data-testid="bank-statement-row" onClick={() => props.onOpen(s)}>
                <td className={td}>{shortDate(s.statementDate)}</td>
                <td className={`${td} mono`}>{s.statementRef || "—"}</td>
                <td className={td}>
                  <Chip kind="sent">{s.sourceFormat}</Chip>
                </td>
                <td className={`${td} ${numCell}`}>{formatMoney(s.openingBalance)}</td>
                <td className={`${td} ${numCell}`}>{formatMoney(s.closingBalance)}</td>
                <td className={`${td} text-right`}>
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
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </div>
  );
}

function StatementCard({ opened }: { opened: Opened }) {
  const { t } = useTranslation();
  const s = opened.statement;
  const cur = statementCurrency(s);
  const money = (v: string) => `${formatMoney(v)}${cur ? ` ${cur}` : ""}`;
  const cell = (label: string, value: ReactNode, testId?: string) => (
    <div className="gap-0.5 flex flex-col min-w-[140px]">
      <span className="text-[12px] text-(--text-dim)">{label}</span>
      <span className="font-semibold tabular-nums" data-testid={testId}>
        {value}
      </span>
    </div>
  );
  return (
    <div className="card p-0" data-testid="bank-statement-card">
      <div className="p-4 gap-6 flex flex-wrap">
        {cell(t("bankImport.ref"), s.statementRef || "—")}
        {cell(t("bankImport.date"), shortDate(s.statementDate))}
        {cell(t("bankImport.opening"), money(s.openingBalance), "bank-opening")}
        {cell(t("bankImport.closing"), money(s.closingBalance), "bank-closing")}
        {cell(
          t("bankImport.integrity"),
          opened.integrityOk === null || opened.integrityOk === undefined ? (
            "N/A"
          ) : opened.integrityOk ? (
            <span className="text-(--accent-green)">✓ OK</span>
          ) : (
            <span className="text-(--danger)">{"⚠ "}{t("bankImport.integrityFail")}</span>
          ),
          "bank-integrity",
        )}
      </div>
      {opened.warnings.length > 0 && (
        <div className="px-4 py-2.5 border-t border-t-(--border) text-[12.5px] text-(--warn)" data-testid="bank-warnings">
          {opened.warnings.map((w, i) => (
            <div key={i}>{`⚠ ${w}`}</div>
          ))}
        </div>
      )}
    </div>
  );
}

function StatementPanel({ companyId, opened }: { companyId: string; opened: Opened }) {
  const { t } = useTranslation();
  const [lines, setLines] = useState<BankTransaction[] | null>(null);
  const statementId = opened.statement.id;

  const load = useCallback(async () => {
    try {
      setLines(await api.bankImport.listTransactions(statementId, companyId));
    } catch (e) {
      notify.error(errorText(e, t("bankImport.loadError")));
      setLines((old) => old ?? []);
    }
  }, [statementId, companyId, t]);

  useEffect(() => {
    setLines(null);
    void load();
  }, [load]);

  const counts = lineCounts(lines ?? []);
  const cols = 5;
  return (
    <>
      <StatementCard opened={opened} />
      {lines && (
        <div className="gap-2 flex flex-wrap text-[12.5px]" data-testid="bank-counters">
          <Chip kind="paid">
            {counts.MATCHED} {t("bankImport.matched")}
          </Chip>
          <Chip kind="wait">
            {counts.UNMATCHED} {t("bankImport.unmatched")}
          </Chip>
          <Chip kind="sent">
            {counts.IGNORED} {t("bankImport.ignored")}
          </Chip>
        </div>
      )}
      <div className="card p-0">
        <table className="w-full border-collapse" data-testid="bank-lines">
          <thead>
            <tr>
              <th className={th}>{t("bankImport.colDate")}</th>
              <th className={th}>{t("bankImport.colCounterparty")}</th>
              <th className={th}>{t("bankImport.colReference")}</th>
              <th className={thNum}>{t("bankImport.colAmount")}</th>
              <th className={th}>{t("bankImport.colStatus")}</th>
            </tr>
          </thead>
          <tbody>
            {lines === null ? (
              <tr>
                <td colSpan={cols} className="p-4 text-(--text-dim)">
                  {t("gl.common.loading")}
                </td>
              </tr>
            ) : lines.length === 0 ? (
              <EmptyRow cols={cols} title={t("bankImport.noTxns")} hint={t("bankImport.emptyStatementsHint")} />
            ) : (
              lines.map((l) => <TransactionRow key={l.id} line={l} companyId={companyId} onChanged={load} />)
            )}
          </tbody>
        </table>
      </div>
    </>
  );
}

const STATUS_CHIP: Record<string, "paid" | "wait" | "sent"> = { MATCHED: "paid", UNMATCHED: "wait", IGNORED: "sent" };

function TransactionRow({ line, companyId, onChanged }: { line: BankTransaction; companyId: string; onChanged: () => Promise<void> }) {
  const { t, i18n } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [expanded, setExpanded] = useState(false);
  const amount = parseAmount(line.amount);
  const negative = amount < 0;

  const run = async (action: () => Promise<unknown>, ok: string, fallback: string) => {
    setBusy(true);
    try {
      await action();
      notify.success(ok);
      await onChanged();
    } catch (e) {
      notify.error(errorText(e, fallback));
    } finally {
      setBusy(false);
    }
  };
  const confirm = (s: MatchSuggestion) =>
    run(
      () => api.bankImport.matchTxn({ txnId: line.id, companyId, invoiceId: s.invoiceId, direction: s.direction }),
      t("bankImport.matchedOk"),
      t("bankImport.matchError"),
    );
  const unmatch = () => run(() => api.bankImport.unmatchTxn(line.id, companyId), t("bankImport.unmatchedOk"), t("bankImport.unmatchError"));
  const ignore = () => run(() => api.bankImport.ignoreTxn(line.id, companyId), t("bankImport.ignoredOk"), t("bankImport.ignoreError"));

  const statusKey = `bankImport.status.${line.status}`;
  const statusText = i18n.exists(statusKey) ? t(statusKey) : line.status;
  const settled = line.status !== "UNMATCHED";
  return (
    <>
      <tr
        className={`cursor-pointer ${settled ? "bg-(--bg-subtle) text-(--text-dim)" : "hover:bg-(--bg-hover)"}`}
        style={{ opacity: busy ? 0.5 : 1 }}
        data-testid="bank-line"
        data-status={line.status}
        onClick={() => setExpanded((x) => !x)}
      >
        <td className={`${td} whitespace-nowrap`}>{shortDate(line.bookingDate)}</td>
        <td className={td}>{line.counterpartyName || "—"}</td>
        <td className={`${td} max-w-[340px]`}>
          <span className="block overflow-hidden text-ellipsis whitespace-nowrap" title={line.reference ?? ""}>
            {line.reference || "—"}
          </span>
        </td>
        <td className={`${td} ${numCell} ${negative ? "text-(--danger)" : ""}`} data-testid="bank-line-amount">
          {negative ? "" : "+"}
          {formatMoney(line.amount)} {line.currency}
        </td>
        <td className={`${td} whitespace-nowrap`}>
          <span className="gap-2 inline-flex items-center">
            <Chip kind={STATUS_CHIP[line.status] ?? "sent"}>{statusText}</Chip>
            {line.status === "UNMATCHED" && line.suggestions.length > 0 && (
              <span className="text-[12px] text-(--accent)">
                {line.suggestions.length} {t("bankImport.suggestions")}
              </span>
            )}
            {line.status === "MATCHED" && (
              <button
                type="button"
                className="btn small"
                disabled={busy}
                data-testid="bank-unmatch"
                onClick={(e) => {
                  e.stopPropagation();
                  void unmatch();
                }}
              >
                {t("bankImport.unmatch")}
              </button>
            )}
          </span>
        </td>
      </tr>
      {expanded && line.status === "UNMATCHED" && (
        <tr data-testid="bank-line-detail" style={{ opacity: busy ? 0.5 : 1 }}>
          <td colSpan={5} className="px-4 py-3 border-b border-b-(--border) bg-(--bg-subtle)">
            {line.suggestions.length > 0 ? (
              <div className="gap-2 flex flex-col">
                <span className="text-[12.5px] font-semibold">{t("bankImport.suggestTitle")}</span>
                {line.suggestions.map((s) => {
                  const high = s.confidence === "HIGH";
                  return (
                    <div
                      key={s.invoiceId}
                      className="px-3 py-2 gap-3 flex flex-wrap items-center rounded-[8px] bg-(--bg-content) text-[13px]"
                      style={{ border: `1px solid ${high ? "var(--accent)" : "var(--border)"}` }}
                      data-testid="bank-suggestion"
                      data-confidence={s.confidence}
                    >
                      <span className="mono text-(--text-dim)">{s.direction === "issued" ? "4111" : "401"}</span>
                      <span className="mono font-semibold">{s.invoiceNumber ?? s.invoiceId.slice(0, 8)}</span>
                      {s.partnerName && <span>{s.partnerName}</span>}
                      <span className="tabular-nums">{formatMoney(s.outstanding)}</span>
                      <span className={`text-[11px] font-bold ${high ? "text-(--accent)" : "text-(--text-dim)"}`}>{s.confidence}</span>
                      <button type="button" className="btn primary small ml-auto" disabled={busy} onClick={() => void confirm(s)} data-testid="bank-confirm">
                        {t("bankImport.confirm")}
                      </button>
                    </div>
                  );
                })}
              </div>
            ) : (
              <span className="text-[12.5px] text-(--text-dim)">{t("bankImport.noSuggestions")}</span>
            )}
            <div className="mt-2">
              <button type="button" className="btn small" disabled={busy} onClick={() => void ignore()} data-testid="bank-ignore">
                <Icon name="xMark" size={13} />
                {t("bankImport.ignore")}
              </button>
            </div>
          </td>
        </tr>
      )}
    </>
  );
}
