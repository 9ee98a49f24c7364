import { useNavigate } from "@tanstack/react-router";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { useCompanies } from "../../lib/queries/companies";
import { useAnafAuth, useAppInfo } from "../../lib/queries/settings";
import { useAppStore } from "../../lib/store";
import { AppInfoCard } from "./AppInfoCard";
import { Card, Chip, SettingsRow, dimText } from "../../components/parts";
import { invoiceNumbers } from "./settingsLogic";
import { AccountMappingCard } from "./AccountMappingCard";
import { AnafConnectionCard } from "./AnafConnectionCard";
import { ProductGroupsCard } from "./ProductGroupsCard";
import { StockSettingsCard } from "./StockSettingsCard";
import { PeriodLocksCard } from "./PeriodLocksCard";
import { PayrollConfigCard } from "./PayrollConfigCard";
import { InvoiceTemplateCard } from "./InvoiceTemplateCard";
import { SmartbillCard } from "./SmartbillCard";
import { BackupCard } from "./BackupCard";
import { DukValidatorCard } from "./DukValidatorCard";
import { GdprCard } from "./GdprCard";
import type { Company } from "../../lib/api/types";
import { VatRatesCard, ActivityCard, AppearanceCard, NotificationsCard, SystemCard } from "./SettingsCards";

export function SettingsPage() {
  const { t } = useTranslation();
  const activeCompanyId = useAppStore((s) => s.activeCompanyId);
  const companies = useCompanies();
  const info = useAppInfo();
  const active = (companies.data ?? []).find((c) => c.id === activeCompanyId) ?? null;

  return (
    <section className="page" data-testid="settings-page">
      <div className="gap-3 flex items-start">
        <div className="flex-1">
          <h2 className="page-title">{t("settingsPage.title")}</h2>
          <p className={dimText} data-testid="settings-sub">
            {active?.legalName ?? t("settingsPage.noActiveCompany")}
            {info.data && ` · ${t("settingsPage.version", { v: info.data.version })}`}
          </p>
        </div>
        {/* The page-wide save button arrives with the forms it saves (invoice template, ANAF, SmartBill);
            the cards here save each change as it is made. */}
      </div>
      <div className="gap-4 grid grid-cols-[repeat(auto-fit,minmax(360px,1fr))] [align-items:start]">
        <Column>
          <AnafConnectionCard />
          <CompanyCard companies={companies.data ?? []} active={active} />
          <VatRatesCard />
          {active && <PeriodLocksCard companyId={active.id} />}
          {active && <AccountMappingCard companyId={active.id} />}
          {active && <ProductGroupsCard companyId={active.id} />}
          {active && <StockSettingsCard companyId={active.id} />}
          {active && <PayrollConfigCard companyId={active.id} />}
          <ActivityCard companyId={active?.id ?? null} />
        </Column>
        <Column>
          <InvoiceTemplateCard company={active} />
          <SmartbillCard companyId={active?.id ?? null} />
          <DukValidatorCard />
          <AppearanceCard />
          <NotificationsCard />
          <BackupCard companyId={active?.id ?? null} />
          <GdprCard />
          <AppInfoCard />
          <SystemCard />
        </Column>
      </div>
    </section>
  );
}

function Column({ children }: { children: ReactNode }) {
  return <div className="gap-4 flex flex-col min-w-0">{children}</div>;
}

function CompanyCard({ companies, active }: { companies: Company[]; active: Company | null }) {
  // The company sends and receives through the SPV once it is connected to ANAF: the stored flag
  // alone stayed "Nu" for a company signed in and sending.
  const anafConnected = useAnafAuth(active?.id ?? null, { enabled: active !== null, staleTime: 30_000 }).data === true;
  const { t } = useTranslation();
  const navigate = useNavigate();
  const setActiveCompanyId = useAppStore((s) => s.setActiveCompanyId);
  const numbers = invoiceNumbers(active?.lastInvoiceNumber);
  return (
    <Card
      title={t("settingsPage.company.title")}
      testId="company-card"
      extra={<span className="text-[12px] text-(--text-dim)">{active?.legalName ?? t("settingsPage.company.notSelected")}</span>}
    >
      <SettingsRow title={t("settingsPage.company.working")} description={t("settingsPage.company.workingDesc")}>
        {companies.length === 0 ? (
          <span className="text-[12px] text-(--text-dim)">{t("settingsPage.company.noneConfigured")}</span>
        ) : (
          <select
            className="input w-[300px] max-w-full min-w-0"
            aria-label={t("settingsPage.company.working")}
            value={active?.id ?? ""}
            onChange={(e) => setActiveCompanyId(e.target.value === "" ? null : e.target.value)}
          >
            <option value="">{t("settingsPage.company.select")}</option>
            {companies.map((c) => (
              <option key={c.id} value={c.id}>
                {`${c.legalName ?? ""} (${c.cui ?? ""})`}
              </option>
            ))}
          </select>
        )}
        <button type="button" className="btn" onClick={() => void navigate({ to: "/companies" })}>
          {t("settingsPage.company.manage")}
        </button>
      </SettingsRow>
      {active && (
        <>
          <SettingsRow
            title={t("settingsPage.company.series")}
            mono
            description={t("settingsPage.company.seriesDesc", { series: active.invoiceSeries ?? "", last: numbers.last, next: numbers.next })}
            testId="series-row"
          >
            <button type="button" className="btn" onClick={() => void navigate({ to: "/companies/$id/edit", params: { id: active.id } })}>
              {t("settingsPage.company.edit")}
            </button>
          </SettingsRow>
          <SettingsRow title={t("settingsPage.company.cui")} description={active.cui ?? ""} mono>
            <span className="text-[12px] text-(--text-dim)">
              {active.vatPayer ? t("settingsPage.company.vatPayer") : t("settingsPage.company.nonVatPayer")}
            </span>
          </SettingsRow>
          <SettingsRow title={t("settingsPage.company.spv")} description={t("settingsPage.company.spvDesc")}>
            {active.spvEnabled || anafConnected ? (
              <Chip kind="paid">
                <Icon name="check" size={12} /> {t("settingsPage.company.yes")}
              </Chip>
            ) : (
              <Chip kind="sent">
                <Icon name="dot" size={12} /> {t("settingsPage.company.no")}
              </Chip>
            )}
          </SettingsRow>
        </>
      )}
    </Card>
  );
}
