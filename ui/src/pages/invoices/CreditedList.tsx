// The read-only list of credited invoices among the company's 500 newest.

import { useNavigate } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { DataTable, type Column } from "../../components/kit";
import { ListSubtitle, MessagePage } from "../../components/ListParts";
import { useAppStore } from "../../lib/store";
import { formatMoney, formatDay, initials } from "../../lib/format";
import { useCompanyName } from "../../lib/queries/companies";
import { useInvoiceList } from "../../lib/queries/invoices";
import { Avatar, StatusChip } from "../../components/DocumentParts";

export function CreditedList() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const companyId = useAppStore((s) => s.activeCompanyId);
  const filter = { companyId };
  const list = useInvoiceList(filter);
  const companyName = useCompanyName(companyId) ?? "";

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
  const name = (row: (typeof rows)[number]) => row.contactName || "—";
  const columns: Column<(typeof rows)[number]>[] = [
    { key: "number", header: t("invoices.list.col.number"), className: "mono font-semibold", cell: (row) => row.fullNumber },
    { key: "date", header: t("invoices.list.col.date"), cell: (row) => formatDay(row.issueDate) },
    {
      key: "client",
      header: t("invoices.list.col.client"),
      cell: (row) => (
        <span className="gap-2 inline-flex items-center">
          <Avatar text={initials(name(row) === "—" ? "" : name(row))} />
          {name(row)}
        </span>
      ),
    },
    {
      key: "total",
      header: t("invoices.credited.colTotal"),
      align: "right",
      className: "whitespace-nowrap font-semibold",
      cell: (row) => `${formatMoney(row.totalAmount)} ${row.currency}`,
    },
    { key: "status", header: t("invoices.list.col.status"), cell: () => <StatusChip status="STORNED" /> },
  ];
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
        <DataTable
          rows={rows}
          columns={columns}
          rowKey={(row) => row.id}
          rowTestId={() => "credited-row"}
          onRowOpen={(row) => void navigate({ to: "/invoices/$id", params: { id: row.id } })}
          query={list}
          loading={t("invoices.common.loading")}
          errorLabel={t("invoices.credited.loadLabel")}
          empty={t("invoices.credited.empty")}
          className="w-full border-collapse"
          testId="credited-table"
        />
      </div>
    </section>
  );
}
