import type { FormEvent, ReactNode } from "react";

/** The centred card of the full-window sign-in screens. */
export function AuthCard(props: { onSubmit: (event: FormEvent) => void; children: ReactNode; testId: string }) {
  return (
    <div className="full-panel bg-(--canvas)">
      <form
        className="card gap-3 w-full max-w-[400px] box-border flex flex-col text-left rounded-[12px] [box-shadow:0_4px_16px_rgba(0,0,0,0.06)]"
        data-testid={props.testId}
        onSubmit={props.onSubmit}
      >
        <span
          className="logo-tile w-[48px] h-[48px] rounded-[12px] self-center bg-(--accent) text-(--on-accent) inline-flex items-center justify-center font-bold text-[22px]"
          aria-hidden="true"
        >
          T
        </span>
        {props.children}
      </form>
    </div>
  );
}

export const titleClass = "m-0 text-[20px] font-semibold text-center";
export const subClass = "m-0 text-[13px] text-(--text-dim) text-center";
export const errorClass = "m-0 text-(--danger) text-[13px]";
