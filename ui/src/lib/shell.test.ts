import { afterEach, describe, expect, it, vi } from "vitest";

const bridge = vi.hoisted(() => ({ pluginCall: vi.fn(), BridgeFailure: { Unreachable: "BRIDGE_UNREACHABLE" } }));
vi.mock("./bridge", () => bridge);

import { confirmAction, windowTheme } from "./shell";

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

  it("without the shell's message box the browser's confirm() asks", async () => {
    bridge.pluginCall.mockRejectedValue("BRIDGE_HTTP_404");
    const confirm = vi.fn(() => true);
    vi.stubGlobal("confirm", confirm);
    await expect(confirmAction("Finalizați NIR-ul?")).resolves.toBe(true);
    expect(confirm).toHaveBeenCalledWith("Finalizați NIR-ul?");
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
