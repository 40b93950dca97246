// The reports pane over any range of days, printing and PDF of the range, and the day closing.

var MAX_SALE_ROWS = 500;

function card(label, value, cls) {
  return h("div", { class: "card" }, h("span", {}, label), h("b", { class: cls }, value));
}

function methodLines(byM) {
  var lines = [];
  Object.keys(Core.METHODS).forEach(function (k) {
    if (byM[k]) lines.push(lines.length ? h("br", {}) : null, Core.METHODS[k].icon + " " + money(byM[k]));
  });
  return lines.length ? markup(lines) : "—";
}

// The summary's products, largest sum first; the sort is stable, so equal sums keep the order
// they were first met in.
function productsBySum(byP) {
  return Array.from(byP.values()).sort(function (a, b) { return b.sum - a.sum; });
}

// What the report's parts hold as last drawn, as markup. A draw of the same range over the same
// sales makes the same markup, and writing it again would lay out up to 500 rows for nothing.
var REPORT_DRAWN = new Map();

function drawPart(id, html) {
  var text = String(html);
  if (REPORT_DRAWN.get(id) === text) return;
  REPORT_DRAWN.set(id, text);
  var list = LONG_LISTS.get(id);
  if (list) list.out = [];
  $(id).innerHTML = text;
}

// The two lists of the pane hold up to 500 sales and 400 products, and a switch to the pane styles
// and lays out every row it holds, ~150 µs a row: 75 ms for 500. So a list holds its first
// LIST_ROWS_FIRST rows, more than its box shows on any screen, and the rest come LIST_ROWS_SLICE
// at a time, one slice a frame, while the pane is shown. Hiding the pane drops its layout, so each
// switch to it takes them out again and puts them back the same way. A list the seller has
// scrolled keeps all its rows, and so its place. A list is marked busy while rows are out.
// `out`: a list's rows taken out, in their order; `top`: how far its box is scrolled.
var LIST_ROWS_FIRST = 40;
var LIST_ROWS_SLICE = 40;
var LONG_LISTS = new Map([["rProd", { out: [], top: 0 }], ["rSales", { out: [], top: 0 }]]);
var listRowsT = 0;

function holdBackRows() {
  window.cancelAnimationFrame(listRowsT);
  listRowsT = 0;
  LONG_LISTS.forEach(function (list, id) {
    if (list.top > 0) {
      placeRowsOf(id, list, Infinity);
    } else {
      var rows = Array.prototype.slice.call($(id).children, LIST_ROWS_FIRST);
      rows.forEach(function (r) { r.remove(); });
      list.out = rows.concat(list.out);
    }
    markBusy(id, list);
  });
  if (currentTab() === "rep") listRowsT = window.requestAnimationFrame(placeRowsHeldBack);
}

function placeRowsHeldBack() {
  listRowsT = 0;
  var id = Array.from(LONG_LISTS.keys()).find(function (k) { return LONG_LISTS.get(k).out.length; });
  if (!id) return;
  var list = LONG_LISTS.get(id);
  placeRowsOf(id, list, LIST_ROWS_SLICE);
  markBusy(id, list);
  listRowsT = window.requestAnimationFrame(placeRowsHeldBack);
}

function placeRowsOf(id, list, most) {
  var rows = document.createDocumentFragment();
  list.out.splice(0, most).forEach(function (r) { rows.appendChild(r); });
  $(id).appendChild(rows);
}

function markBusy(id, list) {
  if (list.out.length) $(id).setAttribute("aria-busy", "true");
  else $(id).removeAttribute("aria-busy");
}

function drawReports() {
  $("rFrom").value = RF;
  $("rTo").value = RT;
  var from = RF, to = RT;
  // Until the figures of this range are drawn, the ones on screen are not its own.
  $("rCards").setAttribute("aria-busy", "true");
  // While months are read from the archive, the pane shows the lists it had: those come in slices
  // too. The draw holds back the rows of what it draws (drawReport).
  holdBackRows();
  withReportData(from, to, function (r) {
    // A range changed while the archive was read is drawn by its own call.
    if (from !== RF || to !== RT) return;
    drawReport(r.doc, r.lines);
    $("rCards").removeAttribute("aria-busy");
  });
}

// A sale, a void or a restore changes today's report. A reports pane that would show today is
// drawn again in an idle moment while it is hidden, where that costs no layout, so that the switch
// to it finds the report drawn; one that needs months from the archive waits until it is shown.
var reportSoon = 0;

function drawReportSoon() {
  var today = Core.today();
  if (reportSoon || currentTab() === "rep" || RF > today || RT < today) return;
  reportSoon = window.requestIdleCallback(function () {
    reportSoon = 0;
    if (currentTab() !== "rep" && reportDataAtHand(RF, RT)) drawReports();
  }, { timeout: 1000 });
}

// The first switch to the pane pays, besides its own layout, for what is laid out for the first
// time at all: its words shaped, its fonts looked up, its date fields' parts styled. After the
// load, the pane is drawn and then laid out once while hidden, unseen and each in an idle moment,
// so that this is paid where nobody waits.
function drawReportsAhead() {
  drawReportSoon();
  window.requestIdleCallback(function () {
    var pane = document.querySelector('.pane[data-p="rep"]');
    if (!pane.hidden) return;
    pane.classList.add("unseen");
    pane.hidden = false;
    void pane.offsetHeight; // the layout is the point; nothing is painted before it is undone
    pane.hidden = true;
    pane.classList.remove("unseen");
  }, { timeout: 2000 });
}

function drawReport(d, lines) {
  var s = Core.summary(d, RF, RT);
  drawPart("rCards",
    markup(card("💰 סה״כ", money(s.total), "okc"), card("🧾 מכירות", countText(s.n)),
      card("🛍️ פריטים", countText(s.items)), card("אמצעי תשלום", methodLines(s.byM), "meth")));

  var prod = productsBySum(s.byP).map(function (e) {
    return h("tr", {}, h("td", {}, e.name), h("td", {}, countText(e.qty)), h("td", { class: "n" }, money(e.sum)));
  });
  drawPart("rProd", prod.length ? markup(prod) : h("tr", {}, h("td", { colspan: 3, class: "mini none" }, "אין מכירות.")));

  var many = RF !== RT;
  var today = Core.today();
  var rows = [];
  var inRange = 0;
  for (var i = d.sales.length - 1; i >= 0; i--) {
    var x = d.sales[i];
    if (!(RF <= x.day && x.day <= RT)) continue;
    // The rest are only counted, for the line that says how many are left out.
    if (++inRange > MAX_SALE_ROWS) continue;
    var when = Core.tShow(x.ts);
    if (many) when = Core.dShow(x.day).replace(/\.\d+$/, "") + " " + when;
    var icons = x.pays ? x.pays.map(function (p) { return methodOf(p.method).icon; }).join("") : methodOf(x.method).icon;
    rows.push(h("tr", { class: x.void ? "v" : null },
      h("td", { class: "tm" }, when), h("td", {}, Core.saleText(x)),
      h("td", { title: Core.methodText(x) }, icons),
      h("td", { class: "n" }, money(x.total)), h("td", {}, x.day === today ? returnButton(x) : null)));
  }
  drawPart("rSales", rows.length ? markup(rows) : h("tr", {}, h("td", { colspan: 5, class: "mini none" }, "אין מכירות.")));
  $("rMore").hidden = inRange <= MAX_SALE_ROWS;
  $("rMore").textContent = "מוצגות " + countText(MAX_SALE_ROWS) + " האחרונות מתוך " + countText(inRange);
  holdBackRows();
  drawRegisters(lines);
}

function reportRequest(data, from, to, list, counted) {
  var q = { data: data, from: from, to: to, list: list };
  if (counted !== undefined) q.counted = counted; // the drawer count of a day closing
  return q;
}

// `data` is the document to report on: the day closing's is the live one.
function printReport(data, from, to, list, counted) {
  Base.api("/api/print", { data: reportRequest(data, from, to, list, counted), parts: [] })
    .catch(function (e) { Base.toast(e.message, null, true); });
}

function savePdf(data, counted) {
  savePdfOf({ name: Core.reportName(RF, RT), data: reportRequest(data, RF, RT, true, counted), parts: [] });
}

// A PDF of a print job's request, saved in the output folder.
function savePdfOf(job) {
  Base.busy("מכינים PDF...");
  Base.api("/api/pdf", job).then(
    function () {
      Base.busy("");
      savedInFolder("קובץ ה-PDF");
    },
    function (e) {
      Base.busy("");
      Base.toast(e.message, null, true);
    }
  );
}

function dayClosing() {
  setRange(Core.today(), Core.today());
  // The pane on screen must show the range that its print and PDF buttons now use.
  if (currentTab() === "rep") drawReports();
  var s = Core.summary(D, RF, RT);
  var cash = s.byM.cash || 0;
  var fl = D.settings.float;
  var text = "היום: " + countText(s.n) + " מכירות, " + money(s.total) + ". במזומן: " + money(cash) +
    (fl !== 0 ? " (ועם קופת הפתיחה: " + money(fl + cash) + ")" : "") + ".";
  openClosing(text);
}

function wireReports() {
  LONG_LISTS.forEach(function (list, id) {
    $(id).closest(".tbl").addEventListener("scroll", function (e) { list.top = e.target.scrollTop; }, { passive: true });
  });
  $("rng").addEventListener("click", function (e) {
    var chip = e.target.closest("[data-r]");
    if (!chip) return;
    var r = Core.chipRange(chip.getAttribute("data-r"), new Date());
    setRange(r[0], r[1]);
    var chips = $("rng").querySelectorAll("[data-r]");
    for (var i = 0; i < chips.length; i++) chips[i].classList.toggle("on", chips[i] === chip);
    drawReports();
  });
  function onDate() {
    setRange($("rFrom").value || RF, $("rTo").value || RT);
    var chips = $("rng").querySelectorAll("[data-r]");
    for (var i = 0; i < chips.length; i++) chips[i].classList.remove("on");
    drawReports();
  }
  $("rFrom").addEventListener("change", onDate);
  $("rTo").addEventListener("change", onDate);
  $("rPrint").addEventListener("click", function () {
    var from = RF, to = RT;
    withReportData(from, to, function (r) { printReport(r.doc, from, to, true); });
  });
  $("rPdf").addEventListener("click", function () {
    withReportData(RF, RT, function (r) { savePdf(r.doc); });
  });
  $("zBtn").addEventListener("click", dayClosing);
}
