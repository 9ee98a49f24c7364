import { EDITOR_SHORTCUTS, FRAME_SHORTCUTS, GO_SHORTCUTS } from "../lib/shortcuts";
import { useTranslation } from "react-i18next";
import { isMacPlatform, platformKeys } from "../lib/nav";
import { Modal } from "./kit/Modal";

// Only keys that act: the frame's, the invoice editor's and the G keys.
const GROUPS: [string, [string, string][]][] = [
  ["general", FRAME_SHORTCUTS.map(([keys, , item]) => [keys, item])],
  ["invoiceEditor", EDITOR_SHORTCUTS.map(([keys, item]) => [keys, item])],
  ["quickNav", GO_SHORTCUTS.map(([letter, , item]) => [`G ${letter}`, item])],
];

export function ShortcutsHelp({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const mac = isMacPlatform();

  return (
    <Modal title={t("shared.shortcuts.title")} subtitle={t("shared.shortcuts.description")} closeLabel={t("shared.common.close")} testId="shortcuts" width={560} className="shortcuts" onClose={onClose} bodyClassName="modal-body">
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
    </Modal>
  );
}
