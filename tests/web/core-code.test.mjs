// The product code that a scanner or the keyboard sells by, and what it does to stored documents.
// Run: TZ=Asia/Jerusalem node --test tests/web/
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";

const Core = createRequire(import.meta.url)("../../web/core.js");

const NAMED = ["id", "name", "price", "emoji", "color", "cat", "stock", "hide"];

test("a code keeps only letters and digits, at most 32, and only from text", () => {
  const cases = [
    ["7290001234567", "7290001234567"],
    [" 729 0001-23 ", "729000123"],
    ["ab-CD_12.x", "abCD12x"],
    ["קפה 1", "קפה1"],
    ["\u200e12\u202e3\u0000\t4\n", "1234"],
    ["☕12", "12"],
    ["שָׁלוֹם", "שלום"],
    ["9".repeat(40), "9".repeat(32)],
    ["-".repeat(40) + "12", "12"],
    ["", ""], [7290001, ""], [null, ""], [undefined, ""], [{}, ""], [["1"], ""], [true, ""],
  ];
  for (const [raw, want] of cases) {
    assert.equal(Core.cleanCode(raw), want, `cleanCode(${JSON.stringify(raw)})`);
    assert.equal(Core.product({ code: raw }).code, want, `product code ${JSON.stringify(raw)}`);
  }
  assert.equal(Core.product({}).code, "", "empty by default");
});

test("byCode finds the first product with the code, whatever its letters' case", () => {
  const products = Core.normalize({
    products: [
      { id: "a", code: "ABC1" }, { id: "b" }, { id: "c", code: "abc1" }, { id: "d", code: "7290001", hide: true },
    ],
  }).products;
  const cases = [
    ["ABC1", "a"], ["abc1", "a"], [" ab-c 1 ", "a"], ["7290001", "d"],
    ["729000", null], ["", null], ["--", null], [null, null], [7290001, null],
  ];
  for (const [code, want] of cases) {
    const p = Core.byCode(products, code);
    assert.equal(p && p.id, want, `byCode(${JSON.stringify(code)})`);
  }
  assert.equal(Core.byCode([null, 5, { code: "x" }], "X").code, "x");
  assert.equal(Core.byCode(null, "x"), null);
});

// A document as the register wrote it before products had a code.
const BEFORE = {
  products: [
    { id: "p1", name: "קפה", price: 8, emoji: "☕", color: "#2c6be0", cat: "שתייה", stock: 12, hide: false },
    { id: "p2", name: "סכום", price: 0.5, emoji: "", color: "#ABCDEF", cat: "", stock: null, hide: true },
  ],
  sales: [
    { id: "s1", ts: 1709622300000, day: "2024-03-05", items: [{ p: "p1", name: "קפה", price: 8, qty: 2 }],
      disc: 1, total: 15, method: "card", given: 15, note: "", void: false },
  ],
  settings: { name: "דוכן", float: 100, stock: true, sound: false },
};

test("a document written before codes loads with every value as it was", () => {
  const d = Core.normalize(structuredClone(BEFORE));
  assert.deepEqual(d.products, BEFORE.products.map((p) => ({ ...p, code: "" })));
  assert.deepEqual({ ...d, products: null }, { ...BEFORE, products: null });
});

test("a document written with codes keeps every named member, in its place, for a reader without them", () => {
  const withCodes = Core.normalize({
    ...structuredClone(BEFORE),
    products: BEFORE.products.map((p, i) => ({ ...p, code: ["72900012", "X-9"][i] })),
  });
  const stored = JSON.parse(JSON.stringify(withCodes));
  for (const p of stored.products) {
    assert.deepEqual(Object.keys(p), [...NAMED, "code"], "the new member comes after the named ones");
  }
  assert.deepEqual(stored.products.map((p) => p.code), ["72900012", "X9"]);
  const withoutCodes = (doc) => ({ ...doc, products: doc.products.map(({ code, ...rest }) => rest) });
  assert.deepEqual(withoutCodes(stored), BEFORE, "dropping the code gives back the document as it was");
  assert.deepEqual(Core.normalize(stored), withCodes, "and it loads again unchanged");
});
