// Pieces every part of the Z-report screen uses: the status chip, the side layers and the query keys.

import { type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { IconButton } from "../../components/ListParts";
import { Modal } from "../../components/kit";
import { Chip } from "../../components/parts";

export const STATUS_CHIP: Record<string, { kind: "paid" | "late" | "wait" | "sent"; icon: string }> = {
  DRAFT: { kind: "wait", icon: "pen" },
  POSTED: { kind: "paid", icon: "check" },
  STORNAT: { kind: "late", icon: "undo" },
};
export type VatRate = { id: string; rate: string; label?: string };

export function StatusBadge({ status }: { status: string }) {
  const { t } = useTranslation();
  const look = STATUS_CHIP[status];
  if (!look) return <Chip kind="sent">{status}</Chip>;
  return (
    <Chip kind={look.kind}>
      <Icon name={look.icon} size={12} />
      <span>{t(`fiscalReceipts.status.${status}`)}</span>
    </Chip>
  );
}

/** A layer over the page: a centred dialog, or the detail panel along the right edge. */
export function Layer(props: { side?: boolean; label: string; testId: string; onClose: () => void; children: ReactNode }) {
  return (
    <Modal instant head={false} side={props.side} label={props.label} testId={props.testId} width={props.side ? 600 : 620} onClose={props.onClose} bodyClassName="contents">
      {props.children}
    </Modal>
  );
}

export function LayerHead({ title, sub, onClose, children }: { title: string; sub?: ReactNode; onClose: () => void; children?: ReactNode }) {
  const { t } = useTranslation();
  return (
    <div className="modal-head items-center">
      <div className="flex-1 min-w-0">
        <h2>{title}</h2>
        {sub && <div className="gap-2 flex items-center text-[12.5px] text-(--text-dim)">{sub}</div>}
      </div>
      {children}
      <IconButton label={t("fiscalReceipts.close")} onClick={onClose}>
        <Icon name="xMark" />
      </IconButton>
    </div>
  );
}

export const sectionTitle = "m-0 mb-2 text-[13px] font-semibold";
