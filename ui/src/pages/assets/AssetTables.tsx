// The register's two tables: the assets of the chosen tab with their straight-line estimates
// and the button of each row's menu, and the last depreciation run with its totals.

import { useTranslation } from "react-i18next";
import { numCell } from "../../components/DocumentParts";
import { Icon } from "../../components/Icon";
import { DataTable, sumAmounts, type Column } from "../../components/kit";
import type { AssetDepreciationState, DepreciationRunResult, FixedAsset } from "../../lib/api/accounting";
import { formatMoney } from "../../lib/format";
import { pifText, type Estimate } from "./assetRules";

export type AssetRow = { asset: FixedAsset; estimate: Estimate };

export function AssetTable(props: { rows: AssetRow[]; openMenu: (asset: FixedAsset, rect: DOMRect) => void }) {
  const { t } = useTranslation();
  const money = (key: string, header: string, amount: (e: Estimate) => number, className?: string): Column<AssetRow> => ({
    key,
    header,
    align: "right",
    className: className ? `${numCell} ${className}` : numCell,
    cell: (r) => formatMoney(amount(r.estimate)),
  });
  const columns: Column<AssetRow>[] = [
    { key: "code", header: t("assets.table.code"), headClassName: "w-[110px]", className: "font-semibold whitespace-nowrap", cell: (r) => r.asset.assetCode },
    {
      key: "description",
      header: t("assets.table.description"),
      cell: ({ asset: a }) => (
        <>
          {a.description}
          {!a.active && <span className="ml-2 px-2 py-0.5 rounded-full text-[11px] bg-(--accent-soft) text-(--text-dim)">{t("assets.row.disposedChip")}</span>}
        </>
      ),
    },
    { key: "account", header: t("assets.table.account"), headClassName: "w-[70px]", cell: (r) => r.asset.accountId },
    { key: "pif", header: t("assets.table.pif"), headClassName: "w-[110px]", className: "whitespace-nowrap", cell: (r) => pifText(r.asset) },
    money("cost", t("assets.table.cost"), (e) => e.cost),
    money("amortized", t("assets.table.amortized"), (e) => e.accumulated),
    money("remaining", t("assets.table.remaining"), (e) => e.remaining, "font-semibold"),
    { key: "life", header: t("assets.table.lifeMonths"), align: "right", className: numCell, cell: (r) => t("assets.months", { count: r.asset.lifeMonths }) },
    {
      key: "menu",
      header: "",
      headClassName: "w-[48px]",
      cell: ({ asset: a }) => (
        <button
          type="button"
          className="icon-btn small"
          title={t("assets.row.actions")}
          aria-label={t("assets.row.actions")}
          onClick={(ev) => props.openMenu(a, ev.currentTarget.getBoundingClientRect())}
        >
          <Icon name="dots" size={14} />
        </button>
      ),
    },
  ];
  return (
    <DataTable
      rows={props.rows}
      columns={columns}
      rowKey={(r) => r.asset.id}
      rowTestId={() => "asset-row"}
      rowClassName={(r) => (r.asset.active ? undefined : "opacity-60")}
      className="w-full border-collapse"
      testId="assets-table"
    />
  );
}

export function RunTable({ result, period }: { result: DepreciationRunResult; period: string }) {
  const { t } = useTranslation();
  const money = (key: string, header: string, amount: (s: AssetDepreciationState) => string): Column<AssetDepreciationState> => ({
    key,
    header,
    align: "right",
    className: numCell,
    cell: (s) => formatMoney(amount(s)),
  });
  const columns: Column<AssetDepreciationState>[] = [
    { key: "code", header: t("assets.run.table.code"), className: "font-semibold", cell: (s) => s.assetCode },
    { key: "description", header: t("assets.run.table.description"), cell: (s) => s.description },
    money("charge", t("assets.run.table.monthCharge"), (s) => s.monthlyCharge),
    money("accumulated", t("assets.run.table.accumulated"), (s) => s.accumulated),
    money("remaining", t("assets.run.table.remaining"), (s) => s.bookValue),
    { key: "entry", header: t("assets.run.table.entry"), cell: (s) => `${s.expenseAcct} = ${s.amortAcct}` },
  ];
  const td = "px-2.5 py-2 border-b border-b-(--border) align-middle";
  return (
    <DataTable
      rows={result.states}
      columns={columns}
      rowKey={(s) => s.assetId}
      rowTestId={() => "asset-run-row"}
      className="w-full border-collapse"
      testId="assets-run-table"
      foot={
        <tr className="font-semibold">
          <td className={td} colSpan={2}>
            {t("assets.run.total", { period })}
          </td>
          <td className={`${td} ${numCell}`}>{formatMoney(result.totalAmount)}</td>
          <td className={`${td} ${numCell}`}>{formatMoney(sumAmounts(result.states, (x) => x.accumulated))}</td>
          <td className={`${td} ${numCell}`}>{formatMoney(sumAmounts(result.states, (x) => x.bookValue))}</td>
          <td className={td}>
            <span className="px-2 py-0.5 rounded-full text-[11px] bg-(--accent-soft)">{result.posted ? t("assets.run.posted") : t("assets.run.nothingToPost")}</span>
          </td>
        </tr>
      }
    />
  );
}
