// A return of items: the seller opens a sale of today, picks which of its lines come back and how
// many, and how the money goes back (cash unless chosen otherwise). Core decides what may come
// back (no line more often than it was sold) and makes the return, a sale of its own.

// The return button of a sale in a list: only a sale that counts can give items back.
function returnButton(s) {
  if (s.void || s.of !== undefined) return h("span", {});
  return h("button", { type: "button", class: "btn sbtn rb", "data-r": s.id, title: "החזרת פריט" }, "↩ החזרת פריט");
}

function returnSum() {
  var s = BACK.sale;
  var sum = 0;
  BACK.picks.forEach(function (q, i) { sum += q * s.items[i].price; });
  return Core.r2(sum);
}

function drawReturn() {
  var s = BACK.sale;
  var left = Core.returnLeft(D, s);
  $("rtLines").innerHTML = markup(s.items.map(function (it, i) {
    var q = BACK.picks[i];
    return h("div", { class: left[i] ? "rtl" : "rtl done", "data-i": i },
      h("span", { class: "nm", title: it.name }, it.name + " · " + money(it.price),
        h("br", {}), h("small", { class: "mini" }, left[i] ? "נמכרו " + it.qty + ", אפשר להחזיר " + left[i] : "הוחזר כולו")),
      h("span", { class: "qty" },
        h("button", { type: "button", class: "ib", "data-d": -1, "aria-label": "פחות", title: "פחות", disabled: q ? null : "" }, "−"),
        h("b", {}, q),
        h("button", { type: "button", class: "ib", "data-d": 1, "aria-label": "יותר", title: "יותר", disabled: q < left[i] ? null : "" }, "+")),
      h("span", { class: "n" }, money(-q * it.price)));
  }));
  $("rtSum").textContent = money(returnSum());
}

function openReturn(id) {
  var s = Core.byId(D.sales, id);
  if (!s || s.void || s.of !== undefined) return;
  var left = Core.returnLeft(D, s);
  // A sale of one line, one of it, has only one thing that can come back.
  setReturn({ sale: s, picks: left.map(function (n) { return left.length === 1 && n === 1 ? 1 : 0; }) });
  $("rtSale").textContent = "מכירה של " + money(s.total) + " משעה " + Core.tShow(s.ts) + " · " + Core.methodText(s);
  $("rtM").innerHTML = methodOptions(Object.keys(Core.METHODS), "cash");
  drawReturn();
  Base.open("retDlg");
}

function pickReturn(i, by) {
  var left = Core.returnLeft(D, BACK.sale);
  var q = BACK.picks[i] + by;
  if (q < 0 || q > left[i]) return;
  BACK.picks[i] = q;
  drawReturn();
}

function returnOk() {
  var r = Core.returnSale(D, BACK.sale, BACK.picks, $("rtM").value, Date.now());
  if (r.error) {
    Base.toast(r.error, null, true);
    return;
  }
  Base.close("retDlg");
  setReturn(null);
  var s = r.sale;
  countToday(s, 1, true);
  Core.addSale(D, s);
  ownSale(s);
  // A refund is takings too: it goes to the disk at once.
  save(true);
  setSold({ text: "↩ החזרה של " + itemNames(s.items) + ": להחזיר ללקוח " + money(-s.total) + " (" + methodOf(s.method).label + ")", change: "" });
  drawAfterSale(s);
  draw();
}

function wireReturns() {
  $("rtLines").addEventListener("click", function (e) {
    var b = e.target.closest("[data-d]");
    if (b && BACK) pickReturn(Number(b.closest(".rtl").getAttribute("data-i")), Number(b.getAttribute("data-d")));
  });
  $("rtOk").addEventListener("click", function () { if (BACK) returnOk(); });
  $("rSales").addEventListener("click", function (e) {
    var r = e.target.closest("[data-r]");
    if (r) openReturn(r.getAttribute("data-r"));
  });
}
