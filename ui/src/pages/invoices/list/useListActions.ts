// What the invoice list does to one of its rows: credit note, duplicate, PDF and XML.
// Every outcome is told in a notice; a new document opens at once.

import { useMutation } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { api } from "../../../lib/api";
import { errorText, notify } from "../../../lib/invoke";
import { useInvoicesRefresh } from "../../../lib/queries/invoices";
import { openPdfViewer } from "../../../lib/pdfFile";
import { readTextFile, saveTextFile } from "../../../lib/shell";

export function useListActions(companyId: string | null) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const refresh = useInvoicesRefresh().all;
  const storno = useMutation({
    mutationFn: (args: { id: string; reason: string }) => api.invoices.storno(args.id, companyId!, args.reason),
    onSuccess: (note) => {
      notify.success(t("invoices.list.stornoCreated", { number: note.fullNumber }));
      void refresh();
      void navigate({ to: "/invoices/$id", params: { id: note.id } });
    },
    onError: (error) => notify.error(errorText(error, t("invoices.list.stornoFailed"))),
  });
  const duplicate = useMutation({
    mutationFn: (id: string) => api.invoices.duplicate(id, companyId!),
    onSuccess: (id) => {
      notify.success(t("invoices.list.duplicated"));
      void refresh();
      void navigate({ to: "/invoices/$id", params: { id } });
    },
    onError: (error) => notify.error(errorText(error, t("invoices.list.duplicateFailed"))),
  });

  // Shown in the page's viewer, as the invoice page does: the desktop opener is not there
  // in a browser.
  const pdf = useMutation({
    mutationFn: (args: { id: string; fullNumber: string }) => api.ubl.generatePdf(args.id, companyId!),
    onSuccess: async (path, args) => {
      void refresh();
      notify.success(t("invoices.list.pdfDone"));
      try {
        await openPdfViewer(path, `${args.fullNumber || "factura"}.pdf`);
      } catch (error) {
        notify.error(t("invoices.list.pdfOpenFailed", { error: error instanceof Error ? error.message : errorText(error, String(error)) }));
      }
    },
    onError: (error) => notify.error(errorText(error, t("invoices.list.pdfFailed"))),
  });
  // The XML is generated (and stored on the invoice) only once a place to save it was chosen.
  const saveXml = async (id: string) => {
    try {
      const saved = await saveTextFile(
        async () => {
          const path = await api.ubl.generateXml(id, companyId!);
          void refresh();
          return readTextFile(path);
        },
        { defaultName: `${id}.xml`, filterName: "XML", extension: "xml" },
      );
      if (saved !== null) notify.success(t("invoices.list.xmlSaved", { path: saved }));
    } catch (error) {
      notify.error(errorText(error, t("invoices.list.xmlFailed")));
    }
  };

  return { storno, duplicate, pdf, saveXml };
}
