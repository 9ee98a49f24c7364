// Pieces the stock-taking screens share: quantities, the status pill and the difference cell.

import { useTranslation } from "react-i18next";
import { formatMoney, formatNumber, parseAmount } from "../../lib/format";
import { diffTone } from "./inventoryRules";

export const qty3 = (v: string) => formatNumber(parseAmount(v), 3);

export function StatusPill({ status }: { status: string }) {
  const { t } = useTranslation();
  const done = status === "FINALIZED";
  return (
    <span
      data-testid="inventory-status"
      className={`px-2 py-[1px] inline-flex items-center rounded-[999px] text-[11px] font-semibold whitespace-nowrap ${
        done ? "bg-(--success) text-white" : "bg-(--surface-2) text-(--text-muted) border border-(--border)"
      }`}
    >
      {t(`inventory.sessionStatus.${status}`, { defaultValue: status })}
    </span>
  );
}

export function DiffCell({ value }: { value: string | number }) {
  const n = typeof value === "number" ? value : parseAmount(value);
  const tone = diffTone(n);
  const colour = tone === "neg" ? "text-(--danger)" : tone === "pos" ? "text-(--success)" : "text-(--text-dim)";
  return (
    <span className={`font-semibold ${colour}`} data-testid="inventory-diff">
      {tone === "zero" ? "—" : `${tone === "pos" ? "+" : ""}${formatMoney(n)}`}
    </span>
  );
}
