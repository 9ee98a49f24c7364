// Pieces the reception-note screens share: query keys, the label style and the status chip.

import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { Chip } from "../../components/parts";

export const listKey = (companyId: string) => ["nir", companyId] as const;
export const detailKey = (companyId: string, id: string) => ["nir", companyId, id] as const;
export const label = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";

export function StatusChip({ status }: { status: string }) {
  const { t } = useTranslation();
  return status === "finalized" ? (
    <Chip kind="paid">
      <Icon name="check" size={12} />
      {t("nir.statusFinalized")}
    </Chip>
  ) : (
    <Chip kind="wait">{t("nir.statusDraft")}</Chip>
  );
}
