// The day report that the print page renders: title, header, cards, tables, list and credit.
// Run: TZ=Asia/Jerusalem node --test tests/web/
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";

// The very file the page carries, loaded as a CommonJS module.
const Core = createRequire(import.meta.url)("../../web/core_report.js");

const unescape = (h) =>
  h.replace(/<[^>]*>/g, "").replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&quot;/g, '"')
    .replace(/&#39;/g, "'").replace(/&amp;/g, "&");

// The rows of the table that follows a section heading (or the first table when heading is null),
// each as its class and its cells' classes and texts.
function rows(body, heading) {
  let at = 0;
  if (heading !== null) {
    at = body.indexOf("<h2>" + heading + "</h2>");
    if (at < 0) return null;
  }
  const start = body.indexOf("<table>", at);
  const html = body.slice(start, body.indexOf("</table>", start));
  const head = [...html.matchAll(/<th>(.*?)<\/th>/g)].map((m) => m[1]);
  const tbody = html.slice(html.indexOf("<tbody>"));
  const out = [...tbody.matchAll(/<tr(?: class="([^"]*)")?>(.*?)<\/tr>/g)].map((m) => ({
    cls: m[1] || "",
    cells: [...m[2].matchAll(/<td(?: class="([^"]*)")?>(.*?)<\/td>/g)].map((c) => ({
      cls: c[1] || "", html: c[2], text: unescape(c[2]),
    })),
  }));
  return { head, rows: out, texts: out.map((r) => r.cells.map((c) => c.text)) };
}

const header = (body) => {
  const m = /^<div class="hd"><h1>(.*?)<\/h1><p>(.*?)<\/p><\/div>/.exec(body);
  return m && { h1: m[1], p: m[2] };
};
const cards = (body) =>
  [...body.matchAll(/<div class="c"><small>(.*?)<\/small><b>(.*?)<\/b><\/div>/g)].map((m) => [m[1], unescape(m[2])]);

const at = (y, mo, d, h, mi) => new Date(y, mo - 1, d, h, mi).getTime();

// Three days of a small stall: coffee 8, tea 5, a free amount; one voided sale on the 5th.
function stall(settings) {
  return {
    settings: { name: "הדוכן של דנה", float: 0, ...settings },
    products: [{ id: "c", name: "קפה", price: 8 }, { id: "t", name: "תה", price: 5 }],
    sales: [
      { id: "1", ts: at(2024, 3, 5, 9, 5), day: "2024-03-05", method: "cash", total: 29, disc: 0,
        items: [{ p: "c", name: "קפה", price: 8, qty: 3 }, { p: "t", name: "תה", price: 5, qty: 1 }] },
      { id: "2", ts: at(2024, 3, 5, 10, 0), day: "2024-03-05", method: "card", total: 40, void: true,
        items: [{ p: "c", name: "קפה", price: 8, qty: 5 }] },
      { id: "3", ts: at(2024, 3, 5, 17, 30), day: "2024-03-05", method: "app", total: 12, disc: 1,
        items: [{ p: "", name: "סכום חופשי", price: 13, qty: 1 }] },
      { id: "4", ts: at(2024, 3, 6, 8, 0), day: "2024-03-06", method: "cash", total: 10,
        items: [{ p: "t", name: "תה", price: 5, qty: 2 }] },
      { id: "5", ts: at(2024, 3, 8, 12, 0), day: "2024-03-08", method: "check", total: 8,
        items: [{ p: "c", name: "קפה", price: 8, qty: 1 }] },
    ],
  };
}

test("one day: title, header, cards, methods and the by-product table", () => {
  const k = Core.kitParts({ data: stall(), from: "2024-03-05", to: "2024-03-05" });
  assert.equal(k.title, "סגירת יום · 5.3.2024");
  assert.deepEqual(header(k.body), { h1: "הדוכן של דנה · סגירת יום · 5.3.2024", p: "משעה 09:05 עד 17:30" });
  assert.deepEqual(cards(k.body), [
    ["סה״כ מכירות", "41 ₪"], ["מספר מכירות", "2"], ["פריטים", "5"], ["הנחות", "1 ₪"],
  ]);
  const m = rows(k.body, "לפי אמצעי תשלום");
  assert.deepEqual(m.head, ["אמצעי", "סכום"]);
  assert.deepEqual(m.texts, [["מזומן", "29 ₪"], ["אפליקציה", "12 ₪"]], "float 0: no float rows");
  assert.ok(m.rows.every((r) => r.cells[1].cls === "n"));
  const p = rows(k.body, "לפי מוצר");
  assert.deepEqual(p.head, ["מוצר", "כמות", "סכום"]);
  assert.deepEqual(p.texts, [["קפה", "3", "24 ₪"], ["סכום חופשי", "1", "13 ₪"], ["תה", "1", "5 ₪"]]);
  assert.ok(p.rows.every((r) => r.cells[1].cls === "n" && r.cells[2].cls === "n"));
  assert.equal(rows(k.body, "כל המכירות"), null, "no list unless asked");
});

test("the float rows: 200 of float and 312 of cash make 512 in the drawer, one day only", () => {
  const d = Core.sample();
  const day = d.sales[25].day;
  const sameDay = d.sales.filter((s) => s.day === day);
  const cash = sameDay.filter((s) => s.method === "cash").reduce((t, s) => t + s.total, 0);
  const k = Core.kitParts({ data: d, from: day, to: day });
  const m = rows(k.body, "לפי אמצעי תשלום");
  assert.deepEqual(m.texts.slice(-2), [["קופה פתיחה", "200 ₪"], ["מזומן שצריך להיות בקופה", Core.money(200 + cash)]]);
  assert.match(m.rows.at(-1).cells[0].html, /^<b>.*<\/b>$/, "the expected cash is bold");
  if (sameDay.length === 26) {
    assert.equal(m.texts.at(-1)[1], "512 ₪");
    assert.deepEqual(m.texts.slice(0, 3), [["מזומן", "312 ₪"], ["אשראי", "78 ₪"], ["אפליקציה", "83 ₪"]]);
  }

  const range = Core.kitParts({ data: d, from: "2020-01-01", to: "2099-12-31" });
  assert.ok(!range.body.includes("קופה פתיחה"), "no float rows over several days");
  assert.equal(range.title, "דוח מכירות · 1.1.2020 עד 31.12.2099");
  const flat = Core.kitParts({ data: { ...d, settings: { ...d.settings, float: 0 } }, from: day, to: day });
  assert.ok(!flat.body.includes("קופה פתיחה"), "no float rows with a float of 0");
});

test("a day without sales, with a float set", () => {
  const k = Core.kitParts({ data: stall({ float: 150 }), from: "2024-03-07" });
  assert.equal(k.title, "סגירת יום · 7.3.2024", "to defaults to from");
  assert.equal(header(k.body).p, "");
  assert.deepEqual(cards(k.body).map((c) => c[1]), ["0 ₪", "0", "0", "0 ₪"]);
  assert.deepEqual(rows(k.body, "לפי אמצעי תשלום").texts,
    [["קופה פתיחה", "150 ₪"], ["מזומן שצריך להיות בקופה", "150 ₪"]]);
  assert.deepEqual(rows(k.body, "לפי מוצר").rows, []);
});

test("a request with only data reports today; no request reports an empty register", () => {
  const today = Core.today();
  const d = { sales: [{ id: "a", total: 7, items: [{ name: "x", price: 7 }] }], settings: { float: 20 } };
  const k = Core.kitParts({ data: d });
  assert.equal(k.title, "סגירת יום · " + Core.dShow(today));
  assert.equal(cards(k.body)[0][1], "7 ₪");
  assert.equal(rows(k.body, "כל המכירות"), null);
  for (const job of [undefined, null, 5, "x", [], { data: "junk", from: 7, to: null }]) {
    const e = Core.kitParts(job);
    assert.equal(e.title, "סגירת יום · " + Core.dShow(today), `kitParts(${JSON.stringify(job)})`);
    assert.equal(header(e.body).h1, e.title, "no stall name");
    assert.deepEqual(rows(e.body, "לפי אמצעי תשלום").rows, [], "no float rows");
    assert.equal(typeof e.css, "string");
  }
});

test("the list over several days: full day and time, stored order, voided rows struck through", () => {
  const req = { data: stall({ float: 100 }), from: "2024-03-05", to: "2024-03-06", list: true };
  const before = JSON.stringify(req);
  const k = Core.kitParts(req);
  assert.equal(JSON.stringify(req), before, "the request is left unchanged");
  assert.equal(k.title, "דוח מכירות · 5.3.2024 עד 6.3.2024");
  const l = rows(k.body, "כל המכירות");
  assert.deepEqual(l.head, ["שעה", "פריטים", "אמצעי", "סכום"]);
  assert.deepEqual(l.texts, [
    ["5.3.2024 09:05", "קפה ×3, תה", "מזומן", "29 ₪"],
    ["5.3.2024 10:00", "קפה ×5", "אשראי", "40 ₪"],
    ["5.3.2024 17:30", "סכום חופשי", "אפליקציה", "12 ₪"],
    ["6.3.2024 08:00", "תה ×2", "מזומן", "10 ₪"],
  ]);
  assert.deepEqual(l.rows.map((r) => r.cls), ["", "x", "", ""]);
  assert.ok(l.rows.every((r) => r.cells[3].cls === "n"));
  assert.deepEqual(cards(k.body).map((c) => c[1]), ["51 ₪", "3", "7", "1 ₪"], "the voided sale counts nowhere");
  assert.ok(!k.body.includes("קופה פתיחה"));

  const one = rows(Core.kitParts({ ...req, to: "2024-03-05" }).body, "כל המכירות");
  assert.deepEqual(one.texts.map((r) => r[0]), ["09:05", "10:00", "17:30"], "one day: the time alone");
  assert.equal(rows(Core.kitParts({ ...req, list: "yes" }).body, "כל המכירות"), null, "list must be true");
});

test("by-product rows sort by sum, largest first, equal sums in the order first met", () => {
  const d = {
    sales: [{ day: "2024-03-05", ts: 1, total: 0, items: [
      { p: "a", name: "A", price: 2 }, { p: "b", name: "B", price: 5 }, { p: "c", name: "C", price: 1, qty: 2 },
      { p: "d", name: "D", price: 5 }, { p: "e", name: "E", price: -3 },
    ] }],
  };
  const p = rows(Core.kitParts({ data: d, from: "2024-03-05" }).body, "לפי מוצר");
  assert.deepEqual(p.texts.map((r) => r[0]), ["B", "D", "A", "C", "E"]);
  assert.equal(p.texts.at(-1)[2], "\u22123 ₪");
});

test("every text from the document is escaped", () => {
  const evil = `<img src=x onerror="alert('x')"> & co`;
  const d = {
    settings: { name: "A < B & C" },
    sales: [{ day: "2024-03-05", ts: 1, total: 1, items: [{ p: "", name: evil, price: 1 }, { p: "q", name: "</td></tr>", price: 0 }] }],
  };
  const k = Core.kitParts({ data: d, from: "2024-03-05", list: true });
  assert.equal(header(k.body).h1, "A &lt; B &amp; C · סגירת יום · 5.3.2024");
  assert.ok(!k.body.includes("<img") && !k.body.includes("</td></tr></td>"));
  assert.deepEqual(rows(k.body, "לפי מוצר").texts[0][0], evil);
  assert.deepEqual(rows(k.body, "כל המכירות").texts[0][1], evil + ", </td></tr>");
  const odd = Core.kitParts({ from: "<u>", to: "<q>" });
  assert.ok(!odd.body.includes("<u>") && !odd.body.includes("<q>"), "the range's own texts are escaped too");
  assert.equal(header(odd.body).h1, "דוח מכירות · &lt;u&gt; עד &lt;q&gt;");
});

test("the credit line names the maker's site host, and the document is self-contained", () => {
  assert.equal(Core.CREDIT, 'הופק בתוכנה החינמית "Tavrelo" של Dralen \u00b7 dralen.example');
  const k = Core.kitParts({ data: stall(), from: "2024-03-05", list: true });
  assert.ok(k.body.endsWith('<div class="cr">' + Core.esc(Core.CREDIT) + "</div>"));
  for (const text of [k.css, k.body]) {
    assert.doesNotMatch(text, /url\(|@import|<link|<script|<img|\bsrc=|\bhref=/i, "nothing fetched from outside");
  }
  for (const cls of ["hd", "cards", "c", "n", "x", "cr"]) {
    assert.match(k.css, new RegExp("\\." + cls + "[\\s{,]"), `the style sheet styles .${cls}`);
  }
  assert.match(k.css, /@page\s*\{[^}]*size:\s*A4 portrait[^}]*margin:\s*13mm 14mm 15mm/);
  // Printed, the credit comes from the page's bottom margin box, as a CSS string of the same text.
  const box = /@bottom-center\{content:("(?:[^"\\]|\\.)*")/.exec(k.css);
  assert.ok(box, "a bottom margin box carries the credit");
  assert.equal(JSON.parse(box[1]), Core.CREDIT);
});

// The three lines of the seller's count: the count's table alone, read like the others.
function countRows(body) {
  const start = body.indexOf('<table class="cnt">');
  if (start < 0) return null;
  return rows(body.slice(start).replace('<table class="cnt"><tbody>', "<table><thead></thead><tbody>"), null);
}

test("a counted drawer adds three lines under the methods table: short, over or exact", () => {
  // The 5th: 29 ₪ in cash, and 100 ₪ of float.
  const base = { data: stall({ float: 100 }), from: "2024-03-05", to: "2024-03-05" };
  const plain = Core.kitParts(base);
  const cases = [
    [117, "חסר 12 ₪", "sh"], [132, "יותר מהצפוי 3 ₪", ""], [129, "מדויק ✓", ""], ["129.00", "מדויק ✓", ""],
    [" 128.5 ", "חסר 0.50 ₪", "sh"], [0, "חסר 129 ₪", "sh"], [129.004, "מדויק ✓", ""],
  ];
  for (const [counted, diff, cls] of cases) {
    const k = Core.kitParts({ ...base, counted });
    const c = countRows(k.body);
    const shown = Core.money(Math.max(0, Core.r2(Number(counted))));
    assert.deepEqual(c.texts, [["מזומן שצריך להיות בקופה", "129 ₪"], ["ספרתי בקופה", shown], ["הפרש", diff]],
      `counted ${JSON.stringify(counted)}`);
    assert.equal(c.rows[2].cls, cls, `counted ${JSON.stringify(counted)}: a shortfall shows in the alert colour`);
    assert.ok(c.rows.every((r) => r.cells[1].cls === "n"));
    const table = k.body.slice(k.body.indexOf('<table class="cnt">'), k.body.indexOf("<h2>לפי מוצר</h2>"));
    const drawer = "<tr><td><b>מזומן שצריך להיות בקופה</b></td><td class=\"n\"><b>129 ₪</b></td></tr>";
    assert.ok(plain.body.includes(drawer));
    assert.equal(k.body.split("מזומן שצריך להיות בקופה").length, 2, "the drawer's cash is said once, in the count");
    assert.equal(k.body.replace(table, ""), plain.body.replace(drawer, ""), "nothing else in the report changes");
    assert.match(k.css, /\.sh\{color:#[0-9a-f]{6}\}/);
    assert.ok(k.css.startsWith(plain.css));
    assert.deepEqual(Core.cashCount(Core.normalize(base.data), "2024-03-05", counted).lines, c.texts,
      "the day-closing dialog shows the same lines");
  }
  const flat = countRows(Core.kitParts({ ...base, data: stall(), counted: 29 }).body);
  assert.deepEqual(flat.texts[0], ["מזומן שצריך להיות בקופה", "29 ₪"], "without a float, the day's cash alone");
});

test("without a count, over several days, or with a count that is no number, the report is as before", () => {
  const base = { data: stall({ float: 100 }), from: "2024-03-05", to: "2024-03-05", list: true };
  const plain = Core.kitParts(base);
  for (const counted of [undefined, null, "", "  ", "abc", "12abc", {}, [], true, NaN, Infinity, -5, "-0.5"]) {
    assert.deepEqual(Core.kitParts({ ...base, counted }), plain, `counted ${String(counted)}`);
    assert.equal(Core.cashCount(Core.normalize(base.data), "2024-03-05", counted), null);
  }
  const range = { ...base, to: "2024-03-06" };
  assert.deepEqual(Core.kitParts({ ...range, counted: 50 }), Core.kitParts(range), "a range has no drawer to count");
});

test("cashCount reckons on the page's own document, float and cash of that day alone", () => {
  const d = Core.normalize(stall({ float: 50 }));
  assert.deepEqual(Core.cashCount(d, "2024-03-06", "60"), {
    expected: 60, counted: 60, diff: 0,
    lines: [["מזומן שצריך להיות בקופה", "60 ₪"], ["ספרתי בקופה", "60 ₪"], ["הפרש", "מדויק ✓"]],
  });
  assert.equal(Core.cashCount(d, "2024-03-08", 40).diff, -10, "a day without cash: the float alone");
  assert.equal(Core.cashCount(Core.blank(), Core.today(), 3).lines[2][1], "יותר מהצפוי 3 ₪");
});
