import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Link, useNavigate } from "@tanstack/react-router";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { saveTextFile } from "../../lib/shell";
import { formatDateTime } from "../../lib/format";
import { queryKeys } from "../../lib/queryKeys";
import { useAppStore, type Density, type Theme } from "../../lib/store";
import { AppInfoCard } from "../AppInfoCard";
import { Card, Chip, SettingsRow, Switch, Tabs, dimText, tableClass, tdClass, thClass } from "../../components/parts";
import {
  invoiceNumbers,
  notificationPreferenceKinds,
  preferenceOf,
  PREFERENCE_VALUES,
  toggledQuietHours,
} from "../settings/settingsLogic";
import { AccountMappingCard } from "../settings/AccountMappingCard";
import { AnafConnectionCard } from "../settings/AnafConnectionCard";
import { ProductGroupsCard } from "../settings/ProductGroupsCard";
import { PeriodLocksCard } from "../settings/PeriodLocksCard";
import { InvoiceTemplateCard } from "../settings/InvoiceTemplateCard";
import type { Company } from "../../lib/api/types";

/** A stored setting; a failed read counts as missing, so the control shows its default. */
function useSetting(key: string) {
  return useQuery({
    queryKey: queryKeys.settings.get(key),
    queryFn: () => api.settings.get(key),
    retry: false,
  });
}

function useWriteSetting() {
  const queryClient = useQueryClient();
  return (key: string, value: string) =>
    api.settings.set(key, value).then(
      () => queryClient.invalidateQueries({ queryKey: queryKeys.settings.get(key) }),
      () => {
        // A refused write shows nothing; the control keeps showing the stored value.
      },
    );
}

export function SettingsPage() {
  const { t } = useTranslation();
  const activeCompanyId = useAppStore((s) => s.activeCompanyId);
  const companies = useQuery({ queryKey: queryKeys.companies.list(), queryFn: () => api.companies.list() });
  const info = useQuery({ queryKey: queryKeys.appInfo, queryFn: () => api.system.appInfo() });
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
          <ActivityCard companyId={active?.id ?? null} />
        </Column>
        <Column>
          <InvoiceTemplateCard company={active} />
          <AppearanceCard />
          <NotificationsCard />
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
            {active.spvEnabled ? (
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

function VatRatesCard() {
  const { t } = useTranslation();
  return (
    <Card
      title={t("settingsPage.vat.title")}
      testId="vat-card"
      extra={
        <Link to="/vat-rates" className="text-[12px]">
          {t("settingsPage.vat.catalog")}
        </Link>
      }
    >
      <table className={tableClass}>
        <thead>
          <tr>
            {["period", "standard", "reduced", "reduced2", "status"].map((key) => (
              <th key={key} className={thClass}>
                {t(`settingsPage.vat.${key}`)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody className="mono">
          <tr>
            <td className={tdClass}>{t("settingsPage.vat.until")}</td>
            <td className={tdClass}>19%</td>
            <td className={tdClass}>9%</td>
            <td className={tdClass}>5%</td>
            <td className={tdClass}>
              <Chip kind="sent">{t("settingsPage.vat.historic")}</Chip>
            </td>
          </tr>
          <tr>
            <td className={tdClass}>{t("settingsPage.vat.from")}</td>
            <td className={tdClass}>
              <strong>21%</strong>
            </td>
            <td className={tdClass}>
              <strong>11%</strong>
            </td>
            <td className={tdClass}>—</td>
            <td className={tdClass}>
              <Chip kind="paid">
                <Icon name="check" size={12} /> {t("settingsPage.vat.inForce")}
              </Chip>
            </td>
          </tr>
        </tbody>
      </table>
      <p className="mx-0 mt-2 mb-0 text-(--text-dim) text-[12px]">{t("settingsPage.vat.note")}</p>
    </Card>
  );
}

function ActivityCard({ companyId }: { companyId: string | null }) {
  const { t } = useTranslation();
  const log = useQuery({
    queryKey: [...queryKeys.system.activityLog, companyId],
    queryFn: () => api.system.getActivityLog(companyId!),
    enabled: companyId !== null,
    refetchInterval: 30_000,
  });
  const entries = companyId === null ? [] : (log.data ?? []);
  const exportCsv = async () => {
    if (companyId === null) return;
    try {
      const saved = await saveTextFile(() => api.system.exportActivityLogCsv(companyId), {
        defaultName: "jurnal-activitate.csv",
        filterName: "CSV",
        extension: "csv",
      });
      if (saved !== null) notify.success(t("settingsPage.activity.saved", { path: saved }));
    } catch (error) {
      notify.error(errorText(error, t("settingsPage.activity.exportFailed")));
    }
  };
  return (
    <Card
      title={t("settingsPage.activity.title")}
      testId="activity-card"
      extra={
        <button type="button" className="btn" onClick={() => void exportCsv()} data-testid="activity-export">
          <Icon name="dl" size={14} /> {t("settingsPage.activity.export")}
        </button>
      }
    >
      {entries.length === 0 ? (
        <p className={`${dimText} p-4 text-center`}>{t("settingsPage.activity.empty")}</p>
      ) : (
        <table className={tableClass}>
          <thead>
            <tr>
              <th className={`${thClass} w-[150px]`}>{t("settingsPage.activity.time")}</th>
              <th className={thClass}>{t("settingsPage.activity.task")}</th>
              <th className={thClass}>{t("settingsPage.activity.result")}</th>
            </tr>
          </thead>
          <tbody>
            {entries.slice(0, 20).map((entry) => (
              <tr key={entry.id}>
                <td className={`mono ${tdClass}`}>
                  {formatDateTime(entry.createdAt)}
                </td>
                <td className={tdClass}>{entry.entityId ? entry.entityId : "—"}</td>
                <td className={tdClass}>{entry.metadata ? entry.metadata : "—"}</td>
              </tr>
            ))}
          </tbody>
        </table>
      )}
    </Card>
  );
}

function AppearanceCard() {
  const { t } = useTranslation();
  const theme = useAppStore((s) => s.theme);
  const density = useAppStore((s) => s.density ?? "comfortable");
  const setTheme = useAppStore((s) => s.setTheme);
  const setDensity = useAppStore((s) => s.setDensity);
  return (
    <Card title={t("settingsPage.appearance.title")} testId="appearance-card">
      <SettingsRow title={t("settingsPage.appearance.theme")} description={t("settingsPage.appearance.themeDesc")}>
        <Tabs<Theme>
          label={t("settingsPage.appearance.theme")}
          value={theme}
          options={(["light", "dark", "system"] as const).map((v) => ({ value: v, label: t(`settingsPage.appearance.${v}`) }))}
          onChange={setTheme}
        />
      </SettingsRow>
      <SettingsRow title={t("settingsPage.appearance.density")} description={t("settingsPage.appearance.densityDesc")}>
        <Tabs<Density>
          label={t("settingsPage.appearance.density")}
          value={density}
          options={(["compact", "comfortable", "relaxed"] as const).map((v) => ({ value: v, label: t(`settingsPage.appearance.${v}`) }))}
          onChange={setDensity}
        />
      </SettingsRow>
    </Card>
  );
}

function PreferenceRow({ kind }: { kind: (typeof notificationPreferenceKinds)[number] }) {
  const { t } = useTranslation();
  const key = `notif_pref_${kind}`;
  const stored = useSetting(key);
  const write = useWriteSetting();
  const title = t(`settingsPage.notifications.kinds.${kind}`);
  return (
    <SettingsRow title={title}>
      <select
        className="input w-[170px]"
        aria-label={title}
        data-testid={`pref-${kind}`}
        value={preferenceOf(stored.data)}
        onChange={(e) => void write(key, e.target.value)}
      >
        {PREFERENCE_VALUES.map((value) => (
          <option key={value} value={value}>
            {t(`settingsPage.notifications.${value}`)}
          </option>
        ))}
      </select>
    </SettingsRow>
  );
}

function NotificationsCard() {
  const { t } = useTranslation();
  const quiet = useSetting("quiet_hours");
  const write = useWriteSetting();
  return (
    <Card title={t("settingsPage.notifications.title")} testId="notif-card">
      {notificationPreferenceKinds.map((kind) => (
        <PreferenceRow key={kind} kind={kind} />
      ))}
      <SettingsRow title={t("settingsPage.notifications.quietHours")} description={t("settingsPage.notifications.quietHoursDesc")}>
        <Switch
          on={quiet.data === "1"}
          label={t("settingsPage.notifications.quietHours")}
          onToggle={() => void write("quiet_hours", toggledQuietHours(quiet.data))}
        />
      </SettingsRow>
    </Card>
  );
}

function SystemCard() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const autostart = useQuery({
    queryKey: queryKeys.system.autostart,
    queryFn: () => api.system.getAutostart(),
    staleTime: Infinity,
    retry: false,
  });
  const on = autostart.data === true;
  async function toggle() {
    try {
      await api.system.setAutostart(!on);
      await queryClient.invalidateQueries({ queryKey: queryKeys.system.autostart });
    } catch (error) {
      notify.error(errorText(error, t("settingsPage.system.autostartError")));
    }
  }
  return (
    <Card title={t("settingsPage.system.title")} testId="system-card">
      <SettingsRow title={t("settingsPage.system.autostart")} description={t("settingsPage.system.autostartDesc")}>
        <Switch on={on} label={t("settingsPage.system.autostart")} onToggle={() => void toggle()} />
      </SettingsRow>
    </Card>
  );
}
