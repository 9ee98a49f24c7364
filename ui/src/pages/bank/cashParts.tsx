// Pieces of the cash register screen: the account, the head, the empty state and the dash for zero.

import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { formatMoney } from "../../lib/format";
import { listTh as th, listThNum as thNum } from "../../components/DocumentParts";

export type Account = "5311" | "5314";

export function Head({ account }: { account: Account }) {
  const { t } = useTranslation();
  return (
    <thead>
      <tr>
        <th className={th}>{t("bank.colData")}</th>
        <th className={th}>{t("bank.colDocument")}</th>
        <th className={th}>{t("bank.colExplicatie")}</th>
        <th className={th}>{t("bank.colContrapartida")}</th>
        {account === "5314" && (
          <>
            <th className={thNum}>{t("bank.colSumaValuta")}</th>
            <th className={thNum}>{t("bank.colCurs")}</th>
          </>
        )}
        <th className={thNum}>{t("bank.colIncasari")}</th>
        <th className={thNum}>{t("bank.colPlati")}</th>
        <th className={thNum}>{t("bank.colSold")}</th>
      </tr>
    </thead>
  );
}

export function EmptyState({ account, cols }: { account: Account; cols: number }) {
  const { t } = useTranslation();
  return (
    <tr>
      <td colSpan={cols} className="p-8 text-center text-(--text-dim)" data-testid="cash-empty">
        <div className="gap-1 flex flex-col items-center">
          <Icon name="wallet" size={22} />
          <b className="text-(--text)">{account === "5314" ? t("bank.empty5314") : t("bank.empty")}</b>
          <span className="text-[12.5px]">{t("bank.emptyHint")}</span>
        </div>
      </td>
    </tr>
  );
}

export const dash = (n: number) => (n > 0 ? formatMoney(n) : "—");
