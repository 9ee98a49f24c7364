// The read-only list of credited invoices among the company's 500 newest.

import { useNavigate } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { ListBody, ListSubtitle, MessagePage } from "../../components/ListParts";
import { useAppStore } from "../../lib/store";
import { formatMoney, formatDay, initials } from "../../lib/format";
import { useCompanyName, useContactsMap, useInvoiceList } from "../../lib/queries/invoices";
import { Avatar, numCell, StatusChip } from "../../components/DocumentParts";

const th = "px-3 py-2 border-b border-b-(--border) text-left font-semibold text-[12px] text-(--text-dim)";
const td = "px-3 py-2 border-b border-b-(--border) text-[13px] align-middle";

export function CreditedList() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const filter = { companyId };
  const list = useInvoiceList(filter);
  const contacts = useContactsMap(companyId);
  const companyName = useCompanyName(companyId);

  const head = (
    <div>
      <div className="mb-1 text-[12px] text-(--text-dim)">{t("invoices.credited.crumb")}</div>
      <h2 className="page-title">{t("invoices.credited.title")}</h2>
    </div>
  );
  if (companyId === null) {
    return <MessagePage testId="credited-page" head={head} text={t("invoices.credited.noCompany")} />;
  }
  const rows = (list.data?.items ?? []).filter((r) => r.status === "STORNED");
  return (
    <section className="page" data-testid="credited-page">
      <div>
        {head}
        <ListSubtitle text={t("invoices.credited.count", { count: rows.length })} companyName={companyName} />
      </div>
      <div className="banner">
        <Icon name="info" />
        <div className="banner-body">
          {t("invoices.credited.bannerA")}
          <b>{t("invoices.credited.bannerB")}</b>
          {t("invoices.credited.bannerC")}
          <b>{t("invoices.credited.bannerD")}</b>
          {t("invoices.credited.bannerE")}
        </div>
      </div>
      <div className="card p-0">
        <ListBody
          query={list}
          loading={t("invoices.common.loading")}
          errorLabel={t("invoices.credited.loadLabel")}
          empty={rows.length === 0 ? t("invoices.credited.empty") : null}
        >
          <table className="w-full border-collapse" data-testid="credited-table">
            <thead>
              <tr>
                <th className={th}>{t("invoices.list.col.number")}</th>
                <th className={th}>{t("invoices.list.col.date")}</th>
                <th className={th}>{t("invoices.list.col.client")}</th>
                <th className="px-3 py-2 border-b border-b-(--border) text-right font-semibold text-[12px] text-(--text-dim)">{t("invoices.credited.colTotal")}</th>
                <th className={th}>{t("invoices.list.col.status")}</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((row) => {
                const name = contacts.get(row.contactId)?.legalName ?? "—";
                return (
                  <tr key={row.id} data-testid="credited-row" className="cursor-pointer" onClick={() => void navigate({ to: "/invoices/$id", params: { id: row.id } })}>
                    <td className={`mono ${td} font-semibold`}>
                      {row.fullNumber}
                    </td>
                    <td className={td}>{formatDay(row.issueDate)}</td>
                    <td className={td}>
                      <span className="gap-2 inline-flex items-center">
                        <Avatar text={initials(name === "—" ? "" : name)} />
                        {name}
                      </span>
                    </td>
                    <td className={`${td} ${numCell} font-semibold`}>
                      {formatMoney(row.totalAmount)} {row.currency}
                    </td>
                    <td className={td}>
                      <StatusChip status="STORNED" />
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
        </ListBody>
      </div>
    </section>
  );
}
