// The cash receipts of the active company: the list with its pager, the PDF of a receipt
// opened in the viewer, deleting, and the dialog that issues a new one.

import { useMutation } from "@tanstack/react-query";
import { Link } from "@tanstack/react-router";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton, ListBody, ListHead, MessagePage, CompactPageButtons, RefreshButton, ScrollTable } from "../../components/ListParts";
import { useOpenPdfFile } from "../../components/useOpenPdfFile";
import { api } from "../../lib/api";
import type { Receipt } from "../../lib/api/receiptTypes";
import { formatMoney, numberFormat } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { useReceipts, useReceiptsRefresh } from "../../lib/queries/payments";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { NewReceiptModal } from "./NewReceiptModal";
import { deleteQuestionKey, initials, pager, PAGE_SIZE, receiptDate, receiptNo } from "./receiptRules";
import { useCompanies } from "../../lib/queries/companies";

export function ReceiptsPage() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId)
    return (
      <MessagePage testId="receipts" title={t("receipts.title")}>
        <p className="m-0 py-10 text-center text-(--text-dim) text-[13px]">{t("receipts.selectCompany")}</p>
      </MessagePage>
    );
  return <ReceiptList companyId={companyId} />;
}

function ReceiptList({ companyId }: { companyId: string }) {
  const { t, i18n } = useTranslation();
  const refreshReceipts = useReceiptsRefresh(companyId);
  const openPdf = useOpenPdfFile();
  const [creating, setCreating] = useState(false);
  const [page, setPage] = useState(1);

  const list = useReceipts(companyId);
  const companies = useCompanies();

  const rows: Receipt[] = list.data ?? [];
  const view = pager(rows.length, page);
  useEffect(() => {
    if (view.page !== page) setPage(view.page);
  }, [view.page, page]);
  const shown = rows.slice((view.page - 1) * PAGE_SIZE, view.page * PAGE_SIZE);

  const company = companies.data?.find((c) => c.id === companyId)?.legalName ?? "";
  const seriesSet = new Set(rows.map((r) => r.series));
  const number = (n: number) => numberFormat(i18n.language).format(n);

  const refresh = refreshReceipts;

  const remove = useMutation({
    mutationFn: (id: string) => api.receipts.delete(id, companyId),
    onSuccess: () => {
      refresh();
      notify.success(t("receipts.notify.deleted"));
    },
    onError: (e) => notify.error(errorText(e, t("receipts.notify.deleteError"))),
  });
  const askDelete = async (r: Receipt) => {
    const yes = await confirmAction(t(`receipts.${deleteQuestionKey(r)}`, { no: receiptNo(r), interpolation: { escapeValue: false } }), {
      title: t("receipts.confirm.deleteTitle"),
      kind: "warning",
    });
    if (yes) remove.mutate(r.id);
  };

  const pdf = useMutation({
    mutationFn: (id: string) => api.receipts.generatePdf(id, companyId),
    onSuccess: (path, id) => {
      refresh();
      notify.success(t("receipts.notify.pdfDone"));
      const r = rows.find((x) => x.id === id);
      openPdf(path, r ? `${receiptNo(r)}.pdf` : "chitanta.pdf").catch(() => undefined);
    },
    onError: (e) => notify.error(errorText(e, t("receipts.notify.pdfError"))),
  });

  const subtitle = [
    t("receipts.sub.count", { count: rows.length, n: number(rows.length) }),
    ...(seriesSet.size === 1 ? [t("receipts.sub.series", { s: [...seriesSet][0] })] : []),
    ...(company ? [company] : []),
  ].join(" · ");

  return (
    <section className="page" data-testid="receipts">
      <ListHead title={t("receipts.title")} subtitle={<p className="mx-0 mt-1 mb-0 text-[13px] text-(--text-dim)" data-testid="receipts-subtitle">{subtitle}</p>}>
        <div className="gap-2 flex items-center">
          <RefreshButton label={t("receipts.head.refresh")} onClick={refresh} />
          <button type="button" className="btn primary" onClick={() => setCreating(true)}>
            <Icon name="plus" />
            {t("receipts.head.new")}
          </button>
        </div>
      </ListHead>
      <div className="card p-0">
        <ListBody
          query={list}
          loading={t("receipts.states.loading")}
          errorLabel={t("receipts.states.errorLabel")}
          empty={rows.length === 0 ? t("receipts.states.empty") : null}
          emptyTestId="receipts-empty"
        >
          <ScrollTable className="w-full border-collapse min-w-[820px]" testId="receipts-table">
            <thead>
              <tr>
                <th className={`${th} w-[110px]`}>{t("receipts.table.number")}</th>
                <th className={`${th} w-[120px]`}>{t("receipts.table.date")}</th>
                <th className={th}>{t("receipts.table.payer")}</th>
                <th className={th}>{t("receipts.table.invoice")}</th>
                <th className={thNum}>{t("receipts.table.amount")}</th>
                <th className={`${th} w-[80px]`}>{t("receipts.table.currency")}</th>
                <th className={`${th} w-[90px]`} />
              </tr>
            </thead>
            <tbody>
              {shown.map((r) => {
                // The partner as the list's row names it; a typed payer otherwise.
                const contact = r.contactName || undefined;
                return (
                  <tr key={r.id} data-testid="receipt-row">
                    <td className={`${td} font-semibold whitespace-nowrap`}>{receiptNo(r)}</td>
                    <td className={`${td} whitespace-nowrap`}>{receiptDate(r.issueDate)}</td>
                    <td className={td}>
                      {contact ? (
                        <span className="gap-2 inline-flex items-center">
                          <span
                            aria-hidden="true"
                            className="w-[24px] h-[24px] inline-flex items-center justify-center rounded-full shrink-0 text-[10.5px] font-bold bg-(--accent-soft) text-(--accent)"
                          >
                            {initials(contact)}
                          </span>
                          {contact}
                        </span>
                      ) : r.payerName ? (
                        <span>
                          {r.payerName} <span className="text-(--text-muted)">{t("receipts.row.freeText")}</span>
                        </span>
                      ) : (
                        <span className="text-(--text-muted)">—</span>
                      )}
                    </td>
                    <td className={td}>
                      {r.invoiceId ? (
                        <Link to="/invoices/$id" params={{ id: r.invoiceId }} className="link">
                          {/* The invoice's number as the list's row names it. */}
                          {r.invoiceNumber || t("receipts.row.invoiceFallback")}
                        </Link>
                      ) : (
                        <span className="text-(--text-muted)">—</span>
                      )}
                    </td>
                    <td className={`${td} ${numCell} font-semibold`}>{formatMoney(r.amount)}</td>
                    <td className={td}>{r.currency}</td>
                    <td className={`${td} whitespace-nowrap`}>
                      <IconButton small label={t("receipts.row.pdf")} disabled={pdf.isPending} onClick={() => pdf.mutate(r.id)}>
                        <Icon name="printer" size={14} />
                      </IconButton>
                      <IconButton small className="text-(--danger)" label={t("receipts.row.delete")} onClick={() => void askDelete(r)}>
                        <Icon name="xMark" size={14} />
                      </IconButton>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </ScrollTable>
          <div className="px-3 py-2 gap-2 flex items-center text-[12.5px] text-(--text-dim)" data-testid="receipts-pager">
            <span className="flex-1">
              {t("receipts.pager.showing")}{" "}
              <b>
                {number(view.first)}–{number(view.last)}
              </b>{" "}
              {t("receipts.pager.of")} <b>{number(rows.length)}</b> {t("receipts.pager.receipts")}
            </span>
            <CompactPageButtons view={view} onPage={setPage} prevLabel={t("receipts.pager.prev")} nextLabel={t("receipts.pager.next")} />
          </div>
        </ListBody>
      </div>
      {creating && <NewReceiptModal companyId={companyId} onClose={() => setCreating(false)} onSaved={() => setCreating(false)} />}
    </section>
  );
}

