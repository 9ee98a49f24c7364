// The accounts a purchase of a fixed asset is booked on (OMFP 1802/2014, the chart of accounts):
// intangible assets 203–208 and tangible ones 211–217, with their analytics ("2131"); not the
// assets in progress (23x), the financial ones (26x, 27x), amortisation (28x) or adjustments (29x).

export function isFixedAssetAccount(code: string | null | undefined): boolean {
  const c = (code ?? "").trim();
  if (!/^\d{3,8}$/.test(c)) return false;
  const group = Number(c.slice(0, 3));
  return (group >= 203 && group <= 208) || (group >= 211 && group <= 217);
}
