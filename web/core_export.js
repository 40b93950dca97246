// Core's exports of a range for a bookkeeper: the CSV file a spreadsheet opens and the description
// of the Word report, with the same figures as the printed report. Pure functions, like the rest of
// Core. The build joins this file after web/core_report.js; under Node, loading it gives Core with
// these members.
var Core = (function (Core) {
  "use strict";

  const { text, r2, money, dShow, tShow, summary, METHODS, CREDIT } = Core;
  const { reportTitle, productsBySum, saleText, methodText, floatLines } = Core;
  const METHOD_KEYS = Object.keys(METHODS);

  const DAY_PARTS = /^(\d{4})-(\d{2})-(\d{2})$/;
  const salesOf = (d) => (d && Array.isArray(d.sales) ? d.sales : []);
  const inRange = (x, from, to) => from <= x.day && x.day <= to;

  // fn with its results kept by argument, for the values that repeat over a year of sales (days,
  // names, amounts).
  function memo(fn) {
    const kept = new Map();
    return (v) => {
      let r = kept.get(v);
      if (r === undefined) {
        r = fn(v);
        kept.set(v, r);
      }
      return r;
    };
  }

  const CSV_HEAD =
    "תאריך,שעה,מספר מכירה,מוצר,כמות,מחיר ליחידה,סכום שורה,הנחה,סה״כ מכירה,אמצעי תשלום,מבוטלת,סכום שבוטל\r\n";
  const CSV_QUOTED = /[",\r\n]/;
  const CSV_QUOTE = /"/g;
  // A spreadsheet runs a cell that begins with one of these as a formula (a tab or a carriage
  // return in front is skipped on the way to one); a leading apostrophe keeps it text.
  const CSV_FORMULA = /^[=+\-@\t\r]/;

  function csvField(v) {
    let t = text(v);
    if (CSV_FORMULA.test(t)) t = "'" + t;
    return CSV_QUOTED.test(t) ? '"' + t.replace(CSV_QUOTE, '""') + '"' : t;
  }

  // Figures go bare (a point, no grouping, no currency sign) so that a spreadsheet reads them as
  // numbers; r2 also drops the binary noise of a product such as 3 × 1.1.
  const csvNumber = (n) => String(r2(n));

  // A line ends in the sale's method, its voided mark and the amount voided, which only a voided
  // sale's first line holds.
  const CSV_END = {};
  const CSV_END_VOID = {};
  for (const k of METHOD_KEYS) {
    CSV_END[k] = "," + METHODS[k].label + ",,\r\n";
    CSV_END_VOID[k] = "," + METHODS[k].label + ",כן,";
  }

  function csvDate(day) {
    const m = DAY_PARTS.exec(day);
    return m ? m[3] + "/" + m[2] + "/" + m[1] : csvField(day);
  }

  // The item's part of a line (name, quantity, price and line sum), made once for each name,
  // quantity and price that occur: a year of sales holds a few hundred of them.
  // `way` is how a line's sum counts: 0 for a voided sale, 1 for a sale, -1 for a return.
  function csvItemParts(way) {
    const byName = new Map();
    return (it) => {
      let byQty = byName.get(it.name);
      if (byQty === undefined) byName.set(it.name, (byQty = new Map()));
      let byPrice = byQty.get(it.qty);
      if (byPrice === undefined) byQty.set(it.qty, (byPrice = new Map()));
      let part = byPrice.get(it.price);
      if (part === undefined) {
        const sum = csvNumber(way * it.qty * it.price);
        part = csvField(it.name) + "," + it.qty + "," + csvNumber(it.price) + "," + sum + ",";
        byPrice.set(it.price, part);
      }
      return part;
    };
  }

  // One line per item of each sale in the range, voided ones included and marked; the sale's
  // discount and total stand on its first line only, so a column sum gives the takings. A voided
  // sale took nothing: its line sums, discount and total are 0, and its total stands in the
  // column of amounts voided instead.
  // Lines are joined a few hundred at a time: a year of them added to one text would leave a chain
  // of millions of small pieces, which outlives the young heap and costs the collector more than
  // the building does.
  const CSV_CHUNK = 256;

  function reportCsv(d, from, to) {
    const date = memo(csvDate);
    const itemPart = csvItemParts(1);
    const voidPart = csvItemParts(0);
    const returnPart = csvItemParts(-1);
    const chunks = [CSV_HEAD];
    let lines = [];
    for (const x of salesOf(d)) {
      if (!inRange(x, from, to)) continue;
      const head = date(x.day) + "," + tShow(x.ts) + "," + csvField(x.id) + ",";
      let first, rest, part;
      // A split payment names each of its parts; the other sales share their method's text.
      const how = x.pays === undefined ? METHODS[x.method].label : methodText(x);
      const end = x.pays === undefined ? (x.void ? CSV_END_VOID : CSV_END)[x.method]
        : "," + csvField(how) + (x.void ? ",כן," : ",,\r\n");
      if (x.void) {
        first = "0,0" + end + csvNumber(x.total) + "\r\n";
        rest = "," + end + "\r\n";
        part = voidPart;
      } else {
        first = csvNumber(x.disc) + "," + csvNumber(x.total) + end;
        rest = "," + end;
        part = x.of === undefined ? itemPart : returnPart;
      }
      const items = x.items;
      // A sale without items still gets its line, or its total would be missing from the file.
      if (items.length === 0) lines.push(head + ",,,," + first);
      for (let j = 0; j < items.length; j++) lines.push(head + part(items[j]) + (j === 0 ? first : rest));
      if (lines.length >= CSV_CHUNK) {
        chunks.push(lines.join(""));
        lines = [];
      }
    }
    chunks.push(lines.join(""));
    return chunks.join("");
  }

  const DOC_INK = "0B1D49";
  const DOC_SOFT = "5A6788";
  const DOC_VOID = "9AA3B8";
  // Beyond a month the list of sales is left out: a year of it runs to thousands of pages.
  const DOC_LIST_DAYS = 31;

  const docCell = (t, color) => ({ paras: [[color ? { text: t, color: color } : { text: t }]] });
  const docNote = (t) => ({ t: "p", runs: [{ text: t, color: DOC_SOFT }] });

  // A heading and its table, whose first row repeats at the top of every page it runs onto.
  function docSection(heading, heads, rows, widths) {
    const head = heads.map((h) => ({ paras: [[{ text: h, b: true, color: "FFFFFF" }]], shade: DOC_INK }));
    return [
      { t: "h2", runs: [{ text: heading, color: DOC_INK }] },
      rows.length === 0
        ? docNote("אין מכירות.")
        : { t: "table", head: true, widths: widths, rows: [head].concat(rows) },
    ];
  }

  // Days from one day key to another, both counted; NaN when either is not a day key.
  function daySpan(from, to) {
    const day = (k) => {
      const m = DAY_PARTS.exec(k);
      return m ? Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])) / 86400000 : NaN;
    };
    return day(to) - day(from) + 1;
  }

  // One row per sale in the range, voided ones greyed and marked, in stored order. A month may hold
  // the whole cap of sales, whose times, items, methods and amounts repeat: each cell is made once
  // for its text and shared between the rows.
  function docSaleRows(d, from, to) {
    const oneDay = from === to;
    const dayOf = memo((k) => dShow(k) + " ");
    const amount = memo(money);
    const cell = memo((t) => docCell(t));
    const voidCell = memo((t) => docCell(t, DOC_VOID));
    const rows = [];
    for (const x of salesOf(d)) {
      if (!inRange(x, from, to)) continue;
      const when = oneDay ? tShow(x.ts) : dayOf(x.day) + tShow(x.ts);
      const what = saleText(x);
      const how = methodText(x);
      rows.push(x.void
        ? [voidCell(when), voidCell("(בוטלה) " + what), voidCell(how), voidCell(amount(x.total))]
        : [cell(when), cell(what), cell(how), cell(amount(x.total))]);
    }
    return rows;
  }

  // The range's report as a Word document description: the same figures as the printed report.
  function reportDoc(d, from, to) {
    const s = summary(d, from, to);
    const name = d && d.settings ? d.settings.name : "";
    const title = reportTitle(from, to);
    const heading = name ? name + " · " + title : title;
    const blocks = [{ t: "h1", runs: [{ text: heading, color: DOC_INK }] }];
    if (s.n > 0) blocks.push(docNote("משעה " + tShow(s.first) + " עד " + tShow(s.last)));

    const card = (label, value) => ({
      paras: [[{ text: label, size: 9, color: DOC_SOFT }], [{ text: value, b: true, size: 15 }]],
    });
    blocks.push({
      t: "table",
      center: true,
      rows: [[
        card("סה״כ מכירות", money(s.total)), card("מספר מכירות", String(s.n)),
        card("פריטים", String(s.items)), card("הנחות", money(s.disc)),
      ]],
    });

    const methodRows = [];
    for (const k of METHOD_KEYS) {
      const v = s.byM[k];
      if (v !== undefined && v !== 0) methodRows.push([docCell(METHODS[k].label), docCell(money(v))]);
    }
    const drawer = floatLines(d, s, from, to);
    if (drawer.length) {
      const [float, cash] = drawer;
      methodRows.push([docCell(float[0]), docCell(float[1])]);
      const bold = (t) => ({ paras: [[{ text: t, b: true }]] });
      methodRows.push([bold(cash[0]), bold(cash[1])]);
    }
    blocks.push(...docSection("לפי אמצעי תשלום", ["אמצעי", "סכום"], methodRows, [60, 40]));
    const productRows = productsBySum(s).map((p) => [
      docCell(p.name), docCell(String(p.qty)), docCell(money(p.sum)),
    ]);
    blocks.push(...docSection("לפי מוצר", ["מוצר", "כמות", "סכום"], productRows, [60, 15, 25]));

    const span = daySpan(from, to);
    if (span <= DOC_LIST_DAYS) {
      const widths = from === to ? [12, 56, 14, 18] : [22, 46, 14, 18];
      const saleRows = docSaleRows(d, from, to);
      blocks.push(...docSection("כל המכירות", ["שעה", "פריטים", "אמצעי", "סכום"], saleRows, widths));
    } else if (span > DOC_LIST_DAYS) {
      blocks.push(docNote("רשימת המכירות נכללת בדוח של עד " + DOC_LIST_DAYS + " ימים."));
    }
    return { title: heading, credit: CREDIT, blocks: blocks };
  }

  return Object.freeze(Object.assign({}, Core, { reportCsv, reportDoc }));
// eslint-disable-next-line no-use-before-define -- in the page, the Core that the files before made
})(typeof Core === "object" ? Core : require("./core_report.js"));

if (typeof module === "object" && module !== null) module.exports = Core;
