// The draft: the open cart, its discount, the waiting carts and the sales no save holds yet, kept
// apart from the data document; and how those sales go back into a document.
// Run: TZ=Asia/Jerusalem node --test tests/web/
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";

const Core = createRequire(import.meta.url)("../../web/core_register.js");

const line = (p, name, price, qty) => ({ p, name, price, qty });
const COFFEE = line("c", "קפה", 8, 3);
const FREE = line("", "סכום חופשי", 12.5, 1);

test("a value without our version member is not a draft", () => {
  for (const x of [
    null, undefined, 5, "x", [], [{ version: 1 }], {}, { cart: [COFFEE] }, { version: "1" }, { version: 2 },
    { version: 0 }, { version: true }, { Version: 1 },
  ]) {
    assert.equal(Core.draft(x), null, `draft(${JSON.stringify(x)})`);
  }
  assert.deepEqual(Core.draft({ version: 1 }), { version: 1, cart: [], disc: 0, waiting: [], sales: [] });
});

test("the open cart and its discount come back by the rules of a sale's items", () => {
  const cases = [
    // [raw draft members, wanted cart, wanted disc]
    [{ cart: [COFFEE, FREE], disc: 4 }, [COFFEE, FREE], 4],
    [{ cart: [{ p: "c", name: "  קפה\n", price: "8.125", qty: 0 }], disc: "2.555" }, [line("c", "קפה", 8.13, 1)], 2.56],
    [{ cart: [null, "x", 5, [COFFEE], COFFEE] }, [COFFEE], 0],
    [{ cart: [COFFEE], disc: -3 }, [COFFEE], 0],
    [{ cart: [COFFEE], disc: "abc" }, [COFFEE], 0],
    [{ cart: [], disc: 5 }, [], 0],
    [{ cart: "junk", disc: 5 }, [], 0],
  ];
  for (const [raw, cart, disc] of cases) {
    const d = Core.draft({ version: 1, ...raw, extra: 1 });
    assert.deepEqual(d, { version: 1, cart, disc, waiting: [], sales: [] }, `draft(${JSON.stringify(raw)})`);
    assert.deepEqual(Object.keys(d), ["version", "cart", "disc", "waiting", "sales"]);
  }
});

test("waiting carts: empty ones dropped, at most nine, each with its time and discount", () => {
  const t = Date.UTC(2024, 2, 5, 12, 5);
  const park = (i, extra) => ({ ts: t + i * 60000, cart: [line("c", "קפה", 8, i + 1)], disc: 1, ...extra });
  const d = Core.draft({
    version: 1,
    waiting: [
      park(0), { ts: t, cart: [] }, null, "x", park(1, { disc: 99, ts: "1709640300000.6" }),
      ...Array.from({ length: 10 }, (_, i) => park(i + 2)),
    ],
  });
  assert.equal(d.waiting.length, 9, "the first nine that hold something");
  assert.deepEqual(d.waiting[0], { ts: t, cart: [line("c", "קפה", 8, 1)], disc: 1 });
  assert.deepEqual(d.waiting[1], { ts: 1709640300001, cart: [line("c", "קפה", 8, 2)], disc: 99 });
  assert.deepEqual(d.waiting.map((w) => w.cart[0].qty), [1, 2, 3, 4, 5, 6, 7, 8, 9]);

  const t0 = Date.now();
  const bare = Core.draft({ version: 1, waiting: [{ cart: [COFFEE] }] }).waiting[0];
  assert.ok(bare.ts >= t0 && bare.ts <= Date.now(), "a cart without its time waits from now");
  assert.deepEqual(Core.draft({ version: 1, waiting: { cart: [COFFEE] } }).waiting, []);
});

const sale = (id, minute, items, extra) => Core.sale({
  id, ts: Date.UTC(2024, 2, 5, 10, minute), items, total: 8, method: "card", given: 8, ...extra,
});

test("toDraft makes what draft reads back, through JSON, unchanged", () => {
  const waiting = [{ ts: 1709640300000, cart: [FREE], disc: 2 }];
  const sales = [sale("s1", 1, [COFFEE]), sale("s2", 2, [FREE], { void: true })];
  const made = Core.toDraft([COFFEE, FREE], 3, waiting, sales);
  assert.deepEqual(made, { version: 1, cart: [COFFEE, FREE], disc: 3, waiting, sales });
  assert.deepEqual(Core.draft(JSON.parse(JSON.stringify(made))), made);
  assert.deepEqual(Core.toDraft([], 0, [], []), { version: 1, cart: [], disc: 0, waiting: [], sales: [] });
  assert.notEqual(made.cart[0], COFFEE, "a later change of the cart leaves the draft alone");
  assert.notEqual(made.sales[0], sales[0], "nor does a later void of the sale");
});

test("the draft's sales are sale records known by their own ids", () => {
  const d = Core.draft({
    version: 1,
    sales: [
      { id: "s1", ts: 5, items: [COFFEE], method: "bitcoin", total: "8" },
      { ts: 6, items: [COFFEE] }, { id: 7, items: [COFFEE] }, { id: "", items: [COFFEE] },
      null, "s2", [{ id: "s3" }],
    ],
  });
  assert.deepEqual(d.sales.map((s) => [s.id, s.method, s.total]), [["s1", "cash", 8]],
    "a record without an id of its own would come back as a new sale at every start");
  assert.deepEqual(Core.draft({ version: 1, sales: { id: "s1" } }).sales, []);
});

test("putBack adds what the document lacks, takes the draft's flags, and counts each change once", () => {
  const stocked = (extra = {}) => Core.normalize({
    products: [{ id: "c", name: "קפה", price: 8, stock: 20 }, { id: "t", name: "תה", price: 5, stock: 10 }],
    sales: [sale("old", 0, [line("c", "קפה", 8, 1)]), sale("kept", 5, [line("t", "תה", 5, 2)])],
    settings: { stock: true, ...extra },
  });
  const tea3 = sale("new", 9, [line("t", "תה", 5, 3), FREE]);
  const cases = [
    // [name, settings, draft sales, wanted sale ids with void flags, wanted stock of c and t, changed ids]
    ["a new sale is appended and takes its stock", {}, [tea3], ["old", "kept", "new"], [], [20, 7], ["new"]],
    ["a voided new sale takes nothing", {}, [{ ...tea3, void: true }], ["old", "kept", "new"], ["new"], [20, 10], ["new"]],
    ["a void of a stored sale gives its stock back", {}, [{ ...sale("kept", 5, [line("t", "תה", 5, 2)]), void: true }],
      ["old", "kept"], ["kept"], [20, 12], ["kept"]],
    ["a sale the document holds as it stands changes nothing", {}, [sale("kept", 5, [line("t", "תה", 5, 2)])],
      ["old", "kept"], [], [20, 10], []],
    ["the same sale twice counts once", {}, [tea3, tea3], ["old", "kept", "new"], [], [20, 7], ["new"]],
    ["an older sale goes into its place by time", {}, [sale("early", 3, [line("c", "קפה", 8, 2)])],
      ["old", "early", "kept"], [], [18, 10], ["early"]],
    ["without stock tracking no count moves", { stock: false }, [tea3], ["old", "kept", "new"], [], [20, 10], ["new"]],
  ];
  for (const [name, settings, sales, ids, voided, stock, changed] of cases) {
    const d = stocked(settings);
    const got = Core.putBack(d, sales.map((s) => Core.sale(s)));
    assert.deepEqual(d.sales.map((s) => s.id), ids, name);
    assert.deepEqual(d.sales.filter((s) => s.void).map((s) => s.id), voided, name);
    assert.deepEqual(d.products.map((p) => p.stock), stock, name);
    assert.deepEqual(got.map((s) => s.id), changed, name);
    assert.ok(got.every((s) => d.sales.includes(s)), `${name}: the changed records are the document's`);
    // Putting the same draft back again, as a second start would, changes nothing more.
    assert.deepEqual(Core.putBack(d, sales.map((s) => Core.sale(s))), [], `${name}, again`);
    assert.deepEqual(d.products.map((p) => p.stock), stock, `${name}, again`);
  }
});
