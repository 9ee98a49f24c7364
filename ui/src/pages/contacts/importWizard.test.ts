import { describe, expect, it, vi } from "vitest";
import i18n from "i18next";
import ro from "../../locales/ro/shared.json";
import en from "../../locales/en/shared.json";
import { shownErrors } from "./importParts";
import { submitAsking } from "../invoices/anafActions";

describe("import wizard", () => {
  it("shows ten error lines and counts the rest in the plural form of the language", async () => {
    const errors = Array.from({ length: 12 }, (_, i) => `e${i}`);
    expect(shownErrors(errors)).toEqual({ lines: errors.slice(0, 10), more: 2 });
    expect(shownErrors(["a"])).toEqual({ lines: ["a"], more: 0 });
    const t = i18n.createInstance();
    await t.init({ lng: "ro", resources: { ro: { shared: ro }, en: { shared: en } }, defaultNS: "shared", interpolation: { escapeValue: false } });
    expect(t.t("import.commit.moreErrors", { count: 2 })).toBe("…și încă 2 erori.");
    expect(t.t("import.commit.moreErrors", { count: 1 })).toBe("…și încă 1 eroare.");
    expect(t.t("import.commit.moreErrors", { count: 25 })).toBe("…și încă 25 de erori.");
    expect(t.t("import.commit.withErrors", { count: 3 })).toBe("Import finalizat cu 3 erori.");
  });

  it("sends an imported draft to ANAF only once the user confirms", async () => {
    const question = "Factura a fost importată din alt program și poate fi deja transmisă la ANAF. Confirmați că nu a fost transmisă.";
    // As the bridge sends it: the kind's prefix before the text.
    const refusal = { kind: "Validation", message: `Date invalide: ${question}` };
    const send = vi.fn(async (confirmed: boolean) => {
      if (!confirmed) throw refusal;
      return "idx-1";
    });
    const asked: string[] = [];
    expect(await submitAsking(send, async (m) => (asked.push(m), false))).toBeNull();
    expect(asked).toEqual([question]);
    expect(send).toHaveBeenCalledTimes(1);
    expect(await submitAsking(send, async () => true)).toBe("idx-1");
    expect(send).toHaveBeenLastCalledWith(true);
    await expect(submitAsking(async () => Promise.reject({ kind: "Other", message: "x" }), async () => true)).rejects.toEqual({ kind: "Other", message: "x" });
  });
});
