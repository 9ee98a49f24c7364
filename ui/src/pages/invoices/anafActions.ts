// Sending invoices to e-Factura and asking ANAF for their status, from the invoice page,
// the list's row menu and the list's bulk bar. The environment follows the setting
// `use_anaf_test_env`; every outcome is told in a notice and the invoice is read afresh.

import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { api } from "../../lib/api";
import { errorText, notify } from "../../lib/invoke";
import { useInvoicesRefresh } from "../../lib/queries/invoices";
import { ensureAnafTestMode, useAnafTestModeQuery } from "../../lib/queries/settings";
import { confirmAction } from "../../lib/shell";

const IMPORTED_DRAFT = "Factura a fost importată din alt program";

/** The question to put when the backend refused a draft imported from another program (which
 *  may have been sent from there): its own text, without the kind's prefix the bridge adds
 *  ("Date invalide: "); null for any other error. */
export function importedDraftQuestion(error: unknown): string | null {
  if (error === null || typeof error !== "object") return null;
  const e = error as { kind?: unknown; message?: unknown };
  if (e.kind !== "Validation" || typeof e.message !== "string") return null;
  const at = e.message.indexOf(IMPORTED_DRAFT);
  return at < 0 ? null : e.message.slice(at);
}

/** Sends the invoice; a draft imported from another program is sent only after the user confirms it was not sent before. */
export async function submitAsking(send: (confirmed: boolean) => Promise<string>, ask: (message: string) => Promise<boolean>): Promise<string | null> {
  try {
    return await send(false);
  } catch (error) {
    const question = importedDraftQuestion(error);
    if (question === null) throw error;
    if (!(await ask(question))) return null;
    return send(true);
  }
}

/** The notice of a status check: ANAF's state in the program's words, or the sentence the
 *  backend made of an upload it is still settling, as it came. */
export function statusNotice(stare: string, t: (key: string) => string): string {
  switch (stare.trim()) {
    case "ok":
      return t("invoices.anaf.statusOk");
    case "nok":
      return t("invoices.anaf.statusNok");
    case "in prelucrare":
      return t("invoices.anaf.statusProcessing");
    case "XML cu erori nepreluat de sistem":
      return t("invoices.anaf.statusXmlErrors");
    default:
      return stare;
  }
}

/** Whether the ANAF calls go to the test environment, and whether the setting has loaded. */
export function useAnafTestModeSetting(): { testMode: boolean; ready: boolean } {
  const setting = useAnafTestModeQuery();
  return { testMode: setting.data === "1", ready: setting.isSuccess };
}

/** Whether the ANAF calls go to the test environment. */
export function useAnafTestMode(): boolean {
  return useAnafTestModeSetting().testMode;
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
  const refreshInvoices = useInvoicesRefresh();
  const { testMode, ready } = useAnafTestModeSetting();
  // An upload goes where the setting says, read before it leaves: never the
  // default of a setting still loading.
  const currentTestMode = async () => (await ensureAnafTestMode(queryClient)) === "1";
  // Every invoice view, the one sent among them.
  const refresh = (_id?: string) => void refreshInvoices.all();
  const submit = useMutation({
    mutationFn: async (id: string) => {
      const mode = await currentTestMode();
      return submitAsking(
        (confirmed) => api.anaf.submitInvoice(companyId!, id, mode, confirmed ? true : null),
        (message) => confirmAction(message, { title: t("invoices.anaf.importedTitle"), kind: "warning" }).catch(() => false),
      );
    },
    onSuccess: (index, id) => {
      if (index === null) return;
      notify.success(t("invoices.anaf.submitted", { index }));
      refresh(id);
    },
    onError: (error, id) => {
      notify.error(errorText(error, t("invoices.anaf.submitFailed")));
      refresh(id);
    },
  });
  const check = useMutation({
    mutationFn: async (id: string) => api.anaf.checkStatus(companyId!, id, await currentTestMode()),
    onSuccess: (stare, id) => {
      notify.info(statusNotice(stare, t));
      refresh(id);
    },
    onError: (error) => notify.error(errorText(error, t("invoices.anaf.checkFailed"))),
  });
  const bulk = useMutation({
    mutationFn: async (ids: string[]) => {
      const mode = await currentTestMode();
      return submitAll(ids, (id) => api.anaf.submitInvoice(companyId!, id, mode), (error) => errorText(error, t("invoices.anaf.submitFailed")));
    },
    onSuccess: (out) => {
      if (out.failures.length === 0) notify.success(t("invoices.anaf.bulkDone", { n: out.sent }));
      else notify.warn(t("invoices.anaf.bulkPartial", { n: out.sent, failed: out.failures.length, first: out.failures[0].text }));
      refresh();
    },
  });
  const reopen = useMutation({
    mutationFn: (id: string) => api.anaf.reopenRejected(companyId!, id),
    onSuccess: (_status, id) => {
      notify.success(t("invoices.anaf.reopened"));
      refresh(id);
    },
    onError: (error, id) => {
      notify.error(errorText(error, t("invoices.anaf.reopenFailed")));
      refresh(id);
    },
  });
  return { submit, check, bulk, reopen, testMode, ready };
}
