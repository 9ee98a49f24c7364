// Pieces shared by the capital-goods, provisions and accruals screens: the dialog frame,
// the required mark, the current month and the colour of a signed amount.

import type { ReactNode } from "react";
import { createPortal } from "react-dom";
import { Icon } from "../../components/Icon";
import { localToday } from "../../lib/format";
import { useClosingAnimation } from "../../lib/useClosingAnimation";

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

/** A dialog over the page: a click on the backdrop or on the close button closes it. */
export function ModalShell(props: {
  testId: string;
  title: string;
  subtitle: string;
  closeLabel: string;
  width?: number;
  onClose: () => void;
  children: ReactNode;
}) {
  const { close, closing } = useClosingAnimation(props.onClose, 140, true);
  return createPortal(
    <div
      className={`modal-backdrop ${closing ? "closing" : "show"}`}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) close();
      }}
    >
      <div
        className="modal max-w-[calc(100vw_-_32px)] max-h-[92vh]"
        style={{ width: props.width ?? 600 }}
        role="dialog"
        aria-modal="true"
        aria-labelledby={`${props.testId}-title`}
        data-testid={props.testId}
      >
        <div className="modal-head">
          <div className="flex-1 min-w-0">
            <h2 id={`${props.testId}-title`}>{props.title}</h2>
            <div className="text-[12.5px] text-(--text-dim)">{props.subtitle}</div>
          </div>
          <button type="button" className="icon-btn" aria-label={props.closeLabel} title={props.closeLabel} onClick={close}>
            <Icon name="xMark" />
          </button>
        </div>
        {props.children}
      </div>
    </div>,
    document.body,
  );
}
