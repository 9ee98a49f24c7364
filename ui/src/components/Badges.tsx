// Two small marks of the lists: a command that comes in a later version, and a name's initials in a
// coloured square.

import type { ReactNode } from "react";
import { Icon } from "./Icon";

/** A control of a later part of the program: shown, disabled, with the reason beside it. */
export function LaterHint({ children }: { children: ReactNode }) {
  return (
    <span data-testid="later-hint" className="gap-[5px] inline-flex items-center text-[11.5px] text-(--text-dim)">
      <Icon name="clock" size={12} />
      {children}
    </span>
  );
}

/** The square or round badge with a name's initials at the start of a table row. */
export function InitialsBadge(props: { text: string; radius: number; fontSize: number; background: string; color: string }) {
  return (
    <span
      aria-hidden="true"
      className="w-[28px] h-[28px] inline-flex items-center justify-center font-bold shrink-0" style={{ borderRadius: props.radius, fontSize: props.fontSize, background: props.background, color: props.color }}
    >
      {props.text}
    </span>
  );
}
