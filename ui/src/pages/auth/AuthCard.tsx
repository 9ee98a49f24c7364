import type { FormEvent, ReactNode } from "react";

/** The centred card of the full-window sign-in screens. */
export function AuthCard(props: { onSubmit: (event: FormEvent) => void; children: ReactNode; testId: string }) {
  return (
    <div className="full-panel" style={{ background: "var(--canvas)" }}>
      <form
        className="card"
        data-testid={props.testId}
        onSubmit={props.onSubmit}
        style={{
          width: "100%",
          maxWidth: 400,
          boxSizing: "border-box",
          display: "flex",
          flexDirection: "column",
          gap: 12,
          textAlign: "left",
          borderRadius: 12,
          boxShadow: "0 4px 16px rgba(0,0,0,0.06)",
        }}
      >
        <span
          className="logo-tile"
          aria-hidden="true"
          style={{
            width: 48,
            height: 48,
            borderRadius: 12,
            alignSelf: "center",
            background: "var(--accent)",
            color: "var(--on-accent)",
            display: "inline-flex",
            alignItems: "center",
            justifyContent: "center",
            fontWeight: 700,
            fontSize: 22,
          }}
        >
          T
        </span>
        {props.children}
      </form>
    </div>
  );
}

export const titleStyle = { fontSize: 20, fontWeight: 600, textAlign: "center", margin: 0 } as const;
export const subStyle = { fontSize: 13, color: "var(--text-dim)", textAlign: "center", margin: 0 } as const;
export const errorStyle = { color: "var(--danger)", fontSize: 13, margin: 0 } as const;
