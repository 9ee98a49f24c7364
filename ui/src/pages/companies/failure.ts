import { useTranslation } from "react-i18next";
import { errorText } from "../../lib/invoke";

// The command guard refuses with bare words; the user reads a sentence instead.
const GUARD_WORDS = new Set(["FORBIDDEN", "UNAUTHORIZED", "SERVICE_UNAVAILABLE"]);

/** The text of a failed call as the company and partner screens show it. */
export function useFailureText() {
  const { t } = useTranslation();
  return (error: unknown, fallback: string): string => {
    if (typeof error === "string" && GUARD_WORDS.has(error)) return t(`companies.refusals.${error}`);
    return errorText(error, fallback);
  };
}
