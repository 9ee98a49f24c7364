// A short animation of the icon inside whatever button or link the user presses.

type Family = { frames: Keyframe[]; ms: number; easing: string; origin?: string };

const FAST_OUT = "cubic-bezier(.23, 1, .32, 1)";
const SPRING = "cubic-bezier(.34, 1.56, .64, 1)";

const t = (...values: [string, number?][]): Keyframe[] =>
  values.map(([transform, offset]) => (offset === undefined ? { transform } : { transform, offset }));

const FAMILIES: Record<string, Family> = {
  default: { frames: t(["scale(1)"], ["scale(0.8)", 0.35], ["scale(1)"]), ms: 550, easing: FAST_OUT },
  spin: { frames: t(["rotate(0deg)"], ["rotate(360deg)"]), ms: 900, easing: FAST_OUT },
  spinBack: { frames: t(["rotate(0deg)"], ["rotate(-360deg)"]), ms: 900, easing: FAST_OUT },
  swing: {
    frames: t(["rotate(0deg)"], ["rotate(14deg)", 0.2], ["rotate(-10deg)", 0.4], ["rotate(6deg)", 0.6], ["rotate(-3deg)", 0.8], ["rotate(0deg)"]),
    ms: 850,
    easing: "ease",
    origin: "50% 18%",
  },
  drop: { frames: t(["translateY(0)"], ["translateY(3px)", 0.45], ["translateY(0)"]), ms: 700, easing: SPRING },
  dropSmall: { frames: t(["translateY(0)"], ["translateY(3px)", 0.45], ["translateY(0)"]), ms: 550, easing: "ease" },
  lift: { frames: t(["translateY(0)"], ["translateY(-3px)", 0.45], ["translateY(0)"]), ms: 700, easing: SPRING },
  liftSmall: { frames: t(["translateY(0)"], ["translateY(-3px)", 0.45], ["translateY(0)"]), ms: 550, easing: "ease" },
  launch: { frames: t(["translate(0,0)"], ["translate(3px,-3px)", 0.45], ["translate(0,0)"]), ms: 700, easing: SPRING },
  wiggle: {
    frames: t(["rotate(0deg)"], ["rotate(-9deg)", 0.25], ["rotate(7deg)", 0.5], ["rotate(-4deg)", 0.75], ["rotate(0deg)"]),
    ms: 600,
    easing: "ease",
  },
  nudgeRight: { frames: t(["translateX(0)"], ["translateX(3px)", 0.45], ["translateX(0)"]), ms: 550, easing: "ease" },
  truck: { frames: t(["translateX(0)"], ["translateX(3px)", 0.45], ["translateX(0)"]), ms: 700, easing: SPRING },
  nudgeLeft: { frames: t(["translateX(0)"], ["translateX(-3px)", 0.45], ["translateX(0)"]), ms: 550, easing: "ease" },
  turn: { frames: t(["rotate(0deg) scale(1)"], ["rotate(90deg) scale(0.85)", 0.4], ["rotate(0deg) scale(1)"]), ms: 600, easing: FAST_OUT },
  blink: { frames: t(["scaleY(1)"], ["scaleY(0.12)", 0.45], ["scaleY(1)"]), ms: 500, easing: "ease" },
  pop: { frames: t(["scale(1)"], ["scale(1.18)", 0.4], ["scale(1)"]), ms: 550, easing: SPRING },
  tick: { frames: t(["rotate(0deg)"], ["rotate(-18deg)", 0.3], ["rotate(10deg)", 0.65], ["rotate(0deg)"]), ms: 500, easing: "ease" },
  twinkle: { frames: t(["scale(1) rotate(0deg)"], ["scale(1.15) rotate(18deg)", 0.4], ["scale(1) rotate(0deg)"]), ms: 550, easing: SPRING },
  press: { frames: t(["scale(1)"], ["scale(0.7)", 0.3], ["scale(1)"]), ms: 600, easing: SPRING },
};

const MEMBERS: Record<string, string> = {};
const add = (family: string, names: string) => names.split(" ").forEach((n) => (MEMBERS[n] = family));
add("spin", "refresh repeat settings sun globe sync loop cog");
add("spinBack", "reverse storno undo");
add("swing", "bell anaf tag bookmark mail");
add("drop", "download cloudDn save archive fileIn invoiceIn dl docDown printer");
add("dropSmall", "chevDown chevronDown caret arrowDown sortDsc chevD chevUD calendar columns");
add("lift", "upload cloudUp fileOut docUp");
add("liftSmall", "arrowUp sortAsc");
add("launch", "send external link copy");
add("wiggle", "pen edit trash filter scale alert alertTriangle warning funnel wrench");
add("nudgeRight", "chevRight chevronRight arrowRight chevR exit");
add("truck", "truck");
add("nudgeLeft", "chevLeft chevronLeft arrowLeft");
add("turn", "plus x xCircle cancel command xMark");
add("blink", "eye view");
add("pop", "search shield info help dot lens team lang code");
add("tick", "clock history key");
add("twinkle", "star");
add("press", "check checkCircle checkC");

const SIDEBAR_LONG = new Set(["repeat", "storno", "loop", "undo", "sync"]);
const SIDEBAR_MID = new Set(["anaf", "bell", "tag", "bookmark", "mail"]);

function onPointerDown(event: PointerEvent) {
  if (!event.isPrimary || event.button !== 0) return;
  if (window.matchMedia?.("(prefers-reduced-motion: reduce)").matches) return;
  const target = event.target instanceof Element ? event.target : null;
  const host = target?.closest("button, a[href], [role='button']");
  if (!host || (host as HTMLButtonElement).disabled || host.getAttribute("aria-disabled") === "true") return;
  const icon = host.querySelector("svg[data-ic], svg[data-icon]");
  if (!icon || typeof (icon as Element).animate !== "function") return;
  const name = icon.getAttribute("data-ic") ?? icon.getAttribute("data-icon") ?? "";
  const family = FAMILIES[MEMBERS[name] ?? "default"];
  let ms = family.ms;
  if (host.closest(".sidebar")) ms = SIDEBAR_LONG.has(name) ? 1400 : SIDEBAR_MID.has(name) ? 1300 : 900;
  if (host.closest("[data-spv-sync]")) ms = 1500;
  (icon as HTMLElement).style.transformOrigin = family.origin ?? "50% 50%";
  icon.animate(family.frames, { duration: ms, easing: family.easing, iterations: 1, fill: "none" });
}

let installed = false;

export function installIconPress(): void {
  if (installed || typeof document === "undefined") return;
  installed = true;
  document.addEventListener("pointerdown", onPointerDown, { capture: true });
}
