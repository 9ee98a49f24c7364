import { afterEach, describe, expect, it, vi } from "vitest";

const bridge = vi.hoisted(() => ({ pluginCall: vi.fn(), BridgeFailure: { Unreachable: "BRIDGE_UNREACHABLE" } }));
vi.mock("./bridge", () => bridge);

import {
  confirmAction,
  deliverDownloads,
  shownPaths,
  openDialog,
  readBinaryFile,
  saveDialog,
  windowTheme,
  writeBinaryFile,
} from "./shell";
import { usePageDialogs } from "./pageDialogs";

afterEach(() => {
  bridge.pluginCall.mockReset();
  vi.unstubAllGlobals();
});

describe("confirmation questions", () => {
  it.each([
    ["Ok", true],
    ["Cancel", false],
    ["Yes", false],
    [null, false],
  ])("the message box answering %j counts as %s", async (answer, confirmed) => {
    bridge.pluginCall.mockResolvedValue(answer);
    await expect(confirmAction("Ștergeți declarația?", { title: "Confirmare", kind: "warning" })).resolves.toBe(confirmed);
    expect(bridge.pluginCall).toHaveBeenCalledWith("dialog", "message", {
      message: "Ștergeți declarația?",
      title: "Confirmare",
      kind: "warning",
      buttons: "OkCancel",
    });
  });

  it.each([
    [true, true],
    [false, false],
  ])("without the shell's message box the page's own dialog asks, never the browser (answer %s)", async (yes, confirmed) => {
    bridge.pluginCall.mockRejectedValue("BRIDGE_HTTP_404");
    const confirm = vi.fn(() => true);
    vi.stubGlobal("confirm", confirm);
    const asked = confirmAction("Finalizați NIR-ul?", { title: "Finalizare NIR", confirmLabel: "Finalizează" });
    await vi.waitFor(() => expect(usePageDialogs.getState().questions).toHaveLength(1));
    const question = usePageDialogs.getState().questions[0];
    expect(question).toMatchObject({ message: "Finalizați NIR-ul?", title: "Finalizare NIR", confirmLabel: "Finalizează" });
    question.answer(yes);
    await expect(asked).resolves.toBe(confirmed);
    expect(usePageDialogs.getState().questions).toHaveLength(0);
    expect(confirm).not.toHaveBeenCalled();
  });

  it("any other failure of the message box is not taken for an answer", async () => {
    bridge.pluginCall.mockRejectedValue("BRIDGE_FORBIDDEN");
    const confirm = vi.fn(() => true);
    vi.stubGlobal("confirm", confirm);
    await expect(confirmAction("x")).rejects.toBe("BRIDGE_FORBIDDEN");
    expect(confirm).not.toHaveBeenCalled();
  });
});

describe("window theme", () => {
  it.each([
    ["dark", "dark"],
    ["light", "light"],
    ["blue", null],
  ])("answer %j gives %j", async (answer, theme) => {
    bridge.pluginCall.mockResolvedValue(answer);
    await expect(windowTheme()).resolves.toBe(theme);
  });

  it("a shell that cannot tell gives null", async () => {
    bridge.pluginCall.mockRejectedValue("BRIDGE_HTTP_404");
    await expect(windowTheme()).resolves.toBeNull();
  });
});

describe("dialogs and binary files", () => {
  it.each([
    ["/home/ana/a.xml", "/home/ana/a.xml"],
    [["/a.csv", "/b.csv"], ["/a.csv", "/b.csv"]],
    [null, null],
    [[1], null],
  ])("the open dialog answering %j gives %j", async (answer, picked) => {
    bridge.pluginCall.mockResolvedValue(answer);
    await expect(openDialog({ multiple: true, filters: [{ name: "CSV", extensions: ["csv"] }] })).resolves.toEqual(picked);
    expect(bridge.pluginCall).toHaveBeenCalledWith("dialog", "open", {
      title: null,
      defaultPath: null,
      filters: [{ name: "CSV", extensions: ["csv"] }],
      multiple: true,
      directory: false,
    });
  });

  it("a cancelled save dialog gives null", async () => {
    bridge.pluginCall.mockResolvedValue(null);
    await expect(saveDialog({ defaultPath: "factura.pdf" })).resolves.toBeNull();
  });

  it("bytes travel as base64 both ways, every byte value intact", async () => {
    const bytes = new Uint8Array(40_000).map((_, i) => (i * 7) % 256);
    bridge.pluginCall.mockResolvedValue(null);
    await writeBinaryFile("/home/ana/f.pdf", bytes);
    const sent = bridge.pluginCall.mock.calls[0][2] as { path: string; data: string };
    expect(sent.path).toBe("/home/ana/f.pdf");
    // Compared byte by byte: a deep equality of 40,000 elements takes seconds on a loaded machine.
    const same = (a: Uint8Array, b: Uint8Array) => a.length === b.length && a.every((v, i) => v === b[i]);
    expect(same(Uint8Array.from(atob(sent.data), (c) => c.charCodeAt(0)), bytes)).toBe(true);

    bridge.pluginCall.mockResolvedValue(sent.data);
    const back = await readBinaryFile("/home/ana/f.pdf");
    expect(back).toBeInstanceOf(Uint8Array);
    expect(same(back, bytes)).toBe(true);
  });
});

describe("files a browser downloads", () => {
  it("a target is downloaded by the call that writes it, not by one that asked first and wrote nothing", async () => {
    const target = "/tmp/tavorin-downloads/D300_202612.xml";
    bridge.pluginCall.mockImplementation(async (plugin: string, command: string) => {
      if (plugin === "dialog") throw "BRIDGE_HTTP_404";
      if (command === "download_target") return target;
      if (command === "read_file") return btoa("<declaratie300/>");
      return null;
    });
    const click = vi.fn();
    vi.stubGlobal("URL", { createObjectURL: () => "blob:x", revokeObjectURL: () => undefined });
    vi.stubGlobal("document", { createElement: () => ({ href: "", download: "", click }) });
    expect(await saveDialog({ defaultPath: "D300_202612.xml" })).toBe(target);
    // The first answer asks about the period: nothing was written, nothing is read.
    await deliverDownloads({ destPath: target }, { written: false, path: target, issues: [] });
    expect(bridge.pluginCall).not.toHaveBeenCalledWith("fs", "read_file", { path: target });
    expect(shownPaths(`salvat în ${target}`)).toBe(`salvat în ${target}`);
    // The call with the user's yes writes it: now it is downloaded, once.
    await deliverDownloads({ destPath: target }, { written: true, path: target });
    expect(bridge.pluginCall).toHaveBeenCalledWith("fs", "read_file", { path: target });
    expect(click).toHaveBeenCalledTimes(1);
    expect(shownPaths(`salvat în ${target}`)).toBe("salvat în D300_202612.xml (descărcat de browser)");
    await deliverDownloads({ destPath: target }, { written: true, path: target });
    expect(click).toHaveBeenCalledTimes(1);
  });
});
