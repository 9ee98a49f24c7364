// The delivery notes of the active company: the list with its tabs and search, the menu of a
// note (issue a draft, convert an issued note into one of the client's validated invoices,
// print), the form of a new note on the invoices' line editor and the printable form 14-3-6A.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Banner } from "../../components/Banner";
import { CountLabel, MenuItem } from "../../components/DocumentParts";
import { Icon } from "../../components/Icon";
import { ListHead, ListSubtitle, SearchInput, Toolbar } from "../../components/ListParts";
import { Chip, Dialog, Tabs } from "../../components/parts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import type { Invoice } from "../../lib/api/invoices";
import { formatDate, formatMoney } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useAppStore } from "../../lib/store";
import { shortDate, totalText } from "../orders/documentRules";
import { AvizForm } from "./AvizForm";
import { AvizPrint } from "./AvizPrint";
import {
  displayNumber,
  linkableInvoices,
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

type OpenMenu = { id: string; right: number; top: number };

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
  const navigate = useNavigate();
  const [tab, setTab] = useState<Tab>("all");
  const [search, setSearch] = useState("");
  const [creating, setCreating] = useState(false);
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const [printing, setPrinting] = useState<AvizWithLines | null>(null);
  const [converting, setConverting] = useState<Aviz | null>(null);

  const listKey = ["avize", "list", companyId];
  const list = useQuery({ queryKey: listKey, queryFn: async () => (await api.avize.list(companyId)) as Aviz[] });
  const contacts = useQuery({ queryKey: ["contacts", "list", { companyId }], queryFn: () => api.contacts.list({ companyId }), staleTime: 60_000 });
  const companies = useQuery({ queryKey: ["companies", "list"], queryFn: () => api.companies.list(), staleTime: 300_000 });
  const companyName = companies.data?.find((c) => c.id === companyId)?.legalName ?? "";
  const clientName = (id: string) => contacts.data?.find((c) => c.id === id)?.legalName ?? "—";

  const rows = list.data ?? [];
  const counts = tabCounts(rows);
  const shown = visibleRows(rows, tab, search, clientName);
  const closeMenu = () => setMenu(null);
  useEffect(() => {
    if (!menu) return;
    const onScroll = () => setMenu(null);
    window.addEventListener("scroll", onScroll, true);
    return () => window.removeEventListener("scroll", onScroll, true);
  }, [menu]);
  const invalidate = () => queryClient.invalidateQueries({ queryKey: listKey });

  const issue = useMutation({
    mutationFn: (id: string) => api.avize.issue(companyId, id),
    onSuccess: () => {
      void invalidate();
      notify.success(t("avize.notify.issued"));
    },
    onError: (e) => notify.error(`${t("avize.notify.issueError")} ${errorText(e)}`),
    onSettled: closeMenu,
  });

  const print = async (id: string) => {
    closeMenu();
    try {
      const detail = await queryClient.fetchQuery({
        queryKey: ["avize", "detail", id],
        queryFn: async () => (await api.avize.get(companyId, id)) as AvizWithLines,
        staleTime: 30_000,
      });
      setPrinting(detail);
    } catch (e) {
      notify.error(errorText(e));
    }
  };

  const act = (row: Aviz, action: MenuAction) => {
    if (action === "issue") issue.mutate(row.id);
    else if (action === "convertToInvoice") {
      setConverting(row);
      closeMenu();
    } else void print(row.id);
  };
  const menuRow = menu ? rows.find((r) => r.id === menu.id) : undefined;

  return (
    <div className={`p-6 gap-4 flex flex-col ${printing ? "print:hidden" : ""}`} data-testid="avize-page">
      <ListHead title={t("avize.title")} subtitle={<ListSubtitle testId="avize-subtitle" text={t("avize.sub")} companyName={companyName} />}>
        <button type="button" className="btn primary" onClick={() => setCreating(true)}>
          <Icon name="plus" size={14} /> {t("avize.head.new")}
        </button>
      </ListHead>
      <div className="card p-0">
        <Toolbar>
          <Tabs<Tab>
            label={t("avize.tabs.label")}
            value={tab}
            onChange={setTab}
            options={TABS.map((value) => ({
              value,
              label: <CountLabel text={t(`avize.tabs.${value === "facturate" ? "invoiced" : value}`)} count={counts[value]} />,
            }))}
          />
          <SearchInput value={search} onChange={setSearch} label={t("avize.search")} width={240} />
        </Toolbar>
        {list.isPending ? (
          <p className="p-4 m-0 text-(--text-dim) text-[13px]">{t("avize.states.loading")}</p>
        ) : list.isError ? (
          <div className="p-3">
            <QueryErrorPanel error={list.error} label={t("avize.states.errorLabel")} />
          </div>
        ) : (
          <div className="overflow-x-auto">
            <table className="w-full border-collapse text-[13px]" data-testid="avize-table">
              <thead>
                <tr className="text-left text-(--text-dim) text-[12px]">
                  <th className="px-3 py-2 w-[150px]">{t("avize.table.number")}</th>
                  <th className="px-3 py-2 w-[130px]">{t("avize.table.date")}</th>
                  <th className="px-3 py-2">{t("avize.table.contact")}</th>
                  <th className="px-3 py-2 w-[150px] text-right">{t("avize.table.total")}</th>
                  <th className="px-3 py-2 w-[120px]">{t("avize.table.status")}</th>
                  <th className="px-3 py-2 w-[40px]" />
                </tr>
              </thead>
              <tbody>
                {shown.length === 0 ? (
                  <tr>
                    <td colSpan={6} className="p-8 text-center" data-testid="avize-empty">
                      <div className="gap-1 flex flex-col items-center text-(--text-dim)">
                        <Icon name="truck" size={22} />
                        <b className="text-(--text)">{t("avize.states.emptyNone")}</b>
                        <span>{t("avize.states.emptyHint")}</span>
                      </div>
                    </td>
                  </tr>
                ) : (
                  shown.map((row) => (
                    <tr key={row.id} className="border-t border-t-(--border)" data-testid="aviz-row">
                      <td className="px-3 py-2 mono">{displayNumber(row)}</td>
                      <td className="px-3 py-2 whitespace-nowrap">{shortDate(row.avizDate)}</td>
                      <td className="px-3 py-2">{clientName(row.contactId)}</td>
                      <td className="px-3 py-2 text-right mono whitespace-nowrap">{totalText(row.totalAmount, row.currency)}</td>
                      <td className="px-3 py-2" data-testid="aviz-status">
                        <Chip kind={statusChip(row.status)}>{t(`avize.status.${row.status}`, { defaultValue: row.status })}</Chip>
                      </td>
                      <td className="px-1 py-1">
                        <button
                          type="button"
                          className="icon-btn small"
                          aria-label={t("avize.actions.menu")}
                          title={t("avize.actions.menu")}
                          onClick={(e) => {
                            e.stopPropagation();
                            const r = e.currentTarget.getBoundingClientRect();
                            setMenu({ id: row.id, right: window.innerWidth - r.right, top: r.bottom + 4 });
                          }}
                        >
                          <Icon name="dots" size={15} />
                        </button>
                      </td>
                    </tr>
                  ))
                )}
              </tbody>
            </table>
          </div>
        )}
      </div>
      {menu && menuRow && (
        <>
          <div className="inset-0 fixed z-40" onMouseDown={closeMenu} />
          <div
            role="menu"
            aria-label={t("avize.actions.menu")}
            data-testid="avize-menu"
            className="card p-1.5 gap-0.5 fixed z-41 w-[220px] flex flex-col [box-shadow:var(--shadow-pop)]"
            style={{ right: menu.right, top: menu.top }}
          >
            {menuActions(menuRow.status).map((action) => (
              <MenuItem key={action} onClick={() => act(menuRow, action)}>
                {t(`avize.actions.${action}`)}
              </MenuItem>
            ))}
          </div>
        </>
      )}
      {creating && <AvizForm companyId={companyId} contacts={contacts.data ?? []} onClose={() => setCreating(false)} />}
      {converting && (
        <ConvertDialog
          companyId={companyId}
          note={converting}
          onClose={() => setConverting(null)}
          onDone={() => {
            void invalidate();
            void queryClient.invalidateQueries({ queryKey: ["invoices"] });
            setConverting(null);
            notify.success(t("avize.notify.converted"));
            void navigate({ to: "/invoices" });
          }}
        />
      )}
      {printing && (
        <AvizPrint detail={printing} companyName={companyName} clientName={clientName(printing.aviz.contactId)} onClose={() => setPrinting(null)} />
      )}
    </div>
  );
}

/** The choice of the invoice that covers an issued note: the client's validated invoices in its currency. */
function ConvertDialog(props: { companyId: string; note: Aviz; onClose: () => void; onDone: () => void }) {
  const { t } = useTranslation();
  const { note } = props;
  const [invoiceId, setInvoiceId] = useState("");
  const invoices = useQuery({
    queryKey: ["invoices", "aviz-link", props.companyId],
    queryFn: () => api.invoices.list({ companyId: props.companyId, statuses: ["VALIDATED"], page: { offset: 0, limit: 500 } }),
    staleTime: 30_000,
  });
  const choices = linkableInvoices<Invoice>(invoices.data?.items ?? [], note);
  const convert = useMutation({
    mutationFn: () => api.avize.convertToInvoice(props.companyId, note.id, invoiceId),
    onSuccess: props.onDone,
    onError: (e) => notify.error(`${t("avize.notify.convertError")} ${errorText(e)}`),
  });
  const navigate = useNavigate();
  const queryClient = useQueryClient();
  // The invoice made from the note's lines: a draft linked to the note, opened to be checked and sent.
  const invoiceNote = useMutation({
    mutationFn: () => api.avize.invoiceFromAviz(props.companyId, note.id) as Promise<Invoice>,
    onSuccess: (invoice) => {
      void queryClient.invalidateQueries({ queryKey: ["invoices"] });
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
