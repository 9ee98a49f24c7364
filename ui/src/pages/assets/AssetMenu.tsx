// The fixed-asset list's small pieces: a tab's label with its count and a row's menu.

import { useEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { MenuItem } from "../../components/DocumentParts";

export function TabLabel({ text, count }: { text: string; count: number }) {
  return (
    <>
      {text} <span className="opacity-60">{count}</span>
    </>
  );
}

export type MenuEntry = { label: string; icon: string; danger?: boolean; run: () => void };

/** The row's action menu: 240 px wide under its button (above it near the window's foot). */
export function RowMenu(props: { rect: DOMRect; items: MenuEntry[]; onClose: () => void; label: string }) {
  const box = useRef<HTMLDivElement>(null);
  const { rect, onClose } = props;
  useEffect(() => {
    const close = () => onClose();
    const key = (e: KeyboardEvent) => {
      if (e.key === "Escape") onClose();
    };
    window.addEventListener("scroll", close, true);
    window.addEventListener("keydown", key);
    return () => {
      window.removeEventListener("scroll", close, true);
      window.removeEventListener("keydown", key);
    };
  }, [onClose]);
  const width = 240;
  const up = window.innerHeight - rect.bottom < 260;
  const left = Math.max(8, Math.min(rect.right - width, window.innerWidth - width - 8));
  const style = up ? { left, bottom: window.innerHeight - rect.top + 4, width } : { left, top: rect.bottom + 4, width };
  return createPortal(
    <>
      <div className="inset-0 fixed z-40" onMouseDown={onClose} />
      <div ref={box} role="menu" aria-label={props.label} style={style} className="card fixed p-1.5 gap-0.5 z-41 flex flex-col [box-shadow:var(--shadow-pop)]" data-testid="asset-menu">
        {props.items.map((item) => (
          <MenuItem
            key={item.label}
            icon={item.icon}
            danger={item.danger}
            onClick={() => {
              onClose();
              item.run();
            }}
          >
            {item.label}
          </MenuItem>
        ))}
      </div>
    </>,
    document.body,
  );
}
