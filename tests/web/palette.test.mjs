// The tiles' text against the colours it stands on, worked out from the colours themselves (WCAG
// 2 contrast): every palette colour, and the darkest and lightest a seller can pick, under the
// plate that the page's style sheet puts behind names and prices; the low-stock badge on a tile
// of its own colour.
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import { createRequire } from "node:module";

const Core = createRequire(import.meta.url)("../../web/core.js");
const CSS = fs.readFileSync(new URL("../../web/register/page.css", import.meta.url), "utf8");

// [r, g, b, a] from "#rrggbb" or "rgba(r, g, b, a)".
function colour(text) {
  const hex = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})$/i.exec(text);
  if (hex) return [...hex.slice(1).map((h) => parseInt(h, 16)), 1];
  const rgba = /^rgba?\(([^)]*)\)$/.exec(text);
  assert.ok(rgba, `a colour: ${text}`);
  const [r, g, b, a = 1] = rgba[1].split(",").map(Number);
  return [r, g, b, a];
}

const over = (top, under) => top.slice(0, 3).map((c, i) => c * top[3] + under[i] * (1 - top[3])).concat(1);

function luminance([r, g, b]) {
  const lin = (c) => (c / 255 <= 0.04045 ? c / 255 / 12.92 : ((c / 255 + 0.055) / 1.055) ** 2.4);
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

function contrast(a, b) {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

// The value of one property in the rule of the given selector.
function rule(selector, property) {
  const at = CSS.indexOf(selector + " {");
  assert.ok(at >= 0, `a rule for ${selector}`);
  const body = CSS.slice(at, CSS.indexOf("}", at));
  const m = new RegExp("(?:^|[;{\\s])" + property + ":\\s*([^;]+);").exec(body);
  assert.ok(m, `${selector} sets ${property}`);
  return m[1].trim();
}

const WHITE = colour("#ffffff");

test("white names and prices read at 4.5:1 or more on their plate over every tile colour", () => {
  const plate = colour(rule(".tile .nm, .tile .pr", "background"));
  const picks = [...Core.COLORS, "#ffffff", "#ffff00", "#00ff00", "#000000"];
  for (const c of picks) {
    const ratio = contrast(WHITE, over(plate, colour(c)));
    assert.ok(ratio >= 4.5, `${c}: ${ratio.toFixed(2)}:1`);
  }
});

test("the low-stock badge reads, and stands out from a tile of any palette colour", () => {
  const badge = colour(rule(".badge.low", "background"));
  assert.ok(contrast(WHITE, badge) >= 4.5, `its white figure: ${contrast(WHITE, badge).toFixed(2)}:1`);
  // Its dark ring parts it from the tile, the red one above all: 3:1 or more.
  const ring = colour(/(#[0-9a-f]{6})$/i.exec(rule(".badge.low", "box-shadow"))[1]);
  for (const c of Core.COLORS) {
    const ratio = contrast(ring, colour(c));
    assert.ok(ratio >= 3, `${c}: ${ratio.toFixed(2)}:1`);
  }
});
