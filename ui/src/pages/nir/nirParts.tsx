// Pieces the reception-note screens share: the label style and the status chip.

import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { Chip } from "../../components/parts";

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
