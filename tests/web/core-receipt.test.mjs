// A sale's receipt number and the receipt that the print page renders.
// Run: TZ=Asia/Jerusalem node --test tests/web/
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";

const Core = createRequire(import.meta.url)("../../web/core_receipt.js");

const text = (html) => "\n" +
  html.replace(/<\/(p|h1|div|tr)>/g, "\n").replace(/<\/td>/g, " | ").replace(/<[^>]*>/g, "")
    .replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&quot;/g, '"').replace(/&#39;/g, "'")
    .replace(/&amp;/g, "&");

test("a sale's number: kept when it is a whole number from 1, absent otherwise", () => {
  // [stored no, the sale's no]
  const cases = [
    [7, 7], ["12", 12], [2.5, 3], [undefined, undefined], [0, undefined], [-4, undefined],
    ["abc", undefined], [null, undefined], [{}, undefined], [1e20, 9e15],
  ];
  for (const [raw, want] of cases) {
    const s = Core.sale({ id: "a", no: raw });
    assert.equal(s.no, want, `no ${raw}`);
    assert.equal("no" in s, want !== undefined, `no ${raw} present`);
  }
  const old = { id: "a", ts: 1, day: "2024-03-05", items: [], disc: 0, total: 5, method: "cash", given: 5, note: "", void: false };
  assert.deepEqual(Core.sale(old), old, "a sale without a number loads as it was");
});

test("settings: the receipt's fields, the paper and the last number given, absent when unset", () => {
  // [raw settings, sales' numbers, wanted biz, foot, paper, lastNo (undefined: no member)]
  const cases = [
    [{}, [], undefined, undefined, undefined, undefined],
    [{ biz: " 51-234\u200f5678 ", foot: "תודה  ולהתראות", paper: "58", lastNo: 4 }, [], "51-234 5678", "תודה ולהתראות", "58", 4],
    [{ biz: "  ", foot: "", paper: "a4", lastNo: 0 }, [], undefined, undefined, undefined, undefined],
    [{ paper: "A4" }, [], undefined, undefined, undefined, undefined],
    [{ paper: 80, lastNo: "x" }, [], undefined, undefined, undefined, undefined],
    // A document whose settings lost the count (an older reader) takes it from the sales.
    [{}, [3, 9, 5], undefined, undefined, undefined, 9],
    [{ lastNo: 20 }, [3, 9], undefined, undefined, undefined, 20],
  ];
  for (const [raw, nos, biz, foot, paper, lastNo] of cases) {
    const d = Core.normalize({ settings: raw, sales: nos.map((no) => ({ no })) });
    assert.deepEqual([d.settings.biz, d.settings.foot, d.settings.paper, d.settings.lastNo],
      [biz, foot, paper, lastNo], JSON.stringify([raw, nos]));
  }
});

test("numbers run 1, 2, 3 and never come again once sales leave the document", () => {
  const d = Core.normalize({});
  const sell = () => {
    const s = Core.cartSale([{ p: "", name: "x", price: 5, qty: 1 }], 0, "cash", 5, Date.now());
    Core.addSale(d, s);
    return s.no;
  };
  assert.deepEqual([sell(), sell(), sell()], [1, 2, 3]);
  // The old sales go (an archived month, a wipe): the count stays with the settings.
  d.sales = [];
  const again = Core.normalize(JSON.parse(JSON.stringify(d)));
  Core.addSale(again, Core.cartSale([{ p: "", name: "y", price: 1, qty: 1 }], 0, "card", undefined, Date.now()));
  assert.equal(again.sales[0].no, 4);
  // A draft's sale that the document never saw keeps its number, and the count passes it.
  const lost = Core.normalize({ settings: { lastNo: 2 } });
  Core.putBack(lost, [Core.sale({ id: "z", no: 6, ts: 1 })]);
  assert.equal(lost.settings.lastNo, 6);
});

const SETTINGS = { name: "הדוכן של <דנה>", biz: "514445566", foot: "החלפה תוך 14 יום", paper: "80" };
const SALE = {
  id: "s1", no: 12, ts: new Date(2024, 2, 5, 9, 7).getTime(), day: "2024-03-05",
  items: [{ p: "c", name: "קפה", price: 8, qty: 2 }, { p: "", name: "עוגה & תה", price: 10.5, qty: 1 }],
  disc: 2, total: 24.5, method: "cash", given: 50,
};

test("the receipt's parts, line by line", () => {
  // [what changes, the request, texts that must show, texts that must not]
  const cases = [
    ["a cash sale", { sale: SALE, settings: SETTINGS },
      ["הדוכן של <דנה>\n", "מספר עוסק 514445566\n", "קבלה מס׳ 12\n", "5.3.2024 · 09:07\n",
        "קפה | 2 × 8 ₪ | 16 ₪", "עוגה & תה |  | 10.50 ₪", "הנחה | −2 ₪", "סה״כ | 24.50 ₪",
        "אמצעי תשלום | מזומן", "התקבל | 50 ₪", "עודף | 25.50 ₪", "החלפה תוך 14 יום\n"],
      ["מכירה מבוטלת"]],
    ["by card, no discount, no optional fields", { sale: { ...SALE, method: "card", disc: 0, total: 26.5, given: 26.5 }, settings: { name: "דוכן" } },
      ["אמצעי תשלום | אשראי", "סה״כ | 26.50 ₪"],
      ["התקבל", "עודף", "הנחה", "מספר עוסק"]],
    ["a voided sale", { sale: { ...SALE, void: true }, settings: SETTINGS }, ["מכירה מבוטלת"], []],
    ["a sale written before numbers", { sale: { ...SALE, no: undefined }, settings: SETTINGS }, ["\nקבלה\n"], ["מס׳"]],
    ["nothing at all", null, ["\nקבלה\n", "סה״כ | 0 ₪"], ["undefined", "null"]],
  ];
  for (const [name, job, shown, absent] of cases) {
    const r = Core.receiptParts(job);
    const t = text(r.body);
    for (const s of shown) assert.ok(t.includes(s), `${name}: ${JSON.stringify(s)} in\n${t}`);
    for (const s of absent) assert.ok(!t.includes(s), `${name}: no ${JSON.stringify(s)}`);
  }
  assert.ok(!Core.receiptParts({ sale: SALE, settings: SETTINGS }).body.includes("<דנה>"), "names are escaped");
  assert.equal(Core.receiptParts({ sale: SALE, settings: SETTINGS }).title, "קבלה מס׳ 12");
});

test("the print page's kitParts: the receipt when the job's parts name it, else the day report", () => {
  const job = { sale: SALE, settings: SETTINGS };
  assert.deepEqual(Core.kitParts(job, ["receipt"]), Core.receiptParts(job));
  for (const parts of [[], null, undefined, ["x"], "receipt"]) {
    assert.match(Core.kitParts({ data: {} }, parts).title, /^סגירת יום/, JSON.stringify(parts));
  }
});

test("the paper: a sheet has its page, a roll is fitted to the receipt", () => {
  // [paper in the settings, paper of the request, fit, page rule, width]
  const cases = [
    [undefined, undefined, 0, "size:A4 portrait", "width:90mm"],
    ["80", undefined, 80, null, "width:72mm"],
    ["58", undefined, 58, null, "width:50mm"],
    ["a4", "58", 58, null, "width:50mm"],
    ["58", "letter", 58, null, "width:50mm"],
  ];
  for (const [paper, asked, fit, page, width] of cases) {
    const r = Core.receiptParts({ sale: SALE, settings: { paper }, paper: asked });
    assert.equal(r.fit, fit, `${paper}/${asked}`);
    assert.equal(r.css.includes("@page"), page !== null);
    if (page) assert.ok(r.css.includes(page));
    assert.ok(r.css.includes(width), `${paper}/${asked} ${width}`);
  }
});
