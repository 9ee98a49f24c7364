// The stock transfers of the active company: the list, the form of a new transfer between
// two stock locations, and one transfer as the printable slip (form 14-3-3A).

import { useState } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { ListHead, ListSubtitle, MessagePage, ScrollTable } from "../../components/ListParts";
import { QueryErrorPanel } from "../../components/QueryErrorPanel";
import { useAppStore } from "../../lib/store";
import { listTd as td, listTh as th, listThNum as thNum, numCell } from "../../components/DocumentParts";
import { listDate, qty3, type StockTransfer } from "./transferRules";
import { TransferModal, TransferSlip } from "./TransferModal";
import { useLocations, useStockTransfers } from "../../lib/queries/stock";
import { useCompanies } from "../../lib/queries/companies";

type View = { mode: "list" } | { mode: "create" } | { mode: "detail"; transfer: StockTransfer };

export function StockTransferScreen() {
  const { t } = useTranslation();
  const companyId = useAppStore((s) => s.activeCompanyId);
  if (!companyId) {
    return (
      <MessagePage testId="stock-transfer" title={t("stockTransfer.title")}>
        <div className="card p-4 text-(--text-dim) text-[13px]">{t("stockTransfer.selectCompany")}</div>
      </MessagePage>
    );
  }
  return <TransferPageBody key={companyId} companyId={companyId} />;
}

function TransferPageBody({ companyId }: { companyId: string }) {
  const { t } = useTranslation();
  const [view, setView] = useState<View>({ mode: "list" });
  const list = useStockTransfers<StockTransfer>(companyId);
  const gestiuni = useLocations(companyId);
  const companies = useCompanies();
  const companyName = companies.data?.find((c) => c.id === companyId)?.legalName ?? "";
  const locations = gestiuni.data ?? [];

  if (view.mode === "detail") {
    return <TransferSlip transfer={view.transfer} locations={locations} onBack={() => setView({ mode: "list" })} />;
  }
  const rows = list.data ?? [];
  return (
    <section className="page" data-testid="stock-transfer">
      <ListHead title={t("stockTransfer.title")} subtitle={<ListSubtitle text="Bon de transfer cod 14-3-3A" companyName={companyName} />}>
        <button type="button" className="btn primary" onClick={() => setView({ mode: "create" })}>
          <Icon name="plus" />
          {t("stockTransfer.new")}
        </button>
      </ListHead>
      <div className="card p-0">
        {list.isPending && <p className="p-4 m-0 text-(--text-dim)">{t("stockTransfer.loading")}</p>}
        {list.isError && (
          <div className="p-3">
            <QueryErrorPanel error={list.error} label={t("stockTransfer.errorLabel")} onRetry={() => void list.refetch()} />
          </div>
        )}
        {!list.isPending && (
          <ScrollTable className="w-full border-collapse min-w-[760px]" testId="transfer-table">
            <thead>
              <tr>
                <th className={`${th} w-[100px]`}>{t("stockTransfer.colDate")}</th>
                <th className={th}>{t("stockTransfer.colProduct")}</th>
                <th className={`${th} w-[130px]`}>{t("stockTransfer.colFrom")}</th>
                <th className={`${th} w-[130px]`}>{t("stockTransfer.colTo")}</th>
                <th className={`${thNum} w-[100px]`}>{t("stockTransfer.colQty")}</th>
                <th className={`${thNum} w-[120px]`}>{t("stockTransfer.colValue")}</th>
                <th className={`${th} w-[110px]`}>{t("stockTransfer.colRef")}</th>
              </tr>
            </thead>
            <tbody>
              {rows.length === 0 ? (
                <tr>
                  <td colSpan={7} className={td}>
                    <div className="p-8 gap-1.5 flex flex-col items-center text-center text-[13px]" data-testid="transfer-empty">
                      <span className="text-(--text-dim)">
                        <Icon name="swap" size={28} />
                      </span>
                      <div className="font-semibold">{t("stockTransfer.empty")}</div>
                      <div className="text-(--text-dim)">{t("stockTransfer.emptyHint")}</div>
                    </div>
                  </td>
                </tr>
              ) : (
                rows.map((r) => (
                  <tr key={r.id} className="cursor-pointer hover:bg-(--accent-soft)" onClick={() => setView({ mode: "detail", transfer: r })} data-testid="transfer-row">
                    <td className={`${td} whitespace-nowrap`}>{listDate(r.transferDate)}</td>
                    <td className={td}>{r.productName || r.productId}</td>
                    <td className={td}>{locations.find((g) => g.id === r.fromGestiuneId)?.denumire ?? r.fromGestiuneId}</td>
                    <td className={td}>{locations.find((g) => g.id === r.toGestiuneId)?.denumire ?? r.toGestiuneId}</td>
                    <td className={`${td} ${numCell}`}>{qty3(r.qty)}</td>
                    <td className={`${td} ${numCell}`}>{r.value}</td>
                    <td className={td}>{r.transferRef ?? "—"}</td>
                  </tr>
                ))
              )}
            </tbody>
          </ScrollTable>
        )}
      </div>
      {view.mode === "create" && (
        <TransferModal
          companyId={companyId}
          locations={locations}
          onClose={() => setView({ mode: "list" })}
          onDone={(transfer) => setView({ mode: "detail", transfer })}
        />
      )}
    </section>
  );
}
