// A sale paid in parts (`pays`) and a return of items (`of`): what normalize keeps of them, how
// the summary, the day report and the exports count them, the stock a return brings back, and the
// rule that a line comes back no more often than it was sold.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";

const Core = createRequire(import.meta.url)("../../web/core_register.js");

const DAY = "2024-03-05";
const TS = new Date(2024, 2, 5, 10, 0).getTime();
const one = (s) => Core.normalize({ sales: [s] }).sales[0];
const base = { id: "s1", ts: TS, day: DAY, items: [{ p: "", name: "x", price: 77, qty: 1 }], total: 77 };

test("normalize keeps a split payment only when its parts make the sale", () => {
  const three = [{ method: "cash", amount: 40 }, { method: "card", amount: 27 }, { method: "app", amount: 10 }];
  // [what is stored, the `pays` that normalize gives]
  for (const [x, want] of [
    [{ method: "cash", pays: three }, three],
    [{ method: "cash", pays: [{ method: "cash", amount: "50" }, { method: "card", amount: 27 }] },
      [{ method: "cash", amount: 50 }, { method: "card", amount: 27 }]],
    // The sale's method is not the largest part's: a reader of `method` alone would misread it.
    [{ method: "card", pays: three }, undefined],
    [{ method: "cash", pays: [three[0], three[1]] }, undefined], // sums to 67, not 77
    [{ method: "cash", pays: [{ method: "cash", amount: 77 }] }, undefined], // one part is no split
    [{ method: "cash", pays: [three[0], { method: "cash", amount: 37 }] }, undefined], // a method twice
    [{ method: "cash", pays: [{ method: "cash", amount: 87 }, { method: "card", amount: -10 }] }, undefined],
    [{ method: "cash", pays: [{ method: "cash", amount: 40 }, { method: "bitcoin", amount: 37 }] }, undefined],
    [{ method: "cash", pays: [...three, { method: "check", amount: 0 }] }, undefined],
    [{ method: "cash", pays: Array.from({ length: 6 }, () => three[0]) }, undefined],
    [{ method: "cash", pays: "cash" }, undefined],
  ]) {
    const s = one({ ...base, ...x });
    assert.deepEqual(s.pays, want, JSON.stringify(x.pays));
    assert.equal("pays" in s, want !== undefined);
    assert.equal(s.method, x.method);
  }
});

test("normalize keeps a return's link only on a sale that gives money back", () => {
  for (const [total, of, want] of [
    [-10, "s1", "s1"], [0, "s1", "s1"], [10, "s1", undefined], [-10, "", undefined], [-10, 7, undefined],
    [-10, "x".repeat(40), "x".repeat(30)], [-100000000, "s1", "s1"],
  ]) {
    const s = one({ ...base, id: "r", total, of });
    assert.equal(s.of, want, String(of));
    assert.equal(s.total, total);
  }
  assert.equal(one({ ...base, total: -2e8 }).total, -1e8);
});

test("a document without the new members is stored as it was, and one with them reads soundly without them", () => {
  const stored = { id: "s1", ts: TS, day: DAY, items: [{ p: "", name: "x", price: 77, qty: 1 }], disc: 0, total: 77,
    method: "card", given: 77, note: "", void: false };
  const old = { products: [], sales: [stored], settings: {} };
  assert.equal(JSON.stringify(Core.normalize(old).sales[0]), JSON.stringify(stored));
  // A reader that drops `pays` and `of` still counts the split under its largest part and the
  // return as money given back.
  const d = Core.normalize({ sales: [{ ...base, method: "cash", given: 100, pays: [{ method: "cash", amount: 50 }, { method: "card", amount: 27 }] },
    { ...base, id: "r", total: -10, of: "s1" }] });
  const bare = d.sales.map(({ pays, of, ...rest }) => rest);
  assert.deepEqual(Core.summary({ sales: bare }, DAY, DAY).byM, { cash: 67 });
});

// A stall that sold 3 coffees and a tea for 29, 20 of it in cash and 9 by card.
function stall() {
  const d = Core.normalize({
    products: [{ id: "a", name: "קפה", price: 8, stock: 10 }, { id: "b", name: "תה", price: 5, stock: 10 }],
    settings: { stock: true, float: 100 },
  });
  const cart = [{ p: "a", name: "קפה", price: 8, qty: 3 }, { p: "b", name: "תה", price: 5, qty: 1 }];
  const s = Core.splitSale(cart, 0, [{ method: "cash", amount: 20 }, { method: "card", amount: 9 }], 50, TS);
  Core.addSale(d, s);
  return { d, s };
}

test("a split sale keeps what was handed over, and counts each part under its method", () => {
  const { d, s } = stall();
  assert.deepEqual([s.total, s.method, s.given, s.day], [29, "cash", 59, DAY]);
  assert.deepEqual(one(s), s, "normalize keeps it as made");
  const card = Core.splitSale([{ p: "", name: "x", price: 77, qty: 1 }], 0,
    [{ method: "cash", amount: 7 }, { method: "card", amount: 50 }, { method: "app", amount: 20 }], undefined, TS);
  assert.deepEqual([card.method, card.given, card.pays.length], ["card", 77, 3]);
  Core.addSale(d, card);
  const sum = Core.summary(d, DAY, DAY);
  assert.deepEqual([sum.n, sum.total, sum.byM], [2, 106, { cash: 27, card: 59, app: 20 }]);
  assert.equal(Core.cashCount(d, DAY, 127).diff, 0, "the drawer holds the float and the cash parts");
  const body = Core.kitParts({ data: d, from: DAY, list: true }).body;
  assert.match(body, /מזומן 7 ₪ \+ אשראי 50 ₪ \+ אפליקציה 20 ₪/);
  assert.match(body, /<td>מזומן<\/td><td class="n">27 ₪<\/td>/);
  assert.match(body, /<td>אפליקציה<\/td><td class="n">20 ₪<\/td>/);
});

test("a return gives the stock back, lowers the day in its method and shows as a return", () => {
  const { d, s } = stall();
  const r = Core.returnSale(d, s, [1, 0], "cash", TS + 60000);
  assert.deepEqual([r.sale.total, r.sale.of, r.sale.method, r.sale.items], [-8, s.id, "cash", [{ p: "a", name: "קפה", price: 8, qty: 1 }]]);
  Core.addSale(d, r.sale);
  assert.deepEqual(d.products.map((p) => p.stock), [8, 9]);
  assert.equal(d.sales[0].total, 29, "the first sale stays as it was");
  const sum = Core.summary(d, DAY, DAY);
  assert.deepEqual([sum.n, sum.returns, sum.total, sum.items, sum.byM, sum.refunds], [1, 1, 21, 3, { cash: 12, card: 9 }, -8]);
  assert.equal(sum.byP.get("a").qty, 2);
  // The expected cash falls by the refund: the float 100 and 12 of cash.
  assert.equal(Core.cashCount(d, DAY, 112).diff, 0);
  const body = Core.kitParts({ data: d, from: DAY, list: true }).body;
  assert.match(body, /<b>112 ₪<\/b>/);
  assert.match(body, /מזה החזרות \(1\)<\/td><td class="n">−8 ₪/);
  assert.match(body, /↩ החזרה: קפה<\/td><td>מזומן<\/td><td class="n">−8 ₪/);
  assert.match(Core.reportCsv(d, DAY, DAY), /,קפה,1,8,-8,0,-8,מזומן,,/);
  // Voiding the return takes the item again; restoring it gives it back.
  Core.flipVoid(d, r.sale);
  assert.deepEqual(d.products.map((p) => p.stock), [7, 9]);
  Core.flipVoid(d, r.sale);
  assert.deepEqual(d.products.map((p) => p.stock), [8, 9]);
});

test("a line comes back no more often than it was sold, counting the document's returns", () => {
  const { d, s } = stall();
  Core.addSale(d, Core.returnSale(d, s, [2, 0], "cash", TS + 1).sale);
  // A return that another window saved, read back from the document as it was stored.
  const stored = Core.normalize(JSON.parse(JSON.stringify(d)));
  const first = stored.sales[0];
  assert.deepEqual(Core.returnLeft(stored, first), [1, 1]);
  // [what comes back, the refusal or the refund]
  for (const [qtys, want] of [
    [[2, 0], { error: "מ“קפה” אפשר להחזיר עד 1." }],
    [[0, 0], { error: "בוחרים לפחות פריט אחד להחזרה." }],
    [[0.5, 0], { error: "כמות להחזרה לא תקינה." }],
    [[1, 1], -13],
  ]) {
    const r = Core.returnSale(stored, first, qtys, "card", TS + 2);
    if (typeof want === "number") assert.equal(r.sale.total, want);
    else assert.deepEqual(r, want);
  }
  Core.addSale(stored, Core.returnSale(stored, first, [1, 1], "card", TS + 2).sale);
  assert.deepEqual(Core.returnSale(stored, first, [1, 0], "cash", TS + 3), { error: "כל הפריטים במכירה הזאת כבר הוחזרו." });
  // A voided return no longer counts; a voided sale and a return themselves give nothing back.
  Core.flipVoid(stored, stored.sales[2]);
  assert.deepEqual(Core.returnLeft(stored, first), [1, 1]);
  assert.ok(Core.returnSale(stored, stored.sales[1], [1], "cash", TS).error);
  Core.flipVoid(stored, first);
  assert.ok(Core.returnSale(stored, first, [1, 0], "cash", TS).error);
});

test("a sale with returns is not voided, nor a voided return restored past what is left", () => {
  const { d, s } = stall();
  const first = Core.returnSale(d, s, [1, 0], "cash", TS + 1).sale;
  Core.addSale(d, first);
  // Voided whole on top of its return, the sale would be refunded twice.
  assert.match(Core.flipRefusal(d, s), /יש החזרות/);
  Core.flipVoid(d, first);
  assert.equal(Core.flipRefusal(d, s), null, "once its return is voided, the sale may be");
  // While the first return is voided, another gives back all that was sold.
  Core.addSale(d, Core.returnSale(d, s, [3, 1], "cash", TS + 2).sale);
  assert.match(Core.flipRefusal(d, first), /כבר הוחזרו/);
  // A return whose sale is not in the document (an archived month) may flip; a return not voided may.
  assert.equal(Core.flipRefusal({ sales: [first] }, first), null);
  assert.equal(Core.flipRefusal(d, d.sales[d.sales.length - 1]), null);
});

test("a return of a discounted sale gives back no more than was paid", () => {
  const d = Core.normalize({});
  const s = Core.cartSale([{ p: "", name: "x", price: 10, qty: 2 }], 15, "cash", undefined, TS);
  Core.addSale(d, s);
  const r = Core.returnSale(d, s, [1], "cash", TS + 1).sale;
  assert.equal(r.total, -5);
  Core.addSale(d, r);
  assert.equal(Core.returnSale(d, s, [1], "cash", TS + 2).sale.total, 0);
});
