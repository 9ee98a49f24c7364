import { createPortal } from "react-dom";
import { EDITOR_SHORTCUTS, FRAME_SHORTCUTS, GO_SHORTCUTS } from "../lib/shortcuts";
import { useTranslation } from "react-i18next";
import { isMacPlatform, platformKeys } from "../lib/nav";
import { useClosingAnimation } from "../lib/useClosingAnimation";
import { Icon } from "./Icon";

// Only keys that act: the frame's, the invoice editor's and the G keys.
const GROUPS: [string, [string, string][]][] = [
  ["general", FRAME_SHORTCUTS.map(([keys, , item]) => [keys, item])],
  ["invoiceEditor", EDITOR_SHORTCUTS.map(([keys, item]) => [keys, item])],
  ["quickNav", GO_SHORTCUTS.map(([letter, , item]) => [`G ${letter}`, item])],
];

export function ShortcutsHelp({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const { close, closing } = useClosingAnimation(onClose, 140, true);
  const mac = isMacPlatform();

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
