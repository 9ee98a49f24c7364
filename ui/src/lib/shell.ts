// The desktop shell's own facilities: process, events, dialogs, files, opener, clipboard
// and the window's theme. Every call goes over the bridge's /plugin/<name>/<command>
// road; no other module of the page calls a plugin directly.
//
// The shell keeps file access narrow: the page writes only to a path the user picked in
// a save dialog of this run, and reads, inspects or opens only a picked path or a file
// in the program's own folders. Everything but process exit, events and the theme needs
// a signed-in session.

import { toast } from "sonner";
import { askInPage } from "./pageDialogs";
import { noticeOptions } from "./toasts";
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

/** Which start of the program answers (another after the program has restarted itself). */
export async function processInstance(): Promise<string> {
  return pluginCall<string>("process", "instance", {});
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
 * Where the shell has no message box (tavorin serve in a browser), the page's own
 * confirmation dialog asks instead (components/kit/ConfirmHost), in the program's words,
 * never the browser's confirm().
 */
export async function confirmAction(
  message: string,
  options: { title?: string; kind?: MessageKind; confirmLabel?: string } = {},
): Promise<boolean> {
  try {
    const answer = await pluginCall<unknown>("dialog", "message", {
      message,
      title: options.title ?? null,
      kind: options.kind ?? null,
      buttons: "OkCancel",
    });
    return answer === "Ok";
  } catch (error) {
    if (isMissingPlugin(error)) return askInPage(message, options);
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
  options: { defaultName: string; filterName: string; extension: string; mime?: string },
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
    const url = URL.createObjectURL(new Blob([text], { type: options.mime ?? "text/csv;charset=utf-8" }));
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

export type FileFilter = { name: string; extensions: string[] };

/** Asks for a file (or several, or a folder); answers the picked paths or null when cancelled. */
export async function openDialog(
  options: { title?: string; defaultPath?: string; filters?: FileFilter[]; multiple?: boolean; directory?: boolean } = {},
): Promise<string | string[] | null> {
  const answer = await pluginCall<unknown>("dialog", "open", {
    title: options.title ?? null,
    defaultPath: options.defaultPath ?? null,
    filters: options.filters ?? [],
    multiple: options.multiple ?? false,
    directory: options.directory ?? false,
  });
  if (typeof answer === "string") return answer;
  if (Array.isArray(answer) && answer.every((p) => typeof p === "string")) return answer as string[];
  return null;
}

// The files saved in a browser (tavorin serve, no save dialog): the backend writes them into
// a folder of its own, and once the command that writes one has answered the page hands it
// to the browser as a download.
const pendingDownloads = new Set<string>();
const downloaded = new Set<string>();

function fileName(path: string): string {
  return path.split(/[\\/]/).pop() ?? path;
}

/**
 * Asks where to save; answers the chosen path or null when cancelled. In a browser, where the
 * shell has no save dialog, it answers a file of the program's own temporary folder that is
 * downloaded as soon as the command writing it has answered.
 */
export async function saveDialog(
  options: { title?: string; defaultPath?: string; filters?: FileFilter[] } = {},
): Promise<string | null> {
  let answer: unknown;
  try {
    answer = await pluginCall<unknown>("dialog", "save", {
      title: options.title ?? null,
      defaultPath: options.defaultPath ?? null,
      filters: options.filters ?? [],
    });
  } catch (error) {
    if (!isMissingPlugin(error)) throw error;
    let name = fileName(options.defaultPath ?? "") || "export";
    const extension = options.filters?.[0]?.extensions?.[0];
    if (extension && !name.toLowerCase().endsWith(`.${extension.toLowerCase()}`)) name = `${name}.${extension}`;
    const target = await pluginCall<unknown>("fs", "download_target", { name });
    if (typeof target !== "string") return null;
    pendingDownloads.add(target);
    return target;
  }
  return typeof answer === "string" ? answer : null;
}

/** A text with every downloaded file's path written as its name ("facturi.xlsx (descărcat de browser)"). */
export function shownPaths(text: string): string {
  let out = text;
  for (const path of downloaded) if (out.includes(path)) out = out.split(path).join(`${fileName(path)} (descărcat de browser)`);
  return out;
}

/** Whether the path is one the browser receives as a download once it is written. */
export function isDownloadTarget(path: string): boolean {
  return pendingDownloads.has(path);
}

/**
 * Hands every download target named in a command's arguments to the browser, now that the
 * command has written it; each says so in a toast. Nothing happens in the desktop window.
 * An answer that says it wrote nothing (`written: false`: an official export that asks about
 * a period not over yet, or that the validator refused) keeps its targets waiting for the
 * call that writes them: delivered then, they were read before they existed and lost.
 */
export async function deliverDownloads(args: Record<string, unknown>, answer?: unknown): Promise<void> {
  if (answer !== null && typeof answer === "object" && (answer as { written?: unknown }).written === false) return;
  const paths: string[] = [];
  const look = (value: unknown, depth: number) => {
    if (typeof value === "string" && pendingDownloads.has(value)) paths.push(value);
    else if (depth < 2 && value !== null && typeof value === "object") for (const v of Object.values(value)) look(v, depth + 1);
  };
  look(args, 0);
  for (const path of paths) {
    pendingDownloads.delete(path);
    downloaded.add(path);
    try {
      const data = await pluginCall<unknown>("fs", "read_file", { path });
      if (typeof data !== "string") continue;
      const bytes = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const url = URL.createObjectURL(new Blob([bytes]));
      const link = document.createElement("a");
      link.href = url;
      link.download = fileName(path);
      link.click();
      setTimeout(() => URL.revokeObjectURL(url), 10_000);
      const done = `Fișierul ${fileName(path)} a fost descărcat de browser.`;
      toast.success(done, noticeOptions("success", done));
    } catch {
      const failed = `Fișierul ${fileName(path)} nu a putut fi descărcat.`;
      toast.error(failed, noticeOptions("error", failed));
    }
  }
}

/** Whether a failure is the shell saying it has no such dialog here (a browser on tavorin serve). */
export function needsDesktopWindow(error: unknown): boolean {
  return isMissingPlugin(error);
}

// One request's worth of a file sent from a browser: well below the bridge's body limit
// once written as Base64.
const UPLOAD_PART_BYTES = 8 << 20;

/**
 * Sends a file the user chose in the page (a browser has no open dialog) to a fresh private
 * file of the program's data folder, part by part, and answers that file's path for the
 * command that reads it; that command removes it once read.
 */
export async function uploadFile(file: Blob, name: string): Promise<string> {
  let path: string | null = null;
  let offset = 0;
  do {
    const part = new Uint8Array(await file.slice(offset, offset + UPLOAD_PART_BYTES).arrayBuffer());
    const answer: unknown = await pluginCall<unknown>("fs", "upload", path === null ? { name, data: toBase64(part) } : { path, data: toBase64(part) });
    if (typeof answer !== "string") throw new Error("unexpected answer of fs/upload");
    path = answer;
    offset += UPLOAD_PART_BYTES;
  } while (offset < file.size);
  return path;
}

/** Writes a text file at a path picked in a save dialog of this run. */
export async function writeTextFile(path: string, contents: string): Promise<void> {
  await pluginCall("fs", "write_text", { path, contents });
}

/** Writes a binary file (a PDF, a ZIP) at a path picked in a save dialog of this run. */
export async function writeBinaryFile(path: string, bytes: Uint8Array): Promise<void> {
  await pluginCall("fs", "write_file", { path, data: toBase64(bytes) });
}

/** Reads a picked or program-produced text file. */
export async function readTextFile(path: string): Promise<string> {
  const text = await pluginCall<unknown>("fs", "read_text", { path });
  if (typeof text !== "string") throw new Error("unexpected answer of fs/read_text");
  return text;
}

/** Reads a picked or program-produced file as bytes. */
export async function readBinaryFile(path: string): Promise<Uint8Array> {
  const data = await pluginCall<unknown>("fs", "read_file", { path });
  if (typeof data !== "string") throw new Error("unexpected answer of fs/read_file");
  return fromBase64(data);
}

export type FileStat = { size: number; isFile: boolean; isDirectory: boolean; mtime: number };

/** Size, kind and modification time (ms since the epoch) of a picked or program-produced file. */
export async function fileStat(path: string): Promise<FileStat> {
  return pluginCall<FileStat>("fs", "stat", { path });
}

/** Opens a program-produced (or picked) file with the system's default program. */
export async function openPath(path: string): Promise<void> {
  // A file the browser downloaded is the user's now: nothing to open on the program's side.
  if (downloaded.has(path)) return;
  await pluginCall("opener", "open_path", { path });
}

/** Puts a text on the system clipboard. */
export async function writeClipboardText(text: string): Promise<void> {
  await pluginCall("clipboard", "write_text", { text });
}

function toBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

function fromBase64(text: string): Uint8Array {
  const binary = atob(text);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}
