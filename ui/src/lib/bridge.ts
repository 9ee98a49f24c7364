// The page's only road to the backend: an HTTP bridge on the page's own origin.
//
//   POST /ipc/<command>            command calls (JSON object of camelCase arguments)
//   POST /plugin/<name>/<command>  the desktop shell's own facilities (see shell.ts)
//   GET  /events                   server-sent events from the backend
//
// Every request carries the per-launch token in X-Tavorin-Token. The desktop window sets
// window.__TAVORIN_TOKEN__ before any page script; in a browser the token arrives once in
// the URL fragment (#token=...), is kept in sessionStorage for reloads of the tab, and the
// fragment is removed from the address at once.

import { SseParser } from "./sse";

export const TOKEN_HEADER = "X-Tavorin-Token";
export const TOKEN_STORAGE_KEY = "tavorin.token";

/** Rejections of the bridge itself (the backend's own refusals come through unchanged). */
export const BridgeFailure = {
  /** No token could be found: the page was not opened by Tavorin. No request is made. */
  NoToken: "BRIDGE_NO_TOKEN",
  /** 401: the token was refused (for example a page left open from an earlier launch). */
  BadToken: "BRIDGE_BAD_TOKEN",
  /** 403: host or origin refused. */
  Forbidden: "BRIDGE_FORBIDDEN",
  /** 413: request body too large. */
  TooLarge: "BRIDGE_TOO_LARGE",
  /** The backend could not be reached or the connection broke. */
  Unreachable: "BRIDGE_UNREACHABLE",
  /** A 200 answer whose body is not JSON. */
  BadResponse: "BRIDGE_BAD_RESPONSE",
} as const;

export type BridgeFailureCode = (typeof BridgeFailure)[keyof typeof BridgeFailure];

export function isBridgeFailure(value: unknown): value is BridgeFailureCode | `BRIDGE_HTTP_${number}` {
  return typeof value === "string" && value.startsWith("BRIDGE_");
}

// ---------------------------------------------------------------------------------------
// Token

let cachedToken: string | null | undefined;

/**
 * The token of this launch, or null when the page has none. The first call also takes a
 * token out of the URL fragment; call it before the router reads the address.
 */
export function getToken(): string | null {
  if (cachedToken === undefined) cachedToken = findToken();
  return cachedToken;
}

/** True when the page can talk to the backend at all. */
export function hasBridge(): boolean {
  return getToken() !== null;
}

function findToken(): string | null {
  // The fragment is always taken out of the address, even when another source wins, so
  // the token never lingers in the URL bar or the history.
  const fromFragment = takeFragmentToken();

  const injected = (globalThis as { __TAVORIN_TOKEN__?: unknown }).__TAVORIN_TOKEN__;
  if (typeof injected === "string" && injected !== "") return injected;

  // A fragment token is the newest one: it wins over a token this tab kept from an
  // earlier launch (same origin, same tab, new server).
  if (fromFragment !== null) {
    try {
      globalThis.sessionStorage?.setItem(TOKEN_STORAGE_KEY, fromFragment);
    } catch {
      // Storage refused: the token still works until the tab is reloaded.
    }
    return fromFragment;
  }

  try {
    const kept = globalThis.sessionStorage?.getItem(TOKEN_STORAGE_KEY);
    if (kept) return kept;
  } catch {
    // Unreadable storage counts as no token.
  }
  return null;
}

const TOKEN_PATTERN = /^[0-9a-fA-F]{64}$/;

function takeFragmentToken(): string | null {
  const loc = globalThis.location;
  if (!loc || typeof loc.hash !== "string" || loc.hash.length < 2) return null;
  const params = new URLSearchParams(loc.hash.slice(1));
  const token = params.get("token");
  if (token === null) return null;
  params.delete("token");
  const rest = params.toString();
  try {
    globalThis.history?.replaceState(
      globalThis.history.state,
      "",
      loc.pathname + loc.search + (rest ? `#${rest}` : ""),
    );
  } catch {
    // Nothing more can be done; the token is still used.
  }
  return TOKEN_PATTERN.test(token) ? token : null;
}

// ---------------------------------------------------------------------------------------
// Requests

function failureForStatus(status: number): string {
  switch (status) {
    case 401:
      return BridgeFailure.BadToken;
    case 403:
      return BridgeFailure.Forbidden;
    case 413:
      return BridgeFailure.TooLarge;
    default:
      return `BRIDGE_HTTP_${status}`;
  }
}

/**
 * The body of a refused call. The backend sends a JSON string (a guard or dispatcher
 * refusal) or an object {kind, message}. A string that itself holds a JSON object (the
 * idle-timeout refusal) is unwrapped once, so callers always see the object.
 */
export function parseRejection(body: string): unknown {
  let value: unknown;
  try {
    value = JSON.parse(body);
  } catch {
    return body;
  }
  if (typeof value === "string") {
    try {
      const inner: unknown = JSON.parse(value);
      if (inner !== null && typeof inner === "object" && !Array.isArray(inner)) return inner;
    } catch {
      // A plain text such as "UNAUTHORIZED".
    }
  }
  return value;
}

async function post(path: string, args: unknown): Promise<unknown> {
  const token = getToken();
  if (token === null) throw BridgeFailure.NoToken;
  let status: number;
  let body: string;
  try {
    const response = await fetch(path, {
      method: "POST",
      headers: { "Content-Type": "application/json", [TOKEN_HEADER]: token },
      body: JSON.stringify(args ?? {}),
      cache: "no-store",
    });
    status = response.status;
    body = await response.text();
  } catch {
    throw BridgeFailure.Unreachable;
  }
  if (status === 200) {
    if (body === "") return null;
    try {
      return JSON.parse(body);
    } catch {
      throw BridgeFailure.BadResponse;
    }
  }
  if (status === 400) throw parseRejection(body);
  throw failureForStatus(status);
}

/**
 * Calls one backend command. Resolves with the command's JSON result; rejects with the
 * refusal as the backend sent it (a text, or an object {kind, message}), or with one of
 * the BridgeFailure texts.
 */
export function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return post(`/ipc/${encodeURIComponent(command)}`, args) as Promise<T>;
}

/** Calls a command of the desktop shell. Use the wrappers of shell.ts rather than this. */
export function pluginCall<T = unknown>(
  plugin: string,
  command: string,
  args: Record<string, unknown> = {},
): Promise<T> {
  return post(`/plugin/${encodeURIComponent(plugin)}/${encodeURIComponent(command)}`, args) as Promise<T>;
}

// ---------------------------------------------------------------------------------------
// Events

export type BackendEvent<T = unknown> = { event: string; payload: T };
export type EventHandler<T = unknown> = (event: BackendEvent<T>) => void;
export type UnlistenFn = () => void;

type Subscription = { name: string; handler: EventHandler };

const subscriptions = new Set<Subscription>();
let stream: AbortController | null = null;

export const RECONNECT_MIN_MS = 500;
export const RECONNECT_MAX_MS = 10_000;

/**
 * Subscribes to a backend event. The answer is the function that ends the subscription.
 * One event stream serves all subscriptions; it opens with the first one, reconnects after
 * a drop, and closes when the last one ends.
 */
export async function listen<T = unknown>(name: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  const subscription: Subscription = { name, handler: handler as EventHandler };
  subscriptions.add(subscription);
  if (stream === null) startStream();
  return () => {
    if (subscriptions.delete(subscription) && subscriptions.size === 0) stopStream();
  };
}

function deliver(name: string, data: string): void {
  let payload: unknown;
  try {
    payload = JSON.parse(data);
  } catch {
    payload = data;
  }
  for (const subscription of [...subscriptions]) {
    if (subscription.name !== name) continue;
    try {
      subscription.handler({ event: name, payload });
    } catch (error) {
      // One faulty handler must not end the stream for the others.
      console.error("[event-handler]", name, error);
    }
  }
}

function startStream(): void {
  const controller = new AbortController();
  stream = controller;
  void runStream(controller).finally(() => {
    if (stream === controller) stream = null;
  });
}

function stopStream(): void {
  stream?.abort();
  stream = null;
}

async function runStream(controller: AbortController): Promise<void> {
  const { signal } = controller;
  let delay = RECONNECT_MIN_MS;
  while (!signal.aborted) {
    const token = getToken();
    if (token === null) return;
    try {
      const response = await fetch("/events", {
        headers: { [TOKEN_HEADER]: token, Accept: "text/event-stream" },
        cache: "no-store",
        signal,
      });
      // A refused token or origin stays refused for this launch: retrying cannot help.
      if (response.status === 401 || response.status === 403) return;
      if (response.ok && response.body) {
        delay = RECONNECT_MIN_MS;
        await readStream(response.body, (message) => deliver(message.event, message.data));
      }
    } catch {
      // Dropped or never opened; try again below unless the stream was stopped.
    }
    if (signal.aborted) return;
    await pause(delay, signal);
    delay = Math.min(delay * 2, RECONNECT_MAX_MS);
  }
}

async function readStream(
  body: ReadableStream<Uint8Array>,
  onMessage: (message: { event: string; data: string }) => void,
): Promise<void> {
  const reader = body.getReader();
  const decoder = new TextDecoder();
  const parser = new SseParser(onMessage);
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parser.push(decoder.decode(value, { stream: true }));
    }
    parser.push(decoder.decode());
  } finally {
    parser.end();
    reader.releaseLock();
  }
}

function pause(ms: number, signal: AbortSignal): Promise<void> {
  return new Promise((resolve) => {
    const timer = setTimeout(done, ms);
    signal.addEventListener("abort", done, { once: true });
    function done() {
      clearTimeout(timer);
      signal.removeEventListener("abort", done);
      resolve();
    }
  });
}

/** Forgets the token and closes the event stream; for unit tests only. */
export function resetBridgeForTests(): void {
  cachedToken = undefined;
  subscriptions.clear();
  stopStream();
}
