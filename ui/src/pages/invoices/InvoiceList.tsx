// The working list of issued invoices: tabs, search, month and amount filters, per-row
// actions and the selection bar, all over the newest 1001 invoices of the company.

import { useNavigate, useSearch } from "@tanstack/react-router";
import { useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { ListBody, ListHead, ListSubtitle, MessagePage } from "../../components/ListParts";
import { notify } from "../../lib/invoke";
import type { InvoiceListRow } from "../../lib/api/types";
import { isMacPlatform, platformKeys } from "../../lib/nav";
import { useAppStore } from "../../lib/store";
import { useDebounced } from "../../lib/useDebounced";
import { formatMoney, localToday } from "../../lib/format";
import { CsvImportModal } from "../../components/CsvImportModal";
import { useXmlImport } from "../../components/XmlImport";
import { runAccountingExport } from "../../lib/exports/accountingExport";
import { runInvoicesXlsxExport } from "../../lib/exports/reportExports";
import { activeFilterCount, filterInvoices, footerSums, monthsOf, NO_FILTERS, tabCounts, type ListFilters } from "./listLogic";
import { useCompanyName } from "../../lib/queries/companies";
import { useInvoiceListRows } from "../../lib/queries/invoices";
import { InvoiceRows } from "./list/InvoiceRows";
import { ListToolbar, type ListPopup } from "./list/ListToolbar";
import { useAnafInvoiceActions } from "./anafActions";
import { RowMenu, type Menu } from "./list/RowMenu";
import { useListActions } from "./list/useListActions";
import { CappedNote, ListFooter, SelectionBar } from "../../components/DocumentParts";

const SHOWN = 1000;
const LOADED = 1001;

export function InvoiceList() {
  const { t, i18n } = useTranslation();
  const navigate = useNavigate();
  const route = useSearch({ strict: false }) as { view?: string };
  const companyId = useAppStore((s) => s.activeCompanyId);
  const setSelectedInvoiceId = useAppStore((s) => s.setSelectedInvoiceId);
  const [filters, setFilters] = useState<ListFilters>({ ...NO_FILTERS, tab: route.view === "storned" ? "STORNED" : "all" });
  const [typed, setTyped] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const [menu, setMenu] = useState<Menu | null>(null);
  const [reason, setReason] = useState("");
  const [popup, setPopup] = useState<ListPopup>(null);

  const search = useDebounced(typed, 250);

  const filter = { companyId, page: { offset: 0, limit: LOADED } };
  // The rows come brief (only what the list shows, filters and searches) with their payment
  // status and their client's name and fiscal code, so the table is drawn once, coloured,
  // and searched without the company's partners. A payment may be recorded from other
  // screens: the list is read again each time it is shown, as the rows' summaries were.
  const list = useInvoiceListRows(filter, { staleTime: 0 });
  const companyName = useCompanyName(companyId) ?? "";
  const paymentOf = useMemo(
    () => new Map((list.data?.items ?? []).flatMap((r) => (r.paymentStatus ? [[r.id, r.paymentStatus] as const] : []))),
    [list.data],
  );

  const { storno, duplicate, pdf, saveXml } = useListActions(companyId);
  const [csvOpen, setCsvOpen] = useState(false);
  const xmlImport = useXmlImport(companyId, {
    selectCompany: "invoices.notify.selectCompany",
    imported: "invoices.notify.imported",
    importFailed: "invoices.notify.importFailed",
    importError: "invoices.notify.importXmlError",
  });
  const anaf = useAnafInvoiceActions(companyId);

  if (companyId === null) {
    return <MessagePage testId="invoices-page" title={t("invoices.list.title")} text={t("invoices.list.noCompany")} />;
  }

  const rows = list.data?.items ?? [];
  const total = list.data?.total ?? 0;
  const filtered = filterInvoices(rows, { ...filters, search });
  const shown = filtered.slice(0, SHOWN);
  const counts = tabCounts(rows, total);
  const sums = footerSums(filtered);
  const months = monthsOf(rows);
  const activeFilters = activeFilterCount(filters);
  const allSelected = filtered.length > 0 && filtered.every((r) => selection.includes(r.id));

  const openMenu = (row: InvoiceListRow, target: HTMLElement) => {
    const box = target.getBoundingClientRect();
    const up = window.innerHeight - box.bottom < 340;
    setReason("");
    setMenu({ id: row.id, x: box.right, y: up ? box.top : box.bottom, up, storno: false });
  };
  const menuRow = menu ? rows.find((r) => r.id === menu.id) : undefined;
  const closeMenu = () => setMenu(null);
  const open = (row: InvoiceListRow) => {
    setSelectedInvoiceId(row.id);
    void navigate({ to: "/invoices/$id", params: { id: row.id } });
  };

  const subtitle =
    filtered.length !== total
      ? t("invoices.list.countOf", { shown: filtered.length.toLocaleString(i18n.language), total: total.toLocaleString(i18n.language) })
      : t("invoices.list.count", { count: total, n: total.toLocaleString(i18n.language) });

  return (
    <section className="page" data-testid="invoices-page">
      {xmlImport.dialog}
      {csvOpen && (
        <CsvImportModal
          type="invoices"
          companyId={companyId}
          onClose={() => setCsvOpen(false)}
          onSuccess={() => {
            void list.refetch();
            setCsvOpen(false);
          }}
        />
      )}
      <ListHead title={t("invoices.list.title")} subtitle={<ListSubtitle text={subtitle} companyName={companyName} testId="invoices-subtitle" />}>
        <button type="button" className="btn primary" onClick={() => void navigate({ to: "/invoices/new" })}>
          <Icon name="plus" />
          {t("invoices.list.newInvoice")}
          <span className="mono text-[10px] opacity-75">{platformKeys("Ctrl+N", isMacPlatform())}</span>
        </button>
      </ListHead>

      <div className="card p-0">
        <ListToolbar
          typed={typed}
          setTyped={setTyped}
          filters={filters}
          setFilters={setFilters}
          counts={counts}
          months={months}
          activeFilters={activeFilters}
          popup={popup}
          setPopup={setPopup}
          onRefresh={() => void list.refetch()}
          onSagaCsv={() => {
            setPopup(null);
            const today = localToday();
            void runAccountingExport("saga", companyId, `${today.slice(0, 4)}-01-01`, today, t);
          }}
          onExportXlsx={() => {
            setPopup(null);
            if (!companyId) {
              notify.warn(t("invoices.notify.selectCompany"));
              return;
            }
            void runInvoicesXlsxExport(companyId, t, { openAfter: false, failed: t("invoices.list.exportXlsxFailed") });
          }}
          onImportXml={() => {
            setPopup(null);
            xmlImport.start();
          }}
          onImportCsv={() => {
            setPopup(null);
            setCsvOpen(true);
          }}
        />

        {selection.length > 0 && (
          <SelectionBar testId="bulk-bar" label={t("invoices.list.selected", { n: selection.length })} deselectLabel={t("invoices.list.deselect")} onDeselect={() => setSelection([])}>
            <button
              type="button"
              className="btn"
              data-testid="bulk-submit"
              disabled={anaf.bulk.isPending}
              onClick={() => anaf.bulk.mutate(selection, { onSuccess: () => setSelection([]) })}
            >
              <Icon name="send" />
              {anaf.bulk.isPending ? t("invoices.anaf.submitting") : t("invoices.list.bulkSubmit")}
            </button>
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
          <InvoiceRows
            shown={shown}
            filtered={filtered}
            selection={selection}
            setSelection={setSelection}
            allSelected={allSelected}
            paymentOf={paymentOf}
            open={open}
            openMenu={openMenu}
          />
        </ListBody>

        {filtered.length > 0 && (
          <ListFooter testId="invoices-footer">
            <span>
              {t("invoices.list.footer")} <b>{formatMoney(sums.net)}</b> · {t("invoices.list.footerVat")} <b>{formatMoney(sums.vat)}</b> · {t("invoices.list.footerTotal")} <b>{formatMoney(sums.total)}</b>
            </span>
            {filtered.length > SHOWN && <span>{t("invoices.list.footerShown", { shown: SHOWN, total: filtered.length })}</span>}
            {sums.otherCurrency > 0 && <span>{t("invoices.list.otherCurrency", { count: sums.otherCurrency })}</span>}
          </ListFooter>
        )}
      </div>

      {menu && menuRow && (
        <RowMenu
          menu={menu}
          menuRow={menuRow}
          setMenu={setMenu}
          closeMenu={closeMenu}
          reason={reason}
          setReason={setReason}
          stornoBusy={storno.isPending}
          open={open}
          onEdit={(id) => void navigate({ to: "/invoices/$id/edit", params: { id } })}
          onPdf={(id) => pdf.mutate({ id, fullNumber: menuRow.fullNumber })}
          onXml={(id) => void saveXml(id)}
          onDuplicate={(id) => duplicate.mutate(id)}
          onStorno={(id, text) => storno.mutate({ id, reason: text })}
          onSubmitAnaf={(id) => anaf.submit.mutate(id)}
          onCheckStatus={(id) => anaf.check.mutate(id)}
        />
      )}
    </section>
  );
}
