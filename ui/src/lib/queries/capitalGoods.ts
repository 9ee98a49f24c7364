// The capital goods' query keys: the goods of a company and the adjustments of one good.

export const capitalGoodKeys = {
  list: (companyId: string) => ["capital-goods", companyId],
  adjustments: (goodId: string) => ["cg-adjustments", goodId],
};
