import type { TFunction } from "i18next";
import { isBridgeFailure } from "./bridge";
import { errorText } from "./invoke";

/** One line saying why a call failed, in the interface language where the page knows it. */
export function errorDetail(error: unknown, t: TFunction): string {
  if (isBridgeFailure(error)) return t(`shell.bridge.${error}`, { defaultValue: errorText(error, "") });
  if (typeof error === "string") return errorText(error, "");
  if (error !== null && typeof error === "object" && "message" in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === "string" && message !== "") return message;
  }
  return t("shared.queryError.unknown");
}
