// The data model: conversions, display forms, records, normalisation, totals, summaries and the
// sample stall. Run: TZ=Asia/Jerusalem node --test tests/web/
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";

// The very file the page carries, loaded as a CommonJS module.
const Core = createRequire(import.meta.url)("../../web/core.js");

const show = (v) => (typeof v === "string" ? JSON.stringify(v) : String(v));

// Each row is [input..., expected]; the failing input is named in the message.
function table(fn, rows, label) {
  for (const r of rows) {
    const args = r.slice(0, -1);
    const got = fn(...args);
    assert.ok(Object.is(got, r[r.length - 1]) || got === r[r.length - 1],
      `${label}(${args.map(show).join(", ")}) gave ${show(got)}, want ${show(r[r.length - 1])}`);
  }
}

const UID = /^[0-9a-z]{9,14}$/;

test("num converts text, booleans and null, and falls back to the default for anything else", () => {
  const D = -99;
  table((v) => Core.num(v, -1000, 1000, D), [
    [" 12 ", 12], ["\u00a012.5\n", 12.5], ["-3", -3], ["+4", 4], [".5", 0.5], ["7.", 7], ["1e3", 1000],
    ["", 0], [null, 0], [false, 0], [true, 1], [0, 0], [-0.25, -0.25],
    [undefined, D], [{}, D], [[], D], ["abc", D], ["12abc", D], ["0x10", D], [" ", D],
    ["Infinity", D], [Infinity, D], [-Infinity, D], [NaN, D],
    [5000, 1000], [-5000, -1000], ["5000", 1000],
  ], "num");
});

test("r2 rounds hundredths in double precision, halves toward +Infinity, never -0", () => {
  table(Core.r2, [
    [1.005, 1], [0.125, 0.13], [-0.125, -0.12], [2.5, 2.5], [0.015, 0.02], [-0.001, 0], [-0.004, 0],
    [1234.567, 1234.57], ["2.345", 2.35], [" 3 ", 3], [null, 0], ["abc", 0], [undefined, 0], [{}, 0],
  ], "r2");
  assert.ok(Object.is(Core.r2(-0.001), 0), "r2(-0.001) must be +0");
});

test("clean makes one trimmed line, collapses every white space run and cuts after the trim", () => {
  table(Core.clean, [
    ["  a   b  ", "a b"], ["a\u00a0\u00a0b", "a b"], ["a\u3000\u2003b", "a b"], ["a\tb\nc\r\nd", "a b c d"],
    ["a\u0000b\u001fc", "a b c"], ["a\u200eb\u200fc\u202ad\u202ee", "a b c d e"], ["\u200e\u0001 \t", ""],
    [null, ""], [undefined, ""], [12, "12"], [false, "false"], ["קפה שחור", "קפה שחור"],
    // Unicode's white space, not JavaScript's: NEL is one, a byte-order mark is none.
    ["\u0085a\u0085\u0085b\u0085", "a b"], ["a\u2028\u205f\u1680b", "a b"], ["a\ufeffb", "a\ufeffb"],
    ["\ufeffa", "\ufeffa"], ["\u00a0", ""],
  ], "clean");
  table(Core.clean, [
    [" ab  cd ", 3, "ab "], ["abcdef", 4, "abcd"], ["😀😀", 3, "😀\ud83d"],
  ], "clean");
  assert.equal(Core.clean("x".repeat(100)).length, 80, "default limit 80");
});

test("esc escapes the five markup characters and cannot be broken out of", () => {
  table(Core.esc, [
    [`<a href="x" title='y'>&amp;</a>`, "&lt;a href=&quot;x&quot; title=&#39;y&#39;&gt;&amp;amp;&lt;/a&gt;"],
    [null, ""], [undefined, ""], [0, "0"], [false, "false"], ["שלום", "שלום"],
  ], "esc");
  const hostile = `"><img src=x onerror=alert(1)>'</td></script><!--&#x3c;`;
  const out = Core.esc(hostile);
  assert.doesNotMatch(out, /[<>"']/);
  assert.doesNotMatch(out.replace(/&(amp|lt|gt|quot|#39);/g, ""), /&/, "every & starts an entity");
});

test("money: he-IL digits, two decimals only for fractions, the true minus sign", () => {
  table(Core.money, [
    [12, "12 ₪"], [12.5, "12.50 ₪"], [1234.5, "1,234.50 ₪"], [1234567, "1,234,567 ₪"], [0.13, "0.13 ₪"],
    [-5, "\u22125 ₪"], [-3.5, "\u22123.50 ₪"], [-1234.5, "\u22121,234.50 ₪"],
    [0, "0 ₪"], [-0.004, "0 ₪"], [1.005, "1 ₪"], [0.125, "0.13 ₪"], [9.999, "10 ₪"], ["abc", "0 ₪"],
  ], "money");
});

test("dShow and tShow", () => {
  table(Core.dShow, [
    ["2024-03-05", "5.3.2024"], ["2024-12-31", "31.12.2024"], ["2024-10-01", "1.10.2024"],
    ["", ""], [undefined, ""], [null, ""],
  ], "dShow");
  assert.equal(Intl.DateTimeFormat().resolvedOptions().timeZone, "Asia/Jerusalem",
    "run the tests with TZ=Asia/Jerusalem");
  table(Core.tShow, [
    [Date.UTC(2024, 0, 1, 5, 3), "07:03"], // winter, UTC+2
    [Date.UTC(2024, 6, 1, 4, 3), "07:03"], // summer, UTC+3
    [Date.UTC(2024, 0, 1, 22, 0), "00:00"], [Date.UTC(2024, 0, 1, 21, 59, 59), "23:59"],
    [new Date(Date.UTC(2024, 0, 1, 7, 5)), "09:05"], ["abc", ""],
  ], "tShow");
  assert.match(Core.tShow(9e15), /^\d\d:\d\d$/, "a ts beyond what a Date holds still shows a time");
});

test("key turns at local midnight, not at UTC midnight", () => {
  assert.equal(Intl.DateTimeFormat().resolvedOptions().timeZone, "Asia/Jerusalem",
    "run the tests with TZ=Asia/Jerusalem");
  table(Core.key, [
    [Date.UTC(2024, 2, 5, 21, 59, 59, 999), "2024-03-05"], // 23:59:59.999 in Israel, winter
    [Date.UTC(2024, 2, 5, 22, 0, 0, 0), "2024-03-06"], // 00:00 in Israel, still the 5th in UTC
    [Date.UTC(2024, 6, 31, 20, 59, 59, 999), "2024-07-31"], // summer time: midnight is 21:00 UTC
    [Date.UTC(2024, 6, 31, 21, 0, 0, 0), "2024-08-01"],
    [new Date(Date.UTC(2024, 11, 31, 22, 30)), "2025-01-01"], [0, "1970-01-01"],
  ], "key");
  assert.match(Core.key(9e15), /^\d+-\d\d-\d\d$/);
  const before = Core.key(new Date());
  const t = Core.today();
  assert.ok(t === before || t === Core.key(new Date()), "today() is the key of now");
});

test("uid is base-36 time followed by up to six random base-36 characters", () => {
  const t0 = Date.now();
  const ids = Array.from({ length: 200 }, Core.uid);
  const t1 = Date.now();
  for (const id of ids) {
    assert.match(id, UID);
    const time = parseInt(id.slice(0, t0.toString(36).length), 36);
    assert.ok(time >= t0 && time <= t1, `time part of ${id}`);
    assert.ok(id.length - t0.toString(36).length <= 6);
  }
  assert.ok(new Set(ids).size > 190, "random part varies");
});

test("byId takes the first exact match", () => {
  const a = [{ id: "1", n: 1 }, null, { id: 1, n: 2 }, { id: "x", n: 3 }, { id: "x", n: 4 }];
  assert.equal(Core.byId(a, "x").n, 3);
  assert.equal(Core.byId(a, 1).n, 2);
  assert.equal(Core.byId(a, "y"), null);
  assert.equal(Core.byId(null, "x"), null);
});

test("product applies each member's rule", () => {
  const P = (raw, i) => Core.product(raw, i);
  const cases = [
    // [raw, position, member, expected]
    [{ stock: "" }, 0, "stock", null], [{ stock: null }, 0, "stock", null], [{}, 0, "stock", null],
    [{ stock: "12.6" }, 0, "stock", 13], [{ stock: "abc" }, 0, "stock", 0], [{ stock: {} }, 0, "stock", 0],
    [{ stock: -5000000 }, 0, "stock", -1000000], [{ stock: 2e7 }, 0, "stock", 1e7],
    [{ stock: 2.5 }, 0, "stock", 3], [{ stock: -2.5 }, 0, "stock", -2], [{ stock: 0 }, 0, "stock", 0],
    [{ color: "#ABCDEF" }, 0, "color", "#ABCDEF"], [{ color: "#a1b2c3" }, 0, "color", "#a1b2c3"],
    [{ color: "red" }, 3, "color", "#8a5bd8"], [{ color: "#abc" }, 11, "color", "#2fa66a"],
    [{ color: "#abcdef\n" }, 0, "color", "#2c6be0"], [{}, 10, "color", "#2c6be0"], [{}, undefined, "color", "#2c6be0"],
    [{ name: " \u0001\t\u200f " }, 0, "name", "מוצר"], [{}, 0, "name", "מוצר"],
    [{ name: "  קפה \n הפוך " }, 0, "name", "קפה הפוך"], [{ name: "x".repeat(50) }, 0, "name", "x".repeat(40)],
    [{ price: " 12 " }, 0, "price", 12], [{ price: 12.345 }, 0, "price", 12.35], [{ price: -5 }, 0, "price", 0],
    [{ price: 2e7 }, 0, "price", 1e7], [{ price: "abc" }, 0, "price", 0], [{ price: true }, 0, "price", 1],
    [{ emoji: "🎟️" }, 0, "emoji", "🎟️"], [{ emoji: "😀😀😀😀😀" }, 0, "emoji", "😀😀😀😀"], [{ emoji: 5 }, 0, "emoji", ""],
    [{ emoji: "a\u200eb\tc" }, 0, "emoji", "ab\tc"],
    [{ cat: "  שתייה  " }, 0, "cat", "שתייה"], [{ cat: null }, 0, "cat", ""],
    [{ hide: true }, 0, "hide", true], [{ hide: "true" }, 0, "hide", false], [{ hide: 1 }, 0, "hide", false],
    [{ id: "a\u202eb\u0007c" }, 0, "id", "abc"], [{ id: "i".repeat(31) }, 0, "id", "i".repeat(30)],
    [{ id: "a\tb" }, 0, "id", "a\tb"],
  ];
  for (const [raw, i, member, want] of cases) {
    assert.deepEqual(P(raw, i)[member], want, `product(${JSON.stringify(raw)}, ${i}).${member}`);
  }
  for (const id of [123, "", "\u200e\u202a", null, {}, ["a"]]) {
    assert.match(P({ id }).id, UID, `product id ${JSON.stringify(id)} gets a new uid`);
  }
  for (const raw of [null, 5, "x", [], true, undefined]) {
    const p = P(raw, 2);
    assert.match(p.id, UID);
    assert.deepEqual({ ...p, id: "" },
      { id: "", name: "מוצר", price: 0, emoji: "", color: "#d99a0c", cat: "", stock: null, hide: false, code: "" },
      `product(${show(raw)}) is the default record`);
  }
  assert.deepEqual(Object.keys(P({ z: 1, hide: true, id: "a" })),
    ["id", "name", "price", "emoji", "color", "cat", "stock", "hide", "code"]);
});

test("sale and item apply each member's rule", () => {
  const S = (raw) => Core.sale(raw);
  const cases = [
    [{ method: "CASH" }, "method", "cash"], [{ method: "bitcoin" }, "method", "cash"],
    [{ method: "toString" }, "method", "cash"], [{ method: 3 }, "method", "cash"],
    [{ method: "card" }, "method", "card"], [{ method: "check" }, "method", "check"],
    [{ day: "2024-13-45" }, "day", "2024-13-45"], [{ ts: "1700000000000" }, "ts", 1700000000000],
    [{ ts: -5 }, "ts", 0], [{ ts: 1e16 }, "ts", 9e15], [{ ts: 1.5 }, "ts", 2],
    [{ ts: Date.UTC(2024, 2, 5, 22, 30), day: "2024-3-6" }, "day", "2024-03-06"],
    [{ ts: Date.UTC(2024, 2, 5, 22, 30), day: 20240306 }, "day", "2024-03-06"],
    [{ total: -2e8 }, "total", -1e8], [{ total: -5 }, "total", -5], [{ total: "12.345" }, "total", 12.35],
    [{ disc: -1 }, "disc", 0], [{ disc: 2e7 }, "disc", 1e7], [{ given: 3e8 }, "given", 1e8],
    [{ note: " a\nb " }, "note", "a b"], [{ note: "n".repeat(130) }, "note", "n".repeat(120)],
    [{ void: true }, "void", true], [{ void: "yes" }, "void", false], [{ items: "x" }, "items", []],
  ];
  for (const [raw, member, want] of cases) {
    assert.deepEqual(S(raw)[member], want, `sale(${JSON.stringify(raw)}).${member}`);
  }
  assert.deepEqual(Object.keys(S({ extra: 1 })),
    ["id", "ts", "day", "items", "disc", "total", "method", "given", "note", "void"]);

  const t0 = Date.now();
  const bare = S({});
  assert.ok(bare.ts >= t0 && bare.ts <= Date.now(), "no ts: the current time");
  assert.equal(bare.day, Core.today(), "no day: today's key");
  assert.match(S({ id: 42 }).id, UID);

  const I = (raw) => S({ items: [raw] }).items[0];
  const items = [
    [{ qty: 0 }, "qty", 1], [{ qty: 12000 }, "qty", 9999], [{ qty: 2.5 }, "qty", 3], [{ qty: 0.4 }, "qty", 1],
    [{ qty: "3" }, "qty", 3], [{ qty: "x" }, "qty", 1], [{ qty: -4 }, "qty", 1],
    [{ price: -20 }, "price", -20], [{ price: -2e7 }, "price", -1e7], [{ price: 0.125 }, "price", 0.13],
    [{ p: "a\tb\u200e" }, "p", "a\tb"], [{ p: 7 }, "p", ""], [{ name: "a\tb" }, "name", "a b"],
    [{ name: "n".repeat(70) }, "name", "n".repeat(60)], [{ name: "   " }, "name", ""],
  ];
  for (const [raw, member, want] of items) {
    assert.deepEqual(I(raw)[member], want, `item(${JSON.stringify(raw)}).${member}`);
  }
  for (const raw of [null, 5, "x", []]) {
    assert.deepEqual(I(raw), { p: "", name: "", price: 0, qty: 1 }, `item(${show(raw)})`);
  }
  assert.deepEqual(Object.keys(I({ qty: 2, z: 1, p: "a" })), ["p", "name", "price", "qty"]);
  assert.equal(S({ items: Array.from({ length: 301 }, (_, i) => ({ qty: i + 1 })) }).items.at(-1).qty, 300);
});

test("normalize of a non-object is the empty document", () => {
  for (const x of [null, undefined, 5, "text", [], [{ products: [] }], true]) {
    assert.deepEqual(Core.normalize(x), Core.blank(), `normalize(${show(x)})`);
  }
  assert.deepEqual(Core.blank(),
    { products: [], sales: [], settings: { name: "", float: 0, stock: false, sound: true } });
});

test("normalize keeps three members, reads settings and shares nothing with its input", () => {
  const raw = {
    extra: { a: 1 },
    settings: { name: "  דוכן\u200f  ", float: "150.555", stock: true, sound: false, other: 1 },
    sales: [{ id: "s", items: [{ p: "a", name: "קפה", price: 8, qty: 2 }], total: 16, day: "2024-03-05", ts: 1 }],
    products: [{ id: "a", name: "קפה", price: 8, stock: 3 }, "junk"],
  };
  const copy = structuredClone(raw);
  const d = Core.normalize(raw);
  assert.deepEqual(Object.keys(d), ["products", "sales", "settings"]);
  assert.deepEqual(d.settings, { name: "דוכן", float: 150.56, stock: true, sound: false });
  assert.equal(d.products[1].color, Core.COLORS[1], "the junk element keeps its position");
  assert.deepEqual(raw, copy, "input unchanged");
  assert.notEqual(d.sales[0].items, raw.sales[0].items);
  d.products[0].name = "x";
  d.sales[0].items[0].qty = 9;
  d.settings.name = "y";
  assert.deepEqual(raw, copy, "changing the result leaves the input alone");
  const again = Core.normalize(d);
  assert.deepEqual(again, d, "a valid document passes unchanged");
  assert.notEqual(again.sales[0], d.sales[0]);
  assert.notEqual(again.settings, d.settings);

  for (const s of [null, false, 0, "", "abc", [], undefined]) {
    assert.deepEqual(Core.normalize({ settings: s }).settings, Core.blank().settings, `settings ${show(s)}`);
  }
  for (const bad of [{}, "x", 5, null]) {
    assert.deepEqual(Core.normalize({ products: bad, sales: bad }), Core.blank(), `arrays ${show(bad)}`);
  }
});

test("normalize caps: first 400 products, the last 500,000 sales; normalizeAll keeps every sale", () => {
  const products = Array.from({ length: 401 }, (_, i) => ({ id: "p" + i }));
  const sales = Array.from({ length: 500001 }, (_, i) => ({ id: "s" + i, day: "2024-01-01", ts: i }));
  const d = Core.normalize({ products, sales });
  assert.equal(d.products.length, 400);
  assert.equal(d.products[0].id, "p0");
  assert.equal(d.products[399].id, "p399");
  assert.equal(d.sales.length, 500000);
  assert.equal(d.sales[0].id, "s1", "the oldest sale is dropped");
  assert.equal(d.sales[499999].id, "s500000");
  const all = Core.normalizeAll({ products, sales });
  assert.equal(all.products.length, 400);
  assert.equal(all.sales.length, 500001);
  assert.equal(all.sales[0].id, "s0");
});

test("cartTotal: sub rounded, total from the unrounded sum less the discount, never below 0", () => {
  const cases = [
    [[{ price: 5, qty: 2 }, { price: 2.5, qty: 1 }], 20, { sub: 12.5, total: 0 }],
    [[{ price: 5, qty: 2 }, { price: 2.5, qty: 1 }], undefined, { sub: 12.5, total: 12.5 }],
    [[{ price: 0.1, qty: 3 }], 0, { sub: 0.3, total: 0.3 }],
    [[{ price: 0.125, qty: 1 }], 0.005, { sub: 0.13, total: 0.12 }],
    [[{ price: 10, qty: 1 }, { price: -4, qty: 1 }], 1, { sub: 6, total: 5 }],
    [[], 5, { sub: 0, total: 0 }], [null, 0, { sub: 0, total: 0 }],
  ];
  for (const [cart, disc, want] of cases) {
    assert.deepEqual(Core.cartTotal(cart, disc), want, `cartTotal(${JSON.stringify(cart)}, ${disc})`);
  }
});

test("cats: non-empty categories once each, first appearance first, hidden products included", () => {
  const d = Core.normalize({
    products: [{ cat: "b" }, { cat: "a" }, { cat: "" }, { cat: "b" }, { cat: "A" }, { cat: "c", hide: true }, {}],
  });
  assert.deepEqual(Core.cats(d), ["b", "a", "A", "c"]);
  assert.deepEqual(Core.cats(Core.blank()), []);
});

function doc(sales, settings) {
  return Core.normalize({ sales, settings });
}

test("summary of a range holding only a voided sale", () => {
  const d = doc([{ day: "2024-03-05", ts: 5, total: 10, void: true, items: [{ p: "a", price: 10 }] }]);
  assert.deepEqual(Core.summary(d, "2024-03-05", "2024-03-05"), {
    n: 0, total: 0, items: 0, byM: {}, byP: new Map(), disc: 0, voids: 1, first: 0, last: 0, returns: 0, refunds: 0,
  });
});

test("summary counts the range inclusively and nothing of an inverted one", () => {
  const d = doc([
    { day: "2024-03-04", ts: 100, total: 1, method: "card", items: [{ p: "a", name: "A", price: 1 }] },
    { day: "2024-03-05", ts: 300, total: 0.1, disc: 0.05, items: [{ p: "a", name: "A2", price: 0.05, qty: 2 }] },
    { day: "2024-03-06", ts: 200, total: 0.2, disc: 0.1, method: "app",
      items: [{ name: "סכום", price: 0.1 }, { p: "b", name: "B", price: 0.1, qty: 1 }] },
    { day: "2024-03-06", ts: 250, total: 7, void: true, items: [{ p: "a", name: "A", price: 7 }] },
    { day: "2024-03-07", ts: 50, total: 100, items: [{ p: "a", price: 100 }] },
  ]);
  const s = Core.summary(d, "2024-03-05", "2024-03-06");
  assert.equal(s.n, 2);
  assert.equal(s.total, 0.3, "total rounded");
  assert.equal(s.disc, 0.05 + 0.1, "disc left unrounded");
  assert.deepEqual(s.byM, { cash: 0.1, app: 0.2 });
  assert.equal(s.items, 4);
  assert.equal(s.voids, 1);
  assert.equal(s.first, 200);
  assert.equal(s.last, 300);
  assert.deepEqual([...s.byP], [
    ["a", { name: "A2", qty: 2, sum: 0.1 }], ["סכום", { name: "סכום", qty: 1, sum: 0.1 }],
    ["b", { name: "B", qty: 1, sum: 0.1 }],
  ]);
  const none = Core.summary(d, "2024-03-07", "2024-03-04");
  assert.deepEqual([none.n, none.voids, none.total, none.first, none.last, none.byP.size], [0, 0, 0, 0, 0, 0]);
});

test("summary merges free amounts into one entry and keeps any key, numeric-looking too, in order met", () => {
  const d = doc([
    { day: "2024-03-05", ts: 1, items: [{ p: "9", name: "nine", price: 1 }, { name: "", price: 5, qty: 2 }] },
    { day: "2024-03-05", ts: 2, items: [{ name: "", price: 2.5 }, { p: "1", name: "one", price: 1 }] },
    { day: "2024-03-05", ts: 3, items: [{ p: "9", name: "renamed", price: 1 }] },
    { day: "2024-03-05", ts: 4, items: [{ p: "__proto__", name: "a", price: 1 }, { p: "constructor", name: "b", price: 2 }] },
  ]);
  const s = Core.summary(d, "2024-03-05", "2024-03-05");
  assert.deepEqual([...s.byP], [
    ["9", { name: "nine", qty: 2, sum: 2 }], ["", { name: "", qty: 3, sum: 12.5 }], ["1", { name: "one", qty: 1, sum: 1 }],
    ["__proto__", { name: "a", qty: 1, sum: 1 }], ["constructor", { name: "b", qty: 1, sum: 2 }],
  ]);
});

test("sample: twelve products, 26 sales, 77 items, 473 ₪ of which 312 cash, 78 card, 83 app", () => {
  const t0 = Date.now();
  const d = Core.sample();
  const t1 = Date.now();
  assert.deepEqual(d.settings, { name: "דוכן לדוגמה", float: 200, stock: false, sound: true });
  assert.deepEqual(d.products.map((p) => [p.emoji, p.name, p.price, p.cat, p.stock]), [
    ["🥤", "שתייה קרה", 6, "שתייה", 40], ["☕", "קפה", 8, "שתייה", 40], ["🍵", "תה", 5, "שתייה", 40],
    ["🥐", "קרואסון", 9, "מאפים", 40], ["🍪", "עוגייה", 4, "מאפים", 40], ["🍰", "פרוסת עוגה", 10, "מאפים", 40],
    ["🥯", "בייגלה", 7, "מאפים", 40], ["🍫", "שוקולד", 6, "חטיפים", 40], ["🍬", "סוכריה", 1, "חטיפים", null],
    ["🍿", "פופקורן", 5, "חטיפים", null], ["🎈", "בלון", 3, "שונות", null], ["🎟️", "כרטיס הגרלה", 10, "שונות", null],
  ]);
  assert.deepEqual(d.products.map((p) => p.color), [...Core.COLORS, Core.COLORS[0], Core.COLORS[1]]);
  assert.equal(new Set(d.products.map((p) => p.id)).size, 12);
  assert.ok(d.products.every((p) => !p.hide));

  assert.equal(d.sales.length, 26);
  d.sales.forEach((s, i) => {
    const at = [t0 - (26 - i) * 540000, t1 - (26 - i) * 540000];
    assert.ok(s.ts >= at[0] && s.ts <= at[1], `sale ${i} time`);
    if (i > 0) assert.equal(s.ts - d.sales[i - 1].ts, 540000, "9 minutes apart");
    assert.equal(s.day, Core.key(s.ts));
    assert.equal(s.items.length, 2);
    assert.equal(s.items[0].p, d.products[i % 9].id);
    assert.equal(s.items[0].qty, 1 + (i % 3));
    assert.equal(s.items[1].p, d.products[(5 * i + 3) % 12].id);
    assert.equal(s.total, s.given);
    assert.equal(s.total, s.items.reduce((t, it) => t + it.price * it.qty, 0));
    assert.equal(s.method, ["cash", "cash", "app", "card", "cash"][i % 5]);
    assert.equal(s.disc, 0);
    assert.equal(s.void, false);
  });
  const sum = Core.summary(d, d.sales[0].day, d.sales[25].day);
  assert.deepEqual([sum.n, sum.items, sum.total, sum.byM], [26, 77, 473, { cash: 312, app: 83, card: 78 }]);
  assert.deepEqual(Core.normalize(d), d, "the sample is already a valid document");
  assert.notEqual(Core.sample().products[0].id, d.products[0].id, "new identifiers each time");
});

test("METHODS and COLORS", () => {
  assert.deepEqual(Object.entries(Core.METHODS).map(([k, m]) => [k, m.icon, m.label]), [
    ["cash", "💵", "מזומן"], ["card", "💳", "אשראי"], ["app", "📱", "אפליקציה"],
    ["check", "🧾", "צ\u05f3ק"], ["other", "➕", "אחר"],
  ]);
  assert.deepEqual(Core.COLORS, ["#2c6be0", "#2fa66a", "#d99a0c", "#8a5bd8", "#e0473f",
    "#14a3a8", "#c25a8a", "#6f8b2a", "#b0662f", "#4b5fd1"]);
  const x = { a: [1] };
  assert.equal(Core.unpack(x), x);
});
