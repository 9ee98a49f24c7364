import { Component, type ErrorInfo, type ReactNode } from "react";
import i18n from "../i18n";

type Props = { children: ReactNode; fallback?: ReactNode };
type State = { error: unknown; failed: boolean };

/** Replaces the whole interface when rendering fails; only a reload brings it back. */
export class ErrorBoundary extends Component<Props, State> {
  state: State = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error("[ErrorBoundary]", error, info.componentStack);
  }

  render() {
    if (!this.state.failed) return this.props.children;
    if (this.props.fallback !== undefined) return this.props.fallback;
    const error = this.state.error;
    const message =
      error instanceof Error && error.message ? error.message : i18n.t("shared.misc.errUnknown");
    return (
      <div className="error-boundary" role="alert">
        <div className="text-[32px]">⚠️</div>
        <div className="font-bold text-[14px]">{i18n.t("shared.misc.errTitle")}</div>
        <div className="text-[12px] text-(--text-muted)">{message}</div>
        <button type="button" className="btn" onClick={() => window.location.reload()}>
          {i18n.t("shared.misc.errReload")}
        </button>
      </div>
    );
  }
}
