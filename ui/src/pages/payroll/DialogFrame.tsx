// The frame of the payroll dialogs: title, body, error line and the save and cancel buttons.

import type { ReactNode } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { useClosingAnimation } from "../../lib/useClosingAnimation";

export const label = "gap-1 flex flex-col text-[12.5px] text-(--text-muted)";
export const hintClass = "text-[11.5px] text-(--text-dim)";

export function Required() {
  return <span className="text-(--danger)"> *</span>;
}

export function Dialog(props: {
  testId: string;
  title: string;
  subtitle: string;
  error: string;
  busy: boolean;
  saveLabel: string;
  saveDisabled?: boolean;
  footNote?: ReactNode;
  onClose: () => void;
  onSave: () => void;
  width?: number;
  children: ReactNode;
}) {
  const { t } = useTranslation();
  // Escape closes the dialog like its Cancel button, except while it saves.
  const { close, closing } = useClosingAnimation(props.onClose, 140, !props.busy);
  return createPortal(
    <div
      className={`modal-backdrop ${closing ? "closing" : "show"}`}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) close();
      }}
    >
      <div
        className="modal max-w-[calc(100vw_-_32px)] max-h-[92vh]"
        style={{ width: props.width ?? 680 }}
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
          <button type="button" className="icon-btn" aria-label={t("payroll.common.close")} title={t("payroll.common.close")} onClick={close}>
            <Icon name="xMark" />
          </button>
        </div>
        <form
          noValidate
          className="modal-body pt-3.5 gap-3.5 flex flex-col overflow-y-auto"
          onSubmit={(e) => {
            e.preventDefault();
            if (!props.busy) props.onSave();
          }}
        >
          <div className="gap-3 grid grid-cols-2">{props.children}</div>
          {props.error !== "" && (
            <div role="alert" className="banner danger" data-testid={`${props.testId}-error`}>
              <Icon name="triangle" />
              <span className="banner-body">{props.error}</span>
            </div>
          )}
          <div className="gap-2 flex items-center">
            <span className={`${hintClass} flex-1`}>{props.footNote}</span>
            <button type="button" className="btn" disabled={props.busy} onClick={close}>
              {t("payroll.common.cancel")}
            </button>
            <button type="submit" className="btn primary" disabled={props.busy || props.saveDisabled}>
              <Icon name="check" />
              {props.busy ? t("payroll.common.saving") : props.saveLabel}
            </button>
          </div>
        </form>
      </div>
    </div>,
    document.body,
  );
}
