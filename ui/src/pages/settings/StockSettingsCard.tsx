// The company's choice about its stock: whether a validated sales invoice takes the
// stocked articles it sells out of the stock at once, or waits for its page's button.

import { useMutation } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { Card, dimText } from "../../components/parts";
import { useInvoiceStockRefresh, useStockSettings } from "../../lib/queries/stock";

export function StockSettingsCard({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const refresh = useInvoiceStockRefresh();
  const settings = useStockSettings(companyId);
  const save = useMutation({
    mutationFn: (on: boolean) => api.invoiceStock.setSettings(companyId, on),
    onSuccess: (answer) => {
      refresh.settingsSaved(companyId, answer);
      notify.success(t("settingsPage.stock.saved"));
    },
    onError: (error) => notify.error(errorText(error, t("settingsPage.stock.saveError"))),
  });
  const on = settings.data?.dischargeAtValidation ?? false;
  return (
    <Card title={t("settingsPage.stock.title")} testId="stock-settings-card">
      <label className="gap-2 flex items-start text-[13px]">
        <input
          type="checkbox"
          data-testid="discharge-at-validation"
          checked={on}
          disabled={settings.isPending || save.isPending}
          onChange={(e) => save.mutate(e.target.checked)}
        />
        <span>
          {t("settingsPage.stock.dischargeAtValidation")}
          <span className={`${dimText} block`}>{t("settingsPage.stock.dischargeHelp")}</span>
        </span>
      </label>
    </Card>
  );
}
