// A group of D394 partners: its table of partners with the group's footer.

import { type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { tableClass, tdClass, thClass } from "../../../components/parts";
import type { D394PartnerGroup } from "../../../lib/api/declarations";
import { formatMoney } from "../../../lib/format";
import { outsideD394 } from "./d394Rules";

export function GroupTable(props: { groups: D394PartnerGroup[]; cuiLabel: string; testId: string; footer: ReactNode; dim: boolean }) {
  const { t } = useTranslation();
  return (
    <table className={tableClass} data-testid={props.testId}>
      <thead>
        <tr>
          <th className={thClass}>{props.cuiLabel}</th>
          <th className={thClass}>{t("d394.tab.colName")}</th>
          <th className={thClass}>{t("d394.tab.colType")}</th>
          <th className={`${thClass} text-right`}>{t("d394.tab.colInvoices")}</th>
          <th className={`${thClass} text-right`}>{t("d394.tab.colBase")}</th>
          <th className={`${thClass} text-right`}>{t("d394.tab.colVat")}</th>
        </tr>
      </thead>
      <tbody>
        {props.groups.map((g, i) => {
          const dimmed = props.dim && outsideD394(g.vatCategory);
          return (
            <tr key={i} className={dimmed ? "opacity-50" : undefined} data-dimmed={dimmed || undefined} data-testid={`${props.testId}-row`}>
              <td className={tdClass}>{g.partnerCui || "—"}</td>
              <td className={tdClass}>{g.partnerName}</td>
              <td className={tdClass}>
                {g.vatCategory}
                {dimmed ? (
                  <span className="ml-2 text-[11px] px-1.5 rounded bg-(--amber-bg)" title={t("d394.tab.notDeclaredHint")} data-testid="d394-not-declared">
                    {t("d394.tab.notDeclared")}
                  </span>
                ) : null}
              </td>
              <td className={`${tdClass} text-right`}>{g.invoiceCount}</td>
              <td className={`${tdClass} text-right`}>{formatMoney(g.base)}</td>
              <td className={`${tdClass} text-right`}>{formatMoney(g.vat)}</td>
            </tr>
          );
        })}
      </tbody>
      <tfoot>{props.footer}</tfoot>
    </table>
  );
}
