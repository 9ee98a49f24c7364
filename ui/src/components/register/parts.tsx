// Pieces shared by the capital-goods, provisions and accruals screens: the dialog frame,
// the required mark, the current month and the colour of a signed amount.

import type { ReactNode } from "react";
import { Modal } from "../kit";
import { localToday } from "../../lib/format";

export const fieldLabel = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";

export function Required() {
  return <span className="text-(--danger)"> *</span>;
}

/** The current month on this machine's calendar, YYYY-MM. */
export function currentMonth(): string {
  return localToday().slice(0, 7);
}

export function amountColour(value: number | string): string | undefined {
  const n = typeof value === "number" ? value : Number(value);
  if (!Number.isFinite(n) || n === 0) return undefined;
  return n < 0 ? "var(--danger, #c0392b)" : "var(--accent-green, #1e7e34)";
}

/** A dialog over the page (the kit's Modal): a click on the backdrop, the close button or Escape closes it. */
export function ModalShell(props: {
  testId: string;
  title: string;
  subtitle: string;
  closeLabel: string;
  width?: number;
  onClose: () => void;
  children: ReactNode;
}) {
  return (
    <Modal title={props.title} subtitle={props.subtitle} closeLabel={props.closeLabel} testId={props.testId} width={props.width ?? 600} onClose={props.onClose} bodyClassName="contents">
      {props.children}
    </Modal>
  );
}
