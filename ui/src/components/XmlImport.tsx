// A supplier's e-invoice brought in from its XML file: the file picked, what the import
// would record shown first (nothing is written until the user confirms), then the import.
// The received-invoices and issued-invoices pages offer it with their own texts.

import { useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { api } from "../lib/api";
import type { XmlImportResult } from "../lib/api/types";
import { formatMoney } from "../lib/format";
import { errorText, notify } from "../lib/invoke";
import { useReceivedRefresh } from "../lib/queries/received";
import { openDialog } from "../lib/shell";
import { Dialog } from "./parts";

/** The keys of the page's own notices. */
export type XmlImportTexts = { selectCompany: string; imported: string; importFailed: string; importError: string };

/** The payable total as the notices write it: two decimals and RON, or the unknown-amount text. */
export function xmlTotalText(total: string | null, unknown: string): string {
  const n = total === null ? Number.NaN : Number(total);
  return Number.isFinite(n) ? `${n.toFixed(2)} RON` : unknown;
}

export function useXmlImport(companyId: string | null | undefined, texts: XmlImportTexts): { start: () => void; dialog: ReactNode } {
  const { t } = useTranslation();
  const refreshReceived = useReceivedRefresh();
  const [pending, setPending] = useState<{ path: string; preview: XmlImportResult } | null>(null);
  const [busy, setBusy] = useState(false);

  const fail = (errors: string[]) => notify.error(t(texts.importFailed, { errors: errors.join("; ") }));

  const start = () => {
    if (!companyId) {
      notify.warn(t(texts.selectCompany));
      return;
    }
    void (async () => {
      let picked: string | string[] | null;
      try {
        picked = await openDialog({ filters: [{ name: "XML e-Factura", extensions: ["xml"] }] });
      } catch (error) {
        notify.error(errorText(error, t(texts.importError)));
        return;
      }
      if (typeof picked !== "string") return;
      try {
        const preview = await api.importData.invoiceXmlFromFilePreview(picked, companyId);
        if (preview.imported === 0) {
          fail(preview.errors);
          return;
        }
        setPending({ path: picked, preview });
      } catch (error) {
        notify.error(errorText(error, t(texts.importError)));
      }
    })();
  };

  const confirm = async () => {
    if (!pending || !companyId) return;
    setBusy(true);
    try {
      const r = await api.importData.invoiceXmlFromFile(pending.path, companyId);
      if (r.imported > 0) {
        notify.success(
          t(texts.imported, {
            number: r.invoiceNumber ?? "?",
            supplier: r.supplierName ?? "?",
            total: xmlTotalText(r.totalAmount, t("shared.misc.unknownAmount")),
          }),
        );
        void refreshReceived.all();
      } else {
        fail(r.errors);
      }
      setPending(null);
    } catch (error) {
      notify.error(errorText(error, t(texts.importError)));
    } finally {
      setBusy(false);
    }
  };

  const p = pending?.preview;
  const dialog = p ? (
    <Dialog width={460} label={t("shared.xmlImport.title")} onClose={() => setPending(null)}>
      <h3 className="m-0 text-[15px] font-semibold">{t("shared.xmlImport.title")}</h3>
      <dl className="m-0 gap-x-4 gap-y-1.5 grid grid-cols-[auto_1fr] text-[13px]" data-testid="xml-import-preview">
        <dt className="text-(--text-dim)">{t("shared.xmlImport.number")}</dt>
        <dd className="m-0 mono">{p.invoiceNumber ?? "?"}</dd>
        <dt className="text-(--text-dim)">{t("shared.xmlImport.supplier")}</dt>
        <dd className="m-0">{p.supplierName ?? "?"}</dd>
        <dt className="text-(--text-dim)">{t("shared.xmlImport.supplierCui")}</dt>
        <dd className="m-0 mono">{p.supplierCui || "—"}</dd>
        <dt className="text-(--text-dim)">{t("shared.xmlImport.issueDate")}</dt>
        <dd className="m-0">{p.issueDate ?? "—"}</dd>
        <dt className="text-(--text-dim)">{t("shared.xmlImport.total")}</dt>
        <dd className="m-0 tabular-nums">{p.totalAmount === null ? t("shared.misc.unknownAmount") : formatMoney(p.totalAmount)}</dd>
      </dl>
      <div className="gap-2 flex justify-end">
        <button type="button" className="btn" onClick={() => setPending(null)}>
          {t("shared.common.cancel")}
        </button>
        <button type="button" className="btn primary" disabled={busy} onClick={() => void confirm()}>
          {busy ? t("shared.xmlImport.importing") : t("shared.xmlImport.confirm")}
        </button>
      </div>
    </Dialog>
  ) : null;

  return { start, dialog };
}
