// A small panel that drops from a button (a month calendar, the columns of a table): not
// modal, so the page stays usable; its owner closes it on Escape and on a click outside
// (lib/usePopupClose). `className` places it ("right-0 top-[38px] w-[240px]").

import type { ReactNode } from "react";

export function Popover(props: { label: string; testId?: string; className?: string; children: ReactNode }) {
  return (
    <div role="dialog" aria-label={props.label} className={`popup box-border ${props.className ?? ""}`} data-testid={props.testId}>
      {props.children}
    </div>
  );
}
