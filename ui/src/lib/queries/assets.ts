// The fixed assets' queries: the asset list, and one asset's revaluations.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "../api";

export const assetKeys = {
  list: (companyId: string) => ["assets", companyId] as const,
  revaluations: (companyId: string, assetId: string) => ["asset-revaluations", companyId, assetId] as const,
  allRevaluations: (companyId: string) => ["asset-revaluations", companyId] as const,
};

export function useAssetsRefresh(companyId: string) {
  const qc = useQueryClient();
  const list = () => qc.invalidateQueries({ queryKey: assetKeys.list(companyId) });
  return {
    /** An asset registered, changed, depreciated or disposed of: the company's list. */
    list,
    /** An asset revalued: the list and every asset's revaluations. */
    revalued: () => {
      void list();
      void qc.invalidateQueries({ queryKey: assetKeys.allRevaluations(companyId) });
    },
  };
}

/** One asset's revaluations, as its revaluation dialog lists them. */
export function useAssetRevaluations(companyId: string, assetId: string) {
  return useQuery({ queryKey: assetKeys.revaluations(companyId, assetId), queryFn: () => api.assets.listRevaluations(companyId, assetId) });
}

export function useAssets(companyId: string, options: { enabled?: boolean } = {}) {
  return useQuery({ queryKey: assetKeys.list(companyId), queryFn: () => api.assets.list(companyId), enabled: options.enabled ?? true });
}
