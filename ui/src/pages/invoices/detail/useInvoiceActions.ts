// What the invoice page does to its invoice: credit note, devalidation, duplication, the
// PDF and XML files, the copy sent to SmartBill. Failures go to the page's banner, a credit note's number to its notice.

import { useMutation } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { api } from "../../../lib/api";
import { errorText, notify } from "../../../lib/invoke";
import { openPdfViewer } from "../../../lib/pdfFile";
import { useInvoicesRefresh } from "../../../lib/queries/invoices";
import { useSettingsRefresh } from "../../../lib/queries/settings";
import { readTextFile, writeClipboardText } from "../../../lib/shell";
import { openXmlViewer } from "../../../lib/xmlViewer";

export type DetailDialog = "storno" | "devalidate" | null;

type Page = {
  id: string;
  companyId: string | null;
  /** The number of the invoice shown, for the PDF's file name. */
  fullNumber: string | undefined;
  setFailure: (text: string) => void;
  setMessage: (text: string) => void;
  setDialog: (dialog: DetailDialog) => void;
};

export function useInvoiceActions({ id, companyId, fullNumber, setFailure, setMessage, setDialog }: Page) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const refreshInvoices = useInvoicesRefresh();
  const refreshSettings = useSettingsRefresh();
  const [copied, setCopied] = useState(false);

  const changed = () => {
    void refreshInvoices.all();
  };
  const storno = useMutation({
    mutationFn: (text: string) => api.invoices.storno(id, companyId!, text),
    onSuccess: (note) => {
      changed();
      setMessage(t("invoices.detail.stornoCreated", { nr: note.fullNumber }));
      notify.success(t("invoices.detail.stornoCreated", { nr: note.fullNumber }));
      void navigate({ to: "/invoices/$id", params: { id: note.id } });
    },
    onError: (error) => setFailure(errorText(error, t("invoices.detail.stornoFailed"))),
  });
  const devalidate = useMutation({
    mutationFn: () => api.invoices.devalidate(id, companyId!),
    onSuccess: () => {
      changed();
      notify.success(t("invoices.detail.devalidated"));
    },
    onError: (error) => setFailure(errorText(error, t("invoices.detail.devalidateFailed"))),
    onSettled: () => setDialog(null),
  });
  const duplicate = useMutation({
    mutationFn: () => api.invoices.duplicate(id, companyId!),
    onSuccess: (newId) => {
      changed();
      notify.success(t("invoices.detail.duplicated"));
      void navigate({ to: "/invoices/$id", params: { id: newId } });
    },
    onError: (error) => setFailure(errorText(error, t("invoices.detail.duplicateFailed"))),
  });

  // The PDF is stored first; only then is it shown, so a viewer that cannot open the file
  // is told apart from a generation that failed.
  const pdf = useMutation({
    mutationFn: () => api.ubl.generatePdf(id, companyId!),
    onSuccess: async (path) => {
      changed();
      notify.success(t("invoices.detail.pdfDone"));
      try {
        await openPdfViewer(path, `${fullNumber || "factura"}.pdf`);
      } catch (error) {
        notify.error(t("invoices.detail.pdfOpenFailed", { error: reasonOf(error) }));
      }
    },
    onError: (error) => setFailure(errorText(error, t("invoices.detail.pdfFailed"))),
  });
  // The XML is shown in the page: the desktop opener is not there in a browser.
  const openFile = (path: string) => {
    openXmlViewer(path, `${fullNumber || "factura"}.xml`, { docKey: "INVOICE" }).catch((error: unknown) => notify.error(t("invoices.detail.openFailed", { error: reasonOf(error) })));
  };
  const xml = useMutation({
    mutationFn: (_view: boolean) => api.ubl.generateXml(id, companyId!),
    onSuccess: (path, view) => {
      changed();
      if (view) {
        openFile(path);
        return;
      }
      toast.success(t("invoices.detail.xmlDone"), { action: { label: t("invoices.detail.openFile"), onClick: () => openFile(path) } });
    },
    onError: (error) => setFailure(errorText(error, t("invoices.detail.xmlFailed"))),
  });
  // SmartBill issues the invoice as its own; the backend refuses a second push, and a push
  // whose answer was lost shows its notice on the page (read again after every push).
  const smartbill = useMutation({
    mutationFn: () => api.integrations.smartbillPush(companyId!, id),
    onSuccess: (result) => {
      setFailure("");
      setMessage(t("invoices.detail.smartbillSent", { result }));
    },
    onError: (error) => setFailure(errorText(error, t("invoices.detail.smartbillError"))),
    onSettled: () => void refreshSettings.smartbillPush(id),
  });
  const copyXml = async (path: string) => {
    try {
      await writeClipboardText(await readTextFile(path));
      setCopied(true);
      setTimeout(() => setCopied(false), 2000);
    } catch {
      notify.error(t("invoices.detail.copyFailed"));
    }
  };

  return { storno, devalidate, duplicate, pdf, xml, smartbill, copyXml, copied };
}

export type InvoiceActions = ReturnType<typeof useInvoiceActions>;

/** The reason of a failure, for a message that names it. */
export function reasonOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return errorText(error, String(error));
}
