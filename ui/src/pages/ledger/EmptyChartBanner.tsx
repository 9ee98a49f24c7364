// Where the company's chart of accounts is empty, the ledger says so and offers to load the
// standard chart on the spot, with the chart page's own seeding.

import { useMutation } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { useAccounts, useLedgerRefresh } from "../../lib/queries/ledger";

export function EmptyChartBanner({ companyId, onSeeded }: { companyId: string; onSeeded?: () => void }) {
  const { t } = useTranslation();
  const refreshLedger = useLedgerRefresh();
  const accounts = useAccounts(companyId);
  const seed = useMutation({
    mutationFn: () => api.accounts.seedStandard(companyId),
    onSuccess: async (count) => {
      notify.success(t("accounts.notify.seeded", { count }));
      await refreshLedger.accounts();
      onSeeded?.();
    },
    onError: (error) => notify.error(errorText(error, t("accounts.notify.seedError"))),
  });
  if (!accounts.isSuccess || accounts.data.length > 0) return null;
  return (
    <div className="banner warn" role="status" data-testid="empty-chart">
      <Icon name="triangle" />
      <div className="banner-body">
        <b>{t("gl.emptyChart.title")}</b> {t("gl.emptyChart.text")}
      </div>
      <button type="button" className="btn primary" disabled={seed.isPending} onClick={() => seed.mutate()}>
        <Icon name="book" size={14} /> {seed.isPending ? t("accounts.head.seeding") : t("accounts.head.seedStandard")}
      </button>
    </div>
  );
}
