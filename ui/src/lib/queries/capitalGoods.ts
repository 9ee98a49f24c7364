// The capital goods' queries: the goods of a company and the adjustments of one good.

import { useQueryClient } from "@tanstack/react-query";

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
