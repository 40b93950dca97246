// Markup that escapes by default: h() writes any child that it did not build as text, and every
// attribute value escaped; the printed report, made of the same pieces, shows a hostile name as
// the name it is, with no element or attribute of its own.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";

const Core = createRequire(import.meta.url)("../../web/core_report.js");
const { h, markup } = Core;

// A name that would be an image running a script, were it markup, with a quote and an ampersand.
const BAD = '<img src=x onerror=alert(1)>"&\'';
const SHOWN = "&lt;img src=x onerror=alert(1)&gt;&quot;&amp;&#39;";

test("h: text children and attribute values are escaped, markup built by h passes as it is", () => {
  const cases = [
    [h("b", {}, BAD), "<b>" + SHOWN + "</b>"],
    [h("td", { title: BAD, class: "n" }, 7), '<td title="' + SHOWN + '" class="n">7</td>'],
    [h("p", {}, "a", h("b", {}, "<i>"), "c"), "<p>a<b>&lt;i&gt;</b>c</p>"],
    [h("ul", {}, [h("li", {}, 1), [h("li", {}, 2)]]), "<ul><li>1</li><li>2</li></ul>"],
    [h("p", {}, null, undefined, false, 0, ""), "<p>0</p>"],
    [h("input", { value: BAD, checked: true, disabled: false, list: null }), '<input value="' + SHOWN + '" checked>'],
    [h("br", {}), "<br>"],
    [markup("x", h("b", {}, "y"), BAD), "x<b>y</b>" + SHOWN],
    [markup([]), ""],
  ];
  for (const [m, html] of cases) {
    assert.equal(m.html, html);
    assert.equal(String(m), html, "reads as its text where a string is wanted");
  }
});

test("h: a string of markup is text, whoever made it; a built element cannot be changed", () => {
  const built = h("b", {}, "x");
  assert.equal(h("p", {}, String(built)).html, "<p>&lt;b&gt;x&lt;/b&gt;</p>");
  assert.equal(h("p", {}, { html: "<i>" }).html, "<p>[object Object]</p>", "only h's own markup passes");
  assert.throws(() => { "use strict"; built.html = "<i>"; }, TypeError);
});

// Every tag of the report and its attributes: only the elements and classes the report makes.
const TAG = /<\/?([a-z0-9]+)((?: [a-z-]+="[^"]*")*)\s*>/g;
const REPORT_TAGS = new Set(["div", "h1", "h2", "p", "small", "b", "table", "thead", "tbody", "tr", "th", "td"]);

function elementsOf(html) {
  const found = [];
  const rest = html.replace(TAG, (all, tag, attrs) => {
    found.push([tag, attrs.replace(/="[^"]*"/g, "").trim()]);
    return "";
  });
  return { found, rest };
}

test("the printed report shows hostile names of the stall, products, items and days as text", () => {
  const day = "2024-03-05";
  const ts = new Date(`${day}T10:00:00`).getTime();
  const data = {
    products: [{ id: "p", name: BAD, price: 5, cat: BAD }],
    sales: [
      { id: "a", ts, day, items: [{ p: "p", name: BAD, price: 5, qty: 2 }, { p: "", name: BAD + "2", price: 3, qty: 1 }],
        total: 13, given: 13, method: "cash", note: BAD },
      { id: "b", ts: ts + 60000, day, items: [{ p: "", name: BAD, price: 4, qty: 1 }], total: 4, given: 4, method: "card", void: true },
    ],
    settings: { name: BAD, float: 100 },
  };
  const jobs = [
    { data, from: day, list: true },
    { data, from: day, list: true, counted: 90 },
    { data, from: "2024-03-01", to: "2024-03-31", list: true },
    { data, from: BAD, to: BAD },
  ];
  for (const job of jobs) {
    const { body, title } = Core.kitParts(job);
    const { found, rest } = elementsOf(body);
    for (const [tag, attrs] of found) {
      assert.ok(REPORT_TAGS.has(tag), `an element of its own: <${tag}> in ${JSON.stringify(job.from)}`);
      assert.match(attrs, /^(class)?$/, `an attribute of its own: ${attrs}`);
    }
    assert.doesNotMatch(rest, /[<>"]/, "text outside the report's elements holds no markup");
    if (job.from === day) assert.ok(body.includes(SHOWN), "the name is shown as the text it is");
    assert.equal(typeof title, "string");
  }
});
