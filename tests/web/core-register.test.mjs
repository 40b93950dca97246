// The register's rules as the sales screen applies them: a sale, a void and a restore, and the
// stock they move; the cash dialog's amounts; the report chips' ranges; what a typed code sells;
// the save's blocks, whose parts always join into the document's JSON text.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";

const Core = createRequire(import.meta.url)("../../web/core_register.js");

const stall = (stock) => Core.normalize({
  products: [{ id: "a", name: "קפה", price: 8, stock: 10 }, { id: "b", name: "תה", price: 5, stock: null }],
  settings: { stock },
});
const stockOf = (d) => d.products.map((p) => p.stock);

test("a sale takes its items from the stock, a void gives them back and a restore takes them again", () => {
  const cart = [
    { p: "a", name: "קפה", price: 8, qty: 3 },
    { p: "b", name: "תה", price: 5, qty: 1 },
    { p: "", name: "סכום חופשי", price: 4, qty: 1 },
  ];
  // [tracks stock, stock after the sale, after the void, after the restore]
  for (const [stock, sold, voided, restored] of [
    [true, [7, null], [10, null], [7, null]],
    [false, [10, null], [10, null], [10, null]],
  ]) {
    const d = stall(stock);
    const s = Core.cartSale(cart, 3, "card", undefined, 1709632800000);
    assert.equal(d.sales.length, 0, "made, not yet in the document");
    assert.deepEqual([s.total, s.given, s.disc, s.method, s.ts, s.items.length], [30, 30, 3, "card", 1709632800000, 3]);
    assert.notEqual(s.items, cart, "the sale keeps its own lines");
    Core.addSale(d, s);
    assert.deepEqual([d.sales, stockOf(d)], [[s], sold], `stock ${stock}: sold`);
    Core.flipVoid(d, s);
    assert.deepEqual([s.void, stockOf(d)], [true, voided], `stock ${stock}: voided`);
    Core.flipVoid(d, s);
    assert.deepEqual([s.void, stockOf(d)], [false, restored], `stock ${stock}: restored`);
  }
  const cash = Core.cartSale(cart, 0, "cash", 50, 0);
  assert.deepEqual([cash.total, cash.given], [33, 50], "cash keeps what was handed over");
});

test("the cash dialog offers the total and the round sums above it, four at most", () => {
  for (const [total, offered] of [
    [7, [7, 10, 20, 50]],
    [10, [10, 20, 50, 100]],
    [37.5, [37.5, 40, 50, 100]],
    [250, [250, 260, 300, 400]],
    [1000, [1000]],
    [0, [0]],
  ]) {
    assert.deepEqual(Core.quickAmounts(total), offered, String(total));
  }
});

test("a report chip stands for today, yesterday, the week from Sunday or the month so far", () => {
  const day = (y, m, d) => new Date(y, m - 1, d, 15, 30);
  for (const [now, chip, range] of [
    [day(2024, 3, 5), "today", ["2024-03-05", "2024-03-05"]],
    [day(2024, 3, 5), "yest", ["2024-03-04", "2024-03-04"]],
    [day(2024, 3, 5), "week", ["2024-03-03", "2024-03-05"]],
    [day(2024, 3, 5), "month", ["2024-03-01", "2024-03-05"]],
    [day(2024, 3, 1), "yest", ["2024-02-29", "2024-02-29"]],
    [day(2024, 1, 1), "yest", ["2023-12-31", "2023-12-31"]],
    [day(2024, 3, 2), "week", ["2024-02-25", "2024-03-02"]],
    [day(2024, 3, 3), "week", ["2024-03-03", "2024-03-03"]],
  ]) {
    assert.deepEqual(Core.chipRange(chip, now), range, `${chip} on ${now.toDateString()}`);
  }
});

test("a typed code sells its product, else a number as a free amount, else nothing", () => {
  const products = Core.normalize({ products: [{ id: "x", code: "729001" }, { id: "y", code: "AbC12" }, { id: "z", code: "5" }] }).products;
  const sells = (typed) => {
    const r = Core.codeSale(products, typed);
    return r === null ? null : r.product ? r.product.id : r.amount;
  };
  for (const [typed, sold] of [
    ["729001", "x"],
    ["abc12", "y"],
    ["ABC12", "y"],
    ["5", "z"],
    ["12", 12],
    ["12.5", 12.5],
    [".5", 0.5],
    ["3.456", 3.46],
    ["123456789", 123456789],
    ["1234567890", null],
    ["72900", 72900],
    ["729.001", 729],
    ["abc", null],
    ["7290 01", null],
  ]) {
    assert.equal(sells(typed), sold, JSON.stringify(typed));
  }
  assert.equal(Core.codeSale(products, "x".repeat(Core.MAX_CODE + 1)), null);
});

test("the save's parts join into the document's JSON text, and only changed blocks are encoded again", () => {
  let encoded = 0;
  const blocks = Core.saveBlocks((text) => {
    encoded++;
    return text;
  });
  const d = Core.sample();
  const more = (n) => {
    for (let i = 0; i < n; i++) d.sales.push(Core.sale({ id: "s" + d.sales.length, ts: 1709632800000 + d.sales.length, total: i }));
  };
  const check = (what, blocksEncoded) => {
    encoded = 0;
    assert.equal(blocks.parts(d).join(""), JSON.stringify(d), what);
    assert.equal(encoded, blocksEncoded, what + ": blocks encoded");
  };
  more(2474);
  check("first", 3);
  check("unchanged", 0);
  d.sales[1500].void = true;
  check("a void in the second block", 1);
  more(1);
  check("one more sale, in the last block", 1);
  more(500);
  check("a new block", 2);
  d.sales = d.sales.slice(1200);
  check("old sales gone (the archive)", 2);
  d.sales = [];
  check("no sales", 0);
  d.products[0].name = "אחר";
  d.settings.name = "דוכן";
  check("products and settings are encoded each time", 0);
  assert.equal(blocks.count({ sales: new Array(2001) }), 3);
});
