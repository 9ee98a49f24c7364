// The side panel of one Z report: its figures, its VAT groups, the invoices issued against it,
// printing, posting and storno.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton } from "../../components/ListParts";
import { api } from "../../lib/api";
import type { FiscalReceiptDetail } from "../../lib/api/fiscalReceiptTypes";
import { formatMoney, parseAmount } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { useFiscalReceipt, useFiscalReceiptsRefresh } from "../../lib/queries/fiscalReceipts";
import { fillPrintDocument, zDate } from "./fiscalRules";
import { StatusBadge, Layer, LayerHead } from "./zParts";
import { ReceiptForm } from "./ReceiptForm";
import { VatEditor, LinkedInvoices } from "./ReceiptVat";
import { useCompany } from "../../lib/queries/companies";

export function ReceiptDrawer({ companyId, id, companyName, onClose }: { companyId: string; id: string; companyName: string; onClose: () => void }) {
  const { t } = useTranslation();
  const refreshReceipts = useFiscalReceiptsRefresh(companyId);
  const [editing, setEditing] = useState(false);
  const detail = useFiscalReceipt(companyId, id);
  const company = useCompany(companyId);
  const status = useMutation({
    mutationFn: (s: string) => api.fiscalReceipts.setStatus(id, companyId, s),
    onSuccess: (r) => {
      void refreshReceipts();
      notify.success(
        t(r.status === "POSTED" ? "fiscalReceipts.notify.posted" : r.status === "STORNAT" ? "fiscalReceipts.notify.storned" : "fiscalReceipts.notify.status"),
      );
    },
    onError: (e) => notify.error(errorText(e, t("fiscalReceipts.notify.statusError"))),
  });
  const d: FiscalReceiptDetail | undefined = detail.data;
  const print = () => {
    if (!d) return;
    const w = window.open("", "_blank", "width=450,height=600");
    if (!w) return;
    fillPrintDocument(w.document, {
      companyName: company.data?.legalName ?? companyName,
      serieCasa: d.receipt.serieCasa,
      nrZ: d.receipt.nrZ,
      reportDate: d.receipt.reportDate,
      nrBonuri: d.receipt.nrBonuri,
      total: d.receipt.total,
      numerar: d.receipt.numerar,
      card: d.receipt.card,
      tichete: d.receipt.tichete,
      lines: d.vatLines,
    });
    w.focus();
    w.print();
  };
  const ask = async (s: "POSTED" | "STORNAT") => {
    const ok =
      s === "POSTED"
        ? await confirmAction(t("fiscalReceipts.confirm.post"), { title: t("fiscalReceipts.confirm.postTitle") })
        : await confirmAction(t("fiscalReceipts.confirm.storno"), { title: t("fiscalReceipts.confirm.stornoTitle") });
    if (ok) status.mutate(s);
  };
  const title = d ? t("fiscalReceipts.drawer.title", { nr: d.receipt.nrZ, serie: d.receipt.serieCasa }) : t("fiscalReceipts.loading");
  return (
    <Layer side label={title} testId="fiscal-drawer" onClose={onClose}>
      <LayerHead
        title={title}
        onClose={onClose}
        sub={
          d && (
            <>
              <span>{zDate(d.receipt.reportDate)}</span>
              <StatusBadge status={d.receipt.status} />
            </>
          )
        }
      >
        {d && (
          <>
            {d.receipt.status === "DRAFT" && (
              <IconButton label={t("fiscalReceipts.edit")} onClick={() => setEditing((v) => !v)}>
                <Icon name="pen" />
              </IconButton>
            )}
            <IconButton label={t("fiscalReceipts.print")} onClick={print}>
              <Icon name="printer" />
            </IconButton>
          </>
        )}
      </LayerHead>
      {d && editing && <ReceiptForm companyId={companyId} receipt={d.receipt} onDone={() => setEditing(false)} />}
      {d && !editing && (
        <>
          <div className="modal-body pt-4 gap-4 flex flex-col flex-1">
            <div className="gap-2 grid grid-cols-4" aria-label={t("fiscalReceipts.drawer.figures")}>
              <Figure strong label={t("fiscalReceipts.fig.total")} value={formatMoney(d.receipt.total)} unit="RON" />
              <Figure label={t("fiscalReceipts.fig.numerar")} value={formatMoney(d.receipt.numerar)} unit="RON" />
              <Figure label={t("fiscalReceipts.fig.card")} value={formatMoney(d.receipt.card)} unit="RON" />
              {parseAmount(d.receipt.tichete) > 0 && <Figure label={t("fiscalReceipts.fig.tichete")} value={formatMoney(d.receipt.tichete)} unit="RON" />}
              <Figure label={t("fiscalReceipts.fig.nrBonuri")} value={String(d.receipt.nrBonuri)} />
            </div>
            <VatEditor key={d.vatLines.map((l) => l.id).join()} companyId={companyId} detail={d} />
            <LinkedInvoices companyId={companyId} detail={d} />
          </div>
          {(d.receipt.status === "DRAFT" || d.receipt.status === "POSTED") && (
            <div className="px-[18px] py-3 gap-2 border-t border-t-(--border) flex justify-end">
              {d.receipt.status === "DRAFT" && (
                <button type="button" className="btn primary" disabled={status.isPending} onClick={() => void ask("POSTED")}>
                  <Icon name="check" />
                  {t("fiscalReceipts.post")}
                </button>
              )}
              {d.receipt.status === "POSTED" && (
                <button type="button" className="btn text-(--danger)" disabled={status.isPending} onClick={() => void ask("STORNAT")}>
                  <Icon name="undo" />
                  {t("fiscalReceipts.storno")}
                </button>
              )}
            </div>
          )}
        </>
      )}
    </Layer>
  );
}

export function Figure({ label, value, unit, strong }: { label: string; value: string; unit?: string; strong?: boolean }) {
  return (
    <div className="card px-3 py-2.5 gap-0.5 flex flex-col shadow-none">
      <div className="text-[12px] text-(--text-dim)">{label}</div>
      <div className={`tabular-nums ${strong ? "text-[17px] font-semibold" : "text-[15px] font-medium"}`}>
        {value}
        {unit && <span className="text-[12px] font-normal text-(--text-dim)"> {unit}</span>}
      </div>
    </div>
  );
}
