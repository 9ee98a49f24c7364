import { describe, expect, it } from "vitest";
import { covers, stepTowards, windowRange } from "./rowWindow";

// 1,000 rows of 40 px in a frame 800 px tall (20 rows in view), 30 rows more on each side.
const range = (top: number, current?: { first: number; last: number }, count = 1000) => windowRange(count, 40, top, 800, 30, current);

describe("the rows a long list draws", () => {
  it.each([
    ["at the top: the rows in view and the margin under them", 0, { first: 0, last: 50 }],
    ["the list starting lower on the page: fewer of its rows in view", 400, { first: 0, last: 40 }],
    ["scrolled to row 500: the rows around it", -20_000, { first: 470, last: 550 }],
    ["half a row scrolled: the row cut at the top is drawn", -20_020, { first: 470, last: 551 }],
    ["at the end: up to the last row, none past it", -39_200, { first: 950, last: 1000 }],
    ["scrolled just past the list: its last rows, within the margin", -40_400, { first: 980, last: 1000 }],
    ["scrolled far past the list: none of its rows", -50_000, { first: 1000, last: 1000 }],
    ["the list just below the view: its first rows, within the margin", 1000, { first: 0, last: 25 }],
    ["the list far below the view: none of its rows", 2000, { first: 0, last: 0 }],
  ])("%s", (_, top, expected) => {
    expect(range(top)).toEqual(expected);
  });

  it("a short list is drawn whole", () => {
    expect(range(0, undefined, 12)).toEqual({ first: 0, last: 12 });
    expect(range(0, undefined, 0)).toEqual({ first: 0, last: 0 });
  });

  it("a small scroll keeps the rows drawn; nearing their edge draws a new window", () => {
    const at500 = range(-20_000);
    // Ten rows on: still fifteen rows of margin to spare each side.
    expect(range(-20_400, at500)).toBe(at500);
    // Twenty rows on: ten left under the view, fewer than half the margin.
    expect(range(-20_800, at500)).toEqual({ first: 490, last: 570 });
    // Back up past the rows drawn above.
    expect(range(-19_000, at500)).toEqual({ first: 445, last: 525 });
  });

  it("a list grown shorter under its window gets a window it has", () => {
    expect(range(-20_000, { first: 470, last: 550 }, 520)).toEqual({ first: 470, last: 520 });
  });
});

describe("the margin drawn after the rows in view", () => {
  const r = (first: number, last: number) => ({ first, last });
  it.each([
    ["the rows in view at the top, the margin under them ten at a time", r(0, 20), r(0, 50), r(0, 30)],
    ["the last step comes short of ten", r(0, 45), r(0, 50), r(0, 50)],
    ["scrolled down: ten more on each side", r(480, 500), r(450, 530), r(470, 510)],
    ["rows out of the new window leave at once while the others come", r(440, 520), r(470, 550), r(470, 530)],
    ["a window that shrank (a search) is taken whole", r(0, 50), r(0, 3), r(0, 3)],
    ["a window far from the rows drawn is taken whole", r(0, 50), r(600, 680), r(600, 680)],
  ])("%s", (_, from, to, expected) => {
    expect(stepTowards(from, to, 10)).toEqual(expected);
  });

  it("the rows in view are drawn once the window holds them all", () => {
    expect(covers(r(0, 50), r(0, 20))).toBe(true);
    expect(covers(r(30, 50), r(20, 40))).toBe(false);
    expect(covers(r(0, 20), r(0, 21))).toBe(false);
    expect(covers(r(0, 0), r(0, 0))).toBe(true);
  });
});
