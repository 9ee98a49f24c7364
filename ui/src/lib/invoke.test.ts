import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const bridge = vi.hoisted(() => ({ invoke: vi.fn(), hasBridge: vi.fn(() => true) }));
vi.mock("./bridge", () => bridge);

import { errorText, invokeCommand, OUTSIDE_SHELL_MESSAGE } from "./invoke";
import { queryClient } from "./queryClient";
import { useAuthStore } from "./store";

const FALLBACK = "A apărut o eroare neașteptată.";

describe("errorText", () => {
  let consoleError: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    consoleError = vi.spyOn(console, "error").mockImplementation(() => undefined);
  });
  afterEach(() => consoleError.mockRestore());

  const cases: [string, unknown, string, string | null][] = [
    ["Validation with message", { kind: "Validation", message: "CUI invalid." }, "CUI invalid.", null],
    ["Validation empty", { kind: "Validation", message: "" }, FALLBACK, null],
    ["NotFound with message", { kind: "NotFound", message: "Factura nu există." }, "Factura nu există.", null],
    ["NotFound empty", { kind: "NotFound", message: "" }, "Element negăsit.", null],
    ["Conflict empty", { kind: "Conflict", message: "" }, "Conflict de date.", null],
    ["Conflict with message", { kind: "Conflict", message: "Număr folosit." }, "Număr folosit.", null],
    ["Xlsx", { kind: "Xlsx", message: "detail" }, "Eroare la generarea fișierului Excel.", "[app-error:xlsx]"],
    ["Xml", { kind: "Xml", message: "detail" }, "Eroare la generarea fișierului XML.", "[app-error:xml]"],
    ["Pdf", { kind: "Pdf", message: "detail" }, "Eroare la generarea PDF.", "[app-error:pdf]"],
    [
      "Archive",
      { kind: "Archive", message: "detail" },
      "Eroare la arhivă/backup. Verificați spațiul pe disc și permisiunile.",
      "[app-error:archive]",
    ],
    ["Database masked", { kind: "Database", message: "Eroare la accesarea bazei de date." }, FALLBACK, "[app-error]"],
    ["Migration masked", { kind: "Migration", message: "x" }, FALLBACK, "[app-error]"],
    ["Io masked", { kind: "Io", message: "x" }, FALLBACK, "[app-error]"],
    ["Json masked", { kind: "Json", message: "x" }, FALLBACK, "[app-error]"],
    ["Shell masked", { kind: "Shell", message: "x" }, FALLBACK, "[app-error]"],
    // A refusal is the backend's own sentence, without the wire form's prefix.
    ["Validation without its prefix", { kind: "Validation", message: "Date invalide: CNP invalid." }, "CNP invalid.", null],
    ["Conflict without its prefix", { kind: "Conflict", message: "Conflict: Există deja o companie cu CUI RO1" }, "Există deja o companie cu CUI RO1", null],
    ["Validation that is only its prefix", { kind: "Validation", message: "Date invalide: " }, FALLBACK, null],
    // The user needs the reason of an ANAF refusal or a failed export.
    ["Other shows its message", { kind: "Other", message: "ANAF a respins cererea." }, "ANAF a respins cererea.", "[app-error]"],
    ["Other empty", { kind: "Other", message: "" }, FALLBACK, "[app-error]"],
    ["SessionExpired", { kind: "SessionExpired", message: "Sesiunea a expirat din cauza inactivității." }, "Sesiunea a expirat din cauza inactivității.", null],
    ["SessionExpired empty", { kind: "SessionExpired", message: "" }, "Sesiunea a expirat. Vă rugăm să vă autentificați din nou.", null],
    ["unknown kind", { kind: "Mystery", message: "secret" }, FALLBACK, "[app-error:unknown-kind]"],
    ["bare FORBIDDEN", "FORBIDDEN", "Rolul dumneavoastră nu permite această acțiune.", null],
    ["bare UNAUTHORIZED", "UNAUTHORIZED", "Nu sunteți autentificat. Autentificați-vă din nou.", null],
    ["bare SERVICE_UNAVAILABLE", "SERVICE_UNAVAILABLE", "Baza de date nu este disponibilă. Reporniți aplicația.", null],
    // A command or a shell facility this build does not carry.
    ["unknown command", "Command anaf_sync_spv not found", "Funcția nu este disponibilă în această versiune.", null],
    ["unknown plugin command", "Plugin command opener/open_path not found", "Funcția nu este disponibilă în această versiune.", null],
    ["missing plugin", "BRIDGE_HTTP_404", "Funcția nu este disponibilă în această versiune.", null],
    ["unknown command as a kind's message", { kind: "Other", message: "Command fetch_bnr_rate not found" }, "Funcția nu este disponibilă în această versiune.", null],
    // The bridge's failures are said in Romanian, never as their code.
    ["server failure", "BRIDGE_HTTP_500", "Tavorin a întâmpinat o eroare internă (cod 500).", null],
    ["other refusal", "BRIDGE_HTTP_409", "Tavorin a refuzat cererea (cod 409).", null],
    ["unreachable", "BRIDGE_UNREACHABLE", "Tavorin nu răspunde. Verificați că aplicația rulează.", null],
    ["bad token", "BRIDGE_BAD_TOKEN", "Cheia de acces nu mai este valabilă. Deschideți din nou adresa afișată de Tavorin la pornire.", null],
    // What the command layer says about argument shapes is for the developer.
    ["argument shape", "invalid args: [json.exception.type_error.302] type must be string", FALLBACK, "[app-error:internal]"],
    ["missing key", "invalid args for command get_invoice: command get_invoice missing required key id", FALLBACK, "[app-error:internal]"],
    ["unknown code", "SOME_CODE", FALLBACK, "[app-error:internal]"],
    ["a sentence of the backend", "Factura nu mai poate fi modificată.", "Factura nu mai poate fi modificată.", null],
    ["script exception", new TypeError("x is undefined"), FALLBACK, "[js-error]"],
    ["message without kind", { message: OUTSIDE_SHELL_MESSAGE }, FALLBACK, "[unknown-error]"],
    ["null", null, FALLBACK, "[unknown-error]"],
  ];

  it.each(cases)("%s", (_name, error, text, tag) => {
    expect(errorText(error)).toBe(text);
    if (tag === null) expect(consoleError).not.toHaveBeenCalled();
    else expect(consoleError).toHaveBeenCalledWith(tag, error);
  });

  it("a failed call of the bridge is named by the screen's sentence, then its reason", () => {
    expect(errorText("BRIDGE_HTTP_500", "Exportul XML a eșuat.")).toBe("Exportul XML a eșuat. Tavorin a întâmpinat o eroare internă (cod 500).");
    expect(errorText("BRIDGE_UNREACHABLE", "Nu pot deschide fișierul:")).toBe("Nu pot deschide fișierul. Tavorin nu răspunde. Verificați că aplicația rulează.");
    // A caller that passes the code as its fallback (a reason put into a sentence) gets the reason alone.
    expect(errorText("BRIDGE_HTTP_502", "BRIDGE_HTTP_502")).toBe("Tavorin a întâmpinat o eroare internă (cod 502).");
    expect(errorText("SOME_CODE", "SOME_CODE")).toBe(FALLBACK);
    // Unavailable stays one sentence whatever the screen was doing.
    expect(errorText("Command anaf_sync_spv not found", "Sincronizarea SPV a eșuat.")).toBe("Funcția nu este disponibilă în această versiune.");
  });

  it("uses the screen's own fallback", () => {
    expect(errorText({ kind: "Database", message: "x" }, "Sincronizarea SPV a eșuat.")).toBe("Sincronizarea SPV a eșuat.");
    expect(errorText({ kind: "Validation", message: "" }, "Alt text.")).toBe("Alt text.");
  });
});

describe("invokeCommand", () => {
  const EXPIRED = { kind: "SessionExpired", message: "Sesiunea a expirat din cauza inactivității. Vă rugăm să vă autentificați din nou." };

  beforeEach(() => {
    bridge.invoke.mockReset();
    bridge.hasBridge.mockReturnValue(true);
    useAuthStore.getState().setSessionExpired(false);
    useAuthStore.getState().setCurrentUser({ id: "u1", username: "ana", role: "admin" });
  });

  it("passes name and arguments through and answers the result unchanged", async () => {
    bridge.invoke.mockResolvedValue({ items: [1] });
    await expect(invokeCommand("list_invoices", { filter: { companyId: "c" } })).resolves.toEqual({ items: [1] });
    expect(bridge.invoke).toHaveBeenCalledWith("list_invoices", { filter: { companyId: "c" } });
  });

  it("outside the shell rejects at once and calls nothing", async () => {
    bridge.hasBridge.mockReturnValue(false);
    await expect(invokeCommand("get_app_info")).rejects.toEqual({ message: OUTSIDE_SHELL_MESSAGE });
    expect(bridge.invoke).not.toHaveBeenCalled();
  });

  it.each([
    ["the guard's text", JSON.stringify(EXPIRED)],
    ["an object", EXPIRED],
  ])("an expired session (%s) clears the user, invalidates the status and sets the flag", async (_n, refusal) => {
    const invalidate = vi.spyOn(queryClient, "invalidateQueries");
    bridge.invoke.mockRejectedValue(refusal);
    const rejection = await invokeCommand("list_companies").catch((e: unknown) => e);
    expect(rejection).toEqual(EXPIRED);
    expect(errorText(rejection)).toBe(EXPIRED.message);
    expect(useAuthStore.getState().currentUser).toBeNull();
    expect(useAuthStore.getState().role).toBeNull();
    expect(invalidate).toHaveBeenCalledWith({ queryKey: ["auth", "status"] });
    expect(useAuthStore.getState().sessionExpired).toBe(true);
    invalidate.mockRestore();
  });

  it.each(["UNAUTHORIZED", "FORBIDDEN", { kind: "Validation", message: "x" }, "not json {"])(
    "other refusals (%j) reach the caller unchanged and touch nothing",
    async (refusal) => {
      const invalidate = vi.spyOn(queryClient, "invalidateQueries");
      bridge.invoke.mockRejectedValue(refusal);
      await expect(invokeCommand("get_db_path")).rejects.toBe(refusal);
      expect(useAuthStore.getState().currentUser).not.toBeNull();
      expect(invalidate).not.toHaveBeenCalled();
      expect(useAuthStore.getState().sessionExpired).toBe(false);
      invalidate.mockRestore();
    },
  );
});
