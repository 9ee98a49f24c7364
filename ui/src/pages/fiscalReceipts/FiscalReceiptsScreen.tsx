// The Z reports of the active company: the list, the form of a report, and the side panel
// with its VAT breakdown, its linked invoices, printing, posting and storno.

import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton, ListBody, ListHead, ListSubtitle, MessagePage, ScrollTable } from "../../components/ListParts";
import { api } from "../../lib/api";
import type { FiscalReceiptRow } from "../../lib/api/fiscalReceiptTypes";
import { formatMoney } from "../../lib/format";
import { errorText, notify } from "../../lib/invoke";
import { confirmAction } from "../../lib/shell";
import { useAppStore } from "../../lib/store";
import { useFiscalReceipts, useFiscalReceiptsRefresh } from "../../lib/queries/fiscalReceipts";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { zDate } from "./fiscalRules";
import { StatusBadge, Layer, LayerHead } from "./zParts";
import { ReceiptForm } from "./ReceiptForm";
import { ReceiptDrawer } from "./ReceiptDrawer";
import { useCompanies } from "../../lib/queries/companies";

export function FiscalReceiptsScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) return <MessagePage testId="fiscal-receipts" title={t("fiscalReceipts.title")} text={t("fiscalReceipts.noCompany")} />;
  return <ReceiptList companyId={companyId} />;
}

function ReceiptList({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const refreshReceipts = useFiscalReceiptsRefresh(companyId);
  const [creating, setCreating] = useState(false);
  const [openId, setOpenId] = useState<string | null>(null);
  const list = useFiscalReceipts(companyId);
  const companies = useCompanies();
  const rows: FiscalReceiptRow[] = list.data ?? [];
  const company = companies.data?.find((c) => c.id === companyId)?.legalName ?? "";

  const remove = useMutation({
    mutationFn: (id: string) => api.fiscalReceipts.delete(id, companyId),
    onSuccess: () => {
      void refreshReceipts();
      notify.success(t("fiscalReceipts.notify.deleted"));
    },
    onError: (e) => notify.error(errorText(e, t("fiscalReceipts.notify.deleteError"))),
  });
  const askDelete = async (id: string) => {
    if (await confirmAction(t("fiscalReceipts.confirm.delete"), { title: t("fiscalReceipts.confirm.title") })) remove.mutate(id);
  };

  return (
    <section className="page" data-testid="fiscal-receipts">
      <ListHead
        title={t("fiscalReceipts.title")}
        subtitle={<ListSubtitle text={t("fiscalReceipts.subtitle", { count: rows.length })} companyName={company} />}
      >
        <button type="button" className="btn primary" onClick={() => setCreating(true)}>
          <Icon name="plus" />
          {t("fiscalReceipts.new")}
        </button>
      </ListHead>
      <div className="card p-0">
        <ListBody query={list} loading={t("fiscalReceipts.loading")} errorLabel={t("fiscalReceipts.errorLabel")} empty={null}>
          {rows.length === 0 ? (
            <div className="p-8 gap-1.5 flex flex-col items-center text-center text-[13px]">
              <span className="text-(--text-dim)">
                <Icon name="receipt" size={28} />
              </span>
              <div className="font-semibold">{t("fiscalReceipts.empty")}</div>
              <div className="text-(--text-dim)">{t("fiscalReceipts.emptyHint")}</div>
            </div>
          ) : (
            <ScrollTable className="w-full border-collapse min-w-[840px]">
              <thead>
                <tr>
                  <th className={`${th} w-[130px]`}>{t("fiscalReceipts.col.date")}</th>
                  <th className={thNum}>{t("fiscalReceipts.col.total")}</th>
                  <th className={thNum}>{t("fiscalReceipts.col.tva21")}</th>
                  <th className={thNum}>{t("fiscalReceipts.col.tva11")}</th>
                  <th className={thNum}>{t("fiscalReceipts.col.tva9")}</th>
                  <th className={thNum}>{t("fiscalReceipts.col.numerar")}</th>
                  <th className={thNum}>{t("fiscalReceipts.col.card")}</th>
                  <th className={`${th} w-[140px]`}>{t("fiscalReceipts.col.status")}</th>
                  <th className={`${th} w-[44px]`} />
                </tr>
              </thead>
              <tbody>
                {rows.map((r) => (
                  <tr key={r.id} className="cursor-pointer hover:bg-(--accent-soft)" onClick={() => setOpenId(r.id)} data-testid="fiscal-row">
                    <td className={`${td} whitespace-nowrap`}>{zDate(r.reportDate)}</td>
                    <td className={`${td} ${numCell} font-semibold`}>{formatMoney(r.total)}</td>
                    <td className={`${td} ${numCell}`}>{formatMoney(r.tva21, "—")}</td>
                    <td className={`${td} ${numCell}`}>{formatMoney(r.tva11, "—")}</td>
                    <td className={`${td} ${numCell}`}>{formatMoney(r.tva9, "—")}</td>
                    <td className={`${td} ${numCell}`}>{formatMoney(r.numerar)}</td>
                    <td className={`${td} ${numCell}`}>{formatMoney(r.card)}</td>
                    <td className={td}>
                      <StatusBadge status={r.status} />
                    </td>
                    <td className={td} onClick={(e) => e.stopPropagation()}>
                      {r.status === "DRAFT" && (
                        <IconButton small className="text-(--danger)" label={t("fiscalReceipts.delete")} onClick={() => void askDelete(r.id)}>
                          <Icon name="xMark" size={14} />
                        </IconButton>
                      )}
                    </td>
                  </tr>
                ))}
              </tbody>
            </ScrollTable>
          )}
        </ListBody>
      </div>
      {creating && (
        <Layer label={t("fiscalReceipts.form.newTitle")} testId="fiscal-form-dialog" onClose={() => setCreating(false)}>
          <LayerHead title={t("fiscalReceipts.form.newTitle")} onClose={() => setCreating(false)} />
          <ReceiptForm companyId={companyId} onDone={() => setCreating(false)} />
        </Layer>
      )}
      {openId && <ReceiptDrawer companyId={companyId} id={openId} companyName={company} onClose={() => setOpenId(null)} />}
    </section>
  );
}
