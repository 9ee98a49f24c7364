// The menu of one row of the invoice list, opened beside its button; a credit note asks
// for its reason inside the menu.

import { useTranslation } from "react-i18next";
import type { Invoice } from "../../../lib/api/types";
import { notify } from "../../../lib/invoke";
import { MenuItem } from "../ui";

export type Menu = { id: string; x: number; y: number; up: boolean; storno: boolean };

type Props = {
  menu: Menu;
  menuRow: Invoice;
  setMenu: (menu: Menu) => void;
  closeMenu: () => void;
  reason: string;
  setReason: (reason: string) => void;
  stornoBusy: boolean;
  open: (row: Invoice) => void;
  onEdit: (id: string) => void;
  onPdf: (id: string) => void;
  onXml: (id: string) => void;
  onDuplicate: (id: string) => void;
  onStorno: (id: string, reason: string) => void;
};

export function RowMenu({ menu, menuRow, setMenu, closeMenu, reason, setReason, stornoBusy, open, onEdit, onPdf, onXml, onDuplicate, onStorno }: Props) {
  const { t } = useTranslation();
  return (
    <>
      <div style={{ position: "fixed", inset: 0, zIndex: 40 }} onMouseDown={closeMenu} onWheel={closeMenu} />
      <div
        role="menu"
        aria-label={t("invoices.list.more")}
        className="card"
        style={{
          position: "fixed",
          zIndex: 41,
          right: window.innerWidth - menu.x,
          ...(menu.up ? { bottom: window.innerHeight - menu.y + 4 } : { top: menu.y + 4 }),
          padding: 6,
          width: 240,
          display: "flex",
          flexDirection: "column",
          gap: 2,
          boxShadow: "var(--shadow-pop)",
        }}
      >
        {menu.storno ? (
          <div style={{ display: "flex", flexDirection: "column", gap: 8, padding: 6 }}>
            <b style={{ fontSize: 13 }}>{t("invoices.list.stornoTitle")}</b>
            <textarea
              className="input"
              rows={3}
              autoFocus
              style={{ height: "auto", padding: 8 }}
              aria-label={t("invoices.list.stornoReason")}
              placeholder={t("invoices.list.stornoReason")}
              value={reason}
              onChange={(e) => setReason(e.target.value)}
            />
            <div style={{ display: "flex", gap: 6, justifyContent: "flex-end" }}>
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
            {(menuRow.status === "DRAFT" || menuRow.status === "VALIDATED") && menuRow.xmlPath !== null && (
              <MenuItem icon="send" later="anaf">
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
            {(menuRow.status === "SUBMITTED" || menuRow.status === "QUEUED") && (
              <MenuItem icon="sync" later="anaf">
                {t("invoices.list.checkStatus")}
              </MenuItem>
            )}
          </>
        )}
      </div>
    </>
  );
}
