import { useTranslation } from "react-i18next";
import { ownMessage } from "../lib/invoke";
import { Icon } from "./Icon";

function detailOf(error: unknown): string | null {
  if (error instanceof Error) return error.message;
  if (error !== null && typeof error === "object" && "message" in error) {
    const { kind, message } = error as { kind?: unknown; message: unknown };
    if (typeof message === "string") return ownMessage(kind, message);
  }
  return null;
}

/** The danger banner for data that could not be loaded. */
export function QueryErrorPanel({ error, label, onRetry }: { error: unknown; label?: string; onRetry?: () => void }) {
  const { t } = useTranslation();
  const message = detailOf(error) ?? t("shared.queryError.unknown");
  return (
    <div role="alert" className="banner danger query-error">
      <Icon name="triangle" />
      <span>{t("shared.queryError.message", { label: label ?? t("shared.queryError.defaultLabel"), message })}</span>
      {onRetry && (
        <button type="button" className="pill" onClick={onRetry}>
          {t("shared.queryError.retry")}
        </button>
      )}
    </div>
  );
}
