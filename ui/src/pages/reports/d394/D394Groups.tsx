// A group of D394 partners: its table of partners with the group's footer.

import { type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { DataTable, type Column } from "../../../components/kit";
import type { D394PartnerGroup } from "../../../lib/api/declarations";
import { formatMoney } from "../../../lib/format";
import { outsideD394 } from "./d394Rules";

export function GroupTable(props: { groups: D394PartnerGroup[]; cuiLabel: string; testId: string; footer: ReactNode; dim: boolean }) {
  const { t } = useTranslation();
  const dimmed = (g: D394PartnerGroup) => props.dim && outsideD394(g.vatCategory);
  const columns: Column<D394PartnerGroup>[] = [
    { key: "cui", header: props.cuiLabel, cell: (g) => g.partnerCui || "—" },
    { key: "name", header: t("d394.tab.colName"), cell: (g) => g.partnerName },
    {
      key: "type",
      header: t("d394.tab.colType"),
      cell: (g) => (
        <>
          {g.vatCategory}
          {dimmed(g) ? (
            <span className="ml-2 text-[11px] px-1.5 rounded bg-(--amber-bg)" title={t("d394.tab.notDeclaredHint")} data-testid="d394-not-declared">
              {t("d394.tab.notDeclared")}
            </span>
          ) : null}
        </>
      ),
    },
    { key: "invoices", header: t("d394.tab.colInvoices"), align: "right", cell: (g) => g.invoiceCount },
    { key: "base", header: t("d394.tab.colBase"), align: "right", cell: (g) => formatMoney(g.base) },
    { key: "vat", header: t("d394.tab.colVat"), align: "right", cell: (g) => formatMoney(g.vat) },
  ];
  return (
    <DataTable
      rows={props.groups}
      columns={columns}
      rowKey={(_g, i) => String(i)}
      rowTestId={() => `${props.testId}-row`}
      rowClassName={(g) => (dimmed(g) ? "opacity-50" : undefined)}
      rowData={(g) => ({ dimmed: dimmed(g) ? "true" : undefined })}
      foot={props.footer}
      testId={props.testId}
    />
  );
}
