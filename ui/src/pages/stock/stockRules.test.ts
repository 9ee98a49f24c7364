import { describe, expect, it } from "vitest";
import { emptyGestiuneForm, gestiuneInput, initials, localToday } from "./stockRules";
import { cardDate, isPlainQuantity } from "../../lib/stockText";

describe("stock rules", () => {
  it("accepts only plain decimal quantities", () => {
    for (const ok of ["10", "2.5", " 3 ", "0.125"]) expect(isPlainQuantity(ok)).toBe(true);
    for (const bad of ["2,5", "-1", "+1", "1.", ".5", "1 000", ""]) expect(isPlainQuantity(bad)).toBe(false);
  });
  it("shows a card date as the day box beside it writes it", () => {
    expect(cardDate("2025-03-07")).toBe("07.03.2025");
    expect(cardDate("2025-12-31")).toBe("31.12.2025");
    expect(cardDate("x")).toBe("x");
  });
  it("takes the initials of the first two words", () => {
    expect(initials("Gestiune principală Cluj")).toBe("GP");
    expect(initials("depozit")).toBe("D");
  });
  it("sends the address only when typed", () => {
    expect("adresa" in gestiuneInput(emptyGestiuneForm())).toBe(false);
    expect(gestiuneInput({ ...emptyGestiuneForm(), adresa: "Str. 1" }).adresa).toBe("Str. 1");
  });
  it("takes today's date from Romania's clock, summer time included", () => {
    expect(localToday(new Date(Date.UTC(2025, 0, 5, 21, 30)))).toBe("2025-01-05");
    expect(localToday(new Date(Date.UTC(2025, 0, 5, 22, 30)))).toBe("2025-01-06");
    expect(localToday(new Date(Date.UTC(2025, 6, 5, 20, 59)))).toBe("2025-07-05");
    expect(localToday(new Date(Date.UTC(2025, 6, 5, 21, 0)))).toBe("2025-07-06");
  });
});
