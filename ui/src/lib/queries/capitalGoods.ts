// The capital goods' queries: the goods of a company and the adjustments of one good.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { capitalGoodsApi } from "../api";

export const capitalGoodKeys = {
  list: (companyId: string) => ["capital-goods", companyId],
  adjustments: (goodId: string) => ["cg-adjustments", goodId],
};

export function useCapitalGoodsRefresh() {
  const qc = useQueryClient();
  return {
    /** A good registered or deleted: the company's goods. */
    goods: (companyId: string) => qc.invalidateQueries({ queryKey: capitalGoodKeys.list(companyId) }),
    /** An adjustment recorded for a year: the good's adjustments. */
    adjustments: (goodId: string) => qc.invalidateQueries({ queryKey: capitalGoodKeys.adjustments(goodId) }),
  };
}

/** The company's capital goods as the backend sends them; the screen types its rows. */
export function useCapitalGoods<R>(companyId: string) {
  return useQuery({ queryKey: capitalGoodKeys.list(companyId), queryFn: async () => (await capitalGoodsApi.list(companyId)) as R[] });
}

/** The yearly adjustments of one good; the screen types its rows. */
export function useCapitalGoodAdjustments<R>(companyId: string, goodId: string) {
  return useQuery({ queryKey: capitalGoodKeys.adjustments(goodId), queryFn: async () => (await capitalGoodsApi.listAdjustments(goodId, companyId)) as R[] });
}
