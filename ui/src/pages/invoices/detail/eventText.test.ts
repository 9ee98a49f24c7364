import { describe, expect, it } from "vitest";
import { eventMessageText } from "./eventText";

describe("eventMessageText", () => {
  it.each([
    ["Factură trimisă la ANAF. Upload ID: 3836", "Factură trimisă la ANAF. Index încărcare: 3836"],
    ["Trimitere confirmată în SPV. Upload ID: 3828", "Trimitere confirmată în SPV. Index încărcare: 3828"],
    ["Respinsă de ANAF. Upload ID respins: 3828.", "Respinsă de ANAF. Index încărcare respins: 3828."],
    [
      "ANAF a refuzat copia trimisă (Upload ID: 3829) ca duplicat al trimiterii anterioare (Upload ID: 3828)",
      "ANAF a refuzat copia trimisă (Index încărcare: 3829) ca duplicat al trimiterii anterioare (Index încărcare: 3828)",
    ],
    ["Factură trimisă la ANAF. Index încărcare: 3836", "Factură trimisă la ANAF. Index încărcare: 3836"],
    ["Factură emisă", "Factură emisă"],
  ])("an old stored row %s reads %s", (stored, shown) => {
    expect(eventMessageText(stored)).toBe(shown);
  });
});
