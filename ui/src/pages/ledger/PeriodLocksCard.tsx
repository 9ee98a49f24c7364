// The settings card of the company's locked months: where each lock came from, and the
// unlock that a rectifying declaration needs.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import type { PeriodLock } from "../../lib/api/types";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { Card, dimText, tableClass, tdClass, thClass } from "../parts";
import { lockedOn, lockSource } from "./periodLocks";

export function PeriodLocksCard({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const key = ["periodLocks", companyId] as const;
  const locks = useQuery({ queryKey: key, queryFn: () => api.gl.listPeriodLocks(companyId), retry: false });
  useEffect(() => {
    if (locks.isError) notify.error(errorText(locks.error, t("settings.periodLocks.loadError")));
  }, [locks.isError, locks.error, t]);

  const unlock = useMutation({
    mutationFn: (period: string) => api.gl.unlockPeriod(companyId, period),
    onSuccess: (_, period) => {
      notify.success(t("settings.periodLocks.unlocked", { period }));
      void queryClient.invalidateQueries({ queryKey: key });
    },
    onError: (error, period) => notify.error(errorText(error, t("settings.periodLocks.unlockError", { period }))),
  });

  async function ask(lock: PeriodLock) {
    const ok = await confirmAction(t("settings.periodLocks.confirmMsg", { period: lock.period }), {
      title: t("settings.periodLocks.confirmTitle"),
      kind: "warning",
    });
    if (ok) unlock.mutate(lock.period);
  }

  const rows = locks.data ?? [];
  return (
    <Card title={t("settings.periodLocks.title")} testId="period-locks-card">
      <p className={`${dimText} mb-2`}>{t("settings.periodLocks.desc")}</p>
      {locks.isPending ? (
        <p className={dimText}>{t("settings.periodLocks.loading")}</p>
      ) : locks.isError ? null : rows.length === 0 ? (
        <p className={dimText} data-testid="period-locks-empty">
          {t("settings.periodLocks.empty")}
        </p>
      ) : (
        <div className="overflow-x-auto">
          <table className={tableClass}>
            <thead>
              <tr>
                <th className={thClass}>{t("settings.periodLocks.table.period")}</th>
                <th className={thClass}>{t("settings.periodLocks.table.source")}</th>
                <th className={thClass}>{t("settings.periodLocks.table.lockedAt")}</th>
                <th className={`${thClass} text-right`}>{t("settings.periodLocks.table.actions")}</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((lock) => {
                const source = lockSource(lock.source);
                const busy = unlock.isPending && unlock.variables === lock.period;
                return (
                  <tr key={lock.id} data-testid="period-lock-row" data-period={lock.period}>
                    <td className={`${tdClass} font-semibold tabular-nums whitespace-nowrap`}>{lock.period}</td>
                    <td className={tdClass}>
                      {source.kind === "declaration"
                        ? t("settings.periodLocks.source.declaration", { code: source.code })
                        : source.kind === "manual"
                          ? t("settings.periodLocks.source.manual")
                          : source.text}
                      {lock.note && <span className="text-(--text-dim)"> ({lock.note})</span>}
                    </td>
                    <td className={`${tdClass} tabular-nums whitespace-nowrap`}>{lockedOn(lock.lockedAt)}</td>
                    <td className={`${tdClass} text-right`}>
                      <button type="button" className="btn" disabled={busy} onClick={() => void ask(lock)}>
                        {busy ? t("settings.periodLocks.unlocking") : t("settings.periodLocks.unlock")}
                      </button>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </div>
      )}
    </Card>
  );
}
