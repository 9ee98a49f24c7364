// The locked accounting months of the active company, each with its unlock button.
// Months are locked by the declaration filings and by the accountant through the
// command bridge; this card only lists and unlocks them.

import { useMutation } from "@tanstack/react-query";
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { DataTable, type Column } from "../../components/kit";
import { Card, dimText } from "../../components/parts";
import { lockedOn, lockSource, mayUnlock, periodWords, type PeriodLock } from "./periodLockLogic";
import { useAuthStore } from "../../lib/store";
import { useLedgerRefresh, usePeriodLocks } from "../../lib/queries/ledger";

export function PeriodLocksCard({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const refreshLedger = useLedgerRefresh();
  const locks = usePeriodLocks(companyId);
  // An operator or a reader is never offered what the program would refuse.
  const canUnlock = mayUnlock(useAuthStore((s) => s.role));
  const loadError = locks.error;
  useEffect(() => {
    if (loadError) notify.error(errorText(loadError, t("settings.periodLocks.loadError")));
  }, [loadError, t]);

  const named = (period: string) => periodWords(period, t);
  const unlock = useMutation({
    mutationFn: (period: string) => api.gl.unlockPeriod(companyId, period),
    onSuccess: (_r, period) => {
      notify.success(t("settings.periodLocks.unlocked", { period: named(period) }));
      void refreshLedger.periodLocks(companyId);
    },
    onError: (error, period) => notify.error(errorText(error, t("settings.periodLocks.unlockError", { period: named(period) }))),
  });

  const ask = async (period: string) => {
    const yes = await confirmAction(t("settings.periodLocks.confirmMsg", { period: named(period) }), {
      title: t("settings.periodLocks.confirmTitle"),
      kind: "warning",
    });
    if (yes) unlock.mutate(period);
  };

  const rows = locks.data ?? [];
  const columns: Column<PeriodLock>[] = [
    { key: "period", header: t("settings.periodLocks.table.period"), className: "font-semibold tabular-nums whitespace-nowrap", cell: (lock) => named(lock.period) },
    {
      key: "source",
      header: t("settings.periodLocks.table.source"),
      cell: (lock) => {
        const source = lockSource(lock.source);
        return (
          <>
            {source.kind === "declaration"
              ? t("settings.periodLocks.source.declaration", { code: source.code })
              : source.kind === "manual"
                ? t("settings.periodLocks.source.manual")
                : source.text}
            {lock.note && <span className={dimText}> ({lock.note})</span>}
          </>
        );
      },
    },
    { key: "lockedAt", header: t("settings.periodLocks.table.lockedAt"), className: "tabular-nums whitespace-nowrap", cell: (lock) => lockedOn(lock.lockedAt) },
    {
      key: "actions",
      header: t("settings.periodLocks.table.actions"),
      align: "right",
      cell: (lock) => {
        const busy = unlock.isPending && unlock.variables === lock.period;
        return (
          <button
            type="button"
            className="btn small"
            disabled={busy || !canUnlock}
            title={canUnlock ? undefined : t("settings.periodLocks.unlockNotAllowed")}
            onClick={() => void ask(lock.period)}
          >
            {busy ? t("settings.periodLocks.unlocking") : t("settings.periodLocks.unlock")}
          </button>
        );
      },
    },
  ];
  return (
    <Card title={t("settings.periodLocks.title")} testId="period-locks-card">
      <p className={`${dimText} mb-2`}>{t("settings.periodLocks.desc")}</p>
      {!canUnlock && rows.length > 0 && (
        <p className={`${dimText} mb-2`} data-testid="period-locks-role">
          {t("settings.periodLocks.unlockNotAllowed")}
        </p>
      )}
      {locks.isPending ? (
        <p className={dimText}>{t("settings.periodLocks.loading")}</p>
      ) : rows.length === 0 ? (
        <p className={dimText}>{t("settings.periodLocks.empty")}</p>
      ) : (
        <DataTable rows={rows} columns={columns} rowKey={(lock) => lock.id} rowTestId={() => "period-lock-row"} />
      )}
    </Card>
  );
}
