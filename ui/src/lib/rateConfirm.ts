// A typed exchange rate the backend asks about: one a bank could give but few do, far from the
// BNR rate of its day. The command answers a Validation whose message ends with the question's
// closing sentence; the page puts the question to the user and, on a yes, sends the same call
// again with `confirmRate` true. A rate no bank gives is refused outright, with no question.

import { ownMessage } from "./invoke";
import { confirmAction } from "./shell";

/** The closing sentence of the backend's question (fx::kRateConfirmText). */
export const RATE_CONFIRM_TEXT = "Confirmați cursul dacă este cel corect.";

/** The backend's question about a typed rate, without the wire form's lead; null for any other failure. */
export function rateQuestion(error: unknown): string | null {
  if (error === null || typeof error !== "object") return null;
  const { kind, message } = error as { kind?: unknown; message?: unknown };
  if (kind !== "Validation" || typeof message !== "string") return null;
  const own = ownMessage(kind, message).trim();
  return own.endsWith(RATE_CONFIRM_TEXT) ? own : null;
}

/** The question put to the user: the backend's own sentence, in the shell's warning box. */
export function askAboutRate(question: string): Promise<boolean> {
  return confirmAction(question, { kind: "warning" });
}

/**
 * Sends a call that carries a typed rate: `send(false)` first; when the backend asks about the
 * rate, `ask` puts the question to the user and a yes sends `send(true)`. Resolves to the answer,
 * or null when the user keeps the form to change the rate (nothing was stored). Any other failure
 * rejects as it came, and so does a second question (the rate changed meanwhile is the page's).
 */
export async function sendConfirmingRate<T>(
  send: (confirmRate: boolean) => Promise<T>,
  ask: (question: string) => Promise<boolean> = askAboutRate,
): Promise<T | null> {
  try {
    return await send(false);
  } catch (error) {
    const question = rateQuestion(error);
    if (question === null) throw error;
    if (!(await ask(question))) return null;
    return await send(true);
  }
}
