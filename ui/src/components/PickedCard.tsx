// What a type-ahead picker shows once a choice is made: the chosen one's name and code, and
// a button that empties the choice and gives the search box back.

import type { CSSProperties } from "react";
import { Icon } from "./Icon";

export function PickedCard(props: {
  name: string;
  code: string;
  testId: string;
  clearLabel: string;
  changeTitle: string;
  onClear: () => void;
  disabled?: boolean;
  width?: CSSProperties["width"];
  /** Names the card for a reader (the field's label): the box it replaces had that name. */
  label?: string;
}) {
  return (
    <div
      data-testid={props.testId}
      role={props.label ? "group" : undefined}
      aria-label={props.label}
      className="px-2.5 py-1.5 gap-2 border border-(--input-border) max-w-full flex items-center rounded-[8px] bg-(--input-bg) box-border"
      style={{ width: props.width }}
    >
      <div className="flex-1 min-w-0">
        <div className="overflow-hidden text-[13px] font-semibold text-ellipsis whitespace-nowrap">{props.name}</div>
        <div className="mono text-[11.5px] text-(--text-muted)">{props.code}</div>
      </div>
      {!props.disabled && (
        <button type="button" className="icon-btn small" aria-label={props.clearLabel} title={props.changeTitle} onClick={props.onClear}>
          <Icon name="xMark" />
        </button>
      )}
    </div>
  );
}
