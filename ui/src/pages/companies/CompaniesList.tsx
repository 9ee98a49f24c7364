// The companies list (/companies): search, SPV tabs, the active company, deletion, and the
// ceiling monitoring of the active company.

import { useNavigate } from "@tanstack/react-router";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton, RefreshButton, Toolbar } from "../../components/ListParts";
import { api } from "../../lib/api";
import { notify } from "../../lib/invoke";
import { useFailureText } from "../../lib/failureText";
import { useCompanies, useCompaniesRefresh } from "../../lib/queries/companies";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { Tabs, tdClass } from "../../components/parts";
import { DeleteButton, DirectoryTable, PageHead, Pill, RegimeChip, SearchBox, TabLabel } from "../../components/DirectoryParts";
import { InitialsBadge } from "../../components/Badges";
import { companyColour, companyInitials } from "../../lib/companyAvatar";
import { useAnafConnected } from "../../lib/queries/settings";
import { filterCompanies, hasSpv, type SpvTab } from "./companyRules";
import type { Company } from "../../lib/api/types";
import { CeilingMonitor } from "./CeilingMonitor";

export function CompaniesList() {
  const { t } = useTranslation();
  const failureText = useFailureText();
  const navigate = useNavigate();
  const refreshCompanies = useCompaniesRefresh();
  const activeCompanyId = useAppStore((s) => s.activeCompanyId);
  const setActiveCompanyId = useAppStore((s) => s.setActiveCompanyId);
  const [search, setSearch] = useState("");
  const [tab, setTab] = useState<SpvTab>("all");
  const companies = useCompanies();

  const list = companies.data ?? [];
  // Signed in to ANAF: the company sends through SPV even where its stored flag lags behind.
  const connected = useAnafConnected(list.map((c) => c.id));
  const shown = filterCompanies(list, search, tab, connected);
  const active = list.find((c) => c.id === activeCompanyId) ?? null;
  const withSpv = list.filter((c) => hasSpv(c, connected)).length;

  async function onDelete(company: Company) {
    const ok = await confirmAction(t("companies.confirm.delete", { name: company.legalName }), {
      title: t("companies.confirm.deleteTitle"),
      kind: "warning",
    }).catch(() => false);
    if (!ok) return;
    try {
      await api.companies.delete(company.id);
      if (useAppStore.getState().activeCompanyId === company.id) setActiveCompanyId(null);
      await refreshCompanies();
    } catch (error) {
      notify.error(failureText(error, t("companies.notify.deleteError")));
    }
  }

  return (
    <section className="page" data-testid="companies-page">
      <PageHead
        title={t("companies.title")}
        sub={companies.data ? t("companies.head.managed", { count: list.length }) : undefined}
        actions={
          <button type="button" className="btn primary" onClick={() => void navigate({ to: "/companies/new" })}>
            <Icon name="plus" />
            {t("companies.head.add")}
          </button>
        }
      />
      <div className="card p-0 overflow-hidden">
        <Toolbar roomy>
          <h3 className="m-0 text-[14px] font-semibold">{t("companies.toolbar.title")}</h3>
          <Tabs
            value={tab}
            onChange={setTab}
            options={[
              { value: "all", label: <TabLabel text={t("companies.tabs.all")} count={list.length} /> },
              { value: "yes", label: <TabLabel text={t("companies.tabs.withSpv")} count={withSpv} /> },
              { value: "no", label: <TabLabel text={t("companies.tabs.withoutSpv")} count={list.length - withSpv} /> },
            ]}
          />
          <span className="flex-1" />
          <SearchBox value={search} onChange={setSearch} placeholder={t("companies.toolbar.searchPlaceholder")} />
          <RefreshButton label={t("companies.toolbar.refresh")} onClick={() => void companies.refetch()} />
        </Toolbar>
        <DirectoryTable
          query={companies}
          loading={t("companies.loading")}
          errorLabel={t("companies.errorLabel")}
          empty={list.length === 0 ? t("companies.empty.none") : shown.length === 0 ? t("companies.empty.filtered") : null}
          emptyTestId="companies-empty"
          columns={[
            { label: t("companies.table.cui"), nowrap: true },
            { label: t("companies.table.name") },
            { label: t("companies.table.city"), nowrap: true },
            { label: t("companies.table.county"), nowrap: true },
            { label: t("companies.table.spv"), center: true, nowrap: true },
            { label: t("companies.table.series"), nowrap: true },
            { label: t("companies.table.regCom"), nowrap: true },
            { label: t("companies.table.active"), nowrap: true },
          ]}
        >
          {shown.map((c) => {
            const isActive = c.id === activeCompanyId;
            return (
              <tr
                key={c.id}
                data-testid="company-row"
                data-name={c.legalName}
                onClick={() => void navigate({ to: "/companies/$id", params: { id: c.id } })}
                className={`cursor-pointer ${isActive ? "bg-(--bg-table-header)" : ""}`}
              >
                <td className={`mono ${tdClass}`}>
                  {c.cui}
                </td>
                <td className={tdClass}>
                  {/* The tax regime's chip goes under the name when the table is narrow. */}
                  <span className="gap-x-2.5 gap-y-1 inline-flex items-center flex-wrap">
                    <InitialsBadge text={companyInitials(c.legalName)} radius={14} fontSize={11} background={companyColour(c.cui)} color="#fff" />
                    <span className={isActive ? "font-[650]" : "font-medium"}>{c.legalName}</span>
                    {c.tradeName && <span className="dim">({c.tradeName})</span>}
                    <RegimeChip regime={c.taxRegime} />
                  </span>
                </td>
                {/* A town's name, a registry number and the status read on one line; the name
                    of the company is the column that wraps at a laptop's width. */}
                <td className={`${tdClass} whitespace-nowrap`}>{c.city}</td>
                <td className={tdClass}>{c.county}</td>
                <td className={`${tdClass} text-center`}>{hasSpv(c, connected) ? "✓" : "—"}</td>
                <td className={`mono ${tdClass}`}>
                  {c.invoiceSeries}
                </td>
                <td className={`mono ${tdClass} whitespace-nowrap`}>
                  {c.registryNumber || "—"}
                </td>
                <td className={`${tdClass} whitespace-nowrap`}>
                  {isActive ? (
                    <Pill tone="ok" icon="checkC" testId="active-chip">
                      {t("companies.status.active")}
                    </Pill>
                  ) : (
                    <span className="dim" data-testid="not-selected">{t("companies.status.notSelected")}</span>
                  )}
                </td>
                <td className={`${tdClass} text-right whitespace-nowrap`} onClick={(e) => e.stopPropagation()}>
                  {!isActive && (
                    <IconButton small label={t("companies.actions.setActive")} onClick={() => setActiveCompanyId(c.id)}>
                      <Icon name="check" />
                    </IconButton>
                  )}
                  <IconButton small label={t("companies.actions.edit")} onClick={() => void navigate({ to: "/companies/$id/edit", params: { id: c.id } })}>
                    <Icon name="pen" />
                  </IconButton>
                  <DeleteButton label={t("companies.actions.delete")} onClick={() => void onDelete(c)} />
                </td>
              </tr>
            );
          })}
        </DirectoryTable>
      </div>
      {active && <CeilingMonitor company={active} />}
    </section>
  );
}
