// The archive of old months: which months move, a month's file, and the documents that reports
// read over archived months and over other registers. Run: TZ=Asia/Jerusalem node --test tests/web/
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";

// Core as the pages carry it, the archive's rules joined in.
const Core = createRequire(import.meta.url)("../../web/core_archive.js");

const sale = (id, day, extra = {}) =>
  Core.sale({ id, day, ts: new Date(day + "T10:00").getTime(), total: 10, method: "cash",
    items: [{ p: "c", name: "קפה", price: 10, qty: 1 }], ...extra });

// `counts` is a map from month to its number of sales, each on the month's first day.
function salesOf(counts) {
  const out = [];
  for (const [month, n] of Object.entries(counts)) {
    for (let i = 0; i < n; i++) out.push(sale(month + "-" + i, month + "-01"));
  }
  return out;
}

test("months to move: the oldest whole months past a mark, never this month or the one before", () => {
  const small = { sales: 10, bytes: 1e9, keepSales: 5, keepBytes: 1e9 };
  const cases = [
    // [sales by month, today, wanted months]
    [{ "2025-01": 4, "2025-02": 3, "2025-03": 3 }, "2025-03-15", []], // exactly at the mark
    [{ "2024-11": 4, "2024-12": 4, "2025-01": 2, "2025-02": 1 }, "2025-03-15", ["2024-11", "2024-12"]],
    [{ "2024-11": 4, "2024-12": 4, "2025-01": 2, "2025-02": 1 }, "2025-02-01", ["2024-11", "2024-12"]],
    [{ "2024-12": 8, "2025-01": 3, "2025-02": 3 }, "2025-03-01", ["2024-12", "2025-01"]],
    [{ "2024-10": 1, "2024-11": 1, "2024-12": 1, "2025-01": 20 }, "2025-01-31", ["2024-10", "2024-11"]],
    // The previous month of January is December of the year before.
    [{ "2024-11": 6, "2024-12": 6, "2025-01": 6 }, "2025-01-10", ["2024-11"]],
    // Still over when only the two kept months remain: they stay all the same.
    [{ "2025-02": 30, "2025-03": 30 }, "2025-03-05", []],
    // A day that names no month has no file to go to.
    [{ "2024-13": 8, "0000-00": 3, "2024-05": 1 }, "2025-03-05", ["2024-05"]],
    // Out of order in the document, oldest first in the answer.
    [{ "2024-08": 6, "2024-02": 6 }, "2025-03-05", ["2024-02", "2024-08"]],
  ];
  for (const [counts, today, want] of cases) {
    assert.deepEqual(Core.monthsToMove(salesOf(counts), today, small), want, `${JSON.stringify(counts)} on ${today}`);
  }
  const bytes = { sales: 1e9, bytes: 5000, keepSales: 1e9, keepBytes: 2500 };
  const byBytes = salesOf({ "2024-01": 10, "2024-02": 10, "2024-03": 10, "2025-01": 1 });
  const each = Core.saleBytes(byBytes[0]);
  assert.ok(31 * each > 5000 && 11 * each < 5000, `a sale weighs ${each} bytes here`);
  assert.deepEqual(Core.monthsToMove(byBytes, "2025-02-01", bytes), ["2024-01", "2024-02"]);
  assert.deepEqual(Core.monthsToMove(salesOf({ "2024-01": 49999, "2025-01": 1 }), "2025-02-01"), [],
    "the register's own marks: 50,000 sales");
  assert.deepEqual(Core.monthsToMove(salesOf({ "2024-01": 50000, "2025-01": 1 }), "2025-02-01"), ["2024-01"]);
});

test("a sale's weight is close to its bytes in the saved document", () => {
  for (const s of [sale("a", "2024-03-05"), sale("lzx1y2abcdef", "2024-03-05", {
    note: "הערה", items: Array.from({ length: 8 }, (_, i) => ({ p: "p" + i, name: "שוקולד מריר " + i, price: 12.5, qty: 3 })),
  })]) {
    const real = Buffer.byteLength(JSON.stringify(s));
    const est = Core.saleBytes(s);
    assert.ok(est >= real * 0.9 && est <= real * 1.5, `estimate ${est} for ${real} bytes`);
  }
});

test("a month's file: products and settings of the live document, each sale id once", () => {
  const d = Core.normalize({ products: [{ id: "c", name: "קפה" }], settings: { name: "דוכן", float: 50 } });
  const a = sale("a", "2024-03-01"), b = sale("b", "2024-03-02"), c = sale("c", "2024-03-03");
  const bVoided = { ...b, void: true };
  const cases = [
    // [the file already there, the month's live sales, the wanted ids in order]
    [null, [a, b], ["a", "b"]],
    [{ sales: [a] }, [b, c], ["a", "b", "c"]],
    [{ sales: [a, b, c] }, [a, b, c], ["a", "b", "c"]], // a run cut off after writing, run again
    [{ sales: [a, b, b] }, [c], ["a", "b", "c"]],
    [{ sales: [c, a] }, [b, a], ["c", "a", "b"]],
    [{ sales: "junk" }, [a], ["a"]],
  ];
  for (const [stored, sales, want] of cases) {
    const doc = Core.archiveDoc(d, stored, sales);
    assert.deepEqual(doc.sales.map((s) => s.id), want, JSON.stringify(stored && stored.sales));
    assert.deepEqual(Object.keys(doc), ["products", "sales", "settings"]);
    assert.equal(doc.products, d.products);
    assert.equal(doc.settings, d.settings);
  }
  // The live copy of a sale wins over the file's.
  assert.equal(Core.archiveDoc(d, { sales: [b] }, [bVoided]).sales[0].void, true);
  // What it writes comes back the same through normalize, as a restored backup.
  const doc = Core.archiveDoc(d, { sales: [a] }, [b]);
  assert.deepEqual(Core.normalize(JSON.parse(JSON.stringify(doc))), doc);
});

// A year and two months of a stall, from January 2024, and the same register once its months up
// to `upTo` have been archived the way the page does it.
function year() {
  const sales = [];
  const t0 = new Date(2024, 0, 1, 8).getTime();
  for (let i = 0; i < 1400; i++) {
    const ts = t0 + i * 7.5 * 3600000;
    sales.push(Core.sale({
      id: "s" + i, ts, day: Core.key(ts), method: Object.keys(Core.METHODS)[i % 5], disc: i % 7 === 0 ? 1.1 : 0,
      total: 3.3 * (1 + (i % 4)) - (i % 7 === 0 ? 1.1 : 0), void: i % 31 === 0,
      items: [{ p: "p" + (i % 6), name: "מוצר " + (i % 6), price: 3.3, qty: 1 + (i % 4) }],
    }));
  }
  return Core.normalize({ products: [], sales, settings: { name: "הדוכן", float: 100 } });
}

function archived(d, months) {
  const by = Core.salesByMonth(d.sales, months);
  const files = months.map((m) => JSON.parse(JSON.stringify(Core.archiveDoc(d, null, by.get(m)))));
  const moved = new Set(files.flatMap((f) => f.sales.map((s) => s.id)));
  return { live: { ...d, sales: d.sales.filter((s) => !moved.has(s.id)) }, files: files.map(Core.normalizeAll) };
}

test("reports over archived months: the same figures, CSV and Word report as before they moved", () => {
  const d = year();
  const months = Core.monthsToMove(d.sales, "2025-02-20", { sales: 100, bytes: 1e9, keepSales: 100, keepBytes: 1e9 });
  assert.deepEqual(months, Array.from({ length: 12 }, (_, i) => "2024-" + String(i + 1).padStart(2, "0")));
  const { live, files } = archived(d, months);
  const list = months.map((m) => m);
  for (const [from, to] of [["2024-01-01", "2024-12-31"], ["2024-03-15", "2025-02-10"], ["2024-06-01", "2024-06-01"],
    ["2000-01-01", "2099-12-31"], ["2024-05-10", "2024-04-01"]]) {
    const r = Core.withArchive(live, Core.monthsOfRange(list, from, to).map((m) => files[list.indexOf(m)]), from, to);
    const what = `${from}..${to}`;
    assert.deepEqual(Core.summary(r, from, to), Core.summary(d, from, to), what);
    assert.equal(Core.reportCsv(r, from, to), Core.reportCsv(d, from, to), what);
    assert.deepEqual(Core.reportDoc(r, from, to), Core.reportDoc(d, from, to), what);
    const job = { data: JSON.parse(JSON.stringify(r)), from, to, list: true };
    assert.equal(Core.kitParts(job).body, Core.kitParts({ ...job, data: d }).body, what);
  }
});

test("each sale id counts once: a sale in both an archive file and the live document", () => {
  const d = year();
  const { live, files } = archived(d, ["2024-01", "2024-02"]);
  // A run cut off after writing February: its sales are still live as well.
  const cut = { ...live, sales: files[1].sales.concat(live.sales) };
  const twice = files.concat([files[1]]);
  const r = Core.withArchive(cut, twice, "2024-01-01", "2025-12-31");
  assert.equal(r.sales.length, d.sales.length);
  assert.equal(new Set(r.sales.map((s) => s.id)).size, d.sales.length);
  assert.deepEqual(Core.summary(r, "2024-01-01", "2025-12-31"), Core.summary(d, "2024-01-01", "2025-12-31"));
  assert.equal(Core.withArchive(d, [], "2024-01-01", "2024-01-31"), d, "no archived month: the live document");
  const cases = [
    ["2024-01-10", "2024-03-05", ["2024-01", "2024-02", "2024-03"]],
    ["2024-02-29", "2024-02-29", ["2024-02"]],
    ["2023-01-01", "2023-12-31", []],
    ["2024-03-01", "2024-01-01", []],
  ];
  for (const [from, to, want] of cases) {
    assert.deepEqual(Core.monthsOfRange(["2024-01", "2024-02", "2024-03", "2024-05"], from, to), want, `${from}..${to}`);
  }
});

test("several registers: a line each, every sale once, the first register's settings", () => {
  const mine = Core.normalize({ settings: { name: "הדוכן שלי", float: 100 },
    sales: [sale("a", "2024-03-01"), sale("b", "2024-03-02", { total: 5, method: "card" }), sale("v", "2024-03-02", { void: true })] });
  const files = [
    { name: "גיבוי קופה", value: { settings: { name: "דוכן 2" }, sales: [sale("x", "2024-03-01", { total: 7 })] } },
    { name: "מכירות 2024-02", value: { settings: { name: "דוכן 2" }, sales: [sale("y", "2024-02-20"), sale("x", "2024-03-01", { total: 7 })] } },
    { name: "קופה בלי שם", value: { sales: [sale("z", "2024-03-03", { total: 2 })] } },
    // This register's own backup, opened beside it: nothing counts twice.
    { name: "גיבוי שלי", value: JSON.parse(JSON.stringify(mine)) },
  ];
  const others = Core.registersOf(files);
  assert.deepEqual(others.map((r) => [r.name, r.doc.sales.map((s) => s.id)]), [
    ["דוכן 2", ["x", "y"]], ["קופה בלי שם", ["z"]], ["הדוכן שלי", ["a", "b", "v"]],
  ]);
  const r = Core.combined([{ name: "הדוכן שלי", doc: mine }].concat(others), "2024-03-01", "2024-03-31");
  assert.deepEqual(r.lines, [
    { name: "הדוכן שלי", n: 2, total: 15, voids: 1 },
    { name: "דוכן 2", n: 1, total: 7, voids: 0 },
    { name: "קופה בלי שם", n: 1, total: 2, voids: 0 },
    { name: "הדוכן שלי", n: 0, total: 0, voids: 0 },
  ]);
  const s = Core.summary(r.doc, "2024-03-01", "2024-03-31");
  assert.equal(s.n, 4);
  assert.equal(s.total, 24);
  assert.deepEqual(s.byM, { cash: 19, card: 5 });
  assert.equal(r.doc.settings, mine.settings);
  assert.equal(Core.kitParts({ data: r.doc, from: "2024-03-01", to: "2024-03-31" }).body.includes("24 ₪"), true);
});

test("what moved, in words", () => {
  const cases = [
    [["2024-03"], 1200, "1,200 מכירות מחודש מרץ 2024"],
    [["2023-11", "2023-12", "2024-01"], 45000, "45,000 מכירות מהחודשים נובמבר 2023 עד ינואר 2024"],
  ];
  for (const [months, n, want] of cases) assert.equal(Core.movedText(months, n), want);
  assert.equal(Core.monthShow("2024-13"), "2024-13");
});
