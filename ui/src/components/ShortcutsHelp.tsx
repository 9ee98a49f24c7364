import { useEffect } from "react";
import { createPortal } from "react-dom";
import { useTranslation } from "react-i18next";
import { isMacPlatform, platformKeys } from "../lib/nav";
import { useClosingAnimation } from "../lib/useClosingAnimation";
import { Icon } from "./Icon";

const GROUPS: [string, [string, string][]][] = [
  ["general", [["Ctrl+K", "commandPalette"], ["Ctrl+N", "newInvoice"], ["Ctrl+/", "shortcutsList"], ["F5", "refreshData"]]],
  ["invoiceEditor", [["Ctrl+S", "saveDraft"], ["Ctrl+Enter", "sendAnaf"], ["Ctrl+P", "print"], ["Esc", "cancelClose"]]],
  ["quickNav", [["Ctrl+Shift+N", "recordReceived"], ["Ctrl+Alt+C", "newContact"], ["Ctrl+Shift+S", "saveAs"]]],
  ["anafOps", [["F9", "sendInvoiceAnaf"], ["F10", "checkAnafStatus"], ["Ctrl+F9", "creditNote"], ["Ctrl+D", "downloadSpv"]]],
  ["company", [["Ctrl+Shift+D", "toggleTheme"]]],
];

export function ShortcutsHelp({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const { close, closing } = useClosingAnimation(onClose);
  const mac = isMacPlatform();

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [close]);

  return createPortal(
    <div
      className={`modal-backdrop ${closing ? "closing" : "show"}`}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) close();
      }}
    >
      <div className="modal shortcuts" role="dialog" aria-modal="true" aria-labelledby="shortcuts-title">
        <div className="modal-head">
          <div className="grow">
            <h2 id="shortcuts-title">{t("shared.shortcuts.title")}</h2>
            <p className="dim">{t("shared.shortcuts.description")}</p>
          </div>
          <button type="button" className="icon-btn" aria-label={t("shared.common.close")} onClick={close}>
            <Icon name="xMark" />
          </button>
        </div>
        <div className="modal-body">
          {GROUPS.map(([group, rows]) => (
            <div key={group} className="shortcut-group">
              <h3>{t(`shared.shortcuts.groups.${group}`)}</h3>
              {rows.map(([keys, item]) => (
                <div key={item} className="shortcut-row">
                  <span className="grow">{t(`shared.shortcuts.items.${item}`)}</span>
                  <kbd>{platformKeys(keys, mac)}</kbd>
                </div>
              ))}
            </div>
          ))}
        </div>
      </div>
    </div>,
    document.body,
  );
}
