// The cards of the settings page below the company: VAT rates, activity, appearance, notifications,
// system.

import { Link } from "@tanstack/react-router";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { saveTextFile } from "../../lib/shell";
import { formatDateTime } from "../../lib/format";
import { useAppStore, type Density, type Theme } from "../../lib/store";
import { DataTable } from "../../components/kit";
import { Card, Chip, SettingsRow, Switch, Tabs, dimText } from "../../components/parts";
import { notificationPreferenceKinds, preferenceOf, PREFERENCE_VALUES, toggledQuietHours } from "./settingsLogic";
import { useSetting, useWriteSetting } from "./useSettings";
import { useActivityLog, useAutostart, useSettingsRefresh } from "../../lib/queries/settings";

export function VatRatesCard() {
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
      <DataTable
        rows={[
          { period: t("settingsPage.vat.until"), standard: "19%", reduced: "9%", reduced2: "5%", status: <Chip kind="sent">{t("settingsPage.vat.historic")}</Chip> },
          {
            period: t("settingsPage.vat.from"),
            standard: <strong>21%</strong>,
            reduced: <strong>11%</strong>,
            reduced2: "—",
            status: (
              <Chip kind="paid">
                <Icon name="check" size={12} /> {t("settingsPage.vat.inForce")}
              </Chip>
            ),
          },
        ]}
        columns={(["period", "standard", "reduced", "reduced2", "status"] as const).map((key) => ({
          key,
          header: t(`settingsPage.vat.${key}`),
          className: "mono",
          cell: (row: Record<typeof key, ReactNode>) => row[key],
        }))}
        rowKey={(_row, i) => String(i)}
      />
      <p className="mx-0 mt-2 mb-0 text-(--text-dim) text-[12px]">{t("settingsPage.vat.note")}</p>
    </Card>
  );
}

export function ActivityCard({ companyId }: { companyId: string | null }) {
  const { t } = useTranslation();
  const log = useActivityLog(companyId, { refetchInterval: 30_000 });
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
        <DataTable
          rows={entries.slice(0, 20)}
          columns={[
            { key: "time", header: t("settingsPage.activity.time"), headClassName: "w-[150px]", className: "mono", cell: (entry) => formatDateTime(entry.createdAt) },
            { key: "task", header: t("settingsPage.activity.task"), cell: (entry) => entry.task || "—" },
            { key: "result", header: t("settingsPage.activity.result"), cell: (entry) => entry.result || "—" },
          ]}
          rowKey={(entry) => entry.id}
        />
      )}
    </Card>
  );
}

export function AppearanceCard() {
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

export function PreferenceRow({ kind }: { kind: (typeof notificationPreferenceKinds)[number] }) {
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

export function NotificationsCard() {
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

export function SystemCard() {
  const { t } = useTranslation();
  const refreshSettings = useSettingsRefresh();
  const autostart = useAutostart();
  const on = autostart.data === true;
  async function toggle() {
    try {
      await api.system.setAutostart(!on);
      await refreshSettings.autostart();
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
