// The four steps of an invoice's life, as a strip: draft, sent, validated (or rejected), paid.

export type Step = { label: string; when: string; failed?: boolean };

export function ProgressStrip({ steps, step }: { steps: Step[]; step: number }) {
  return (
    <div className="card p-3.5 gap-3 grid grid-cols-[repeat(4,1fr)]" data-testid="progress-strip">
      {steps.map((s, index) => {
        const state = index < step ? "done" : index === step ? "current" : "todo";
        const failed = "failed" in s && s.failed;
        return (
          <div key={s.label} className="gap-1.5 flex flex-col">
            <div className={`segment${state === "done" ? " done" : state === "current" ? " current" : ""} flex-none h-[4px]${failed ? " bg-(--danger)" : ""}`} />
            <div className={`text-[12.5px] ${state === "todo" ? "font-normal" : "font-semibold"}${failed ? " text-(--danger)" : state === "todo" ? " text-(--text-dim)" : ""}`}>{s.label}</div>
            <div className="text-[11.5px] text-(--text-dim)">{s.when}</div>
          </div>
        );
      })}
    </div>
  );
}
