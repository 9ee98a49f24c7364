import { describe, expect, it } from "vitest";
import {
  firstLines,
  mockColours,
  mockDate,
  pickerColour,
  settingsToWrite,
  TEMPLATE_DEFAULTS,
  valuesFromSettings,
} from "./templateLogic";

describe("invoice template settings", () => {
  it("uses the defaults for missing or empty texts and reads switches as anything but 0", () => {
    expect(valuesFromSettings({})).toEqual(TEMPLATE_DEFAULTS);
    expect(valuesFromSettings({ preset: "", accent: "", showWords: "", showVatDetail: null })).toEqual(TEMPLATE_DEFAULTS);
    expect(valuesFromSettings({ preset: "modern", accent: "1a2b3c", showWords: "0", showVatDetail: "false" })).toEqual({
      ...TEMPLATE_DEFAULTS,
      preset: "modern",
      accent: "1a2b3c",
      showWords: false,
      showVatDetail: true,
    });
  });

  it("writes the six keys, switches as 1 and 0, texts as typed", () => {
    expect(settingsToWrite({ ...TEMPLATE_DEFAULTS, headerNote: " a ", showVatDetail: false })).toEqual([
      ["invoice_template_preset", "clasic"],
      ["invoice_template_accent", "#000000"],
      ["invoice_template_header_note", " a "],
      ["invoice_template_footer_note", ""],
      ["invoice_template_show_words", "1"],
      ["invoice_template_show_vat_detail", "0"],
    ]);
  });

  it.each([
    ["clasic", "#FF0000", "#1D1D1F", "#1D1D1F", false],
    ["modern", "#FF0000", "#FF0000", "#FF0000", true],
    ["minimal", "#FF0000", "#FF0000", "#1D1D1F", false],
    ["modern", "1a2b3c", "#000000", "#000000", true],
    ["Modern", "#FF0000", "#1D1D1F", "#1D1D1F", false],
  ])("preset %s with accent %s colours the imitation", (preset, accent, title, heading, rules) => {
    expect(mockColours({ preset, accent })).toMatchObject({ title, heading, rules });
  });

  it("the picker only takes #RRGGBB", () => {
    expect(pickerColour("#a1B2c3")).toBe("#a1B2c3");
    for (const bad of ["a1b2c3", "#fff", "#12345G", ""]) expect(pickerColour(bad)).toBe("#000000");
  });

  it("keeps the first lines of a note, trimmed as a whole", () => {
    expect(firstLines("  unu\ndoi\ntrei\npatru ", 3)).toBe("unu\ndoi\ntrei");
    expect(firstLines("\n\n", 2)).toBe("");
    expect(mockDate(new Date(2026, 11, 15))).toBe("15.12.2026");
  });
});
