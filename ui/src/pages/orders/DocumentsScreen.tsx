// The orders page and the quotes page, one pattern for both: the list with its status tabs
// and search, the menu of each row (status changes, conversion into an invoice, two-step
// deletion) and the form to create or edit a document.

import { useMutation } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Banner } from "../../components/Banner";
import { Icon } from "../../components/Icon";
import { ListHead, ListSubtitle, SearchInput, Toolbar } from "../../components/ListParts";
import { DataTable, EmptyState, type Column } from "../../components/kit";
import { api } from "../../lib/api";
import type { Invoice } from "../../lib/api/invoices";
import type { Order, Quote } from "../../lib/api/orderTypes";
import { errorText, notify } from "../../lib/invoke";
import { useSalesDocuments, useSalesRefresh } from "../../lib/queries/sales";
import { useAppStore } from "../../lib/store";
import { Tabs } from "../../components/parts";
import { CountLabel, MenuItem } from "../../components/DocumentParts";
import { DocumentForm } from "./DocumentForm";
import {
  displayNumber,
  menuActions,
  NEW_STATUS,
  shortDate,
  statusTone,
  tabCounts,
  TABS,
  totalText,
  visibleRows,
  type DocKind,
  type DocRow,
  type MenuAction,
  type Tab,
} from "./documentRules";
import { useCompanies } from "../../lib/queries/companies";

const TONE_CLASS = {
  sent: "text-(--text-dim)",
  wait: "text-(--vr-warning,#b7791f)",
  paid: "text-(--accent-green)",
  late: "text-(--danger)",
} as const;

type OpenMenu = { id: string; right: number; top: number; confirmDelete: boolean };

export function DocumentsScreen({ kind }: { kind: DocKind }) {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) {
    return (
      <div className="p-6">
        <Banner>{t(`${kind}.noCompany`)}</Banner>
      </div>
    );
  }
  return <DocumentsList kind={kind} companyId={companyId} />;
}

function DocumentsList({ kind, companyId }: { kind: DocKind; companyId: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [tab, setTab] = useState<Tab>("all");
  const [search, setSearch] = useState("");
  const [creating, setCreating] = useState(false);
  const [editing, setEditing] = useState<DocRow | null>(null);
  const [menu, setMenu] = useState<OpenMenu | null>(null);

  const refreshSales = useSalesRefresh(kind, companyId);
  const list = useSalesDocuments(kind, companyId);
  const companies = useCompanies({ staleTime: 60_000 });

  const rows = list.data ?? [];
  const counts = tabCounts(kind, rows);
  const shown = visibleRows(kind, rows, tab, search);
  const companyList = companies.data ?? [];
  const company =
    companyList.find((c) => c.id === companyId) ?? (kind === "orders" ? companyList[0] : undefined);
  // The client as the list's row names it.
  const contactName = (row: DocRow) => row.contactName || "—";

  const closeMenu = () => setMenu(null);
  // A scroll anywhere (the page or an inner box) closes the menu.
  useEffect(() => {
    if (!menu) return;
    const onScroll = () => setMenu(null);
    window.addEventListener("scroll", onScroll, true);
    return () => window.removeEventListener("scroll", onScroll, true);
  }, [menu]);

  const invalidateList = refreshSales.list;

  const setStatus = useMutation({
    mutationFn: async ({ id, status }: { id: string; status: string }): Promise<DocRow> =>
      kind === "orders" ? api.orders.setStatus(id, companyId, status) : api.quotes.setStatus(id, companyId, status),
    onSuccess: () => {
      void invalidateList();
      notify.success(t(`${kind}.notify.statusOk`));
    },
    onError: (e) => notify.error(`${t(`${kind}.notify.statusError`)} ${errorText(e)}`),
    onSettled: closeMenu,
  });
  const convert = useMutation({
    mutationFn: (id: string): Promise<Invoice> =>
      kind === "orders" ? api.orders.convertToInvoice(companyId, id) : api.quotes.convertToInvoice(companyId, id),
    onSuccess: (invoice) => {
      refreshSales.converted();
      notify.success(t(`${kind}.notify.convertOk`));
      void navigate({ to: "/invoices/$id", params: { id: invoice.id } });
    },
    onError: (e) => notify.error(`${t(`${kind}.notify.convertError`)} ${errorText(e)}`),
    onSettled: closeMenu,
  });
  const remove = useMutation({
    mutationFn: async (id: string): Promise<null> => (kind === "orders" ? api.orders.delete(id, companyId) : api.quotes.delete(id, companyId)),
    onSuccess: () => {
      void invalidateList();
      notify.success(t(`${kind}.notify.deleteOk`));
    },
    onError: (e) => notify.error(`${t(`${kind}.notify.deleteError`)} ${errorText(e)}`),
    onSettled: closeMenu,
  });

  const act = (row: DocRow, action: MenuAction) => {
    if (action === "edit") {
      setEditing(row);
      closeMenu();
    } else if (action === "convert") {
      convert.mutate(row.id);
    } else if (action === "delete") {
      if (menu?.confirmDelete) remove.mutate(row.id);
      else setMenu((m) => (m ? { ...m, confirmDelete: true } : m));
    } else {
      const status = NEW_STATUS[action];
      if (status) setStatus.mutate({ id: row.id, status });
    }
  };

  const menuRow = menu ? rows.find((r) => r.id === menu.id) : undefined;
  const title = t(`${kind}.title`);
  const quotes = kind === "quotes";

  const columns: Column<DocRow>[] = [
    { key: "number", header: t(`${kind}.col.number`), headClassName: "w-[140px]", className: "mono", cell: (row) => displayNumber(kind, row) },
    {
      key: "date",
      header: t(`${kind}.col.date`),
      headClassName: quotes ? "w-[120px]" : "w-[130px]",
      className: "whitespace-nowrap",
      cell: (row) => shortDate(quotes ? (row as Quote).issueDate : (row as Order).orderDate),
    },
    { key: "client", header: t(`${kind}.col.client`), cell: (row) => contactName(row) },
    ...(quotes
      ? [
          {
            key: "kind",
            header: t("quotes.col.kind"),
            headClassName: "w-[110px]",
            cell: (row: DocRow) => (
              <span className="pill cursor-default" data-testid="quote-kind">
                {t(`quotes.kind.${(row as Quote).kind}`)}
              </span>
            ),
          },
        ]
      : []),
    {
      key: "second",
      header: t(`${kind}.col.second`),
      headClassName: quotes ? "w-[130px]" : "w-[150px]",
      className: "whitespace-nowrap",
      cell: (row) => shortDate(quotes ? (row as Quote).validUntil : (row as Order).expectedDelivery),
    },
    {
      key: "total",
      header: t(`${kind}.col.total`),
      align: "right",
      headClassName: "w-[130px]",
      className: "mono whitespace-nowrap",
      cell: (row) => totalText(row.totalAmount, row.currency),
    },
    {
      key: "status",
      header: t(`${kind}.col.status`),
      headClassName: "w-[120px]",
      cell: (row) => (
        <span className={`pill cursor-default ${TONE_CLASS[statusTone(row.status)]}`} data-tone={statusTone(row.status)} data-testid="status-badge">
          {t(`${kind}.status.${row.status}`)}
        </span>
      ),
    },
    {
      key: "menu",
      header: null,
      headLabel: t(`${kind}.actions`),
      headClassName: "w-[40px]",
      className: "px-1 py-1",
      cell: (row) => (
        <button
          type="button"
          className="icon-btn small"
          aria-label={t(`${kind}.actions`)}
          title={t(`${kind}.actions`)}
          onClick={(e) => {
            e.stopPropagation();
            const r = e.currentTarget.getBoundingClientRect();
            setMenu({ id: row.id, right: window.innerWidth - r.right, top: r.bottom + 4, confirmDelete: false });
          }}
        >
          <Icon name="dots" size={15} />
        </button>
      ),
    },
  ];

  return (
    <div className="page" data-testid={`${kind}-page`}>
      <ListHead
        title={title}
        subtitle={
          <ListSubtitle
            testId={`${kind}-subtitle`}
            text={`${rows.length} ${title.toLowerCase()}`}
            companyName={company?.legalName ?? ""}
          />
        }
      >
        <button type="button" className="btn primary" onClick={() => setCreating(true)}>
          <Icon name="plus" size={14} /> {t(`${kind}.newButton`)}
        </button>
      </ListHead>
      <div className="card p-0">
        <Toolbar>
          <Tabs<Tab>
            label={t(`${kind}.tabs.label`)}
            value={tab}
            onChange={setTab}
            options={TABS.map((value) => ({ value, label: <CountLabel text={t(`${kind}.tabs.${value}`)} count={counts[value]} /> }))}
          />
          <SearchInput value={search} onChange={setSearch} label={t(`${kind}.search`)} width={240} />
        </Toolbar>
        <DataTable
          rows={shown}
          columns={columns}
          rowKey={(row) => row.id}
          rowTestId={() => `${kind}-row`}
          query={list}
          loading={t(`${kind}.loading`)}
          errorLabel={t(`${kind}.errorLabel`)}
          empty={<EmptyState icon={quotes ? "calc" : "clipboardList"} title={t(`${kind}.empty.title`)} hint={t(`${kind}.empty.hint`)} testId={`${kind}-empty`} />}
          testId={`${kind}-table`}
        />
      </div>
      <Banner>{t(`${kind}.infoBanner`)}</Banner>
      {menu && menuRow && (
        <>
          <div className="inset-0 fixed z-40" onMouseDown={closeMenu} />
          <div
            role="menu"
            aria-label={t(`${kind}.actions`)}
            data-testid={`${kind}-menu`}
            className="card p-1.5 gap-0.5 fixed z-41 w-[220px] flex flex-col [box-shadow:var(--shadow-pop)]"
            style={{ right: menu.right, top: menu.top }}
          >
            {menuActions(kind, menuRow.status).map((action) => (
              <MenuItem key={action} danger={action === "delete"} onClick={() => act(menuRow, action)}>
                {action === "delete" && menu.confirmDelete ? t(`${kind}.menu.confirmDelete`) : t(`${kind}.menu.${action}`)}
              </MenuItem>
            ))}
          </div>
        </>
      )}
      {(creating || editing) && (
        <DocumentForm
          kind={kind}
          companyId={companyId}
          editing={editing}
          onClose={() => {
            setCreating(false);
            setEditing(null);
          }}
        />
      )}
    </div>
  );
}
