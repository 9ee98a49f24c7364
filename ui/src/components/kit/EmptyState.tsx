// An empty list's block, for a table's `empty` or a list of its own.

import type { ReactNode } from "react";
import { Icon } from "../Icon";

/** An empty list's block: an icon, a bold line and a hint under it. */
export function EmptyState(props: { icon?: string; title: ReactNode; hint?: ReactNode; testId?: string }) {
  return (
    <div className="p-8 text-center text-(--text-dim)" data-testid={props.testId}>
      {props.icon && <Icon name={props.icon} size={22} className="ic mx-auto" />}
      <div className="mt-2 font-semibold text-(--text)">{props.title}</div>
      {props.hint !== undefined && <div className="text-[12.5px]">{props.hint}</div>}
    </div>
  );
}
