// Core's day report: the figures that the printed report, the PDF and the exports share (the title,
// the products by sum, the drawer's float and count), and the printed report itself, a page of
// HTML that the print page shows. Pure functions, like the rest of Core. The build joins this
// file after web/core_markup.js; under Node, loading it gives Core with these members.
var Core = (function (Core) {
  "use strict";

  const { h, markup, num, r2, money, dShow, tShow, today, normalize, summary, METHODS, CREDIT } = Core;
  const METHOD_KEYS = Object.keys(METHODS);
  const isObj = (v) => v !== null && typeof v === "object" && !Array.isArray(v);

  function cssText(s) {
    return '"' + s.replace(/[\\"]/g, "\\$&").replace(/[\u0000-\u001F\u007F]/g, " ") + '"';
  }

  const KIT_CSS = [
    "@page{size:A4 portrait;margin:13mm 14mm 15mm}",
    "*,*::before,*::after{box-sizing:border-box}",
    "html,body{margin:0;padding:0;background:#fff}",
    'body{color:#18213d;font-family:"Segoe UI",Arial,sans-serif;font-size:10.5pt;' +
      "-webkit-print-color-adjust:exact;print-color-adjust:exact}",
    ".hd{display:flex;justify-content:space-between;align-items:flex-end;gap:4mm;" +
      "padding-bottom:3mm;margin-bottom:5mm;border-bottom:2.5px solid #0b1d49}",
    ".hd h1{margin:0;font-size:19pt;color:#0b1d49}",
    ".hd p{margin:0;color:#5a6788}",
    ".cards{display:grid;grid-template-columns:repeat(4,1fr);gap:3mm;margin-bottom:5mm}",
    ".c{border:1px solid #d6dbe8;border-radius:3mm;padding:3mm}",
    ".c small{display:block;font-size:9pt;color:#5a6788}",
    ".c b{display:block;font-size:15pt}",
    "h2{margin:5mm 0 2mm;font-size:12.5pt;color:#0b1d49}",
    "table{width:100%;border-collapse:collapse}",
    "th{background:#0b1d49;color:#fff;font-weight:600;text-align:right;padding:1.8mm 2.5mm}",
    "td{padding:1.6mm 2.5mm;border-bottom:1px solid #e3e7f0;text-align:right}",
    ".n{text-align:left;font-variant-numeric:tabular-nums}",
    ".x{color:#9aa3b8;text-decoration:line-through}",
    // On paper the credit sits in the bottom margin of every page, 9 mm below the printable area
    // (15 mm margin less 6 mm). A fixed element pushed out there makes Chromium start a second
    // page for it alone, so the page's margin box prints the credit and the element serves the
    // screen only.
    ".cr{margin-top:8mm;text-align:center;font-size:7pt;color:#9aa3b8}",
    "@media print{.cr{display:none}}",
    "@page{@bottom-center{content:" + cssText(CREDIT) + ";vertical-align:bottom;padding-bottom:6mm;" +
      'text-align:center;font-family:"Segoe UI",Arial,sans-serif;font-size:7pt;color:#9aa3b8}}',
  ].join("\n");

  // Cells are given as [content, class] pairs or as content alone: text, which is escaped, or
  // markup (Core.h).
  function row(cells, cls) {
    return h("tr", { class: cls || null },
      cells.map((c) => (Array.isArray(c) ? h("td", { class: c[1] }, c[0]) : h("td", {}, c))));
  }

  function table(heads, rows) {
    return h("table", {}, h("thead", {}, h("tr", {}, heads.map((t) => h("th", {}, t)))), h("tbody", {}, rows));
  }

  function card(label, value) {
    return h("div", { class: "c" }, h("small", {}, label), h("b", {}, value));
  }

  function itemText(items) {
    return items.map((it) => (it.qty > 1 ? it.name + " ×" + it.qty : it.name)).join(", ");
  }

  // A sale's line in a list of sales: a return says that it is one.
  const RETURN_MARK = "↩ החזרה: ";
  const saleText = (x) => (x.of !== undefined ? RETURN_MARK : "") + itemText(x.items);

  // How a sale was paid: its method, or each part of a split payment with its amount.
  function methodText(x) {
    if (x.pays === undefined) return METHODS[x.method].label;
    return x.pays.map((p) => METHODS[p.method].label + " " + money(p.amount)).join(" + ");
  }

  const dayText = (k) => (typeof k === "string" && k !== "" ? k : "");
  const FLOAT_LABEL = "קופה פתיחה";
  const DRAWER_LABEL = "מזומן שצריך להיות בקופה";

  // The seller's count of the drawer at the close, set against what should be there. An empty
  // field means no count at all, not a count of 0.
  function countOf(expected, v) {
    const given = typeof v === "number" || (typeof v === "string" && v.trim() !== "");
    // A drawer never holds less than nothing: a negative count is a slip, not a count of 0.
    const counted = given && num(v, -Infinity, Infinity, NaN) >= 0 ? num(v, 0, 1e8, NaN) : NaN;
    if (Number.isNaN(counted)) return null;
    const c = r2(counted);
    const diff = r2(c - expected);
    const say = diff < 0 ? "חסר " + money(-diff) : diff > 0 ? "יותר מהצפוי " + money(diff) : "מדויק ✓";
    return {
      expected: expected,
      counted: c,
      diff: diff,
      lines: [
        [DRAWER_LABEL, money(expected)],
        ["ספרתי בקופה", money(c)],
        ["הפרש", say],
      ],
    };
  }

  // The cash the register opened the day with.
  const floatOf = (d) => (d && isObj(d.settings) ? num(d.settings.float, 0, 1e7, 0) : 0);

  // The float plus the day's cash sales, as the day closing reckons it.
  function drawerCash(d, s) {
    return r2(floatOf(d) + (s.byM.cash || 0));
  }

  // Like summary, it takes the page's document as it stands: the dialog asks on every key.
  function cashCount(d, day, counted) {
    return countOf(drawerCash(d, summary(d, day, day)), counted);
  }

  // The float and the cash that should be in the drawer, as [label, amount] lines: a day report's,
  // when the register opens with a float; none for a longer range, whose floats are many.
  function floatLines(d, s, from, to) {
    const float = floatOf(d);
    if (from !== to || float === 0) return [];
    return [[FLOAT_LABEL, money(float)], [DRAWER_LABEL, money(drawerCash(d, s))]];
  }

  const COUNT_CSS = [
    ".cnt{margin-top:3mm}",
    ".cnt td:first-child{width:50%}",
    ".sh{color:#c0392b}",
  ].join("\n");

  function countTable(count) {
    const [expected, counted, diff] = count.lines;
    return h("table", { class: "cnt" }, h("tbody", {},
      row([expected[0], [expected[1], "n"]]),
      row([counted[0], [counted[1], "n"]]),
      row([h("b", {}, diff[0]), [h("b", {}, diff[1]), "n"]], count.diff < 0 ? "sh" : "")));
  }

  function reportTitle(from, to) {
    return from === to
      ? "סגירת יום · " + dShow(from)
      : "דוח מכירות · " + dShow(from) + " עד " + dShow(to);
  }

  // The summary's products, largest sum first; the sort is stable, so equal sums keep the order
  // in which they were first met.
  const productsBySum = (s) => Array.from(s.byP.values()).sort((a, b) => b.sum - a.sum);

  function kitParts(job) {
    const q = isObj(job) ? job : {};
    const d = normalize(q.data);
    const from = dayText(q.from) || today();
    const to = dayText(q.to) || from;
    const oneDay = from === to;
    const s = summary(d, from, to);
    const title = reportTitle(from, to);
    const name = d.settings.name;

    const methodRows = [];
    for (const k of METHOD_KEYS) {
      const v = s.byM[k];
      if (v !== undefined && v !== 0) methodRows.push(row([METHODS[k].label, [money(v), "n"]]));
    }
    if (s.returns > 0) methodRows.push(row(["מזה החזרות (" + s.returns + ")", [money(s.refunds), "n"]]));
    const count = oneDay ? countOf(drawerCash(d, s), q.counted) : null;
    const drawer = floatLines(d, s, from, to);
    if (drawer.length) {
      const [float, cash] = drawer;
      methodRows.push(row([float[0], [float[1], "n"]]));
      // With a count, the count's table says it, beside what was counted.
      if (!count) methodRows.push(row([h("b", {}, cash[0]), [h("b", {}, cash[1]), "n"]]));
    }

    const productRows = productsBySum(s).map((p) =>
      row([p.name, [p.qty, "n"], [money(p.sum), "n"]])
    );

    const parts = [
      h("div", { class: "hd" },
        h("h1", {}, name ? name + " · " + title : title),
        h("p", {}, s.n > 0 ? "משעה " + tShow(s.first) + " עד " + tShow(s.last) : "")),
      h("div", { class: "cards" },
        card("סה״כ מכירות", money(s.total)),
        card("מספר מכירות", s.n),
        card("פריטים", s.items),
        card("הנחות", money(s.disc))),
      h("h2", {}, "לפי אמצעי תשלום"),
      table(["אמצעי", "סכום"], methodRows),
      count ? countTable(count) : null,
      h("h2", {}, "לפי מוצר"),
      table(["מוצר", "כמות", "סכום"], productRows),
    ];

    if (q.list === true) {
      const listRows = [];
      for (const x of d.sales) {
        if (!(from <= x.day && x.day <= to)) continue;
        const when = oneDay ? tShow(x.ts) : dShow(x.day) + " " + tShow(x.ts);
        listRows.push(row([when, saleText(x), methodText(x), [money(x.total), "n"]], x.void ? "x" : ""));
      }
      parts.push(h("h2", {}, "כל המכירות"), table(["שעה", "פריטים", "אמצעי", "סכום"], listRows));
    }

    parts.push(h("div", { class: "cr" }, CREDIT));
    const body = markup(parts).html;
    return { title: title, css: count ? KIT_CSS + "\n" + COUNT_CSS : KIT_CSS, body: body };
  }

  // The name of a range's report file, whatever its kind.
  function reportName(from, to) {
    return "מכירות " + dShow(from) + (from === to ? "" : " עד " + dShow(to));
  }

  return Object.freeze(Object.assign({}, Core, {
    kitParts, reportName, reportTitle, productsBySum, itemText, saleText, methodText, floatLines, cashCount,
  }));
// eslint-disable-next-line no-use-before-define -- in the page, the Core that the files before made
})(typeof Core === "object" ? Core : require("./core_markup.js"));

if (typeof module === "object" && module !== null) module.exports = Core;
