// Sending invoices to e-Factura and asking ANAF for their status, from the invoice page,
// the list's row menu and the list's bulk bar. The environment follows the setting
// `use_anaf_test_env`; every outcome is told in a notice and the invoice is read afresh.

import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { queryKeys } from "../../lib/queryKeys";

/** Whether the ANAF calls go to the test environment. */
export function useAnafTestMode(): boolean {
  const setting = useQuery({
    queryKey: queryKeys.anaf.testMode,
    queryFn: () => api.settings.get("use_anaf_test_env"),
  });
  return setting.data === "1";
}

export type BulkOutcome = { sent: number; failures: { id: string; text: string }[] };

/** Sends the invoices one after the other, counting successes and keeping each failure's text. */
export async function submitAll(ids: string[], send: (id: string) => Promise<unknown>, describe: (error: unknown) => string): Promise<BulkOutcome> {
  const out: BulkOutcome = { sent: 0, failures: [] };
  for (const id of ids) {
    try {
      await send(id);
      out.sent += 1;
    } catch (error) {
      out.failures.push({ id, text: describe(error) });
    }
  }
  return out;
}

export function useAnafInvoiceActions(companyId: string | null) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const testMode = useAnafTestMode();
  const refresh = (id?: string) => {
    if (id) void queryClient.invalidateQueries({ queryKey: queryKeys.invoices.detail(id) });
    void queryClient.invalidateQueries({ queryKey: queryKeys.invoices.all });
  };
  const submit = useMutation({
    mutationFn: (id: string) => api.anaf.submitInvoice(companyId!, id, testMode),
    onSuccess: (index, id) => {
      notify.success(t("invoices.anaf.submitted", { index }));
      refresh(id);
    },
    onError: (error, id) => {
      notify.error(errorText(error, t("invoices.anaf.submitFailed")));
      refresh(id);
    },
  });
  const check = useMutation({
    mutationFn: (id: string) => api.anaf.checkStatus(companyId!, id, testMode),
    onSuccess: (stare, id) => {
      notify.info(t("invoices.anaf.status", { stare }));
      refresh(id);
    },
    onError: (error) => notify.error(errorText(error, t("invoices.anaf.checkFailed"))),
  });
  const bulk = useMutation({
    mutationFn: (ids: string[]) =>
      submitAll(ids, (id) => api.anaf.submitInvoice(companyId!, id, testMode), (error) => errorText(error, t("invoices.anaf.submitFailed"))),
    onSuccess: (out) => {
      if (out.failures.length === 0) notify.success(t("invoices.anaf.bulkDone", { n: out.sent }));
      else notify.warn(t("invoices.anaf.bulkPartial", { n: out.sent, failed: out.failures.length, first: out.failures[0].text }));
      refresh();
    },
  });
  return { submit, check, bulk, testMode };
}
