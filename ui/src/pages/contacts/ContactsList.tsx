// The partners page (/contacts): the customers and suppliers of the active company.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Trash2 } from "lucide-react";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { ContactPicker } from "../../components/ContactPicker";
import { Icon } from "../../components/Icon";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { api } from "../../lib/api";
import { notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { Tabs, tableStyle, tdStyle, thStyle } from "../parts";
import { available } from "../companies/available";
import { LaterHint, PageHead, Pill, SearchBox, TabLabel } from "../companies/bits";
import { useFailureText } from "../companies/failure";
import { ContactFormDialog } from "./ContactForm";
import { contactInitials, filterContacts, pager, tabCounts, type Contact, type ContactTab } from "./contactRules";

type CompanyName = { id: string; legalName?: string | null };
type FormState = { mode: "closed" } | { mode: "create" } | { mode: "edit"; contact: Contact };

const DASH = "—";
const or = (value: string | null | undefined) => (value && value !== "" ? value : DASH);

export function ContactsList() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) {
    return (
      <section className="page" data-testid="contacts-page">
        <h2 className="page-title">{t("contacts.title")}</h2>
        <div className="card" style={{ display: "flex", gap: 10, alignItems: "center" }}>
          <Icon name="building" />
          <p className="dim" style={{ fontSize: 13 }}>
            {t("contacts.selectCompany")}
          </p>
        </div>
      </section>
    );
  }
  return <CompanyContacts key={companyId} companyId={companyId} />;
}

function CompanyContacts({ companyId }: { companyId: string }) {
  const { t, i18n } = useTranslation();
  const failureText = useFailureText();
  const queryClient = useQueryClient();
  const [search, setSearch] = useState("");
  const [tab, setTab] = useState<ContactTab>("all");
  const [page, setPage] = useState(1);
  const [form, setForm] = useState<FormState>({ mode: "closed" });
  const filter = { companyId };
  const contacts = useQuery({ queryKey: queryKeys.contacts.list(filter), queryFn: () => api.contacts.list<Contact[]>(filter) });
  const companies = useQuery({ queryKey: queryKeys.companies.list(), queryFn: () => api.companies.list<CompanyName[]>() });
  const companyName = companies.data?.find((c) => c.id === companyId)?.legalName;

  const list = contacts.data ?? [];
  const counts = tabCounts(list);
  const shown = filterContacts(list, search, tab);
  const p = pager(shown.length, page);
  const rows = shown.slice(p.from, p.to);
  const grouping = new Intl.NumberFormat(i18n.language.startsWith("en") ? "en-US" : "ro-RO");

  async function onDelete(contact: Contact) {
    const ok = await confirmAction(t("contacts.confirm.delete", { name: contact.legalName }), {
      title: t("contacts.confirm.deleteTitle"),
      kind: "warning",
    }).catch(() => false);
    if (!ok) return;
    try {
      await api.contacts.delete(contact.id, companyId);
      await queryClient.invalidateQueries({ queryKey: queryKeys.contacts.all });
    } catch (error) {
      notify.error(failureText(error, t("contacts.notify.deleteError")));
    }
  }

  const csvReady = available("import_contacts_csv");
  const wizardReady = available("import_wave_c_commit");

  return (
    <section className="page" data-testid="contacts-page">
      <PageHead
        title={t("contacts.title")}
        sub={
          contacts.data ? (
            <span data-testid="contacts-count">
              {t("contacts.count", { count: list.length })}
              {companyName ? ` · ${companyName}` : ""}
            </span>
          ) : undefined
        }
        actions={
          <>
            <button
              type="button"
              className="icon-btn"
              title={t("contacts.refresh")}
              aria-label={t("contacts.refresh")}
              onClick={() => void contacts.refetch()}
            >
              <Icon name="sync" />
            </button>
            <button type="button" className="btn" disabled={!csvReady} title={csvReady ? undefined : t("contacts.later.importCsv")}>
              <Icon name="docUp" />
              {t("contacts.importCsv")}
            </button>
            <button type="button" className="btn" disabled={!wizardReady} title={wizardReady ? undefined : t("contacts.later.importWizard")}>
              <Icon name="archive" />
              {t("contacts.importWizard")}
            </button>
            <button type="button" className="btn primary" onClick={() => setForm({ mode: "create" })}>
              <Icon name="plus" />
              {t("contacts.newContact")}
            </button>
          </>
        }
      />
      {(!csvReady || !wizardReady) && (
        <div style={{ marginTop: -8, display: "flex", justifyContent: "flex-end" }}>
          <LaterHint>{t("contacts.later.note")}</LaterHint>
        </div>
      )}
      <div className="card" style={{ padding: 0, overflow: "hidden" }}>
        <div style={{ display: "flex", alignItems: "center", gap: 12, padding: "12px 16px", borderBottom: "1px solid var(--border)", flexWrap: "wrap" }}>
          <Tabs
            value={tab}
            onChange={(value) => {
              setTab(value);
              setPage(1);
            }}
            options={[
              { value: "all", label: <TabLabel text={t("contacts.tabs.all")} count={counts.all} /> },
              { value: "CUSTOMER", label: <TabLabel text={t("contacts.tabs.customers")} count={counts.CUSTOMER} /> },
              { value: "SUPPLIER", label: <TabLabel text={t("contacts.tabs.suppliers")} count={counts.SUPPLIER} /> },
              { value: "BOTH", label: <TabLabel text={t("contacts.tabs.both")} count={counts.BOTH} /> },
            ]}
          />
          <span style={{ flex: 1 }} />
          <ContactPicker
            value={null}
            companyId={companyId}
            width={260}
            inputId="contacts-quick-open"
            placeholder={t("contacts.quickOpen")}
            onChange={(contact) => {
              if (contact) setForm({ mode: "edit", contact });
            }}
          />
          <SearchBox
            value={search}
            onChange={(value) => {
              setSearch(value);
              setPage(1);
            }}
            placeholder={t("contacts.searchPlaceholder")}
          />
        </div>
        {contacts.isPending ? (
          <p className="dim" style={{ padding: 16, fontSize: 13 }}>
            {t("contacts.loading")}
          </p>
        ) : contacts.isError ? (
          <div style={{ padding: 16 }}>
            <QueryErrorPanel error={contacts.error} label={t("contacts.errorLabel")} onRetry={() => void contacts.refetch()} />
          </div>
        ) : shown.length === 0 ? (
          <p className="dim" style={{ padding: 28, fontSize: 13, textAlign: "center" }} data-testid="contacts-empty">
            {list.length === 0 ? t("contacts.emptyNone") : t("contacts.emptyFiltered")}
          </p>
        ) : (
          <>
            <div style={{ overflowX: "auto" }}>
              <table style={tableStyle}>
                <thead style={{ background: "var(--bg-table-header)" }}>
                  <tr>
                    <th style={thStyle}>{t("contacts.table.cui")}</th>
                    <th style={thStyle}>{t("contacts.table.name")}</th>
                    <th style={thStyle}>{t("contacts.table.type")}</th>
                    <th style={thStyle}>{t("contacts.table.city")}</th>
                    <th style={thStyle}>{t("contacts.table.county")}</th>
                    <th style={{ ...thStyle, textAlign: "center" }}>{t("contacts.table.vat")}</th>
                    <th style={thStyle}>{t("contacts.table.email")}</th>
                    <th style={thStyle} />
                  </tr>
                </thead>
                <tbody>
                  {rows.map((c) => (
                    <tr key={c.id} data-testid="contact-row" data-name={c.legalName}>
                      <td style={tdStyle} className="mono">
                        {or(c.cui)}
                      </td>
                      <td style={tdStyle}>
                        <span style={{ display: "inline-flex", alignItems: "center", gap: 10 }}>
                          <span
                            aria-hidden="true"
                            style={{
                              width: 28,
                              height: 28,
                              borderRadius: 7,
                              display: "inline-flex",
                              alignItems: "center",
                              justifyContent: "center",
                              fontSize: 11,
                              fontWeight: 700,
                              flexShrink: 0,
                              background: "var(--fill)",
                              color: "var(--text-muted)",
                            }}
                          >
                            {contactInitials(c.legalName)}
                          </span>
                          <span style={{ fontWeight: 500 }}>{c.legalName}</span>
                          {c.isIndividual && <Pill tone="accent">{t("contacts.individualChip")}</Pill>}
                        </span>
                      </td>
                      <td style={tdStyle}>
                        {c.contactType === "SUPPLIER"
                          ? t("contacts.type.supplier")
                          : c.contactType === "BOTH"
                            ? t("contacts.type.both")
                            : t("contacts.type.customer")}
                      </td>
                      <td style={tdStyle}>{or(c.city)}</td>
                      <td style={tdStyle}>{or(c.county)}</td>
                      <td style={{ ...tdStyle, textAlign: "center" }}>{c.vatPayer ? "✓" : DASH}</td>
                      <td style={tdStyle}>{or(c.email)}</td>
                      <td style={{ ...tdStyle, textAlign: "right", whiteSpace: "nowrap" }}>
                        <button
                          type="button"
                          className="icon-btn small"
                          title={t("contacts.actions.edit")}
                          aria-label={t("contacts.actions.edit")}
                          onClick={() => setForm({ mode: "edit", contact: c })}
                        >
                          <Icon name="pen" />
                        </button>
                        <button
                          type="button"
                          className="icon-btn small"
                          title={t("contacts.actions.delete")}
                          aria-label={t("contacts.actions.delete")}
                          style={{ color: "var(--vr-error)" }}
                          onClick={() => void onDelete(c)}
                        >
                          <Trash2 size={15} strokeWidth={1.75} aria-hidden="true" />
                        </button>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
            <div
              data-testid="contacts-pager"
              style={{ display: "flex", alignItems: "center", gap: 8, padding: "10px 16px", borderTop: "1px solid var(--border)", fontSize: 12.5 }}
            >
              <span className="dim" style={{ flex: 1 }}>
                {t("contacts.pager.showing")}{" "}
                <b style={{ color: "var(--text)" }}>
                  {p.first}–{p.last}
                </b>{" "}
                {t("contacts.pager.of")} <b style={{ color: "var(--text)" }}>{grouping.format(shown.length)}</b> {t("contacts.pager.items")}
              </span>
              <button
                type="button"
                className="icon-btn small"
                aria-label={t("contacts.pager.prev")}
                title={t("contacts.pager.prev")}
                disabled={p.current <= 1}
                onClick={() => setPage(p.current - 1)}
              >
                <Icon name="chevL" />
              </button>
              {p.buttons.map((n) => (
                <button
                  key={n}
                  type="button"
                  className="btn"
                  aria-current={n === p.current ? "page" : undefined}
                  onClick={() => setPage(n)}
                  style={{
                    height: 26,
                    minWidth: 26,
                    padding: "0 8px",
                    justifyContent: "center",
                    fontSize: 12,
                    background: n === p.current ? "var(--accent)" : undefined,
                    color: n === p.current ? "var(--on-accent)" : undefined,
                    borderColor: n === p.current ? "var(--accent)" : undefined,
                  }}
                >
                  {n}
                </button>
              ))}
              <button
                type="button"
                className="icon-btn small"
                aria-label={t("contacts.pager.next")}
                title={t("contacts.pager.next")}
                disabled={p.current >= p.pages}
                onClick={() => setPage(p.current + 1)}
              >
                <Icon name="chevR" />
              </button>
            </div>
          </>
        )}
      </div>
      {form.mode !== "closed" && (
        <ContactFormDialog
          companyId={companyId}
          contact={form.mode === "edit" ? form.contact : null}
          onClose={() => setForm({ mode: "closed" })}
        />
      )}
    </section>
  );
}
