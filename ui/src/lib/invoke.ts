// The one wrapper through which every backend command is called, and the texts that turn
// any failure into one Romanian sentence.

import { toast } from "sonner";
import { hasBridge, invoke } from "./bridge";
import { commandShapes, shapeFault } from "./api/shapes";
import { sessionChanged } from "./queries/auth";
import { queryClient } from "./queryClient";
import { deliverDownloads, shownPaths } from "./shell";
import { useAuthStore } from "./store";
import { tellOpenDialog } from "./pageDialogs";
import { noticeOptions } from "./toasts";

export const OUTSIDE_SHELL_MESSAGE =
  "Aplicația trebuie deschisă ca aplicație nativă (nu din browser). Porniți Tavorin din Finder, Dock sau meniu Start.";
export const DEFAULT_FALLBACK = "A apărut o eroare neașteptată.";

type ErrorObject = { kind?: unknown; message?: unknown };

function classify(error: unknown): ErrorObject | null {
  if (typeof error === "string") {
    try {
      const parsed: unknown = JSON.parse(error);
      return parsed !== null && typeof parsed === "object" ? (parsed as ErrorObject) : null;
    } catch {
      return null;
    }
  }
  if (error !== null && typeof error === "object") return error as ErrorObject;
  return null;
}

/**
 * Calls one backend command; rejects with the error value as the bridge delivered it. A call
 * whose arguments the command's decoders would refuse for their shape (a field left empty,
 * a text where a number is needed) is refused here, as a Validation error naming the field,
 * and never sent.
 */
export async function invokeCommand<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  if (!hasBridge()) throw { message: OUTSIDE_SHELL_MESSAGE };
  // Shapes that cannot be read leave the check to the backend's own.
  const shapes = await commandShapes().catch(() => null);
  const fault = shapes === null ? null : shapeFault(shapes, command, args);
  if (fault !== null) throw { kind: "Validation", message: `Date invalide: ${fault}` };
  try {
    const answer = await invoke<T>(command, args);
    // In a browser the file a command wrote for the user goes to them as a download.
    await deliverDownloads(args, answer);
    return answer;
  } catch (error) {
    const value = classify(error);
    if (value !== null && value.kind === "SessionExpired") {
      const auth = useAuthStore.getState();
      auth.clearCurrentUser();
      auth.setSessionExpired(true);
      void sessionChanged(queryClient);
      throw value;
    }
    throw error;
  }
}

// Kinds whose detail is hidden from the user; the developer console gets the whole object.
const MASKED_KINDS = new Set(["Database", "Migration", "Io", "Json", "Shell"]);

const FIXED_TEXTS: Record<string, [text: string, tag: string]> = {
  Xlsx: ["Eroare la generarea fișierului Excel.", "[app-error:xlsx]"],
  Xml: ["Eroare la generarea fișierului XML.", "[app-error:xml]"],
  Pdf: ["Eroare la generarea PDF.", "[app-error:pdf]"],
  Archive: ["Eroare la arhivă/backup. Verificați spațiul pe disc și permisiunile.", "[app-error:archive]"],
};

const MESSAGE_KINDS: Record<string, string | null> = {
  Validation: null,
  NotFound: "Element negăsit.",
  Conflict: "Conflict de date.",
  SessionExpired: "Sesiunea a expirat. Vă rugăm să vă autentificați din nou.",
};

export const UNAVAILABLE_TEXT = "Funcția nu este disponibilă în această versiune.";

// The bare words of the command guard.
const GUARD_TEXTS: Record<string, string> = {
  FORBIDDEN: "Rolul dumneavoastră nu permite această acțiune.",
  UNAUTHORIZED: "Nu sunteți autentificat. Autentificați-vă din nou.",
  SERVICE_UNAVAILABLE: "Baza de date nu este disponibilă. Reporniți aplicația.",
};

// The bridge's own failures, said as what went wrong on the way to the program.
const BRIDGE_TEXTS: Record<string, string> = {
  BRIDGE_NO_TOKEN: "Lipsește cheia de acces. Deschideți pagina de la adresa afișată de Tavorin la pornire.",
  BRIDGE_BAD_TOKEN: "Cheia de acces nu mai este valabilă. Deschideți din nou adresa afișată de Tavorin la pornire.",
  BRIDGE_FORBIDDEN: "Cererea a fost refuzată de Tavorin.",
  BRIDGE_TOO_LARGE: "Datele trimise sunt prea mari.",
  BRIDGE_UNREACHABLE: "Tavorin nu răspunde. Verificați că aplicația rulează.",
  BRIDGE_BAD_RESPONSE: "Răspuns neașteptat de la Tavorin.",
};

/** A command or a shell facility that this build does not carry. */
function isUnavailable(text: string): boolean {
  return text === "BRIDGE_HTTP_404" || /^(Plugin c|C)ommand \S+ not found$/.test(text);
}

/** Texts of the command layer meant for developers (argument shapes, wiring), never for the user. */
function isInternalText(text: string): boolean {
  return /^[A-Z][A-Z0-9_]*$/.test(text) || /^invalid args\b/.test(text) || /\bcommand \S+ (missing required key|expected a value for key)\b/.test(text) || /^state not managed\b/.test(text);
}

/**
 * The sentence for a bare text the bridge or the backend rejected with: no code reaches the
 * user. A failed call of the bridge says what went wrong after the screen's own sentence
 * (which names what was being done), so "BRIDGE_HTTP_500" on a file read reads
 * "Nu pot deschide fișierul: Tavorin a întâmpinat o eroare internă (cod 500)."
 */
function bareText(text: string, fallback: string): string {
  if (isUnavailable(text)) return UNAVAILABLE_TEXT;
  if (text in GUARD_TEXTS) return GUARD_TEXTS[text];
  const http = /^BRIDGE_HTTP_(\d+)$/.exec(text);
  const reason =
    text in BRIDGE_TEXTS
      ? BRIDGE_TEXTS[text]
      : http
        ? Number(http[1]) >= 500
          ? `Tavorin a întâmpinat o eroare internă (cod ${http[1]}).`
          : `Tavorin a refuzat cererea (cod ${http[1]}).`
        : null;
  if (reason !== null) {
    // The reason is said to the user in full; nothing is hidden that the console should keep.
    const named = fallback !== "" && fallback !== DEFAULT_FALLBACK && fallback !== text;
    return named ? `${fallback.replace(/[.:]?\s*$/, ".")} ${reason}` : reason;
  }
  if (isInternalText(text)) {
    console.error("[app-error:internal]", text);
    return fallback === "" || fallback === text ? DEFAULT_FALLBACK : fallback;
  }
  return text;
}

/** One sentence for any failure. */
/** The message the user needs, without the wire form's "Date invalide: " or "Conflict: " before it. */
export function ownMessage(kind: unknown, message: string): string {
  if (kind === "Validation") return message.replace(/^Date invalide:\s*/, "");
  if (kind === "Conflict") return message.replace(/^Conflict:\s*/, "");
  return message;
}

export function errorText(error: unknown, fallback: string = DEFAULT_FALLBACK): string {
  if (error !== null && typeof error === "object" && "kind" in error && "message" in error) {
    const { kind, message } = error as { kind: unknown; message: unknown };
    const text = typeof message === "string" ? message : "";
    if (isUnavailable(text)) return UNAVAILABLE_TEXT;
    if (typeof kind === "string" && kind in MESSAGE_KINDS) {
      const own = ownMessage(kind, text);
      return own !== "" ? own : (MESSAGE_KINDS[kind] ?? fallback);
    }
    if (typeof kind === "string" && kind in FIXED_TEXTS) {
      const [fixed, tag] = FIXED_TEXTS[kind];
      console.error(tag, error);
      return fixed;
    }
    // `Other` carries reasons the user needs (an ANAF refusal, a failed export), so its
    // message is shown; the console still gets the whole object.
    if (kind === "Other") {
      console.error("[app-error]", error);
      return text !== "" ? text : fallback;
    }
    if (typeof kind === "string" && MASKED_KINDS.has(kind)) {
      console.error("[app-error]", error);
      return fallback;
    }
    console.error("[app-error:unknown-kind]", error);
    return fallback;
  }
  if (typeof error === "string") return bareText(error, fallback);
  if (error instanceof Error) {
    console.error("[js-error]", error);
    return fallback;
  }
  console.error("[unknown-error]", error);
  return fallback;
}

/**
 * Notices in the corner of the window, each kept up as long as its kind needs (lib/toasts). A failure or a warning told again while its
 * notice is still up takes that notice's place instead of stacking a copy under it: leaving
 * a field and then pressing its button can ask an unreachable register twice for one gesture.
 */
export const notify = {
  // A path the browser downloaded reads as the file's name: the program's temporary folder is not the user's.
  success: (text: string) => toast.success(shownPaths(text), noticeOptions("success", text)),
  error: (text: string) => {
    if (!tellOpenDialog(text)) toast.error(text, { ...noticeOptions("error", text), id: `error:${text}` });
  },
  info: (text: string) => toast.info(text, noticeOptions("info", text)),
  warn: (text: string) => toast.warning(text, { ...noticeOptions("warning", text), id: `warn:${text}` }),
};
