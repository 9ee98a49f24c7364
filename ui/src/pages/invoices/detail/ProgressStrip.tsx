// The four steps of an invoice's life, as a strip: draft, sent, validated (or rejected), paid.

export type Step = { label: string; when: string; failed?: boolean };

export function ProgressStrip({ steps, step }: { steps: Step[]; step: number }) {
  return (
    <div className="card" style={{ display: "grid", gridTemplateColumns: "repeat(4, 1fr)", gap: 12, padding: 14 }} data-testid="progress-strip">
      {steps.map((s, index) => {
        const state = index < step ? "done" : index === step ? "current" : "todo";
        const failed = "failed" in s && s.failed;
        return (
          <div key={s.label} style={{ display: "flex", flexDirection: "column", gap: 6 }}>
            <div className={`segment${state === "done" ? " done" : state === "current" ? " current" : ""}`} style={{ flex: "none", height: 4, ...(failed ? { background: "var(--danger)" } : {}) }} />
            <div style={{ fontSize: 12.5, fontWeight: state === "todo" ? 400 : 600, color: failed ? "var(--danger)" : state === "todo" ? "var(--text-dim)" : undefined }}>{s.label}</div>
            <div style={{ fontSize: 11.5, color: "var(--text-dim)" }}>{s.when}</div>
          </div>
        );
      })}
    </div>
  );
}
