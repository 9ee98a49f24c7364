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
