// The read-only list of credited invoices among the company's 500 newest.

import { useNavigate } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { ListBody, ListSubtitle, MessagePage } from "../../components/ListParts";
import { useAppStore } from "../../lib/store";
import { formatDay, initials, money } from "./formatting";
import { useCompanyName, useContactsMap, useInvoiceList } from "./hooks";
import { Avatar, numCell, StatusChip } from "./ui";

const th = { textAlign: "left", fontWeight: 600, fontSize: 12, color: "var(--text-dim)", padding: "8px 12px", borderBottom: "1px solid var(--border)" } as const;
const td = { padding: "8px 12px", borderBottom: "1px solid var(--border)", fontSize: 13, verticalAlign: "middle" } as const;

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
      <div style={{ fontSize: 12, color: "var(--text-dim)", marginBottom: 4 }}>{t("invoices.credited.crumb")}</div>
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
      <div className="card" style={{ padding: 0 }}>
        <ListBody
          query={list}
          loading={t("invoices.common.loading")}
          errorLabel={t("invoices.credited.loadLabel")}
          empty={rows.length === 0 ? t("invoices.credited.empty") : null}
        >
          <table style={{ width: "100%", borderCollapse: "collapse" }} data-testid="credited-table">
            <thead>
              <tr>
                <th style={th}>{t("invoices.list.col.number")}</th>
                <th style={th}>{t("invoices.list.col.date")}</th>
                <th style={th}>{t("invoices.list.col.client")}</th>
                <th style={{ ...th, textAlign: "right" }}>{t("invoices.credited.colTotal")}</th>
                <th style={th}>{t("invoices.list.col.status")}</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((row) => {
                const name = contacts.get(row.contactId)?.legalName ?? "—";
                return (
                  <tr key={row.id} data-testid="credited-row" style={{ cursor: "pointer" }} onClick={() => void navigate({ to: "/invoices/$id", params: { id: row.id } })}>
                    <td style={{ ...td, fontWeight: 600 }} className="mono">
                      {row.fullNumber}
                    </td>
                    <td style={td}>{formatDay(row.issueDate)}</td>
                    <td style={td}>
                      <span style={{ display: "inline-flex", alignItems: "center", gap: 8 }}>
                        <Avatar text={initials(name === "—" ? "" : name)} />
                        {name}
                      </span>
                    </td>
                    <td style={{ ...td, ...numCell, fontWeight: 600 }}>
                      {money(row.totalAmount)} {row.currency}
                    </td>
                    <td style={td}>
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
