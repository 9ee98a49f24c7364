// The delivery notes of the active company: the list with its tabs and search, the menu of a
// note (issue a draft, convert an issued note into one of the client's validated invoices,
// print), the form of a new note on the invoices' line editor and the printable form 14-3-6A.

import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Banner } from "../../components/Banner";
import { CountLabel, MenuItem } from "../../components/DocumentParts";
import { Icon } from "../../components/Icon";
import { ListSubtitle } from "../../components/ListParts";
import { EmptyState, ListScreen, RowMenu, useRowMenu, type Column } from "../../components/kit";
import { Chip, Dialog } from "../../components/parts";
import { api } from "../../lib/api";
import type { Invoice } from "../../lib/api/invoices";
import { formatDate, formatMoney, shortDate } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { fetchAviz, useAvize, useAvizeRefresh } from "../../lib/queries/avize";
import { useCompanyName } from "../../lib/queries/companies";
import { useAvizLinkInvoices, useInvoicesRefresh } from "../../lib/queries/invoices";
import { useAppStore } from "../../lib/store";
import { AvizForm } from "./AvizForm";
import { AvizPrint } from "./AvizPrint";
import {
  clientName,
  displayNumber,
  linkableInvoices,
  listTotal,
  menuActions,
  statusChip,
  tabCounts,
  TABS,
  visibleRows,
  type Aviz,
  type AvizWithLines,
  type MenuAction,
  type Tab,
} from "./avizRules";


export function AvizeScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) {
    return (
      <div className="p-6" data-testid="avize-page">
        <Banner>{t("avize.selectCompany")}</Banner>
      </div>
    );
  }
  return <AvizeList key={companyId} companyId={companyId} />;
}

function AvizeList({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const refreshInvoices = useInvoicesRefresh();
  const navigate = useNavigate();
  const [tab, setTab] = useState<Tab>("all");
  const [search, setSearch] = useState("");
  const [creating, setCreating] = useState(false);
  const menu = useRowMenu();
  const [printing, setPrinting] = useState<AvizWithLines | null>(null);
  const [converting, setConverting] = useState<Aviz | null>(null);

  const list = useAvize<Aviz>(companyId);
  const refresh = useAvizeRefresh();
  const companyName = useCompanyName(companyId) ?? "";

  const rows = list.data ?? [];
  const counts = tabCounts(rows);
  const shown = visibleRows(rows, tab, search);

  const issue = useMutation({
    mutationFn: (id: string) => api.avize.issue(companyId, id),
    onSuccess: () => {
      refresh();
      notify.success(t("avize.notify.issued"));
    },
    onError: (e) => notify.error(`${t("avize.notify.issueError")} ${errorText(e)}`),
    onSettled: menu.close,
  });

  const print = async (id: string) => {
    menu.close();
    try {
      setPrinting(await fetchAviz<AvizWithLines>(queryClient, companyId, id));
    } catch (e) {
      notify.error(errorText(e));
    }
  };

  const askIssue = async (row: Aviz) => {
    menu.close();
    const asked = await confirmAction(t("avize.notify.confirmIssue", { number: displayNumber(row), client: clientName(row) }), {
      title: t("avize.notify.confirmIssueTitle"),
      kind: "warning",
      confirmLabel: t("avize.notify.confirmIssueYes"),
    });
    if (asked) issue.mutate(row.id);
  };

  const act = (row: Aviz, action: MenuAction) => {
    if (action === "issue") void askIssue(row);
    else if (action === "convertToInvoice") {
      setConverting(row);
      menu.close();
    } else void print(row.id);
  };
  const menuRow = menu.open ? rows.find((r) => r.id === menu.open?.id) : undefined;
  const columns: Column<Aviz>[] = [
    { key: "number", header: t("avize.table.number"), headClassName: "w-[150px]", className: "mono", cell: (row) => displayNumber(row), sortValue: (row) => displayNumber(row) },
    { key: "date", header: t("avize.table.date"), headClassName: "w-[130px]", className: "whitespace-nowrap", cell: (row) => shortDate(row.avizDate), sortValue: (row) => row.avizDate },
    { key: "contact", header: t("avize.table.contact"), cell: (row) => clientName(row), sortValue: (row) => clientName(row) },
    { key: "total", header: t("avize.table.total"), align: "right", headClassName: "w-[150px]", className: "mono whitespace-nowrap", cell: (row) => listTotal(row), sortValue: (row) => Number(row.totalAmount) },
    {
      key: "status",
      header: t("avize.table.status"),
      headClassName: "w-[120px]",
      cellTestId: "aviz-status",
      cell: (row) => <Chip kind={statusChip(row.status)}>{t(`avize.status.${row.status}`, { defaultValue: row.status })}</Chip>,
    },
    menu.column<Aviz>(t("avize.actions.menu")),
  ];

  return (
    <ListScreen<Aviz, Tab>
      testId="avize-page"
      className={printing ? "print:hidden" : ""}
      title={t("avize.title")}
      subtitle={<ListSubtitle testId="avize-subtitle" text={t("avize.sub")} companyName={companyName} />}
      newLabel={t("avize.head.new")}
      onNew={() => setCreating(true)}
      tabs={{
        label: t("avize.tabs.label"),
        value: tab,
        onChange: setTab,
        // The last tab holds every issued note, invoiced or not yet: it is named for the issued ones.
        options: TABS.map((value) => ({ value, label: <CountLabel text={t(`avize.tabs.${value === "facturate" ? "issued" : value}`)} count={counts[value]} /> })),
      }}
      search={{ value: search, onChange: setSearch, label: t("avize.search") }}
      table={{
        rows: shown,
        columns,
        rowKey: (row) => row.id,
        rowTestId: () => "aviz-row",
        query: list,
        loading: t("avize.states.loading"),
        errorLabel: t("avize.states.errorLabel"),
        empty: <EmptyState icon="truck" title={t("avize.states.emptyNone")} hint={t("avize.states.emptyHint")} testId="avize-empty" />,
        testId: "avize-table",
      }}
    >
      {menu.open && menuRow && (
        <RowMenu label={t("avize.actions.menu")} testId="avize-menu" at={menu.open} onClose={menu.close}>
          {menuActions(menuRow.status).map((action) => (
            <MenuItem key={action} onClick={() => act(menuRow, action)}>
              {t(`avize.actions.${action}`)}
            </MenuItem>
          ))}
        </RowMenu>
      )}
      {creating && <AvizForm companyId={companyId} onClose={() => setCreating(false)} />}
      {converting && (
        <ConvertDialog
          companyId={companyId}
          note={converting}
          onClose={() => setConverting(null)}
          onInvoiced={refresh}
          onDone={() => {
            refresh();
            void refreshInvoices.all();
            setConverting(null);
            notify.success(t("avize.notify.converted"));
            void navigate({ to: "/invoices" });
          }}
        />
      )}
      {printing && (
        <AvizPrint detail={printing} companyName={companyName} clientName={clientName(rows.find((r) => r.id === printing.aviz.id) ?? {})} onClose={() => setPrinting(null)} />
      )}
    </ListScreen>
  );
}

/** The choice of the invoice that covers an issued note: the client's validated invoices in its currency. */
function ConvertDialog(props: { companyId: string; note: Aviz; onClose: () => void; onDone: () => void; onInvoiced: () => void }) {
  const { t } = useTranslation();
  const { note } = props;
  const [invoiceId, setInvoiceId] = useState("");
  const invoices = useAvizLinkInvoices(props.companyId);
  const choices = linkableInvoices<Invoice>(invoices.data?.items ?? [], note);
  const convert = useMutation({
    mutationFn: () => api.avize.convertToInvoice(props.companyId, note.id, invoiceId),
    onSuccess: props.onDone,
    onError: (e) => notify.error(`${t("avize.notify.convertError")} ${errorText(e)}`),
  });
  const navigate = useNavigate();
  const refreshInvoices = useInvoicesRefresh();
  // The invoice made from the note's lines: a draft linked to the note, opened to be checked and sent.
  const invoiceNote = useMutation({
    mutationFn: () => api.avize.invoiceFromAviz(props.companyId, note.id) as Promise<Invoice>,
    onSuccess: (invoice) => {
      void refreshInvoices.all();
      // The note is invoiced with it: the list shows it so and offers no second invoice.
      props.onInvoiced();
      notify.success(t("avize.invoice.made", { number: invoice.fullNumber }));
      props.onClose();
      void navigate({ to: "/invoices/$id", params: { id: invoice.id } });
    },
    onError: (e) => notify.error(`${t("avize.invoice.error")} ${errorText(e)}`),
  });
  const currency = note.currency || "RON";
  return (
    <Dialog width={520} label={t("avize.convert.title", { number: displayNumber(note) })} onClose={props.onClose}>
      <div data-testid="aviz-convert" className="gap-3 flex flex-col">
        <h2 className="m-0 text-[15px]">{t("avize.convert.title", { number: displayNumber(note) })}</h2>
        <div className="gap-2 flex flex-col p-3 rounded-[8px] bg-(--accent-soft)">
          <p className="m-0 text-[12.5px]">{t("avize.invoice.hint")}</p>
          <button
            type="button"
            className="btn primary self-start"
            data-testid="aviz-invoice-note"
            disabled={invoiceNote.isPending}
            onClick={() => invoiceNote.mutate()}
          >
            <Icon name="docText" size={14} /> {invoiceNote.isPending ? t("avize.invoice.making") : t("avize.invoice.button")}
          </button>
        </div>
        <p className="m-0 text-(--text-dim) text-[12.5px]">{t("avize.convert.hint")}</p>
        {invoices.isPending ? (
          <p className="m-0 text-(--text-dim) text-[13px]">{t("avize.convert.loading")}</p>
        ) : choices.length === 0 ? (
          <p className="m-0 text-[13px]" data-testid="aviz-convert-none">
            {t("avize.convert.none", { currency })}
          </p>
        ) : (
          <label className="gap-1 flex flex-col text-[12.5px] text-(--text-muted)">
            <span>{t("avize.convert.invoice")}</span>
            <select className="input" value={invoiceId} onChange={(e) => setInvoiceId(e.target.value)} aria-label={t("avize.convert.invoice")}>
              <option value="">{t("avize.convert.pick")}</option>
              {choices.map((i) => (
                <option key={i.id} value={i.id}>
                  {i.fullNumber} · {formatDate(i.issueDate)} · {formatMoney(i.totalAmount)} {i.currency || "RON"}
                </option>
              ))}
            </select>
          </label>
        )}
        <div className="gap-2 flex justify-end">
          <button type="button" className="btn" onClick={props.onClose}>
            {t("avize.convert.cancel")}
          </button>
          <button
            type="button"
            className="btn primary"
            disabled={convert.isPending || choices.length === 0}
            onClick={() => {
              if (!invoiceId) notify.error(t("avize.convert.validate"));
              else convert.mutate();
            }}
          >
            {t("avize.convert.submit")}
          </button>
        </div>
      </div>
    </Dialog>
  );
}
