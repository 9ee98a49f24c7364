// The partners page (/contacts): the customers and suppliers of the active company.

import { useSearch } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { ContactPicker } from "../../components/ContactPicker";
import { CsvImportModal } from "../../components/CsvImportModal";
import { Icon } from "../../components/Icon";
import { IconButton, MessagePage, PageButtons, RefreshButton, Toolbar } from "../../components/ListParts";
import { api } from "../../lib/api";
import { notify } from "../../lib/invoke";
import { useContacts, useContactsRefresh } from "../../lib/queries/contacts";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { Tabs, tdClass } from "../../components/parts";
import { available } from "../../lib/later";
import { DeleteButton, DirectoryTable, PageHead, Pill, SearchBox, TabLabel } from "../../components/DirectoryParts";
import { InitialsBadge, LaterHint } from "../../components/Badges";
import { useFailureText } from "../../lib/failureText";
import { ImportWizard } from "./ImportWizard";
import { ContactFormDialog } from "./ContactForm";
import { contactInitials, filterContacts, pager, tabCounts, type ContactTab, type Pager } from "./contactRules";
import type { Contact } from "../../lib/api/types";
import { useCompanies } from "../../lib/queries/companies";

type FormState = { mode: "closed" } | { mode: "create" } | { mode: "edit"; contact: Contact };

const DASH = "—";
const pageButtonClass = (active: boolean) =>
  `px-2 py-0 h-[26px] min-w-[26px] justify-center text-[12px]${active ? " border-(--accent) bg-(--accent) text-(--on-accent)" : ""}`;
const or = (value: string | null | undefined) => (value && value !== "" ? value : DASH);

export function ContactsList() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) {
    return (
      <MessagePage testId="contacts-page" title={t("contacts.title")}>
        <div className="card gap-2.5 flex items-center">
          <Icon name="building" />
          <p className="dim text-[13px]">
            {t("contacts.selectCompany")}
          </p>
        </div>
      </MessagePage>
    );
  }
  return <CompanyContacts key={companyId} companyId={companyId} />;
}

function CompanyContacts({ companyId }: { companyId: string }) {
  const { t, i18n } = useTranslation();
  const failureText = useFailureText();
  const refreshContacts = useContactsRefresh();
  // The palette opens the list on a partner with its name as the search.
  const asked = (useSearch({ strict: false }) as { q?: string }).q;
  const [search, setSearch] = useState(asked ?? "");
  useEffect(() => {
    if (asked !== undefined) setSearch(asked);
  }, [asked]);
  const [tab, setTab] = useState<ContactTab>("all");
  const [page, setPage] = useState(1);
  const [form, setForm] = useState<FormState>({ mode: "closed" });
  const [importing, setImporting] = useState(false);
  const [wizard, setWizard] = useState(false);
  const filter = { companyId };
  const contacts = useContacts(filter);
  const companies = useCompanies();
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
      await refreshContacts();
    } catch (error) {
      notify.error(failureText(error, t("contacts.notify.deleteError")));
    }
  }

  const csvReady = available("import_contacts_csv");
  const wizardReady = available("import_wave_c_commit");

  return (
    <section className="page" data-testid="contacts-page">
      {importing && (
        <CsvImportModal
          type="contacts"
          companyId={companyId}
          onClose={() => setImporting(false)}
          onSuccess={() => {
            void refreshContacts();
            setImporting(false);
          }}
        />
      )}
      {wizard && companyId && (
        <ImportWizard
          companyId={companyId}
          onClose={() => setWizard(false)}
          onSuccess={() => void refreshContacts()}
        />
      )}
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
            <RefreshButton label={t("contacts.refresh")} onClick={() => void contacts.refetch()} />
            <button
              type="button"
              className="btn"
              disabled={!csvReady}
              title={csvReady ? undefined : t("contacts.later.importCsv")}
              onClick={() => setImporting(true)}
            >
              <Icon name="docUp" />
              {t("contacts.importCsv")}
            </button>
            <button
              type="button"
              className="btn"
              disabled={!wizardReady}
              title={wizardReady ? undefined : t("contacts.later.importWizard")}
              onClick={() => setWizard(true)}
            >
              <Icon name="docUp" />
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
        <div className="-mt-2 flex justify-end">
          <LaterHint>{t("contacts.later.note")}</LaterHint>
        </div>
      )}
      <div className="card p-0 overflow-hidden">
        <Toolbar roomy>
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
          <span className="flex-1" />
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
        </Toolbar>
        <DirectoryTable
          query={contacts}
          loading={t("contacts.loading")}
          errorLabel={t("contacts.errorLabel")}
          empty={shown.length > 0 ? null : list.length === 0 ? t("contacts.emptyNone") : t("contacts.emptyFiltered")}
          emptyPadding={28}
          emptyTestId="contacts-empty"
          columns={[
            { label: t("contacts.table.cui") },
            { label: t("contacts.table.name") },
            { label: t("contacts.table.type") },
            { label: t("contacts.table.city") },
            { label: t("contacts.table.county") },
            { label: t("contacts.table.vat"), center: true },
            { label: t("contacts.table.email") },
          ]}
          after={<ContactsPager pager={p} total={grouping.format(shown.length)} onPage={setPage} />}
        >
          {rows.map((c) => (
            <tr key={c.id} data-testid="contact-row" data-name={c.legalName}>
              <td className={`mono ${tdClass}`}>
                {or(c.cui)}
              </td>
              <td className={tdClass}>
                <span className="gap-2.5 inline-flex items-center">
                  <InitialsBadge text={contactInitials(c.legalName)} radius={7} fontSize={11} background="var(--fill)" color="var(--text-muted)" />
                  <span className="font-medium">{c.legalName}</span>
                  {c.isIndividual && <Pill tone="accent">{t("contacts.individualChip")}</Pill>}
                </span>
              </td>
              <td className={tdClass}>
                {c.contactType === "SUPPLIER"
                  ? t("contacts.type.supplier")
                  : c.contactType === "BOTH"
                    ? t("contacts.type.both")
                    : t("contacts.type.customer")}
              </td>
              <td className={tdClass}>{or(c.city)}</td>
              <td className={tdClass}>{or(c.county)}</td>
              <td className={`${tdClass} text-center`}>{c.vatPayer ? "✓" : DASH}</td>
              <td className={tdClass}>{or(c.email)}</td>
              <td className={`${tdClass} text-right whitespace-nowrap`}>
                <IconButton small label={t("contacts.actions.edit")} onClick={() => setForm({ mode: "edit", contact: c })}>
                  <Icon name="pen" />
                </IconButton>
                <DeleteButton label={t("contacts.actions.delete")} onClick={() => void onDelete(c)} />
              </td>
            </tr>
          ))}
        </DirectoryTable>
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

function ContactsPager({ pager: p, total, onPage }: { pager: Pager; total: string; onPage: (page: number) => void }) {
  const { t } = useTranslation();
  return (
    <div
      data-testid="contacts-pager"
      className="px-4 py-2.5 gap-2 border-t border-t-(--border) flex items-center text-[12.5px]"
    >
      <span className="dim flex-1">
        {t("contacts.pager.showing")}{" "}
        <b className="text-(--text)">
          {p.first}–{p.last}
        </b>{" "}
        {t("contacts.pager.of")} <b className="text-(--text)">{total}</b> {t("contacts.pager.items")}
      </span>
      <PageButtons
        current={p.current}
        pages={p.pages}
        buttons={p.buttons}
        onPage={onPage}
        prevLabel={t("contacts.pager.prev")}
        nextLabel={t("contacts.pager.next")}
        buttonClass={pageButtonClass}
      />
    </div>
  );
}
