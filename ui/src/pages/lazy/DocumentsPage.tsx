import { useQuery } from "@tanstack/react-query";
import { Link, useNavigate } from "@tanstack/react-router";
import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { dimText } from "../../components/parts";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { MONTH_KEYS } from "../../lib/months";
import { queryKeys } from "../../lib/queryKeys";
import { fileStat, openPath, readBinaryFile, saveDialog, writeBinaryFile } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import type { RecurringInvoice } from "../recurring/recurringRules";
import {
  PAGE_SIZE,
  documentRows,
  fileNameOf,
  filterRows,
  namesFile,
  pageButtons,
  pageCount,
  rowMonths,
  shortDate,
  sizeText,
  type DocFilter,
  type DocRow,
} from "../documents/documentsLogic";

const ALL = { offset: 0, limit: 10_000 };
const PRESETS = ["clasic", "modern", "minimal"];
const FREQUENCIES = ["monthly", "quarterly", "annual"];

const listRecurring = (companyId: string) =>
  (api as unknown as { recurring: { list: (id: string) => Promise<RecurringInvoice[]> } }).recurring.list(companyId);

/** The files of the active company's invoices, the archive's integrity and the templates. */
export function DocumentsPage() {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`documents.${key}`, values);
  const companyId = useAppStore((s) => s.activeCompanyId);
  const companies = useQuery({ queryKey: queryKeys.companies.list(), queryFn: () => api.companies.list() });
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
  const issued = useQuery({
    queryKey: queryKeys.invoices.list({ companyId, page: ALL }),
    queryFn: () => api.invoices.list({ companyId, page: ALL }),
  });
  const received = useQuery({
    queryKey: queryKeys.received.list({ companyId, page: ALL }),
    queryFn: () => api.received.list({ companyId, page: ALL }),
  });
  const integrity = useQuery({
    queryKey: ["archive-integrity", companyId],
    queryFn: () => api.archive.verifyIntegrity(companyId),
    staleTime: 60_000,
  });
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
        {issued.isPending ? (
          <p className={dimText}>{k("states.loading")}</p>
        ) : issued.isError ? (
          <QueryErrorPanel error={issued.error} label={k("states.errorLabel")} onRetry={() => void issued.refetch()} />
        ) : (
          <DocumentTable rows={rows} />
        )}
      </section>

      <h3 className="m-0 text-[14px] font-semibold">{k("templates.secTitle")}</h3>
      <div className="gap-4 grid grid-cols-2">
        <TemplateCard />
        <RecurringCard companyId={companyId} />
      </div>
    </section>
  );
}

function IntegrityBanner({ result, onRecheck }: { result: { ok: boolean; checked: number; missing: string[]; missingUnderRetention: number }; onRecheck: () => void }) {
  const { t, i18n } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`documents.${key}`, values);
  const checked = result.checked.toLocaleString(i18n.language === "en" ? "en-GB" : "ro-RO");
  const recheck = (
    <button type="button" className="btn small" data-testid="documents-reverify" onClick={onRecheck}>
      {k("reverify")}
    </button>
  );
  if (result.ok)
    return (
      <div className="banner gap-2 flex items-center text-[13px]" data-testid="integrity-ok">
        <Icon name="checkC" />
        <span className="flex-1">
          <b>{k("integrityOk.title")}</b> {k("integrityOk.body", { n: checked })}
        </span>
        {recheck}
      </div>
    );
  return (
    <div className="banner danger gap-2 flex items-center text-[13px]" data-testid="integrity-warn">
      <Icon name="triangle" />
      <span className="flex-1">
        <b>{k("integrityWarn.missing", { count: result.missing.length })}</b> {k("integrityWarn.checked", { n: checked })}
        {result.missingUnderRetention > 0 && (
          <>
            {k("integrityWarn.ofWhich")} <b>{result.missingUnderRetention}</b> {k("integrityWarn.underRetention")} <b>{k("integrityWarn.fiveYears")}</b>{" "}
            {k("integrityWarn.redownload")}
          </>
        )}
      </span>
      {recheck}
    </div>
  );
}

function DocumentTable({ rows }: { rows: DocRow[] }) {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`documents.${key}`, values);
  const [filter, setFilter] = useState<DocFilter>({ tab: "all", period: null, search: "" });
  const [page, setPage] = useState(1);
  const [periodOpen, setPeriodOpen] = useState(false);
  const [sizes, setSizes] = useState<Record<string, number | null>>({});
  const label = (r: DocRow) => k(`type.${r.typeKey}`);

  const filtered = useMemo(() => filterRows(rows, filter, label), [rows, filter, t]); // eslint-disable-line react-hooks/exhaustive-deps
  const pages = pageCount(filtered.length);
  const current = Math.min(page, pages);
  const shown = filtered.slice((current - 1) * PAGE_SIZE, current * PAGE_SIZE);
  const months = useMemo(() => rowMonths(rows), [rows]);

  const change = (next: Partial<DocFilter>) => {
    setFilter((f) => ({ ...f, ...next }));
    setPage(1);
  };

  // The sizes of the page's files, asked all at once; an answer for a page already left is dropped.
  const wanted = shown.map((r) => r.path).filter((p) => namesFile(p) && !(p in sizes));
  const wantedKey = wanted.join("\n");
  useEffect(() => {
    if (wanted.length === 0) return;
    let live = true;
    void Promise.all(wanted.map((p) => fileStat(p).then((s) => s.size, () => null))).then((found) => {
      if (!live) return;
      setSizes((old) => {
        const next = { ...old };
        wanted.forEach((p, i) => (next[p] = found[i]));
        return next;
      });
    });
    return () => {
      live = false;
    };
  }, [wantedKey]); // eslint-disable-line react-hooks/exhaustive-deps

  const open = async (r: DocRow) => {
    try {
      await openPath(r.path);
    } catch (error) {
      notify.error(errorText(error, k("notify.openError")));
    }
  };
  const download = async (r: DocRow) => {
    try {
      const dest = await saveDialog({ defaultPath: fileNameOf(r.path) });
      if (!dest) return;
      await writeBinaryFile(dest, await readBinaryFile(r.path));
      notify.success(k("notify.saved", { path: dest }));
    } catch (error) {
      notify.error(errorText(error, k("notify.downloadError")));
    }
  };

  const count = (tab: DocFilter["tab"]) => (tab === "all" ? rows.length : rows.filter((r) => r.kind === tab).length);
  const monthLabel = (m: string) => `${t(`dashboard.months.${MONTH_KEYS[Number(m.slice(5, 7)) - 1]}`)} ${m.slice(0, 4)}`;

  return (
    <>
      <div className="gap-2 flex items-center flex-wrap">
        <div className="gap-1 flex" role="tablist">
          {(["all", "invoice", "declaration", "receipt"] as const).map((tab) => (
            <button
              key={tab}
              type="button"
              role="tab"
              aria-selected={filter.tab === tab}
              className={`btn small ${filter.tab === tab ? "primary" : ""}`}
              data-testid={`documents-tab-${tab}`}
              onClick={() => change({ tab })}
            >
              {k(`tabs.${tab === "all" ? "all" : tab === "invoice" ? "invoices" : tab === "declaration" ? "declarations" : "receipts"}`)} {count(tab)}
            </button>
          ))}
        </div>
        <span className="flex-1" />
        <input
          className="input max-w-[220px]"
          placeholder={k("search")}
          aria-label={k("search")}
          data-testid="documents-search"
          value={filter.search}
          onChange={(e) => change({ search: e.target.value })}
        />
        <div className="relative">
          <button type="button" className="btn" title={k("period.title")} data-testid="documents-period" onClick={() => setPeriodOpen((o) => !o)}>
            <Icon name="calendar" />
            {filter.period ? monthLabel(filter.period) : k("period.allMonths")}
          </button>
          {periodOpen && (
            <>
              <div className="fixed inset-0 z-10" onMouseDown={() => setPeriodOpen(false)} />
              <div className="popup absolute right-0 z-20 min-w-[180px]" role="menu">
                {[null, ...months].map((m) => (
                  <button
                    key={m ?? "all"}
                    type="button"
                    role="menuitem"
                    className="popup-row gap-2 flex items-center w-full"
                    onClick={() => {
                      change({ period: m });
                      setPeriodOpen(false);
                    }}
                  >
                    <span className="w-4">{filter.period === m && <Icon name="check" />}</span>
                    {m ? monthLabel(m) : k("period.allMonths")}
                  </button>
                ))}
              </div>
            </>
          )}
        </div>
      </div>

      {rows.length === 0 ? (
        <p className={dimText} data-testid="documents-empty">
          {k("states.empty")}
        </p>
      ) : filtered.length === 0 ? (
        <p className={dimText} data-testid="documents-empty-filtered">
          {k("states.emptyFiltered")}
        </p>
      ) : (
        <>
          <table className="w-full border-collapse text-[13px]" data-testid="documents-table">
            <thead>
              <tr className="text-left text-(--text-dim)">
                <th className="p-2">{k("table.type")}</th>
                <th className="p-2">{k("table.assoc")}</th>
                <th className="p-2">{k("table.date")}</th>
                <th className="p-2 text-right">{k("table.size")}</th>
                <th className="p-2" />
              </tr>
            </thead>
            <tbody>
              {shown.map((r) => {
                const real = namesFile(r.path);
                return (
                  <tr key={r.id} className="border-t border-t-(--border)" data-testid="documents-row">
                    <td className="p-2">
                      <span className="gap-2 flex items-center">
                        <span className="w-6 h-6 rounded-[6px] bg-(--surface-2) grid place-items-center text-[11px] font-semibold">{r.avatar}</span>
                        {label(r)}
                      </span>
                    </td>
                    <td className="p-2">{r.assoc}</td>
                    <td className="p-2 tabular-nums">{shortDate(r.date)}</td>
                    <td className="p-2 text-right tabular-nums">{sizeText(real ? sizes[r.path] : null)}</td>
                    <td className="p-2">
                      <span className="gap-1 flex justify-end">
                        <button type="button" className="btn small" title={k("row.open")} aria-label={k("row.open")} disabled={!real} onClick={() => void open(r)}>
                          <Icon name="eye" />
                        </button>
                        <button
                          type="button"
                          className="btn small"
                          title={k("row.download")}
                          aria-label={k("row.download")}
                          disabled={!real}
                          onClick={() => void download(r)}
                        >
                          <Icon name="dl" />
                        </button>
                      </span>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
          <div className="gap-2 flex items-center text-[12.5px]" data-testid="documents-pager">
            <span className="flex-1 text-(--text-dim)">
              {k("pager.showing")}{" "}
              <b>
                {(current - 1) * PAGE_SIZE + 1}–{(current - 1) * PAGE_SIZE + shown.length}
              </b>{" "}
              {k("pager.of")} <b>{filtered.length}</b> {k("pager.documentsRetention")}
            </span>
            <button type="button" className="btn small" disabled={current === 1} aria-label="‹" onClick={() => setPage(current - 1)}>
              <Icon name="chevL" />
            </button>
            {pageButtons(current, pages).map((p, i) =>
              p === "gap" ? (
                <button key={`gap${i}`} type="button" className="btn small" disabled>
                  …
                </button>
              ) : (
                <button key={p} type="button" className={`btn small ${p === current ? "primary" : ""}`} onClick={() => setPage(p)}>
                  {p}
                </button>
              ),
            )}
            <button type="button" className="btn small" disabled={current === pages} aria-label="›" onClick={() => setPage(current + 1)}>
              <Icon name="chevR" />
            </button>
          </div>
        </>
      )}
    </>
  );
}

function TemplateCard() {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`documents.${key}`, values);
  const navigate = useNavigate();
  const setting = (key: string) => ({ queryKey: queryKeys.settings.get(key), queryFn: () => api.settings.get(key) });
  const preset = useQuery(setting("invoice_template_preset")).data || "clasic";
  const accent = useQuery(setting("invoice_template_accent")).data || "#000000";
  const words = useQuery(setting("invoice_template_show_words")).data !== "0";
  const known = PRESETS.includes(preset);
  return (
    <section className="card p-4 gap-2 flex flex-col" data-testid="documents-template">
      <div className="gap-2 flex items-center">
        <h3 className="m-0 text-[14px] font-semibold flex-1">{k("templates.invoiceTpl")}</h3>
        <span className="text-[11px] font-semibold">{known ? k(`preset.${preset}`) : preset}</span>
      </div>
      <div className="text-[13px]">{k("templates.presetAccent")}</div>
      <div className="text-[12px] text-(--text-dim)">
        {known ? k(`preset.${preset}Desc`) : preset} · {k("templates.accentWord")} {accent} · {k("templates.amountInWords")} {words ? "ON" : "OFF"}
      </div>
      <button type="button" className="btn self-start" onClick={() => void navigate({ to: "/settings" })}>
        {k("templates.editInSettings")}
      </button>
    </section>
  );
}

function RecurringCard({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const k = (key: string, values?: Record<string, unknown>) => t(`documents.${key}`, values);
  const list = useQuery({ queryKey: queryKeys.recurring.list(companyId), queryFn: () => listRecurring(companyId) });
  const contacts = useQuery({ queryKey: queryKeys.contacts.list({ companyId }), queryFn: () => api.contacts.list({ companyId }) });
  const templates = list.data ?? [];
  const clientName = (id: string) => contacts.data?.find((c) => c.id === id)?.legalName ?? "—";
  return (
    <section className="card p-4 gap-2 flex flex-col" data-testid="documents-recurring">
      <div className="gap-2 flex items-center">
        <h3 className="m-0 text-[14px] font-semibold flex-1">{k("templates.recurringTpl")}</h3>
        <Link to="/recurring" className="link text-[12.5px]">
          {k("templates.seeAll")}
        </Link>
      </div>
      {templates.length === 0 ? (
        <p className={dimText}>{k("templates.noRecurring")}</p>
      ) : (
        <>
          {templates.slice(0, 3).map((r) => (
            <div key={r.id} className="gap-2 flex items-center text-[13px]">
              <span className="flex-1 min-w-0">
                <b>{r.templateName}</b>
                <span className="text-(--text-dim)">
                  {" "}
                  · {clientName(r.clientId)} · {FREQUENCIES.includes(r.frequency) ? k(`freq.${r.frequency}`) : r.frequency}
                </span>
              </span>
              <span className="text-[11px] font-semibold">{r.active ? k("templates.active") : k("templates.inactive")}</span>
            </div>
          ))}
          {templates.length > 3 && (
            <div className="text-[12px] text-(--text-dim)">
              {k("templates.more", { count: templates.length - 3 })} · {k("templates.moreActive", { n: templates.filter((r) => r.active).length })}
            </div>
          )}
        </>
      )}
    </section>
  );
}
