// The settings' queries: the stored settings by key, the ANAF connection and test mode, the
// program's own state (archive size, autostart, activity log, version) and the integrations'
// answers. A screen that writes a setting makes it stale through here.

import { useQueries, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { queryKeys } from "../queryKeys";
import { api } from "../api";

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

/** The declaration forms' versions ANAF publishes against those the program knows; a failed
 *  check (no network, server away) answers none. */
export function useFormVersions() {
  return useQuery({
    queryKey: anafKeys.formVersions,
    queryFn: () => api.system.checkFormVersions().catch(() => [] as Awaited<ReturnType<typeof api.system.checkFormVersions>>),
    staleTime: 3_600_000,
  });
}

const anafTestModeQuery = { queryKey: anafKeys.testMode, queryFn: () => api.settings.get("use_anaf_test_env") };

/** The stored test-mode switch, read before a call leaves: the stored value, never the
 *  default of a setting still loading. */
export function ensureAnafTestMode(qc: QueryClient) {
  return qc.ensureQueryData(anafTestModeQuery);
}

/** The stored test-mode switch ("1" when the ANAF calls go to the test environment). */
export function useAnafTestModeQuery({ enabled = true, retry }: { enabled?: boolean; retry?: false } = {}) {
  return useQuery({
    ...anafTestModeQuery,
    enabled,
    ...(retry === false ? { retry } : {}),
  });
}

/** Whether the company is connected to ANAF. */
export function useAnafAuth(companyId: string | null, { enabled = true, staleTime }: { enabled?: boolean; staleTime?: number } = {}) {
  return useQuery({
    queryKey: anafKeys.auth(companyId ?? ""),
    queryFn: () => api.anaf.isAuthenticated(companyId!),
    enabled: companyId !== null && enabled,
    ...(staleTime === undefined ? {} : { staleTime }),
  });
}

/** Which of the companies are connected to ANAF now, as a set of their ids. */
export function useAnafConnected(companyIds: readonly string[]): ReadonlySet<string> {
  const auth = useQueries({
    queries: companyIds.map((id) => ({ queryKey: anafKeys.auth(id), queryFn: () => api.anaf.isAuthenticated(id), staleTime: 30_000 })),
  });
  const key = companyIds.map((id, i) => (auth[i]?.data === true ? id : "")).join("|");
  return useMemo(() => new Set(key.split("|").filter((id) => id !== "")), [key]);
}

/** The program's version and build. */
export function useAppInfo() {
  return useQuery({ queryKey: systemKeys.appInfo, queryFn: () => api.system.appInfo() });
}

/** One stored setting by its key. */
export function useSetting(key: string, { retry }: { retry?: false } = {}) {
  return useQuery({
    queryKey: settingKeys.get(key),
    queryFn: () => api.settings.get(key),
    ...(retry === false ? { retry } : {}),
  });
}

/** Several stored settings at once, in the order of their keys. */
export function useSettingValues(keys: readonly string[], { retry }: { retry?: false } = {}) {
  return useQueries({
    queries: keys.map((key) => ({
      queryKey: settingKeys.get(key),
      queryFn: () => api.settings.get(key),
      ...(retry === false ? { retry } : {}),
    })),
  });
}

/** The size of the documents' archive on disk. */
export function useArchiveSize({ staleTime }: { staleTime?: number } = {}) {
  return useQuery({
    queryKey: systemKeys.archiveSize,
    queryFn: () => api.archive.getSize(),
    ...(staleTime === undefined ? {} : { staleTime }),
  });
}

/** The copy a restore kept of the data it replaced, if any. */
export function useRestoreSafetyCopy() {
  return useQuery({ queryKey: systemKeys.restoreSafetyCopy, queryFn: () => api.archive.restoreSafetyCopy() });
}

/** Whether the program starts with the system; read once a run. */
export function useAutostart() {
  return useQuery({ queryKey: systemKeys.autostart, queryFn: () => api.system.getAutostart(), staleTime: Infinity, retry: false });
}

/** The company's activity log; the card asks again every half minute. */
export function useActivityLog(companyId: string | null, { refetchInterval }: { refetchInterval?: number } = {}) {
  return useQuery({
    queryKey: systemKeys.activityLogOf(companyId),
    queryFn: () => api.system.getActivityLog(companyId!),
    enabled: companyId !== null,
    refetchInterval,
  });
}

/** Where the DUKIntegrator validator and its Java are, and whether they answer. */
export function useDukValidator() {
  return useQuery({ queryKey: settingKeys.dukValidator, queryFn: () => api.settings.dukValidator() });
}

/** Whether SmartBill's credentials are stored for the company (the token is never read back). */
export function useSmartbillCredentials(companyId: string | null) {
  return useQuery({
    queryKey: integrationKeys.smartbill(companyId ?? ""),
    queryFn: () => api.integrations.getSmartbillCredentials(companyId!),
    enabled: companyId !== null,
  });
}

/** Where an invoice's push to SmartBill stands; a failure is shown, not asked again. */
export function useSmartbillPush(companyId: string, invoiceId: string) {
  return useQuery({
    queryKey: integrationKeys.smartbillPush(invoiceId),
    queryFn: () => api.integrations.getSmartbillPush(companyId, invoiceId),
    retry: false,
  });
}

/** The validator's paths saved: the answer is the new state, kept as it came. */
export function storeDukValidator(qc: QueryClient, state: Awaited<ReturnType<typeof api.settings.dukValidator>>) {
  qc.setQueryData(settingKeys.dukValidator, state);
}

/** SmartBill's credentials saved: what is stored now, without asking it again. */
export function storeSmartbillCredentials(qc: QueryClient, companyId: string, status: Awaited<ReturnType<typeof api.integrations.getSmartbillCredentials>>) {
  qc.setQueryData(integrationKeys.smartbill(companyId), status);
}
