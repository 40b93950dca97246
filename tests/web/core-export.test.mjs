// The range's sales as a CSV text and as the description of a Word document, the two files the
// reports pane saves. Run: TZ=Asia/Jerusalem node --test tests/web/
import { test } from "node:test";
import assert from "node:assert/strict";
import { createRequire } from "node:module";

// The very file the page carries, loaded as a CommonJS module.
const Core = createRequire(import.meta.url)("../../web/core_export.js");

const at = (y, mo, d, h, mi) => new Date(y, mo - 1, d, h, mi).getTime();
const HEAD = "תאריך,שעה,מספר מכירה,מוצר,כמות,מחיר ליחידה,סכום שורה,הנחה,סה״כ מכירה,אמצעי תשלום,מבוטלת,סכום שבוטל";

// Two days of a small stall, as the page holds it (normalised): a discount, a voided sale, a
// free amount and a sale on a day outside most ranges.
function stall() {
  return Core.normalize({
    settings: { name: "הדוכן של דנה", float: 100 },
    sales: [
      { id: "s1", ts: at(2024, 3, 5, 9, 5), day: "2024-03-05", method: "cash", total: 28, disc: 1,
        items: [{ p: "c", name: "קפה", price: 8, qty: 3 }, { p: "t", name: "תה", price: 5, qty: 1 }] },
      { id: "s2", ts: at(2024, 3, 5, 10, 0), day: "2024-03-05", method: "card", total: 40, void: true,
        items: [{ p: "c", name: "קפה", price: 8, qty: 5 }] },
      { id: "s3", ts: at(2024, 3, 6, 17, 30), day: "2024-03-06", method: "app", total: 12.5,
        items: [{ p: "", name: "סכום חופשי", price: 12.5, qty: 1 }] },
      { id: "s4", ts: at(2024, 4, 20, 12, 0), day: "2024-04-20", method: "check", total: 8,
        items: [{ p: "c", name: "קפה", price: 8, qty: 1 }] },
    ],
  });
}

const csvLines = (text) => {
  assert.ok(text.endsWith("\r\n"), "every line ends in CRLF, the last one too");
  return text.slice(0, -2).split("\r\n");
};

test("the CSV: a header, one line per item, the sale's discount and total on its first line only, a voided sale's in a column of its own", () => {
  const text = Core.reportCsv(stall(), "2024-03-05", "2024-03-06");
  assert.doesNotMatch(text.replace(/\r\n/g, ""), /[\r\n]/, "no bare line ends");
  assert.deepEqual(csvLines(text), [
    HEAD,
    "05/03/2024,09:05,s1,קפה,3,8,24,1,28,מזומן,,",
    "05/03/2024,09:05,s1,תה,1,5,5,,,מזומן,,",
    "05/03/2024,10:00,s2,קפה,5,8,0,0,0,אשראי,כן,40",
    "06/03/2024,17:30,s3,סכום חופשי,1,12.5,12.5,0,12.5,אפליקציה,,",
  ]);
});

test("the CSV of a range without sales, or of an inverted one, is the header alone", () => {
  for (const [from, to] of [["2024-03-07", "2024-03-31"], ["2024-03-06", "2024-03-05"], ["2030-01-01", "2030-01-01"]]) {
    assert.equal(Core.reportCsv(stall(), from, to), HEAD + "\r\n", `${from} … ${to}`);
  }
  assert.equal(Core.reportCsv(Core.blank(), "2024-03-05", "2024-03-05"), HEAD + "\r\n");
});

test("awkward texts are quoted by RFC 4180 and kept from running as formulas; figures stay bare", () => {
  // The one line after the header, read without splitting, since a quoted field may hold a line end.
  const line = (sale) => {
    const d = Core.normalize({ sales: [{ day: "2024-03-05", ts: at(2024, 3, 5, 8, 0), ...sale }] });
    const text = Core.reportCsv(d, "2024-03-05", "2024-03-05");
    assert.ok(text.startsWith(HEAD + "\r\n") && text.endsWith("\r\n"));
    return text.slice(HEAD.length + 2, -2);
  };
  const item = (name, price = 2, qty = 1) => ({ id: "x", total: 2, items: [{ name, price, qty }] });
  const cases = [
    ["a comma", item("עוגה, גדולה"), '05/03/2024,08:00,x,"עוגה, גדולה",1,2,2,0,2,מזומן,,'],
    ["quotes", item('קפה "גדול"'), '05/03/2024,08:00,x,"קפה ""גדול""",1,2,2,0,2,מזומן,,'],
    ["a formula", item("=HYPERLINK(\"x\")"), "05/03/2024,08:00,x,\"'=HYPERLINK(\"\"x\"\")\",1,2,2,0,2,מזומן,,"],
    ["a leading minus", item("-5 הנחה"), "05/03/2024,08:00,x,'-5 הנחה,1,2,2,0,2,מזומן,,"],
    ["a leading plus", item("+972"), "05/03/2024,08:00,x,'+972,1,2,2,0,2,מזומן,,"],
    ["a leading at", item("@sum"), "05/03/2024,08:00,x,'@sum,1,2,2,0,2,מזומן,,"],
    ["a formula and a comma", item("=1,2"), "05/03/2024,08:00,x,\"'=1,2\",1,2,2,0,2,מזומן,,"],
    ["a sign inside is left alone", item("a=b-c"), "05/03/2024,08:00,x,a=b-c,1,2,2,0,2,מזומן,,"],
    ["a negative free amount stays a number", { id: "r", total: 0, items: [{ name: "החזר", price: -5, qty: 2 }] },
      "05/03/2024,08:00,r,החזר,2,-5,-10,0,0,מזומן,,"],
    ["binary noise is rounded away", { id: "n", total: 3.3, items: [{ name: "סוכריה", price: 1.1, qty: 3 }] },
      "05/03/2024,08:00,n,סוכריה,3,1.1,3.3,0,3.3,מזומן,,"],
    ["large figures have no grouping", { id: "b", total: 9999e4, disc: 1234567.89, items: [{ name: "ב", price: 1e7, qty: 9999 }] },
      "05/03/2024,08:00,b,ב,9999,10000000,99990000000,1234567.89,99990000,מזומן,,"],
    ["a line break in a sale's id", { id: "a\nb", total: 1, items: [{ name: "ת", price: 1 }] },
      '05/03/2024,08:00,"a\nb",ת,1,1,1,0,1,מזומן,,'],
    ["a tab in front of a sale's id", { id: "\t=1", total: 1, items: [{ name: "ת", price: 1 }] },
      "05/03/2024,08:00,'\t=1,ת,1,1,1,0,1,מזומן,,"],
    ["an id that starts with a minus", { id: "-7", total: 1, items: [{ name: "ת", price: 1 }] },
      "05/03/2024,08:00,'-7,ת,1,1,1,0,1,מזומן,,"],
    ["a free amount without a name", { id: "f", total: 4, method: "other", items: [{ price: 4 }] },
      "05/03/2024,08:00,f,,1,4,4,0,4,אחר,,"],
    ["a sale without items keeps its total", { id: "e", total: 7, disc: 1, method: "check" },
      "05/03/2024,08:00,e,,,,,1,7,צ׳ק,,"],
  ];
  for (const [label, sale, want] of cases) assert.equal(line(sale), want, label);
});

// Checks a value against what "/api/docx" reads: every member optional, of its one type, integers
// whole. The program's own decoder is the final word (the end-to-end tests send the same value).
function checkDoc(doc) {
  const kinds = {
    doc: { title: "s", credit: "s", blocks: ["block"] },
    block: { t: "s", runs: ["run"], align: "s", rows: [["cell"]], head: "b", widths: ["i"], height: "i",
      border: "s", space: "i", keep: "b", center: "b" },
    run: { text: "s", img: "s", w: "i", h: "i", b: "b", color: "s", size: "i" },
    cell: { paras: [["run"]], shade: "s" },
  };
  const check = (v, type, where) => {
    if (Array.isArray(type)) {
      assert.ok(Array.isArray(v), `${where} is an array`);
      v.forEach((x, i) => check(x, type[0], `${where}[${i}]`));
    } else if (type === "s") assert.equal(typeof v, "string", where);
    else if (type === "b") assert.equal(typeof v, "boolean", where);
    else if (type === "i") assert.ok(Number.isSafeInteger(v), `${where} is a whole number`);
    else {
      assert.ok(v && typeof v === "object" && !Array.isArray(v), `${where} is an object`);
      for (const [k, x] of Object.entries(v)) {
        assert.ok(k in kinds[type], `${where}.${k} is a member of a ${type}`);
        check(x, kinds[type][k], `${where}.${k}`);
      }
    }
  };
  check(doc, "doc", "doc");
  for (const b of doc.blocks) {
    for (const r of b.runs || []) if (r.color) assert.match(r.color, /^[0-9A-F]{6}$/);
    for (const row of b.rows || []) for (const c of row) if (c.shade) assert.match(c.shade, /^[0-9A-F]{6}$/);
  }
}

const runText = (runs) => runs.map((r) => r.text).join("");
const cellText = (c) => c.paras.map(runText).join("\n");
const tableTexts = (b) => b.rows.map((row) => row.map(cellText));
// The section headings, each with what follows it: a table's texts, or the paragraph's text.
function sections(doc) {
  const out = {};
  doc.blocks.forEach((b, i) => {
    if (b.t !== "h2") return;
    const next = doc.blocks[i + 1];
    out[runText(b.runs)] = next.t === "table" ? tableTexts(next) : runText(next.runs);
  });
  return out;
}

test("the Word report of one day: heading, time span, cards, methods, products and the list", () => {
  const doc = Core.reportDoc(stall(), "2024-03-05", "2024-03-05");
  checkDoc(doc);
  assert.equal(doc.title, "הדוכן של דנה · סגירת יום · 5.3.2024");
  assert.equal(doc.credit, Core.CREDIT);
  assert.deepEqual(doc.blocks.map((b) => b.t), ["h1", "p", "table", "h2", "table", "h2", "table", "h2", "table"]);
  assert.equal(runText(doc.blocks[0].runs), doc.title);
  assert.equal(runText(doc.blocks[1].runs), "משעה 09:05 עד 09:05", "the voided sale is no part of the span");
  assert.deepEqual(tableTexts(doc.blocks[2]), [["סה״כ מכירות\n28 ₪", "מספר מכירות\n1", "פריטים\n4", "הנחות\n1 ₪"]]);
  assert.deepEqual(sections(doc), {
    "לפי אמצעי תשלום": [["אמצעי", "סכום"], ["מזומן", "28 ₪"], ["קופה פתיחה", "100 ₪"],
      ["מזומן שצריך להיות בקופה", "128 ₪"]],
    "לפי מוצר": [["מוצר", "כמות", "סכום"], ["קפה", "3", "24 ₪"], ["תה", "1", "5 ₪"]],
    "כל המכירות": [["שעה", "פריטים", "אמצעי", "סכום"], ["09:05", "קפה ×3, תה", "מזומן", "28 ₪"],
      ["10:00", "(בוטלה) קפה ×5", "אשראי", "40 ₪"]],
  });
  const tables = doc.blocks.filter((b) => b.t === "table").slice(1);
  for (const t of tables) {
    assert.equal(t.head, true, "the header row repeats on each page");
    assert.ok(t.rows[0].every((c) => c.shade && c.paras[0][0].b), "the header row is shaded and bold");
    assert.equal(t.widths.length, t.rows[0].length);
    assert.equal(t.widths.reduce((a, b) => a + b, 0), 100);
  }
  const voided = tables[2].rows[2];
  assert.ok(voided.every((c) => c.paras[0][0].color === "9AA3B8"), "a voided sale's row is grey");
  assert.ok(tables[2].rows[1].every((c) => c.paras[0][0].color === undefined));
});

test("the list of sales: full days over several days, left out beyond 31 days, empty when inverted", () => {
  const list = (from, to) => sections(Core.reportDoc(stall(), from, to))["כל המכירות"];
  assert.deepEqual(list("2024-03-05", "2024-03-06").slice(1).map((r) => r[0]),
    ["5.3.2024 09:05", "5.3.2024 10:00", "6.3.2024 17:30"]);
  assert.equal(list("2024-03-01", "2024-03-31").length, 4, "31 days, both ends counted, still list");
  assert.equal(list("2024-03-21", "2024-04-20").length, 2, "across a month's end");
  assert.equal(list("2024-02-29", "2024-03-30").length, 4, "29 February to 30 March is 31 days");
  assert.equal(list("2024-02-28", "2024-03-30"), undefined, "a day more is 32, with the leap day counted");
  assert.equal(list("2024-03-06", "2024-03-05"), "אין מכירות.", "an inverted range lists nothing");

  const long = Core.reportDoc(stall(), "2024-03-01", "2024-04-01");
  assert.equal(sections(long)["כל המכירות"], undefined, "32 days: no list");
  assert.equal(runText(long.blocks.at(-1).runs), "רשימת המכירות נכללת בדוח של עד 31 ימים.");
  assert.equal(long.title, "הדוכן של דנה · דוח מכירות · 1.3.2024 עד 1.4.2024");
  assert.deepEqual(sections(long)["לפי אמצעי תשלום"], [["אמצעי", "סכום"], ["מזומן", "28 ₪"], ["אפליקציה", "12.50 ₪"]]);
});

test("a range without sales, and a register without a name, still give a whole document", () => {
  for (const [d, from, to] of [[stall(), "2024-03-06", "2024-03-05"], [Core.blank(), "2024-03-05", "2024-03-05"]]) {
    const doc = Core.reportDoc(d, from, to);
    checkDoc(doc);
    const label = `${from} … ${to}`;
    assert.deepEqual(doc.blocks.map((b) => b.t), ["h1", "table", "h2", "p", "h2", "p", "h2", "p"], label);
    assert.deepEqual(tableTexts(doc.blocks[1]).flat().map((t) => t.split("\n")[1]), ["0 ₪", "0", "0", "0 ₪"], label);
    assert.ok(Object.values(sections(doc)).every((t) => t === "אין מכירות."), label);
  }
  // A day without sales still has its float in the drawer, as the printed report says.
  const quiet = sections(Core.reportDoc(stall(), "2024-03-07", "2024-03-07"));
  assert.deepEqual(quiet["לפי אמצעי תשלום"],
    [["אמצעי", "סכום"], ["קופה פתיחה", "100 ₪"], ["מזומן שצריך להיות בקופה", "100 ₪"]]);
  assert.equal(quiet["לפי מוצר"], "אין מכירות.");
  assert.equal(Core.reportDoc(Core.blank(), "2024-03-05", "2024-03-05").title, "סגירת יום · 5.3.2024");
});

test("names reach the Word report as they are: the program's writer escapes them", () => {
  const evil = 'A <b> & "C", =1';
  const d = Core.normalize({ settings: { name: "<דוכן> & co" },
    sales: [{ day: "2024-03-05", ts: at(2024, 3, 5, 8, 0), total: 1, items: [{ name: evil, price: 1 }] }] });
  const doc = Core.reportDoc(d, "2024-03-05", "2024-03-05");
  assert.equal(doc.title, "<דוכן> & co · סגירת יום · 5.3.2024");
  assert.equal(sections(doc)["לפי מוצר"][1][0], evil);
  assert.equal(sections(doc)["כל המכירות"][1][1], evil);
});

test("the file name follows the range", () => {
  assert.equal(Core.reportName("2024-03-05", "2024-03-05"), "מכירות 5.3.2024");
  assert.equal(Core.reportName("2024-03-04", "2024-03-06"), "מכירות 4.3.2024 עד 6.3.2024");
});

// 100,000 sales of two or three items in one month (so the Word report lists them all), every
// 97th voided and every 10th with a discount.
function busyMonth() {
  const sales = [];
  for (let i = 0; i < 100000; i++) {
    const items = [{ p: "c", name: "קפה", price: 8, qty: 1 + (i % 3) }, { p: "t", name: "תה, חם", price: 5.5 }];
    if (i % 10 === 0) items.push({ p: "", name: "סכום חופשי", price: 12.25, qty: 1 });
    const sum = items.reduce((t, it) => t + it.price * (it.qty || 1), 0);
    const disc = i % 10 === 1 ? 2 : 0;
    const day = "2024-03-" + String(1 + Math.floor(i / 3226)).padStart(2, "0");
    sales.push({ id: "id" + i, ts: at(2024, 3, 1, 7, 0) + i * 26000, day, items, disc, total: sum - disc,
      method: Object.keys(Core.METHODS)[i % 5], void: i % 97 === 0 });
  }
  return Core.normalize({ settings: { name: "דוכן" }, sales });
}

test("100,000 sales: every item line in the CSV, every sale in the Word report, within the body limit", () => {
  const d = busyMonth();
  const s = Core.summary(d, "2024-03-01", "2024-03-31");
  const lines = csvLines(Core.reportCsv(d, "2024-03-01", "2024-03-31"));
  assert.equal(lines.length, 1 + 210000);
  // Read back with the quoted name in mind: the takings are the sum of the totals' column, and
  // the voided sales stand in a column of their own.
  let takings = 0;
  let voids = 0;
  for (const l of lines.slice(1)) {
    const f = l.replace('"תה, חם"', "תה").split(",");
    assert.equal(f.length, 12, l);
    if (f[8] !== "") takings += Number(f[8]);
    if (f[11] !== "") voids++;
    if (f[10] === "כן") assert.equal(f[6], "0", l);
  }
  assert.equal(Core.r2(takings), s.total);
  assert.equal(voids, s.voids);

  const doc = Core.reportDoc(d, "2024-03-01", "2024-03-31");
  checkDoc(doc);
  const list = doc.blocks.at(-1);
  assert.equal(list.rows.length, 1 + 100000);
  assert.equal(cellText(list.rows[1][1]), "(בוטלה) קפה, תה, חם, סכום חופשי");
  const bytes = Buffer.byteLength(JSON.stringify({ name: Core.reportName("2024-03-01", "2024-03-31"), doc }));
  assert.ok(bytes < 40 * 1024 * 1024 * 0.75, `${bytes} bytes: well inside the 40 MiB body limit`);
});
