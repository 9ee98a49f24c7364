import type { TFunction } from "i18next";
import { isBridgeFailure } from "./bridge";
import { errorText, ownMessage } from "./invoke";

/** One line saying why a call failed, in the interface language where the page knows it. */
export function errorDetail(error: unknown, t: TFunction): string {
  if (isBridgeFailure(error)) return t(`shell.bridge.${error}`, { defaultValue: errorText(error, "") });
  if (typeof error === "string") return errorText(error, "");
  if (error !== null && typeof error === "object" && "message" in error) {
    const { kind, message } = error as { kind?: unknown; message: unknown };
    // A refusal reads as the backend's own sentence, without the kind the wire form puts before it.
    if (typeof message === "string" && ownMessage(kind, message) !== "") return ownMessage(kind, message);
  }
  return t("shared.queryError.unknown");
}
