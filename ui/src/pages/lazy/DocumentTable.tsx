// The table of a company's documents: their kinds, files and checks.

import { useEffect, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { DataTable, type Column } from "../../components/kit";
import { dimText } from "../../components/parts";
import { errorText, notify } from "../../lib/invoke";
import { MONTH_KEYS } from "../../lib/months";
import { fileStat, openPath, readBinaryFile, saveDialog, writeBinaryFile } from "../../lib/shell";
import { PAGE_SIZE, fileNameOf, filterRows, namesFile, pageButtons, pageCount, rowMonths, shortDate, sizeText, type DocFilter, type DocRow } from "../../lib/documentRows";

export function DocumentTable({ rows }: { rows: DocRow[] }) {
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

  const columns: Column<DocRow>[] = [
    {
      key: "type",
      header: k("table.type"),
      cell: (r) => (
        <span className="gap-2 flex items-center">
          <span className="w-6 h-6 rounded-[6px] bg-(--surface-2) grid place-items-center text-[11px] font-semibold">{r.avatar}</span>
          {label(r)}
        </span>
      ),
    },
    { key: "assoc", header: k("table.assoc"), cell: (r) => r.assoc },
    { key: "date", header: k("table.date"), className: "tabular-nums", cell: (r) => shortDate(r.date) },
    { key: "size", header: k("table.size"), align: "right", cell: (r) => sizeText(namesFile(r.path) ? sizes[r.path] : null) },
    {
      key: "actions",
      header: null,
      headLabel: k("row.open"),
      cell: (r) => {
        const real = namesFile(r.path);
        return (
          <span className="gap-1 flex justify-end">
            <button type="button" className="btn small" title={k("row.open")} aria-label={k("row.open")} disabled={!real} onClick={() => void open(r)}>
              <Icon name="eye" />
            </button>
            <button type="button" className="btn small" title={k("row.download")} aria-label={k("row.download")} disabled={!real} onClick={() => void download(r)}>
              <Icon name="dl" />
            </button>
          </span>
        );
      },
    },
  ];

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
          <DataTable rows={shown} columns={columns} rowKey={(r) => r.id} rowTestId={() => "documents-row"} testId="documents-table" />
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
