// The settings' queries: the stored settings by key, the ANAF connection and test mode, the
// program's own state (archive size, autostart, activity log, version) and the integrations'
// answers. A screen that writes a setting makes it stale through here.

import { useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "../queryKeys";

export const settingKeys = queryKeys.settings;
export const anafKeys = {
  ...queryKeys.anaf,
  /** The declaration forms' versions the program knows; fixed for a run. */
  formVersions: ["anaf", "formVersions"] as const,
};
export const systemKeys = {
  ...queryKeys.system,
  appInfo: queryKeys.appInfo,
  activityLogOf: (companyId: string | null) => [...queryKeys.system.activityLog, companyId] as const,
};
export const integrationKeys = queryKeys.integrations;

export function useSettingsRefresh() {
  const qc = useQueryClient();
  return {
    /** One stored setting written. */
    setting: (key: string) => qc.invalidateQueries({ queryKey: settingKeys.get(key) }),
    /** Several written at once; resolves when every one is stale. */
    settings: (keys: readonly string[]) => Promise.all(keys.map((key) => qc.invalidateQueries({ queryKey: settingKeys.get(key) }))),
    /** ANAF connected or disconnected for a company. */
    anafAuth: (companyId: string) => qc.invalidateQueries({ queryKey: anafKeys.auth(companyId) }),
    /** The test-mode switch flipped. */
    testMode: () => qc.invalidateQueries({ queryKey: anafKeys.testMode }),
    /** A backup made or the archive changed: its size again. */
    archiveSize: () => qc.invalidateQueries({ queryKey: systemKeys.archiveSize }),
    autostart: () => qc.invalidateQueries({ queryKey: systemKeys.autostart }),
    /** An invoice pushed to SmartBill or reconciled: its push state. */
    smartbillPush: (invoiceId: string) => qc.invalidateQueries({ queryKey: integrationKeys.smartbillPush(invoiceId) }),
  };
}
