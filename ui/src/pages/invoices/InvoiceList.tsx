// The working list of issued invoices: tabs, search, month and amount filters, per-row
// actions and the selection bar, all over the newest 1001 invoices of the company.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useNavigate, useSearch } from "@tanstack/react-router";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton, ListBody, ListHead, ListSubtitle, MessagePage, RefreshButton, ScrollTable, SearchInput, Toolbar } from "../../components/ListParts";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { openPath, readTextFile, saveTextFile } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { useDebounced } from "../../lib/useDebounced";
import { Tabs } from "../parts";
import { formatDay, money } from "./formatting";
import {
  activeFilterCount,
  filterInvoices,
  footerSums,
  monthsOf,
  NO_FILTERS,
  tabCounts,
  TABS,
  type ListFilters,
  type Tab,
} from "./listLogic";
import { useCompanyName, useContactsMap, useInvoiceList } from "./hooks";
import {
  CappedNote,
  CountLabel,
  HeadCheck,
  LATER,
  LaterButton,
  ListFooter,
  listTd as td,
  listTh as th,
  MenuHeading,
  MenuItem,
  numCell,
  PaymentChip,
  RowCheck,
  SelectionBar,
  StatusChip,
} from "./ui";
import type { Invoice } from "../../lib/api/types";

const SHOWN = 1000;
const LOADED = 1001;

function monthLabel(month: string, language: string): string {
  const [y, m] = month.split("-").map(Number);
  const text = new Intl.DateTimeFormat(language.startsWith("en") ? "en-GB" : "ro-RO", { month: "long", year: "numeric" }).format(new Date(y, m - 1, 1));
  return text.charAt(0).toUpperCase() + text.slice(1);
}

type Menu = { id: string; x: number; y: number; up: boolean; storno: boolean };

export function InvoiceList() {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  const route = useSearch({ strict: false }) as { view?: string };
  const companyId = useAppStore((s) => s.activeCompanyId);
  const setSelectedInvoiceId = useAppStore((s) => s.setSelectedInvoiceId);
  const [filters, setFilters] = useState<ListFilters>({ ...NO_FILTERS, tab: route.view === "storned" ? "STORNED" : "all" });
  const [typed, setTyped] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const [menu, setMenu] = useState<Menu | null>(null);
  const [reason, setReason] = useState("");
  const [popup, setPopup] = useState<"period" | "filters" | "export" | null>(null);

  const search = useDebounced(typed, 250);

  const filter = { companyId, page: { offset: 0, limit: LOADED } };
  const list = useInvoiceList(filter);
  const contacts = useContactsMap(companyId);
  const companyName = useCompanyName(companyId);
  const summaries = useQuery({
    queryKey: queryKeys.payments.summaries(companyId ?? ""),
    queryFn: () => api.payments.listSummaries(companyId!),
    enabled: companyId !== null && LATER.payments,
  });
  const paymentOf = useMemo(() => new Map((summaries.data ?? []).map((s) => [s.invoiceId, s.paymentStatus])), [summaries.data]);

  const refresh = () => queryClient.invalidateQueries({ queryKey: queryKeys.invoices.all });
  const storno = useMutation({
    mutationFn: (args: { id: string; reason: string }) => api.invoices.storno(args.id, companyId!, args.reason),
    onSuccess: (note) => {
      notify.success(t("invoices.list.stornoCreated", { number: note.fullNumber }));
      void refresh();
      void navigate({ to: "/invoices/$id", params: { id: note.id } });
    },
    onError: (error) => notify.error(errorText(error, t("invoices.list.stornoFailed"))),
  });
  const duplicate = useMutation({
    mutationFn: (id: string) => api.invoices.duplicate(id, companyId!),
    onSuccess: (id) => {
      notify.success(t("invoices.list.duplicated"));
      void refresh();
      void navigate({ to: "/invoices/$id", params: { id } });
    },
    onError: (error) => notify.error(errorText(error, t("invoices.list.duplicateFailed"))),
  });

  const pdf = useMutation({
    mutationFn: (id: string) => api.ubl.generatePdf(id, companyId!),
    onSuccess: async (path) => {
      void refresh();
      notify.success(t("invoices.list.pdfDone"));
      try {
        await openPath(path);
      } catch (error) {
        notify.error(t("invoices.list.pdfOpenFailed", { error: error instanceof Error ? error.message : errorText(error, String(error)) }));
      }
    },
    onError: (error) => notify.error(errorText(error, t("invoices.list.pdfFailed"))),
  });
  // The XML is generated (and stored on the invoice) only once a place to save it was chosen.
  const saveXml = async (id: string) => {
    try {
      const saved = await saveTextFile(
        async () => {
          const path = await api.ubl.generateXml(id, companyId!);
          void refresh();
          return readTextFile(path);
        },
        { defaultName: `${id}.xml`, filterName: "XML", extension: "xml" },
      );
      if (saved !== null) notify.success(t("invoices.list.xmlSaved", { path: saved }));
    } catch (error) {
      notify.error(errorText(error, t("invoices.list.xmlFailed")));
    }
  };

  if (companyId === null) {
    return <MessagePage testId="invoices-page" title={t("invoices.list.title")} text={t("invoices.list.noCompany")} />;
  }

  const rows = list.data?.items ?? [];
  const total = list.data?.total ?? 0;
  const filtered = filterInvoices(rows, { ...filters, search }, contacts);
  const shown = filtered.slice(0, SHOWN);
  const counts = tabCounts(rows, total);
  const sums = footerSums(filtered);
  const months = monthsOf(rows);
  const activeFilters = activeFilterCount(filters);
  const allSelected = filtered.length > 0 && filtered.every((r) => selection.includes(r.id));

  const openMenu = (row: Invoice, target: HTMLElement) => {
    const box = target.getBoundingClientRect();
    const up = window.innerHeight - box.bottom < 340;
    setReason("");
    setMenu({ id: row.id, x: box.right, y: up ? box.top : box.bottom, up, storno: false });
  };
  const menuRow = menu ? rows.find((r) => r.id === menu.id) : undefined;
  const closeMenu = () => setMenu(null);
  const open = (row: Invoice) => {
    setSelectedInvoiceId(row.id);
    void navigate({ to: "/invoices/$id", params: { id: row.id } });
  };

  const subtitle =
    filtered.length !== total
      ? t("invoices.list.countOf", { shown: filtered.length.toLocaleString(i18n.language), total: total.toLocaleString(i18n.language) })
      : t("invoices.list.count", { count: total, n: total.toLocaleString(i18n.language) });

  return (
    <section className="page" data-testid="invoices-page">
      <ListHead title={t("invoices.list.title")} subtitle={<ListSubtitle text={subtitle} companyName={companyName} testId="invoices-subtitle" />}>
        <button type="button" className="btn primary" onClick={() => void navigate({ to: "/invoices/new" })}>
          <Icon name="plus" />
          {t("invoices.list.newInvoice")}
          <span className="mono" style={{ fontSize: 10, opacity: 0.75 }}>
            ⌘ N
          </span>
        </button>
      </ListHead>

      <div className="card" style={{ padding: 0 }}>
        <Toolbar>
          <SearchInput value={typed} onChange={setTyped} label={t("invoices.list.search")} width={200} />
          <Tabs<Tab>
            label={t("invoices.list.col.status")}
            value={filters.tab}
            onChange={(tab) => setFilters((f) => ({ ...f, tab }))}
            options={TABS.map((tab) => ({
              value: tab,
              label: <CountLabel text={t(`invoices.list.tabs.${tab}`)} count={counts[tab]} />,
            }))}
          />
          <div style={{ flex: 1 }} />
          <div style={{ position: "relative" }}>
            <button type="button" className="btn" onClick={() => setPopup(popup === "period" ? null : "period")}>
              <Icon name="calendar" />
              {filters.month ? monthLabel(filters.month, i18n.language) : t("invoices.list.allMonths")}
            </button>
            {popup === "period" && (
              <Popup onClose={() => setPopup(null)} label={t("invoices.list.period")}>
                <MenuHeading>{t("invoices.list.period")}</MenuHeading>
                <MenuItem onClick={() => (setFilters((f) => ({ ...f, month: null })), setPopup(null))}>{t("invoices.list.allMonths")}</MenuItem>
                {months.map((m) => (
                  <MenuItem key={m} onClick={() => (setFilters((f) => ({ ...f, month: m })), setPopup(null))}>
                    {monthLabel(m, i18n.language)}
                  </MenuItem>
                ))}
              </Popup>
            )}
          </div>
          <div style={{ position: "relative" }}>
            <button type="button" className="btn" onClick={() => setPopup(popup === "filters" ? null : "filters")}>
              <Icon name="funnel" />
              {t("invoices.list.filters")}
              {activeFilters > 0 && <span className="badge" style={{ fontSize: 10, padding: "0 5px", borderRadius: 8, background: "var(--accent)", color: "var(--on-accent)" }}>{activeFilters}</span>}
            </button>
            {popup === "filters" && (
              <Popup onClose={() => setPopup(null)} label={t("invoices.list.advancedFilters")}>
                <MenuHeading>{t("invoices.list.advancedFilters")}</MenuHeading>
                <label style={{ display: "flex", gap: 8, alignItems: "center", fontSize: 13, padding: "6px 8px" }}>
                  <input
                    type="checkbox"
                    checked={filters.errorsOnly}
                    onChange={(e) => setFilters((f) => ({ ...f, errorsOnly: e.target.checked, tab: e.target.checked ? "all" : f.tab }))}
                  />
                  {t("invoices.list.errorsOnly")}
                </label>
                <div style={{ fontSize: 12, color: "var(--text-dim)", padding: "4px 8px" }}>{t("invoices.list.totalRange")}</div>
                <div style={{ display: "flex", gap: 6, padding: "0 8px 6px" }}>
                  <input className="input" type="number" placeholder={t("invoices.list.min")} aria-label={t("invoices.list.min")} value={filters.min} onChange={(e) => setFilters((f) => ({ ...f, min: e.target.value }))} />
                  <input className="input" type="number" placeholder={t("invoices.list.max")} aria-label={t("invoices.list.max")} value={filters.max} onChange={(e) => setFilters((f) => ({ ...f, max: e.target.value }))} />
                </div>
                {activeFilters > 0 && (
                  <MenuItem icon="rotL" onClick={() => setFilters((f) => ({ ...f, errorsOnly: false, min: "", max: "" }))}>
                    {t("invoices.list.resetFilters")}
                  </MenuItem>
                )}
              </Popup>
            )}
          </div>
          <RefreshButton label={t("invoices.list.refresh")} onClick={() => void list.refetch()} />
          <div style={{ position: "relative" }}>
            <button type="button" className="btn" onClick={() => setPopup(popup === "export" ? null : "export")}>
              <Icon name="dl" />
              {t("invoices.list.export")}
            </button>
            {popup === "export" && (
              <Popup onClose={() => setPopup(null)} label={t("invoices.list.export")}>
                <MenuItem icon="docDown" later="exchange">{t("invoices.list.sagaCsv")}</MenuItem>
                <MenuItem icon="docDown" later="exchange">{t("invoices.list.exportXlsx")}</MenuItem>
                <MenuHeading>{t("invoices.list.import")}</MenuHeading>
                <MenuItem icon="docUp" later="exchange">{t("invoices.list.importXml")}</MenuItem>
                <MenuItem icon="docUp" later="exchange">{t("invoices.list.importCsv")}</MenuItem>
              </Popup>
            )}
          </div>
        </Toolbar>

        {selection.length > 0 && (
          <SelectionBar testId="bulk-bar" label={t("invoices.list.selected", { n: selection.length })} deselectLabel={t("invoices.list.deselect")} onDeselect={() => setSelection([])}>
            <LaterButton feature="anaf" icon="send">
              {t("invoices.list.bulkSubmit")}
            </LaterButton>
            <button type="button" className="btn" onClick={() => globalThis.print?.()}>
              <Icon name="printer" />
              {t("invoices.list.print")}
            </button>
          </SelectionBar>
        )}

        {list.data && total > rows.length && <CappedNote>{t("invoices.list.capped", { shown: rows.length, total })}</CappedNote>}

        <ListBody
          query={list}
          loading={t("invoices.common.loading")}
          errorLabel={t("invoices.list.loadLabel")}
          empty={rows.length === 0 ? t("invoices.list.empty") : filtered.length === 0 ? t("invoices.list.emptyFiltered") : null}
        >
          <ScrollTable style={{ width: "100%", borderCollapse: "collapse" }} testId="invoices-table">
            <thead>
              <tr>
                <HeadCheck label={t("invoices.list.col.select")} checked={allSelected} onToggle={() => setSelection(allSelected ? [] : filtered.map((r) => r.id))} />
                <th style={th}>{t("invoices.list.col.number")}</th>
                <th style={th}>{t("invoices.list.col.date")}</th>
                <th style={th}>{t("invoices.list.col.client")}</th>
                <th style={{ ...th, textAlign: "right" }}>{t("invoices.list.col.net")}</th>
                <th style={{ ...th, textAlign: "right" }}>{t("invoices.list.col.vat")}</th>
                <th style={{ ...th, textAlign: "right" }}>{t("invoices.list.col.total")}</th>
                <th style={th}>{t("invoices.list.col.currency")}</th>
                <th style={th}>{t("invoices.list.col.status")}</th>
                <th style={th}>{t("invoices.list.col.payment")}</th>
                <th style={{ ...th, width: 72 }} />
              </tr>
            </thead>
            <tbody>
              {shown.map((row) => {
                const contact = contacts.get(row.contactId);
                return (
                  <tr key={row.id} data-testid="invoice-row" onClick={() => open(row)} style={{ cursor: "pointer" }}>
                    <RowCheck label={`${t("invoices.list.col.select")} ${row.fullNumber}`} id={row.id} selection={selection} onChange={setSelection} />
                    <td style={{ ...td, fontWeight: 600 }} className="mono">
                      {row.fullNumber}
                    </td>
                    <td style={{ ...td, whiteSpace: "nowrap" }}>{formatDay(row.issueDate)}</td>
                    <td style={td}>{contact?.legalName ?? "—"}</td>
                    <td style={{ ...td, ...numCell }}>{money(row.subtotalAmount)}</td>
                    <td style={{ ...td, ...numCell }}>{money(row.vatAmount)}</td>
                    <td style={{ ...td, ...numCell, fontWeight: 600 }}>{money(row.totalAmount)}</td>
                    <td style={td} className="mono">
                      {row.currency}
                    </td>
                    <td style={td}>
                      <StatusChip status={row.status} />
                    </td>
                    <td style={td}>
                      {row.status === "DRAFT" || row.status === "STORNED" || !LATER.payments ? (
                        <span style={{ color: "var(--text-dim)" }} title={LATER.payments ? undefined : t("invoices.later.payments")}>
                          —
                        </span>
                      ) : (
                        <PaymentChip status={paymentOf.get(row.id)} />
                      )}
                    </td>
                    <td style={{ ...td, whiteSpace: "nowrap" }} onClick={(e) => e.stopPropagation()}>
                      <IconButton small label={t("invoices.list.view")} onClick={() => open(row)}>
                        <Icon name="eye" size={14} />
                      </IconButton>
                      <button
                        type="button"
                        className="icon-btn small"
                        title={t("invoices.list.more")}
                        aria-label={`${t("invoices.list.more")} ${row.fullNumber}`}
                        onClick={(e) => openMenu(row, e.currentTarget)}
                      >
                        <Icon name="dots" size={14} />
                      </button>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </ScrollTable>
        </ListBody>

        {filtered.length > 0 && (
          <ListFooter testId="invoices-footer">
            <span>
              {t("invoices.list.footer")} <b>{money(sums.net)}</b> · {t("invoices.list.footerVat")} <b>{money(sums.vat)}</b> · {t("invoices.list.footerTotal")} <b>{money(sums.total)}</b>
            </span>
            {filtered.length > SHOWN && <span>{t("invoices.list.footerShown", { shown: SHOWN, total: filtered.length })}</span>}
            {sums.otherCurrency > 0 && <span>{t("invoices.list.otherCurrency", { count: sums.otherCurrency })}</span>}
          </ListFooter>
        )}
      </div>

      {menu && menuRow && (
        <>
          <div style={{ position: "fixed", inset: 0, zIndex: 40 }} onMouseDown={closeMenu} onWheel={closeMenu} />
          <div
            role="menu"
            aria-label={t("invoices.list.more")}
            className="card"
            style={{
              position: "fixed",
              zIndex: 41,
              right: window.innerWidth - menu.x,
              ...(menu.up ? { bottom: window.innerHeight - menu.y + 4 } : { top: menu.y + 4 }),
              padding: 6,
              width: 240,
              display: "flex",
              flexDirection: "column",
              gap: 2,
              boxShadow: "var(--shadow-pop)",
            }}
          >
            {menu.storno ? (
              <div style={{ display: "flex", flexDirection: "column", gap: 8, padding: 6 }}>
                <b style={{ fontSize: 13 }}>{t("invoices.list.stornoTitle")}</b>
                <textarea
                  className="input"
                  rows={3}
                  autoFocus
                  style={{ height: "auto", padding: 8 }}
                  aria-label={t("invoices.list.stornoReason")}
                  placeholder={t("invoices.list.stornoReason")}
                  value={reason}
                  onChange={(e) => setReason(e.target.value)}
                />
                <div style={{ display: "flex", gap: 6, justifyContent: "flex-end" }}>
                  <button type="button" className="btn" onClick={closeMenu}>
                    {t("invoices.common.cancel")}
                  </button>
                  <button
                    type="button"
                    className="btn primary"
                    disabled={reason.trim() === "" || storno.isPending}
                    onClick={() => {
                      if (reason.trim() === "") {
                        notify.warn(t("invoices.list.stornoNeedsReason"));
                        return;
                      }
                      storno.mutate({ id: menuRow.id, reason: reason.trim() });
                      closeMenu();
                    }}
                  >
                    {t("invoices.list.stornoGo")}
                  </button>
                </div>
              </div>
            ) : (
              <>
                <MenuItem icon="eye" onClick={() => open(menuRow)}>
                  {t("invoices.list.view")}
                </MenuItem>
                {menuRow.status === "DRAFT" && (
                  <MenuItem icon="pen" onClick={() => void navigate({ to: "/invoices/$id/edit", params: { id: menuRow.id } })}>
                    {t("invoices.list.edit")}
                  </MenuItem>
                )}
                {(menuRow.status === "DRAFT" || menuRow.status === "VALIDATED") && menuRow.xmlPath !== null && (
                  <MenuItem icon="send" later="anaf">
                    {t("invoices.list.submitAnaf")}
                  </MenuItem>
                )}
                <MenuItem
                  icon="docText"
                  onClick={() => {
                    pdf.mutate(menuRow.id);
                    closeMenu();
                  }}
                >
                  {t("invoices.list.downloadPdf")}
                </MenuItem>
                <MenuItem
                  icon="code"
                  onClick={() => {
                    void saveXml(menuRow.id);
                    closeMenu();
                  }}
                >
                  {t("invoices.list.downloadXml")}
                </MenuItem>
                {menuRow.status === "VALIDATED" && (
                  <MenuItem icon="undo" danger onClick={() => setMenu({ ...menu, storno: true })}>
                    {t("invoices.list.storno")}
                  </MenuItem>
                )}
                <MenuItem
                  icon="copy"
                  onClick={() => {
                    duplicate.mutate(menuRow.id);
                    closeMenu();
                  }}
                >
                  {t("invoices.list.duplicate")}
                </MenuItem>
                {(menuRow.status === "SUBMITTED" || menuRow.status === "QUEUED") && (
                  <MenuItem icon="sync" later="anaf">
                    {t("invoices.list.checkStatus")}
                  </MenuItem>
                )}
              </>
            )}
          </div>
        </>
      )}
    </section>
  );
}

function Popup(props: { children: React.ReactNode; onClose: () => void; label: string }) {
  return (
    <>
      <div style={{ position: "fixed", inset: 0, zIndex: 40 }} onMouseDown={props.onClose} />
      <div
        role="menu"
        aria-label={props.label}
        className="card"
        style={{ position: "absolute", right: 0, top: "calc(100% + 4px)", zIndex: 41, padding: 6, minWidth: 220, maxHeight: 360, overflowY: "auto", display: "flex", flexDirection: "column", gap: 2, boxShadow: "var(--shadow-pop)" }}
      >
        {props.children}
      </div>
    </>
  );
}
