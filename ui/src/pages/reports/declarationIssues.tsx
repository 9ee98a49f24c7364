// The two issue lists of a declaration tab of the reports page: the pre-filing checks of
// the period, and the validator's findings of a refused official export with the button
// that exports anyway.

import type { DeclPreflightIssue } from "../../lib/api/payroll";

export function PreflightIssues({ title, issues, testId }: { title: string; issues: DeclPreflightIssue[]; testId: string }) {
  if (issues.length === 0) return null;
  return (
    <section className="card p-3 flex flex-col gap-1" data-testid={testId}>
      <strong className="text-[13px]">{title}</strong>
      {issues.map((i, n) => (
        <div key={n} className={`text-[12.5px] ${i.severity === "error" ? "text-(--red)" : "text-(--amber)"}`}>
          <b>{i.code}</b> {i.message}
          {i.hint ? <span className="text-(--text-dim)"> — {i.hint}</span> : null}
        </div>
      ))}
    </section>
  );
}

/** Nothing while the last export was not refused (`issues` null). */
export function DukIssues(props: {
  title: string;
  issues: DeclPreflightIssue[] | null;
  anywayLabel: string;
  disabled: boolean;
  onAnyway: () => void;
  testIdPrefix: string;
}) {
  if (!props.issues) return null;
  return (
    <section className="card p-3 flex flex-col gap-2" data-testid={`${props.testIdPrefix}-duk-issues`}>
      <strong className="text-[13px] text-(--red)">{props.title}</strong>
      {props.issues.map((i, n) => (
        <div key={n} className="text-[12.5px]">
          <b>{i.code}</b> {i.message}
        </div>
      ))}
      <div>
        <button type="button" className="btn" disabled={props.disabled} onClick={props.onAnyway} data-testid={`${props.testIdPrefix}-export-anyway`}>
          {props.anywayLabel}
        </button>
      </div>
    </section>
  );
}
