// The menu of one row of the invoice list, opened beside its button; a credit note asks
// for its reason inside the menu.

import { useEscapeClose } from "../../../lib/useEscapeClose";
import { useTranslation } from "react-i18next";
import type { InvoiceListRow } from "../../../lib/api/types";
import { notify } from "../../../lib/invoke";
import { MenuItem } from "../../../components/DocumentParts";

export type Menu = { id: string; x: number; y: number; up: boolean; storno: boolean };

type Props = {
  menu: Menu;
  menuRow: InvoiceListRow;
  setMenu: (menu: Menu) => void;
  closeMenu: () => void;
  reason: string;
  setReason: (reason: string) => void;
  stornoBusy: boolean;
  open: (row: InvoiceListRow) => void;
  onEdit: (id: string) => void;
  onPdf: (id: string) => void;
  onXml: (id: string) => void;
  onDuplicate: (id: string) => void;
  onStorno: (id: string, reason: string) => void;
  onSubmitAnaf: (id: string) => void;
  onCheckStatus: (id: string) => void;
};

export function RowMenu({ menu, menuRow, setMenu, closeMenu, reason, setReason, stornoBusy, open, onEdit, onPdf, onXml, onDuplicate, onStorno, onSubmitAnaf, onCheckStatus }: Props) {
  const { t } = useTranslation();
  useEscapeClose(closeMenu);
  return (
    <>
      <div className="inset-0 fixed z-40" onMouseDown={closeMenu} onWheel={closeMenu} />
      <div
        role="menu"
        aria-label={t("invoices.list.more")}
        className="card p-1.5 gap-0.5 fixed z-41 w-[240px] flex flex-col [box-shadow:var(--shadow-pop)]"
        // placed beside the row's button, above it when the window has no room below
        style={{ right: window.innerWidth - menu.x, ...(menu.up ? { bottom: window.innerHeight - menu.y + 4 } : { top: menu.y + 4 }) }}
      >
        {menu.storno ? (
          <div className="p-1.5 gap-2 flex flex-col">
            <b className="text-[13px]">{t("invoices.list.stornoTitle")}</b>
            <textarea
              className="input p-2 h-auto"
              rows={3}
              autoFocus
              aria-label={t("invoices.list.stornoReason")}
              placeholder={t("invoices.list.stornoReason")}
              value={reason}
              onChange={(e) => setReason(e.target.value)}
            />
            <div className="gap-1.5 flex justify-end">
              <button type="button" className="btn" onClick={closeMenu}>
                {t("invoices.common.cancel")}
              </button>
              <button
                type="button"
                className="btn primary"
                disabled={reason.trim() === "" || stornoBusy}
                onClick={() => {
                  if (reason.trim() === "") {
                    notify.warn(t("invoices.list.stornoNeedsReason"));
                    return;
                  }
                  onStorno(menuRow.id, reason.trim());
                  closeMenu();
                }}
              >
                {t("invoices.list.stornoGo")}
              </button>
            </div>
          </div>
        ) : (
          <>
            <MenuItem icon="eye" onClick={() => open(menuRow)}>
              {t("invoices.list.view")}
            </MenuItem>
            {menuRow.status === "DRAFT" && (
              <MenuItem icon="pen" onClick={() => onEdit(menuRow.id)}>
                {t("invoices.list.edit")}
              </MenuItem>
            )}
            {menuRow.status === "DRAFT" && (
              <MenuItem
                icon="send"
                onClick={() => {
                  onSubmitAnaf(menuRow.id);
                  closeMenu();
                }}
              >
                {t("invoices.list.submitAnaf")}
              </MenuItem>
            )}
            <MenuItem
              icon="docText"
              onClick={() => {
                onPdf(menuRow.id);
                closeMenu();
              }}
            >
              {t("invoices.list.downloadPdf")}
            </MenuItem>
            <MenuItem
              icon="code"
              onClick={() => {
                onXml(menuRow.id);
                closeMenu();
              }}
            >
              {t("invoices.list.downloadXml")}
            </MenuItem>
            {menuRow.status === "VALIDATED" && (
              <MenuItem icon="undo" danger onClick={() => setMenu({ ...menu, storno: true })}>
                {t("invoices.list.storno")}
              </MenuItem>
            )}
            <MenuItem
              icon="copy"
              onClick={() => {
                onDuplicate(menuRow.id);
                closeMenu();
              }}
            >
              {t("invoices.list.duplicate")}
            </MenuItem>
            {(menuRow.status === "SUBMITTED" || menuRow.status === "QUEUED" || menuRow.anafUploadId !== null) && (
              <MenuItem
                icon="sync"
                onClick={() => {
                  onCheckStatus(menuRow.id);
                  closeMenu();
                }}
              >
                {t("invoices.list.checkStatus")}
              </MenuItem>
            )}
          </>
        )}
      </div>
    </>
  );
}
