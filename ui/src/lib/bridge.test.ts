import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  BridgeFailure,
  RECONNECT_MIN_MS,
  TOKEN_HEADER,
  TOKEN_STORAGE_KEY,
  getToken,
  invoke,
  listen,
  resetBridgeForTests,
  type BackendEvent,
} from "./bridge";
import { SseParser } from "./sse";
import { emitEvent, exitProcess } from "./shell";

// Node runs these tests; its setImmediate is not faked, so it can wait out stream reads.
declare const setImmediate: (callback: () => void) => void;

const TOKEN = "ab".repeat(32);
const OTHER_TOKEN = "cd".repeat(32);

// --- a small browser stand-in: location, history, sessionStorage -----------------------

type FakeWindow = {
  location: { hash: string; pathname: string; search: string };
  history: { state: unknown; replaceState: ReturnType<typeof vi.fn> };
  sessionStorage: Storage;
};

function fakeBrowser(url: string, stored: Record<string, string> = {}): FakeWindow {
  const parsed = new URL(url);
  const items = new Map(Object.entries(stored));
  const location = { hash: parsed.hash, pathname: parsed.pathname, search: parsed.search };
  const history = {
    state: null,
    replaceState: vi.fn((_state: unknown, _title: string, next: string) => {
      const n = new URL(next, parsed.origin);
      location.hash = n.hash;
      location.pathname = n.pathname;
      location.search = n.search;
    }),
  };
  const sessionStorage = {
    getItem: (k: string) => items.get(k) ?? null,
    setItem: (k: string, v: string) => void items.set(k, v),
    removeItem: (k: string) => void items.delete(k),
    clear: () => items.clear(),
    key: () => null,
    get length() {
      return items.size;
    },
  } as Storage;
  vi.stubGlobal("location", location);
  vi.stubGlobal("history", history);
  vi.stubGlobal("sessionStorage", sessionStorage);
  return { location, history, sessionStorage };
}

function mockFetch(respond: (url: string, init: RequestInit) => Response | Promise<Response>) {
  const fn = vi.fn(async (url: string, init: RequestInit) => respond(url, init));
  vi.stubGlobal("fetch", fn);
  return fn;
}

async function rejectionOf(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (error) {
    return error;
  }
  throw new Error("expected a rejection");
}

beforeEach(() => {
  resetBridgeForTests();
});

afterEach(() => {
  resetBridgeForTests();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

// ---------------------------------------------------------------------------------------

describe("token", () => {
  it("takes the token from the fragment, keeps it for the tab and clears the address", () => {
    const w = fakeBrowser(`http://127.0.0.1:5000/settings?x=1#token=${TOKEN}`);
    expect(getToken()).toBe(TOKEN);
    expect(w.sessionStorage.getItem(TOKEN_STORAGE_KEY)).toBe(TOKEN);
    expect(w.history.replaceState).toHaveBeenCalledWith(null, "", "/settings?x=1");
    expect(w.location.hash).toBe("");
  });

  it("keeps other fragment parameters", () => {
    const w = fakeBrowser(`http://127.0.0.1:5000/#token=${TOKEN}&tab=2`);
    expect(getToken()).toBe(TOKEN);
    expect(w.location.hash).toBe("#tab=2");
  });

  type TokenCase = {
    name: string;
    url: string;
    stored: Record<string, string>;
    injected: string | undefined;
    expected: string | null;
  };
  it.each<TokenCase>([
    {
      name: "the window's token wins over storage and fragment, and the fragment is still removed",
      url: `http://127.0.0.1:5000/#token=${OTHER_TOKEN}`,
      stored: { [TOKEN_STORAGE_KEY]: OTHER_TOKEN },
      injected: TOKEN,
      expected: TOKEN,
    },
    {
      name: "a reload of the tab finds the kept token",
      url: "http://127.0.0.1:5000/invoices",
      stored: { [TOKEN_STORAGE_KEY]: TOKEN },
      injected: undefined,
      expected: TOKEN,
    },
    {
      name: "a fresh fragment wins over a token kept from an earlier launch",
      url: `http://127.0.0.1:5000/#token=${TOKEN}`,
      stored: { [TOKEN_STORAGE_KEY]: OTHER_TOKEN },
      injected: undefined,
      expected: TOKEN,
    },
    {
      name: "a malformed fragment token is refused (and removed)",
      url: "http://127.0.0.1:5000/#token=abc%0D%0AX-Evil:1",
      stored: {},
      injected: undefined,
      expected: null,
    },
    { name: "no token anywhere", url: "http://127.0.0.1:5000/", stored: {}, injected: undefined, expected: null },
  ])("$name", ({ url, stored, injected, expected }) => {
    const w = fakeBrowser(url, stored);
    if (injected !== undefined) vi.stubGlobal("__TAVORIN_TOKEN__", injected);
    expect(getToken()).toBe(expected);
    expect(w.location.hash).not.toContain("token=");
  });

  it("without a token no request is made", async () => {
    fakeBrowser("http://127.0.0.1:5000/");
    const fetch = mockFetch(() => new Response("{}"));
    expect(await rejectionOf(invoke("get_app_info"))).toBe(BridgeFailure.NoToken);
    expect(fetch).not.toHaveBeenCalled();
  });
});

// ---------------------------------------------------------------------------------------

describe("invoke", () => {
  beforeEach(() => {
    fakeBrowser(`http://127.0.0.1:5000/#token=${TOKEN}`);
  });

  it("posts the arguments as JSON with the token and resolves with the result", async () => {
    const info = { name: "Tavorin", version: "0.7.16", dbPath: "/d/data.db", appDataDir: "/d" };
    const fetch = mockFetch(() => new Response(JSON.stringify(info), { status: 200 }));
    await expect(invoke("list_invoices", { companyId: 3, status: null })).resolves.toEqual(info);
    const [url, init] = fetch.mock.calls[0];
    expect(url).toBe("/ipc/list_invoices");
    expect(init.method).toBe("POST");
    expect(init.headers).toMatchObject({ "Content-Type": "application/json", [TOKEN_HEADER]: TOKEN });
    expect(init.body).toBe('{"companyId":3,"status":null}');
  });

  it("sends an empty object when there are no arguments, and escapes the name in the path", async () => {
    const fetch = mockFetch(() => new Response("null", { status: 200 }));
    await expect(invoke("get app/info")).resolves.toBeNull();
    expect(fetch.mock.calls[0][0]).toBe("/ipc/get%20app%2Finfo");
    expect(fetch.mock.calls[0][1].body).toBe("{}");
  });

  const sessionExpired = {
    kind: "SessionExpired",
    message: "Sesiunea a expirat din cauza inactivității. Vă rugăm să vă autentificați din nou.",
  };

  it.each([
    { name: "400 guard refusal (a JSON string)", status: 400, body: '"UNAUTHORIZED"', expected: "UNAUTHORIZED" },
    {
      name: "400 dispatcher refusal",
      status: 400,
      body: JSON.stringify("Command nope not found"),
      expected: "Command nope not found",
    },
    {
      name: "400 application error object",
      status: 400,
      body: '{"kind":"Validation","message":"Data facturii lipsește."}',
      expected: { kind: "Validation", message: "Data facturii lipsește." },
    },
    {
      name: "400 idle-timeout refusal: a string holding the error object is unwrapped once",
      status: 400,
      body: JSON.stringify(JSON.stringify(sessionExpired)),
      expected: sessionExpired,
    },
    {
      name: "400 string holding a JSON string stays the outer string",
      status: 400,
      body: JSON.stringify('"x"'),
      expected: '"x"',
    },
    { name: "400 body that is not JSON is passed as text", status: 400, body: "bad", expected: "bad" },
    { name: "401 token refused", status: 401, body: "", expected: BridgeFailure.BadToken },
    { name: "403 host or origin refused", status: 403, body: "Forbidden", expected: BridgeFailure.Forbidden },
    { name: "413 too large", status: 413, body: "", expected: BridgeFailure.TooLarge },
    { name: "other status", status: 500, body: "oops", expected: "BRIDGE_HTTP_500" },
  ])("$name", async ({ status, body, expected }) => {
    mockFetch(() => new Response(body, { status }));
    expect(await rejectionOf(invoke("some_command", {}))).toEqual(expected);
  });

  it("a 200 answer that is not JSON, and a broken connection, reject with bridge texts", async () => {
    mockFetch(() => new Response("<html>", { status: 200 }));
    expect(await rejectionOf(invoke("x"))).toBe(BridgeFailure.BadResponse);
    mockFetch(() => Promise.reject(new TypeError("Failed to fetch")));
    expect(await rejectionOf(invoke("x"))).toBe(BridgeFailure.Unreachable);
  });
});

describe("shell plugins", () => {
  beforeEach(() => {
    fakeBrowser(`http://127.0.0.1:5000/#token=${TOKEN}`);
  });

  it("go over /plugin/<name>/<command> with the token", async () => {
    const fetch = mockFetch(() => new Response("null", { status: 200 }));
    await emitEvent("tray_navigate", "/receipts");
    await exitProcess(3);
    expect(fetch.mock.calls.map(([url, init]) => [url, init.body, (init.headers as Record<string, string>)[TOKEN_HEADER]])).toEqual([
      ["/plugin/event/emit", '{"event":"tray_navigate","payload":"/receipts"}', TOKEN],
      ["/plugin/process/exit", '{"code":3}', TOKEN],
    ]);
  });

  it("exit counts a dropped connection as done, but not a refusal", async () => {
    mockFetch(() => Promise.reject(new TypeError("network")));
    await expect(exitProcess(0)).resolves.toBeUndefined();
    mockFetch(() => new Response('"FORBIDDEN"', { status: 400 }));
    expect(await rejectionOf(exitProcess(0))).toBe("FORBIDDEN");
  });
});

// ---------------------------------------------------------------------------------------

describe("SSE parser", () => {
  const stream =
    ': keep-alive\n\nevent: invoices_changed\ndata: {"companyId":7}\n\n' +
    'event: multi\r\ndata: line one\r\ndata:line two\r\n\r\n' +
    "data: no name\n\n" +
    "event: ignored-without-data\n\n" +
    'event: tail\ndata: "unterminated"\n';

  const expected = [
    { event: "invoices_changed", data: '{"companyId":7}' },
    { event: "multi", data: "line one\nline two" },
    { event: "message", data: "no name" },
  ];

  function parseInChunks(chunks: string[]) {
    const got: { event: string; data: string }[] = [];
    const parser = new SseParser((m) => got.push(m));
    for (const c of chunks) parser.push(c);
    parser.end();
    return got;
  }

  it("gives the same events however the stream is cut", () => {
    expect(parseInChunks([stream])).toEqual(expected);
    // every possible single cut, and one character at a time
    for (let i = 1; i < stream.length; i++) {
      expect(parseInChunks([stream.slice(0, i), stream.slice(i)])).toEqual(expected);
    }
    expect(parseInChunks([...stream])).toEqual(expected);
  });

  it("treats a lone CR as a line end, also at the end of a chunk", () => {
    expect(parseInChunks(["event: a\rdata: 1\r", "\r"])).toEqual([{ event: "a", data: "1" }]);
  });
});

describe("listen", () => {
  const encoder = new TextEncoder();

  /** A response whose body yields the given byte chunks, then ends (or stays open). */
  function sseResponse(chunks: Uint8Array[], stayOpen = false, signal?: AbortSignal | null): Response {
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        for (const c of chunks) controller.enqueue(c);
        if (!stayOpen) controller.close();
        else signal?.addEventListener("abort", () => controller.error(new DOMException("aborted", "AbortError")));
      },
    });
    return new Response(body, { status: 200, headers: { "Content-Type": "text/event-stream" } });
  }

  async function until(check: () => boolean) {
    for (let i = 0; i < 200 && !check(); i++) await new Promise<void>((r) => setImmediate(() => r()));
    expect(check()).toBe(true);
  }

  beforeEach(() => {
    fakeBrowser(`http://127.0.0.1:5000/#token=${TOKEN}`);
  });

  it("delivers parsed payloads across byte chunks and reconnects after a drop", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    // "ă" is two bytes in UTF-8; cut between them, and inside the field name.
    const bytes = encoder.encode('event: tray_navigate\ndata: "/facturi-ă"\n\nevent: other\ndata: 1\n\n');
    const cut = bytes.indexOf(0xc4) + 1;
    const first = [bytes.slice(0, 3), bytes.slice(3, cut), bytes.slice(cut)];
    const second = [encoder.encode('event: tray_navigate\ndata: {"to":"/receipts"}\n\n')];
    let calls = 0;
    const fetch = mockFetch((_url, init) =>
      ++calls === 1 ? sseResponse(first) : sseResponse(second, true, init.signal),
    );

    const got: BackendEvent[] = [];
    const unlisten = await listen("tray_navigate", (e) => got.push(e));
    await until(() => got.length === 1);
    expect(got[0]).toEqual({ event: "tray_navigate", payload: "/facturi-ă" });

    // The first stream has ended; the next connection waits for the back-off.
    await vi.advanceTimersByTimeAsync(RECONNECT_MIN_MS);
    await until(() => got.length === 2);
    expect(got[1]).toEqual({ event: "tray_navigate", payload: { to: "/receipts" } });
    expect(fetch).toHaveBeenCalledTimes(2);
    for (const [url, init] of fetch.mock.calls) {
      expect(url).toBe("/events");
      expect((init.headers as Record<string, string>)[TOKEN_HEADER]).toBe(TOKEN);
    }

    // The last unlisten closes the stream: no further connections.
    unlisten();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(fetch).toHaveBeenCalledTimes(2);
  });

  it("shares one stream, keeps going when a handler throws, and stops on a refused token", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const fetch = mockFetch((_url, init) =>
      sseResponse([encoder.encode("event: a\ndata: 1\n\nevent: b\ndata: 2\n\n")], true, init.signal),
    );
    const got: string[] = [];
    // Subscribed in the same tick, before the stream delivers anything.
    await Promise.all([
      listen("a", () => {
        throw new Error("faulty handler");
      }),
      listen("a", (e) => got.push(`a${e.payload}`)),
      listen("b", (e) => got.push(`b${e.payload}`)),
    ]);
    await until(() => got.length === 2);
    expect(got).toEqual(["a1", "b2"]);
    expect(fetch).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalledWith("[event-handler]", "a", expect.any(Error));

    resetBridgeForTests();
    fakeBrowser(`http://127.0.0.1:5000/#token=${TOKEN}`);
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const refused = mockFetch(() => new Response("", { status: 401 }));
    await listen("a", () => {});
    await until(() => refused.mock.calls.length === 1);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(refused).toHaveBeenCalledTimes(1);
  });
});
