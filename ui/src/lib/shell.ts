// The desktop shell's own facilities (process, events; later dialogs, files, opener,
// clipboard, window). Every call goes over the bridge's /plugin/<name>/<command> road;
// no other module of the page calls a plugin directly.

import { BridgeFailure, pluginCall } from "./bridge";

/** Ends the program with the given exit code. */
export async function exitProcess(code = 0): Promise<void> {
  try {
    await pluginCall("process", "exit", { code });
  } catch (error) {
    // The process may end before its answer reaches the page: a dropped connection is
    // what success looks like here.
    if (error !== BridgeFailure.Unreachable) throw error;
  }
}

/** Sends an event through the backend to every listener (this page's included). */
export async function emitEvent(event: string, payload: unknown = null): Promise<void> {
  await pluginCall("event", "emit", { event, payload });
}

/** A plugin that this build of the backend does not carry yet answers 404. */
function isMissingPlugin(error: unknown): boolean {
  return error === "BRIDGE_HTTP_404";
}

export type MessageKind = "info" | "warning" | "error";

/**
 * Asks the user to confirm an action with OK and Cancel and answers true only for OK.
 * Where the shell has no message box (tavorin serve in a browser), the browser's own
 * confirm() asks instead.
 */
export async function confirmAction(message: string, options: { title?: string; kind?: MessageKind } = {}): Promise<boolean> {
  try {
    const answer = await pluginCall<unknown>("dialog", "message", {
      message,
      title: options.title ?? null,
      kind: options.kind ?? null,
      buttons: "OkCancel",
    });
    return answer === "Ok";
  } catch (error) {
    if (isMissingPlugin(error) && typeof globalThis.confirm === "function") return globalThis.confirm(message);
    throw error;
  }
}

/** Opens an https:, http:, mailto: or tel: address with the system's program. */
export async function openUrl(url: string): Promise<void> {
  try {
    await pluginCall("opener", "open_url", { url });
  } catch (error) {
    if (isMissingPlugin(error) && typeof globalThis.open === "function") {
      globalThis.open(url, "_blank", "noopener");
      return;
    }
    throw error;
  }
}

/** The native window's theme, or null when the shell cannot tell. */
export async function windowTheme(): Promise<"light" | "dark" | null> {
  try {
    const theme = await pluginCall<unknown>("window", "theme", {});
    return theme === "dark" || theme === "light" ? theme : null;
  } catch {
    return null;
  }
}

/**
 * Saves a text file the user names: the shell's save dialog and file writing where the
 * desktop window is there; in a browser (tavorin serve) a download with the proposed
 * name. Answers the saved path (or the file name of the download), or null when the
 * user cancelled.
 */
export async function saveTextFile(
  contents: () => Promise<string>,
  options: { defaultName: string; filterName: string; extension: string },
): Promise<string | null> {
  let path: unknown;
  try {
    path = await pluginCall<unknown>("dialog", "save", {
      defaultPath: options.defaultName,
      filters: [{ name: options.filterName, extensions: [options.extension] }],
    });
  } catch (error) {
    if (!isMissingPlugin(error)) throw error;
    const text = await contents();
    const url = URL.createObjectURL(new Blob([text], { type: "text/csv;charset=utf-8" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = options.defaultName;
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 10_000);
    return options.defaultName;
  }
  if (typeof path !== "string") return null;
  await pluginCall("fs", "write_text", { path, contents: await contents() });
  return path;
}
