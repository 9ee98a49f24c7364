// The inbox of received invoices: tabs, search, review moves one by one or in bulk, the
// VAT re-reading and the CSV export of a selection. Only the rows in the scrolling frame's
// view (and a margin) are drawn; spacer rows keep the place of the others.

import { useMutation } from "@tanstack/react-query";
import { useCallback, useLayoutEffect, useRef, useState, type Dispatch, type SetStateAction } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { ListBody, ListHead, ListSubtitle, MessagePage, RefreshButton, ScrollTable, SearchInput, Toolbar } from "../../components/ListParts";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { useReceivedList, useReceivedRefresh } from "../../lib/queries/received";
import { available } from "../../lib/later";
import { saveTextFile } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { useDebounced } from "../../lib/useDebounced";
import { formatMoney } from "../../lib/format";
import { useCompanyName } from "../../lib/queries/companies";
import { CappedNote, CountLabel, HeadCheck, ListFooter, listTh as th, listThNum as thNum, SelectionBar } from "../../components/DocumentParts";
import { Tabs } from "../../components/parts";
import { SpacerRow, useRowWindow } from "../../components/kit";
import { filterReceived, incomplete, RECEIVED_TABS, receivedFooter, receivedTabCounts, toApprove, toggleAll, type ReceivedStatus, type ReceivedTab } from "./receivedLogic";
import { BreakdownDialog, ReceivedRow } from "./ReceivedRow";
import { ReceivedNoticesCard } from "./ReceivedNoticesCard";
import { SpvInboxCard } from "./SpvInboxCard";
import { useXmlImport } from "../../components/XmlImport";
import type { ReceivedInvoice } from "../../lib/api/types";

const SHOWN = 1000;
/** The table's columns: the tick box, seven of the invoice and its actions. */
const COLUMNS = 9;

export function ReceivedList() {
  const { t, i18n } = useTranslation();
  const received = useReceivedRefresh();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const spvSyncing = useAppStore((s) => s.spvSyncing);
  const requestSpvSync = useAppStore((s) => s.requestSpvSync);
  const spvReady = available("anaf_sync_spv");
  const xmlImport = useXmlImport(companyId, {
    selectCompany: "received.notify.selectCompanyFirst",
    imported: "received.notify.imported",
    importFailed: "received.notify.importFailed",
    importError: "received.notify.importError",
  });
  const companyName = useCompanyName(companyId) ?? "";
  const [typed, setTyped] = useState("");
  const [tab, setTab] = useState<ReceivedTab>("all");
  const [selection, setSelection] = useState<string[]>([]);
  const [breakdownOf, setBreakdownOf] = useState<ReceivedInvoice | null>(null);

  const search = useDebounced(typed, 250);

  const filter = { companyId, page: { offset: 0, limit: 1001 } };
  const list = useReceivedList(filter);
  const refetchAll = () => received.all();

  const move = useMutation({
    mutationFn: async (args: { ids: string[]; status: ReceivedStatus }) => {
      if (companyId === null) throw { kind: "Validation", message: t("received.list.noCompanyShort") };
      for (const id of args.ids) await api.received.updateStatus(id, companyId, args.status);
    },
    onSettled: () => void received.statusMoved(),
    onError: (error) => notify.error(errorText(error, t("received.list.statusFailed"))),
  });
  const reparse = useMutation({
    mutationFn: () => api.received.reparseVat(companyId),
    onSuccess: (count) => {
      void refetchAll();
      notify.success(t("received.list.reparsed", { count }));
    },
    onError: (error) => notify.error(errorText(error, t("received.list.reparseFailed"))),
  });

  const exportCsv = async () => {
    if (selection.length === 0) return notify.warn(t("received.list.selectForExport"));
    if (companyId === null) return notify.warn(t("received.list.selectCompany"));
    try {
      const ids = [...selection];
      const path = await saveTextFile(() => api.received.exportCsv(companyId, ids), {
        defaultName: "facturi-primite-selectie.csv",
        filterName: "CSV",
        extension: "csv",
      });
      if (path !== null) notify.success(t("received.list.exported", { count: ids.length, path }));
    } catch (error) {
      notify.error(errorText(error, t("received.list.exportFailed")));
    }
  };

  if (companyId === null) {
    return <MessagePage testId="received-page" title={t("received.list.title")} text={t("received.list.noCompany")} />;
  }

  const items = list.data?.items ?? [];
  const total = list.data?.total ?? 0;
  const filtered = filterReceived(items, tab, search);
  const shown = filtered.slice(0, SHOWN);
  const counts = receivedTabCounts(items, total);
  const sums = receivedFooter(filtered);
  const missing = items.filter(incomplete).length;
  const subtitle =
    filtered.length !== total
      ? t("received.list.countOf", { shown: filtered.length, total })
      : t("received.list.count", { count: total, n: total.toLocaleString(i18n.language) });
  const setStatus = (ids: string[], status: ReceivedStatus) => move.mutate({ ids, status });

  return (
    <section className="page" data-testid="received-page">
      {xmlImport.dialog}
      <ListHead title={t("received.list.title")} subtitle={<ListSubtitle text={subtitle} companyName={companyName} testId="received-subtitle" />} wrap minWidth={260}>
        <button type="button" className="btn" disabled={reparse.isPending} onClick={() => reparse.mutate()}>
          <Icon name="calc" />
          {reparse.isPending ? t("received.list.reparsing") : t("received.list.reparse")}
        </button>
        <button type="button" className="btn" onClick={xmlImport.start}>
          <Icon name="docUp" />
          {t("received.list.importXml")}
        </button>
        <button type="button" className="btn" onClick={() => void exportCsv()}>
          <Icon name="dl" />
          {t("received.list.exportCsv")}
        </button>
        <span title={spvReady ? undefined : t("received.later.spv")} className="inline-flex">
          <button
            type="button"
            className="btn primary"
            disabled={!spvReady || spvSyncing}
            aria-description={spvReady ? undefined : t("received.later.spv")}
            data-testid="received-sync"
            onClick={requestSpvSync}
          >
            <Icon name="sync" />
            {spvSyncing ? t("received.list.syncing") : t("received.list.syncSpv")}
          </button>
        </span>
      </ListHead>

      {missing > 0 && (
        <div className="banner warn" data-testid="incomplete-banner">
          <Icon name="triangle" />
          <div className="banner-body">
            <b>{t("received.list.incomplete", { count: missing })}</b> {t("received.list.incompleteHint")}
          </div>
        </div>
      )}

      <div className="card p-0">
        <Toolbar>
          <Tabs<ReceivedTab>
            label={t("received.list.col.status")}
            value={tab}
            onChange={setTab}
            options={RECEIVED_TABS.map((value) => ({
              value,
              label: <CountLabel text={t(`received.list.tabs.${value}`)} count={counts[value]} />,
            }))}
          />
          <div className="flex-1" />
          <SearchInput value={typed} onChange={setTyped} label={t("received.list.search")} width={260} />
          <RefreshButton label={t("received.list.refresh")} onClick={() => void list.refetch()} />
        </Toolbar>

        {selection.length > 0 && (
          <SelectionBar testId="received-bulk" label={t("received.list.selected", { n: selection.length })} deselectLabel={t("received.list.deselect")} onDeselect={() => setSelection([])}>
            <button type="button" className="btn" disabled={move.isPending} onClick={() => (setStatus(selection, "APPROVED"), setSelection([]))}>
              <Icon name="checkC" />
              {t("received.list.approveAll")}
            </button>
            <button type="button" className="btn" disabled={move.isPending} onClick={() => (setStatus(selection, "ARCHIVED"), setSelection([]))}>
              <Icon name="archive" />
              {t("received.list.archive")}
            </button>
            <button type="button" className="btn text-(--danger)" disabled={move.isPending} onClick={() => (setStatus(selection, "REJECTED"), setSelection([]))}>
              <Icon name="xMark" />
              {t("received.list.reject")}
            </button>
            <button type="button" className="btn" onClick={() => void exportCsv()}>
              <Icon name="dl" />
              {t("received.list.exportCsv")}
            </button>
          </SelectionBar>
        )}

        {list.data && total > items.length && <CappedNote>{t("received.list.capped", { shown: items.length, total })}</CappedNote>}

        <ListBody
          query={list}
          loading={t("invoices.common.loading")}
          errorLabel={t("received.list.loadLabel")}
          empty={items.length === 0 ? t("received.list.empty") : filtered.length === 0 ? t("received.list.emptyFiltered") : null}
        >
          <ScrollTable className="w-full border-collapse" testId="received-table">
            <thead>
              <tr>
                <HeadCheck
                  label={t("received.list.col.select")}
                  checked={selection.length > 0 && selection.length === filtered.length}
                  onToggle={() => setSelection(toggleAll(selection, filtered))}
                />
                <th className={th}>{t("received.list.col.supplier")}</th>
                <th className={th}>{t("received.list.col.number")}</th>
                <th className={th}>{t("received.list.col.date")}</th>
                <th className={thNum}>{t("received.list.col.net")}</th>
                <th className={thNum}>{t("received.list.col.vat")}</th>
                <th className={thNum}>{t("received.list.col.total")}</th>
                <th className={th}>{t("received.list.col.status")}</th>
                {/* The actions stay in view at the right edge when the table scrolls in a narrow window. */}
                <th className={`${th} sticky right-0 z-[1] bg-(--bg-content)`} />
              </tr>
            </thead>
            <ReceivedRows
              shown={shown}
              selection={selection}
              onSelection={setSelection}
              busy={move.isPending}
              onStatus={(id, status) => setStatus([id], status)}
              onBreakdown={setBreakdownOf}
            />
          </ScrollTable>
        </ListBody>

        {items.length > 0 && (
          <ListFooter testId="received-footer">
            <span>
              <b>{t("received.list.footerCount", { count: filtered.length })}</b> · {t("received.list.net")} <b>{formatMoney(sums.net)}</b> · {t("received.list.vat")} <b>{formatMoney(sums.vat)}</b> ·{" "}
              {t("received.list.total")} <b>{formatMoney(sums.total)}</b>
            </span>
            <span>
              {t("received.list.toApprove")} <b>{toApprove(items)}</b>
            </span>
            {filtered.length > SHOWN && <span>{t("received.list.footerShown", { shown: SHOWN, total: filtered.length })}</span>}
            {sums.otherCurrency > 0 && <span>{t("received.list.otherCurrency", { count: sums.otherCurrency })}</span>}
            <span>{t("received.list.intraNote")}</span>
          </ListFooter>
        )}
      </div>

      <ReceivedNoticesCard companyId={companyId} />
      <SpvInboxCard companyId={companyId} />

      {breakdownOf && <BreakdownDialog invoice={breakdownOf} onClose={() => setBreakdownOf(null)} />}
    </section>
  );
}

/** The table's body: the rows in the frame's view and a margin, spacers for the others. */
function ReceivedRows(props: {
  shown: ReceivedInvoice[];
  selection: string[];
  onSelection: Dispatch<SetStateAction<string[]>>;
  busy: boolean;
  onStatus: (id: string, status: ReceivedStatus) => void;
  onBreakdown: (invoice: ReceivedInvoice) => void;
}) {
  const body = useRef<HTMLTableSectionElement>(null);
  const win = useRowWindow(props.shown.length, body);
  // The rows' handlers, the same from one drawing to the next (see ReceivedRow).
  const latest = useRef(props);
  useLayoutEffect(() => {
    latest.current = props;
  });
  const onStatus = useCallback((id: string, status: ReceivedStatus) => latest.current.onStatus(id, status), []);
  const onBreakdown = useCallback((invoice: ReceivedInvoice) => latest.current.onBreakdown(invoice), []);
  return (
    <tbody ref={body}>
      <SpacerRow height={win.before} columns={COLUMNS} />
      {props.shown.slice(win.first, win.last).map((inv) => (
        <ReceivedRow
          key={inv.id}
          invoice={inv}
          checked={props.selection.includes(inv.id)}
          onSelection={props.onSelection}
          busy={props.busy}
          onStatus={onStatus}
          onBreakdown={onBreakdown}
        />
      ))}
      <SpacerRow height={win.after} columns={COLUMNS} />
    </tbody>
  );
}
