// The frame of the payroll dialogs: title, body, error line and the save and cancel buttons.

import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { Icon } from "../../components/Icon";
import { CancelButton, Modal } from "../../components/kit";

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
  // The kit's dialog: the focus inside, Tab kept there, Escape like Cancel except while it saves.
  return (
    <Modal
      testId={props.testId}
      title={props.title}
      subtitle={props.subtitle}
      closeLabel={t("payroll.common.close")}
      width={props.width ?? 680}
      busy={props.busy}
      onClose={props.onClose}
      onSubmit={() => props.onSave()}
      bodyClassName="modal-body pt-3.5 gap-3.5 flex flex-col overflow-y-auto"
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
        <CancelButton>{t("payroll.common.cancel")}</CancelButton>
        <button type="submit" className="btn primary" disabled={props.busy || props.saveDisabled}>
          <Icon name="check" />
          {props.busy ? t("payroll.common.saving") : props.saveLabel}
        </button>
      </div>
    </Modal>
  );
}
