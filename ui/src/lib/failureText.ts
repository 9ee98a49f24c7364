import { useTranslation } from "react-i18next";
import { errorText, ownMessage } from "./invoke";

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

export type RegisterService = "anaf" | "vies";

/**
 * The text of a failed register lookup (the ANAF register or VIES). "Not found" is said only
 * when the register answered so; a refusal of what was typed keeps its own words; anything
 * else means the service could not be reached or answered nonsense, and is said so — never
 * the connection library's English text.
 */
export function registerFailureText(
  error: unknown,
  service: RegisterService,
  t: (key: string) => string,
): string {
  const kind = error !== null && typeof error === "object" && "kind" in error ? (error as { kind: unknown }).kind : null;
  const message =
    error !== null && typeof error === "object" && "message" in error ? (error as { message: unknown }).message : null;
  if (kind === "NotFound" && service === "anaf") return t("companies.lookup.notFound");
  if (kind === "Validation" && typeof message === "string" && ownMessage(kind, message) !== "") return ownMessage(kind, message);
  // VIES names the member state's own outage in Romanian ("VIES: MS_UNAVAILABLE — serviciul …").
  if (kind === "Other" && service === "vies" && typeof message === "string" && message.startsWith("VIES: "))
    return message;
  return t(service === "anaf" ? "companies.lookup.anafUnreachable" : "companies.lookup.viesUnreachable");
}
