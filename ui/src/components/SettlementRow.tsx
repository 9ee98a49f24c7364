// One advance settled on an invoice (issued or received): its base, VAT and rate, its day and the
// undo button.

import { X } from "lucide-react";
import { useTranslation } from "react-i18next";
import { Icon } from "./Icon";
import { roMoney, settledAt } from "../lib/advanceAmounts";
import { percentText } from "../lib/format";

/** One settled advance: when, the base, VAT and rate, and its undo button. */
export function SettlementRow({ settlement, busy, onUndo }: { settlement: { advanceBase: string; advanceVat: string; advanceVatRate: string; createdAt: number }; busy: boolean; onUndo: () => void }) {
  const { t } = useTranslation();
  return (
    <div className="py-1.5 gap-2 border-b border-b-(--border) last:border-b-0 flex items-center text-[13px]" data-testid="settled-advance">
      <Icon name="undo" />
      <div className="flex-1 min-w-0">
        <div className="font-medium">{settledAt(settlement.createdAt)}</div>
        <div className="text-[11.5px] text-(--text-dim) tabular-nums">
          {t("advances.shared.advanceSettlements.baseVat", { base: roMoney(settlement.advanceBase), vat: roMoney(settlement.advanceVat), rate: percentText(settlement.advanceVatRate) })}
        </div>
      </div>
      <button
        type="button"
        className="icon-btn small text-(--danger)"
        title={t("advances.shared.advanceSettlements.undo")}
        aria-label={t("advances.shared.advanceSettlements.undo")}
        disabled={busy}
        onClick={onUndo}
      >
        <X size={14} strokeWidth={1.75} aria-hidden="true" />
      </button>
    </div>
  );
}
