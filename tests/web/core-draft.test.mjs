// The draft: the open cart, its discount and the waiting carts, kept apart from the data document.
// Run: TZ=Asia/Jerusalem node --test tests/web/
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";

const Core = createRequire(import.meta.url)("../../web/core.js");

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
  assert.deepEqual(Core.draft({ version: 1 }), { version: 1, cart: [], disc: 0, waiting: [] });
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
    assert.deepEqual(d, { version: 1, cart, disc, waiting: [] }, `draft(${JSON.stringify(raw)})`);
    assert.deepEqual(Object.keys(d), ["version", "cart", "disc", "waiting"]);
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

test("toDraft makes what draft reads back, through JSON, unchanged", () => {
  const waiting = [{ ts: 1709640300000, cart: [FREE], disc: 2 }];
  const made = Core.toDraft([COFFEE, FREE], 3, waiting);
  assert.deepEqual(made, { version: 1, cart: [COFFEE, FREE], disc: 3, waiting });
  assert.deepEqual(Core.draft(JSON.parse(JSON.stringify(made))), made);
  assert.deepEqual(Core.toDraft([], 0, []), { version: 1, cart: [], disc: 0, waiting: [] });
  assert.notEqual(made.cart[0], COFFEE, "a later change of the cart leaves the draft alone");
});
