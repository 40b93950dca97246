// Core's receipt: one sale as the customer takes it home, on a sheet or on the roll of a receipt
// printer. The print page shows it as it shows the day report; the request holds the sale and the
// stall's settings alone, not the whole document. The build joins this file after
// web/core_register.js; under Node, loading it gives Core with these members.
var Core = (function (Core) {
  "use strict";

  const { h, markup, money, dShow, tShow, sale, normalize, METHODS, PAPERS, CREDIT } = Core;

  // Each paper's page and the width the receipt takes on it. A roll has no fixed length: the
  // print page measures the receipt and makes the page as long as it is (`fit`).
  const PAGE = {
    a4: { page: "@page{size:A4 portrait;margin:13mm 14mm 15mm}", width: "90mm", fit: 0 },
    80: { page: "", width: "72mm", fit: 80 },
    58: { page: "", width: "50mm", fit: 58 },
  };
  // The roll's margin above and below the receipt, inside the height the print page measures; at
  // the sides the receipt is narrower than its roll.
  const ROLL_MARGIN_MM = 4;

  function receiptCss(paper) {
    const p = PAGE[paper];
    const small = paper === "58";
    return [
      p.page,
      "*,*::before,*::after{box-sizing:border-box}",
      "html,body{margin:0;padding:0;background:#fff}",
      'body{color:#000;font-family:"Segoe UI",Arial,sans-serif;font-size:' + (small ? "8.5pt" : "10pt") +
        ";-webkit-print-color-adjust:exact;print-color-adjust:exact}",
      ".rc{width:" + p.width + ";margin:0 auto" + (p.fit ? ";padding:" + ROLL_MARGIN_MM + "mm 0" : "") + "}",
      ".rc h1{margin:0 0 1mm;font-size:" + (small ? "12pt" : "14pt") + ";text-align:center}",
      ".rc p{margin:0.6mm 0;text-align:center}",
      ".no{font-weight:700;font-size:" + (small ? "10pt" : "11.5pt") + "}",
      ".vd{margin:2mm 0;padding:1.5mm;border:2px solid #000;text-align:center;font-weight:800;" +
        "font-size:" + (small ? "15pt" : "19pt") + "}",
      ".rc table{width:100%;border-collapse:collapse;margin-top:2mm}",
      ".rc td{padding:0.7mm 0;vertical-align:top;text-align:right}",
      ".rc .it td{border-bottom:1px dashed #999}",
      ".rc .q{color:#333;white-space:nowrap;padding-inline:1.5mm}",
      ".n{text-align:left !important;font-variant-numeric:tabular-nums;white-space:nowrap}",
      ".sum td{border-top:1.5px solid #000;font-weight:800;font-size:" + (small ? "11pt" : "13pt") + "}",
      ".ft{margin-top:3mm !important}",
      ".cr{margin-top:3mm !important;font-size:6.5pt;color:#555}",
    ].join("\n");
  }

  const line = (label, value, cls) => h("tr", { class: cls || null }, h("td", { colspan: 2 }, label), h("td", { class: "n" }, value));

  // The receipt of a request {sale, settings}: `title`, `css` and `body` as kitParts gives them,
  // and `fit`, the roll's width in millimetres (0 on a sheet).
  function receiptParts(job) {
    const q = job !== null && typeof job === "object" ? job : {};
    const s = sale(q.sale);
    const set = normalize({ settings: q.settings }).settings;
    const paper = PAPERS.includes(q.paper) ? q.paper : set.paper || "a4";
    const title = s.no ? "קבלה מס׳ " + s.no : "קבלה";
    const cash = s.method === "cash";

    const rows = s.items.map((it) =>
      h("tr", { class: "it" },
        h("td", {}, it.name),
        h("td", { class: "q n" }, it.qty > 1 ? it.qty + " × " + money(it.price) : ""),
        h("td", { class: "n" }, money(it.price * it.qty))));
    if (s.disc) rows.push(line("הנחה", money(-s.disc)));
    rows.push(line("סה״כ", money(s.total), "sum"));
    rows.push(line("אמצעי תשלום", METHODS[s.method].label));
    if (cash && s.given > 0) {
      rows.push(line("התקבל", money(s.given)));
      rows.push(line("עודף", money(Math.max(0, s.given - s.total))));
    }

    const body = markup(h("div", { class: "rc" },
      set.name ? h("h1", {}, set.name) : null,
      set.biz ? h("p", {}, "מספר עוסק " + set.biz) : null,
      h("p", { class: "no" }, title),
      h("p", {}, dShow(s.day) + " · " + tShow(s.ts)),
      s.void ? h("div", { class: "vd" }, "מכירה מבוטלת") : null,
      h("table", {}, h("tbody", {}, rows)),
      set.foot ? h("p", { class: "ft" }, set.foot) : null,
      h("p", { class: "cr" }, CREDIT))).html;
    return { title: title, css: receiptCss(paper), body: body, fit: PAGE[paper].fit };
  }

  // What the page sends to print a sale's receipt.
  const receiptRequest = (d, s) => ({ sale: s, settings: d.settings });

  // The print page's document: a print job whose parts name the receipt is one, any other the day
  // report.
  const reportParts = Core.kitParts;
  function kitParts(job, parts) {
    return Array.isArray(parts) && parts.includes("receipt") ? receiptParts(job) : reportParts(job, parts);
  }

  return Object.freeze(Object.assign({}, Core, { kitParts, receiptParts, receiptRequest }));
// eslint-disable-next-line no-use-before-define -- in the page, the Core that the files before made
})(typeof Core === "object" ? Core : require("./core_register.js"));

if (typeof module === "object" && module !== null) module.exports = Core;
