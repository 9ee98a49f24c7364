import { describe, expect, it } from "vitest";
import { floatingBox } from "./floating";

const view = { width: 1024, height: 700 };
const at = (left: number, top: number, width = 100, height = 32) => ({ left, top, right: left + width, bottom: top + height, width });

describe("floatingBox", () => {
  it.each([
    ["below, left edges together", at(100, 100), { width: 220, height: 200 }, {}, { left: 100, top: 136, maxHeight: 556 }],
    ["below, right edges together", at(500, 100), { width: 220, height: 200 }, { align: "end" as const }, { left: 380, top: 136, maxHeight: 556 }],
    // The opener near the left edge: a right-aligned popover would leave the window.
    ["auto: the right edges for an opener on the right", at(800, 100), { width: 220, height: 200 }, { align: "auto" as const }, { left: 680, top: 136, maxHeight: 556 }],
    ["auto: the left edges for an opener on the left", at(300, 100), { width: 220, height: 200 }, { align: "auto" as const }, { left: 300, top: 136, maxHeight: 556 }],
    ["moved back inside on the left", at(20, 100), { width: 220, height: 200 }, { align: "end" as const }, { left: 8, top: 136, maxHeight: 556 }],
    ["moved back inside on the right", at(980, 100, 40), { width: 300, height: 100 }, {}, { left: 716, top: 136, maxHeight: 556 }],
    // Near the bottom with more room above: it opens upwards, as high as its content.
    ["above when the room is there", at(100, 620), { width: 220, height: 260 }, { maxHeight: 260 }, { left: 100, top: 356, maxHeight: 260 }],
    ["above, capped by the room", at(100, 400), { width: 220, height: 900 }, {}, { left: 100, top: 8, maxHeight: 388 }],
    ["as wide as the opener, at least the minimum", at(100, 100, 180), { width: 50, height: 50 }, { matchWidth: true, minWidth: 300 }, { left: 100, top: 136, maxHeight: 556, width: 300 }],
  ])("%s", (_name, anchor, size, options, box) => {
    expect(floatingBox(anchor, size, view, options)).toEqual(box);
  });

  it("a popover wider than the window is as wide as the window leaves room", () => {
    expect(floatingBox(at(0, 0), { width: 2000, height: 10 }, view)).toEqual({ left: 8, top: 36, maxHeight: 656, width: 1008 });
  });
});
