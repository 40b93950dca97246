// The products pane: the list of product buttons, edited live, one field at a time.

function productRow(p) {
  var stock = typeof p.stock === "number" ? String(p.stock) : "";
  return h("div", { class: "prow", "data-p": p.id },
    h("input", { type: "text", class: "pEm", "data-k": "emoji", maxlength: 8, value: p.emoji, "aria-label": "סמל" }),
    h("input", { type: "text", "data-k": "name", maxlength: 40, value: p.name, title: p.name, "aria-label": "שם" }),
    h("input", { type: "number", "data-k": "price", min: 0, step: 0.5, value: p.price, "aria-label": "מחיר" }),
    h("input", { type: "text", class: "pCode", "data-k": "code", maxlength: 32, value: p.code, dir: "ltr", "aria-label": "קוד" }),
    h("input", { type: "text", "data-k": "cat", maxlength: 30, list: "catl", value: p.cat, title: p.cat, placeholder: "למשל: שתייה", "aria-label": "קבוצה" }),
    h("input", { type: "color", "data-k": "color", value: p.color, "aria-label": "צבע" }),
    h("input", { type: "number", class: "pSt", "data-k": "stock", step: 1, value: stock, placeholder: "בלי", "aria-label": "מלאי" }),
    h("label", { class: "check pShow" }, h("input", { type: "checkbox", "data-k": "show", checked: !p.hide, "aria-label": "להראות בקופה" })),
    h("button", { type: "button", class: "ib", "data-x": "", "aria-label": "מחיקה", title: "מחיקה" }, "🗑"));
}

// The rows as last drawn: each product with the JSON text of what it held when its row was made (a
// row is made of the product alone, and the text is quicker to make than the row's markup) and
// the row itself. A draw keeps the rows whose product holds the same and whose fields the seller
// has not typed in since (TYPED_ROWS), and makes the others. Making 400 rows of inputs at once
// would hold the tab's switch too long, so past the first ROWS_FIRST, more than a window shows,
// the rows come in the next task: all of them, as rows added a few at a time to the shown pane
// make its next hiding slower. A hidden pane costs no layout, so its rows are made ahead in idle
// moments, ROWS_FIRST at a time (drawProductsAhead), and the first switch to it finds them made.
var PRODUCT_ROWS = [];
var CATS_DRAWN = null; // the category suggestions' markup as last drawn
var TYPED_ROWS = new WeakSet();
var ROWS_FIRST = 50;
var rowsT = 0; // the pending rest of the rows: a timer, or an idle callback while hidden
var rowsIdle = false;

function stopPlacingRows() {
  if (rowsIdle) window.cancelIdleCallback(rowsT);
  else clearTimeout(rowsT);
  rowsT = 0;
}

// The rows made ahead while the pane is hidden, from an idle moment on.
function drawProductsAhead() {
  if (rowsT || currentTab() === "pr") return;
  rowsIdle = true;
  rowsT = window.requestIdleCallback(function () {
    rowsT = 0;
    if (currentTab() !== "pr") drawProducts();
  }, { timeout: 1000 });
}

// `now`: every row in this task, for a caller that goes on to use them.
function drawProducts(now) {
  var pane = document.querySelector('.pane[data-p="pr"]');
  pane.classList.toggle("noStock", !D.settings.stock);
  var cats = markup(Core.cats(D).map(function (c) { return h("option", { value: c }); })).html;
  if (cats !== CATS_DRAWN) $("catl").innerHTML = CATS_DRAWN = cats;
  stopPlacingRows();
  var box = $("prods");
  if (!D.products.length) {
    PRODUCT_ROWS = [];
    box.innerHTML = h("p", { class: "mini empty" }, "עוד אין מוצרים. לוחצים על \"➕ מוצר\" כדי להוסיף.");
    return;
  }
  var drawn = new Map();
  PRODUCT_ROWS.forEach(function (r) { if (r.el && !TYPED_ROWS.has(r.el)) drawn.set(r.p, r); });
  var kept = new Set();
  PRODUCT_ROWS = D.products.map(function (p) {
    var held = JSON.stringify(p);
    var was = drawn.get(p);
    if (!was || was.held !== held) return { p: p, held: "", el: null };
    // A product that stands twice in the list keeps its row once.
    drawn.delete(p);
    kept.add(was.el);
    return was;
  });
  Array.prototype.slice.call(box.children).forEach(function (el) { if (!kept.has(el)) el.remove(); });
  placeRows(0, now ? Infinity : ROWS_FIRST);
}

// Puts the rows from `from` in their places, making at most `most` of them, and leaves the rest to
// the next task. The rows kept from the last draw stand in the list's order, so the rows placed
// so far come first, then those kept further on, each in its place once the rest is placed.
function placeRows(from, most) {
  var rows = PRODUCT_ROWS;
  var end = from;
  var make = [];
  for (; end < rows.length && make.length < most; end++) if (!rows[end].el) make.push(rows[end]);
  var made = document.createElement("template");
  made.innerHTML = make.map(function (r) {
    r.held = JSON.stringify(r.p);
    return productRow(r.p).html;
  }).join("");
  make.forEach(function (r, i) { r.el = made.content.children[i]; });
  var box = $("prods");
  var at = from === 0 ? box.firstElementChild : rows[from - 1].el.nextElementSibling;
  for (var k = from; k < end; k++) {
    if (rows[k].el === at) at = at.nextElementSibling;
    else box.insertBefore(rows[k].el, at);
  }
  if (end >= rows.length) return;
  rowsIdle = $("prods").closest(".pane").hidden;
  if (rowsIdle) rowsT = window.requestIdleCallback(function () { rowsT = 0; placeRows(end, ROWS_FIRST); }, { timeout: 1000 });
  else rowsT = setTimeout(function () { rowsT = 0; placeRows(end, Infinity); }, 0);
}

function fieldNumber(el) {
  var n = parseFloat(el.value);
  return Number.isFinite(n) ? n : 0;
}

// Where a row's product stands in the list, or -1. Rows stand in list order; identifiers are not
// known to be unique (a restored file may repeat one), so the row's place decides, and its id only
// when the list has changed under it.
function rowIndex(row) {
  var id = row.getAttribute("data-p");
  var at = Array.prototype.indexOf.call($("prods").children, row);
  if (D.products[at] && D.products[at].id === id) return at;
  return D.products.indexOf(Core.byId(D.products, id));
}

// One input of a product's row sets one member; the pane is not redrawn, so the field keeps what
// was typed while the document holds the cleaned value.
function editProduct(el) {
  var row = el.closest(".prow");
  var p = row && D.products[rowIndex(row)];
  if (!p) return;
  var k = el.getAttribute("data-k");
  if (k === "price") p.price = Core.r2(Math.max(0, fieldNumber(el)));
  else if (k === "stock") p.stock = el.value === "" ? null : Math.round(fieldNumber(el));
  else if (k === "show") p.hide = !el.checked;
  else if (k === "name") p.name = Core.clean(el.value, 40) || p.name;
  else if (k === "cat") p.cat = Core.clean(el.value, 30);
  else if (k === "code") editCode(el, p);
  else if (k === "emoji" || k === "color") p[k] = String(el.value).slice(0, 8);
  else return;
  save();
}

function addNewProduct() {
  if (D.products.length >= MAX_PRODUCTS) {
    Base.toast("אפשר עד " + MAX_PRODUCTS + " מוצרים. כדי להוסיף, מוחקים מוצר שכבר לא צריך.", null, true);
    return;
  }
  D.products.push(Core.product({ name: "מוצר חדש", emoji: "🛍️" }, D.products.length));
  save();
  drawProducts(true);
  var names = $("prods").querySelectorAll('[data-k="name"]');
  var last = names[names.length - 1];
  last.focus();
  last.select();
}

// A product goes at once, and the message offers it back, in its place, for as long as it shows.
function deleteProduct(at) {
  var gone = D.products.splice(at, 1)[0];
  save();
  drawProducts();
  Base.toast("המוצר \"" + gone.name + "\" נמחק.", [{ label: "↩ החזרה", run: function () { undelete(gone, at); } }]);
}

function undelete(p, at) {
  if (D.products.indexOf(p) >= 0) return;
  if (D.products.length >= MAX_PRODUCTS) {
    Base.toast("אפשר עד " + MAX_PRODUCTS + " מוצרים. כדי להחזיר, מוחקים מוצר שכבר לא צריך.", null, true);
    return;
  }
  // A code that another product took meanwhile stays with it: a scan names one product.
  if (p.code && Core.byCode(D.products, p.code)) p.code = "";
  D.products.splice(Math.min(at, D.products.length), 0, p);
  save();
  draw();
}

function wireProducts() {
  $("prods").addEventListener("input", function (e) {
    if (!e.target.matches("[data-k]")) return;
    var row = e.target.closest(".prow");
    if (row) TYPED_ROWS.add(row);
    editProduct(e.target);
  });
  $("prods").addEventListener("click", function (e) {
    var b = e.target.closest("[data-x]");
    if (!b) return;
    var at = rowIndex(b.closest(".prow"));
    if (at >= 0) deleteProduct(at);
  });
  $("pAdd").addEventListener("click", addNewProduct);
}
